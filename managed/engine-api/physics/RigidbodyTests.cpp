/*
 * Checks the managed Rigidbody calls against the native body they act on. The fixture makes a
 * native body and its managed wrapper; each test calls through the wrapper and reads the outcome
 * from the native side. Covered are frozen axes, the default force mode, sleeping, a rejected
 * rotation and calls on a destroyed body.
 */
#include "managed/engine-api/physics/Rigidbody.h"

#include <gtest/gtest.h>

#include "Runtime/Dynamics/Colliders/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/RigidbodyBindings.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/InternalCallTestSupport.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"

namespace
{
using VorelEngine::Vector3;

void ExpectNear(const Vector3f& actual, const Vector3f& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

class ManagedRigidbodyTest : public PhysicsTest
{
protected:
    // The wrappers find engine functions by name, so the bindings have to be registered before a
    // test calls one. Members are constructed before this body runs, so m_Scripting already exists
    // here.
    ManagedRigidbodyTest() { RegisterRigidbodyBindings(); }

    // A weightless box body without gravity, and its managed wrapper.
    VorelEngine::Rigidbody* MakeBody(const Vector3f& position, ::Rigidbody** native = nullptr)
    {
        ::Rigidbody& body = Add<::Rigidbody>(position);
        AddComponentByType(body.GetGameObject(), &BoxCollider::s_TypeRecord, nullptr, nullptr);
        body.SetUseGravity(false);
        if (native != nullptr)
            *native = &body;
        return reinterpret_cast<VorelEngine::Rigidbody*>(GetOrCreateScriptingWrapper(&body));
    }

    // Being a member, it is constructed after the PhysicsTest base and destroyed before it.
    ScopedFixtureMonoManager m_Scripting;
};

TEST_F(ManagedRigidbodyTest, VelocityDropsFrozenPositionAxes)
{
    struct Case
    {
        int32_t constraints;
        Vector3f expected;
    };
    // With (1, 2, 3) set each time, freezing Y leaves (1, 0, 3) and freezing the whole position
    // leaves zero.
    const Case cases[] = {
        { 0, Vector3f(1, 2, 3) },
        { ::Rigidbody::kFreezePositionY, Vector3f(1, 0, 3) },
        { ::Rigidbody::kFreezePosition, Vector3f(0, 0, 0) },
    };
    for (const Case& c : cases)
    {
        ::Rigidbody* native = nullptr;
        VorelEngine::Rigidbody* body = MakeBody(Vector3f(0, 0, 0), &native);
        native->SetConstraints(c.constraints);
        body->set_velocity(Vector3 { 1, 2, 3 });
        // No simulation step runs in between, so the frozen axes must already be gone when the
        // velocity is read.
        ExpectNear(native->GetVelocity(), c.expected);
    }
}

TEST_F(ManagedRigidbodyTest, ForceWithoutModeActsAsForceAndZeroForceLetsTheBodySleep)
{
    ::Rigidbody* plain = nullptr;
    ::Rigidbody* withMode = nullptr;
    // The two bodies start ten units apart on x, so that they don't disturb each other during the
    // step.
    MakeBody(Vector3f(-5, 0, 0), &plain)->AddForce(Vector3 { 10, 0, 0 });
    MakeBody(Vector3f(5, 0, 0), &withMode)->AddForce(Vector3 { 10, 0, 0 }, VorelEngine::kForceModeForce);
    Manager().Simulate(0.02f);
    // Without this check the comparison below would also pass if neither force had any effect.
    EXPECT_GT(plain->GetVelocity().x, 0.0f);
    ExpectNear(plain->GetVelocity(), withMode->GetVelocity());

    ::Rigidbody* sleeper = nullptr;
    VorelEngine::Rigidbody* body = MakeBody(Vector3f(0, 10, 0), &sleeper);
    sleeper->GetKitActor()->putToSleep();
    // Zero force and zero torque must not wake the body; the non-zero torque further down must,
    // without a step.
    body->AddForce(Vector3 { 0, 0, 0 });
    body->AddTorque(Vector3 { 0, 0, 0 });
    EXPECT_TRUE(sleeper->IsSleeping());
    body->AddTorque(Vector3 { 0, 1, 0 });
    EXPECT_FALSE(sleeper->IsSleeping());
}

TEST_F(ManagedRigidbodyTest, NonUnitRotationIsLoggedAndLeavesTheBody)
{
    ::Rigidbody* native = nullptr;
    VorelEngine::Rigidbody* body = MakeBody(Vector3f(0, 0, 0), &native);
    const Quaternionf before = native->GetRotation();
    LogRecorder log;
    // This quaternion has length 2, so it must be refused with exactly one message.
    body->MoveRotation(VorelEngine::Quaternion { 0, 0, 0, 2 });
    EXPECT_EQ(log.WithPrefix("Rotation quaternions must be unit length.").size(), 1u);
    const Quaternionf after = native->GetRotation();
    // Compared byte by byte, so even a renormalized or rounded rotation would fail.
    EXPECT_EQ(std::memcmp(&before, &after, sizeof(Quaternionf)), 0);

    // A refused rotation must not stop the body from taking a later move.
    body->MovePosition(Vector3 { 0, 3, 0 });
    ExpectNear(native->GetPosition(), Vector3f(0, 3, 0));
}

TEST_F(ManagedRigidbodyTest, DestroyedBodyRaisesBeforeAnyWork)
{
    ::Rigidbody* native = nullptr;
    VorelEngine::Rigidbody* body = MakeBody(Vector3f(0, 0, 0), &native);
    DestroyObjectImmediate(native);
    // The wrapper outlives its native body. Searching backwards from position 0 can match only at
    // the start, so this tests that the text begins with the exception's name.
    EXPECT_EQ(RaisedException([&] { body->set_angularVelocity(Vector3 { 1, 0, 0 }); }).rfind("NullReferenceException", 0), 0u);
    EXPECT_EQ(RaisedException([&] { body->AddForce(Vector3 { 1, 0, 0 }); }).rfind("NullReferenceException", 0), 0u);
}
}
