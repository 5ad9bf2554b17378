/*
 * Checks the rigid body components against the real physics manager. A pusher is added to an
 * inactive object that already has its native body, and switching the object on runs its set-up.
 * Frames advances the components and their timers, while Step runs the physics that turns
 * collected forces into velocity, so a test that reads a force needs a Step after the call that
 * applied it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Dynamics/Colliders/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/RigidbodyBindings.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "managed/engine-api/physics/Rigidbody.h"
#include "managed/game/story-world/movers/MoverSceneTest.h"
#include "managed/game/story-world/movers/PhysicsPushers.h"

namespace
{
using VorelEngine::GameObject;
using VorelEngine::Vector3;

// One frame's length, also used to turn a velocity back into a force.
constexpr float kStep = 1.0f / 60.0f;

// Forces reach the body in the physics step, so each is read back as the velocity it gave a
// weightless-gravity body of mass 1 in one step.
class PhysicsPushersTest : public GameTesting::MoverSceneTest
{
protected:
    void SetUp() override
    {
        MoverSceneTest::SetUp();
        // The managed Rigidbody calls reach the native body through these bindings, so they are
        // registered before a pusher's set-up runs.
        RegisterRigidbodyBindings();
        m_Physics.Get().Reset();
    }
    // An inactive object with a box body that gravity leaves alone, at the position.
    GameObject* MakeBodyObject(const char* name, Vector3 position, ::Rigidbody** native)
    {
        GameObject* object = MakeAt(name, position);
        object->SetActive(false);
        auto* gameObject = static_cast<::GameObject*>(object->m_CachedPtr);
        AddComponentByType(*gameObject, &BoxCollider::s_TypeRecord, nullptr, nullptr);
        *native = static_cast<::Rigidbody*>(AddComponentByType(*gameObject, &::Rigidbody::s_TypeRecord, nullptr, nullptr));
        (*native)->SetUseGravity(false);
        return object;
    }
    // The body is in place before the component is added, and activation comes last, so set-up
    // finds both the body and the configured fields.
    template<class T, class Configure>
    T* MakePusher(const char* name, ::Rigidbody** native, Configure configure, Vector3 position = Vector3 {})
    {
        GameObject* object = MakeBodyObject(name, position, native);
        T* component = Add<T>(object);
        configure(component);
        object->SetActive(true);
        return component;
    }
    void Step() { m_Physics.Get().Simulate(kStep); }
    // The force of the last step, from the velocity it added.
    static Vector3f ForceOf(const ::Rigidbody* body, const Vector3f& before = Vector3f(0, 0, 0))
    {
        // With mass 1 a force adds force times step to the velocity: 60 over a sixtieth of a
        // second gives 1, and dividing by the step returns 60.
        const Vector3f velocity = body->GetVelocity();
        return Vector3f((velocity.x - before.x) / kStep, (velocity.y - before.y) / kStep, (velocity.z - before.z) / kStep);
    }

private:
    // A fixture member, so the manager exists before SetUp uses it and lasts until after TearDown.
    ScopedManager<PhysicsManager, kPhysicsManagerSlot> m_Physics;
};

TEST_F(PhysicsPushersTest, ThePushAppliesItsForceAndTorqueOnce)
{
    ::Rigidbody* native = nullptr;
    PhysicsPush* push = MakePusher<PhysicsPush>("Pushed", &native, [](PhysicsPush* p) {
        p->forceX = 60.0f;
        p->forceY = -30.0f;
        p->torqueY = 5.0f;
    });
    EXPECT_NE(push->body, nullptr);
    Step();
    const Vector3f force = ForceOf(native);
    EXPECT_NEAR(force.x, 60.0f, 1e-2f);
    EXPECT_NEAR(force.y, -30.0f, 1e-2f);
    EXPECT_NEAR(force.z, 0.0f, 1e-2f);
    // Only the sign is checked, because the spin a torque gives also depends on the box's inertia.
    EXPECT_GT(native->GetAngularVelocity().y, 0.0f);
    const Vector3f after = native->GetVelocity();
    // The force was used up by the first step, so a second one leaves the velocity as it was.
    Step();
    EXPECT_NEAR(native->GetVelocity().x, after.x, 1e-4f) << "only at set-up";
}

TEST_F(PhysicsPushersTest, ScatterForcesStayInTheirWholeNumberRanges)
{
    ::Rigidbody* native = nullptr;
    // keepMotion leaves out the drawn velocities, so only the forces of Scatter move the body.
    PhysicsScatter* scatter = MakePusher<PhysicsScatter>("Scattered", &native, [](PhysicsScatter* s) { s->keepMotion = true; });
    float lowest[3] = { 1e9f, 1e9f, 1e9f };
    float highest[3] = { -1e9f, -1e9f, -1e9f };
    for (int draw = 0; draw < 300; ++draw)
    {
        // Cleared in each round; otherwise the velocity would add up over the draws and no longer
        // show a single force.
        native->SetVelocity(Vector3f(0, 0, 0));
        native->SetAngularVelocity(Vector3f(0, 0, 0));
        scatter->Scatter();
        Step();
        const Vector3f force = ForceOf(native);
        const float axes[3] = { force.x, force.y, force.z };
        for (int axis = 0; axis < 3; ++axis)
        {
            // The tolerance takes up the rounding from dividing a small velocity by the step.
            ASSERT_NEAR(axes[axis], std::round(axes[axis]), 0.05f) << draw << " whole numbers";
            lowest[axis] = std::min(lowest[axis], axes[axis]);
            highest[axis] = std::max(highest[axis], axes[axis]);
        }
        const Vector3f spin = native->GetAngularVelocity();
        ASSERT_GE(spin.x, -1e-4f) << draw << " torques from 0 up";
        ASSERT_GE(spin.y, -1e-4f) << draw;
        ASSERT_GE(spin.z, -1e-4f) << draw;
    }
    // The limits lie half a unit outside the ranges, so rounding passes but a draw of 100 on x or
    // z, or 300 on y, fails.
    EXPECT_GE(lowest[0], -100.5f);
    EXPECT_LE(highest[0], 99.5f);
    EXPECT_GE(lowest[1], -0.5f);
    EXPECT_LE(highest[1], 299.5f);
    EXPECT_GE(lowest[2], -100.5f);
    EXPECT_LE(highest[2], 99.5f);
    // A quarter of the x values lie below -50 and about a third of the y values above 200, so 300
    // draws missing either is practically impossible.
    EXPECT_LT(lowest[0], -50.0f) << "the draws spread over the range";
    EXPECT_GT(highest[1], 200.0f);
}

TEST_F(PhysicsPushersTest, TheScatterSetUpDrawsItsMotionUnlessKeptAndScattersWhenAsked)
{
    ::Rigidbody* drawn = nullptr;
    PhysicsScatter* fresh = MakePusher<PhysicsScatter>("Fresh", &drawn, [](PhysicsScatter* s) {
        // 50 lies outside the drawn range of 2 to 9, so a value left in place would be noticed.
        s->speed = 50.0f;
        s->spin = 50.0f;
    });
    EXPECT_GE(fresh->speed, 2.0f);
    EXPECT_LE(fresh->speed, 9.0f);
    EXPECT_EQ(fresh->speed, std::floor(fresh->speed));
    EXPECT_GE(fresh->spin, 2.0f);
    EXPECT_LE(fresh->spin, 9.0f);
    EXPECT_LE(Magnitude(drawn->GetVelocity()), fresh->speed + 1e-4f) << "inside the sphere of the drawn speed";
    EXPECT_GT(Magnitude(drawn->GetVelocity()), 0.0f);

    ::Rigidbody* kept = nullptr;
    GameObject* object = MakeBodyObject("Kept", Vector3 {}, &kept);
    // Set while the object is inactive, so this is the motion that set-up finds and has to leave
    // alone.
    kept->SetVelocity(Vector3f(1, 2, 3));
    PhysicsScatter* keep = Add<PhysicsScatter>(object);
    keep->keepMotion = true;
    keep->speed = 50.0f;
    keep->spin = 7.0f;
    object->SetActive(true);
    EXPECT_EQ(keep->speed, 50.0f);
    EXPECT_EQ(keep->spin, 7.0f);
    const Vector3f velocity = kept->GetVelocity();
    EXPECT_NEAR(velocity.x, 1.0f, 1e-5f);
    EXPECT_NEAR(velocity.y, 2.0f, 1e-5f);
    EXPECT_NEAR(velocity.z, 3.0f, 1e-5f);

    ::Rigidbody* flung = nullptr;
    MakePusher<PhysicsScatter>("Flung", &flung, [](PhysicsScatter* s) {
        s->keepMotion = true;
        s->scatterOnStart = true;
    });
    Step();
    EXPECT_GT(Magnitude(flung->GetVelocity()), 0.0f) << "scattered at set-up";
}

TEST_F(PhysicsPushersTest, ScatteredObjectsHideFarBelowAndGoAfterTheirLifetime)
{
    ::Rigidbody* native = nullptr;
    // Starts 1 unit above the limit of -150, so the first frames show that being low is not enough
    // to hide it.
    PhysicsScatter* kept = MakePusher<PhysicsScatter>("Kept", &native, [](PhysicsScatter* s) { s->keepMotion = true; },
        Vector3 { 0, -149, 0 });
    PhysicsScatter* timed = MakePusher<PhysicsScatter>("Timed", &native, [](PhysicsScatter* s) {
        s->keepMotion = true;
        s->lifetime = 2.0f;
    });
    GameObject* keptObject = kept->get_gameObject();
    GameObject* timedObject = timed->get_gameObject();
    Frames(10);
    EXPECT_TRUE(keptObject->get_activeSelf());
    keptObject->get_transform()->set_position(Vector3 { 0, -150.5f, 0 });
    Frame();
    EXPECT_FALSE(keptObject->get_activeSelf());
    // Back above the limit, but the hidden object no longer runs its check and stays hidden.
    keptObject->get_transform()->set_position(Vector3 {});
    // The lifetime of 2 s is 120 frames, so the timed object is well past it here.
    Frames(200);
    EXPECT_FALSE(keptObject->get_activeSelf()) << "never shown again";
    EXPECT_TRUE(Game::Alive(keptObject)) << "a lifetime of 0 keeps it";
    EXPECT_FALSE(Game::Alive(timedObject)) << "destroyed after 2 s";
}

TEST_F(PhysicsPushersTest, TheImpulsePushesAtSetUpEvery16SecondsAndOnRequest)
{
    ::Rigidbody* native = nullptr;
    PhysicsImpulse* impulse = MakePusher<PhysicsImpulse>("Impulse", &native, [](PhysicsImpulse* p) {
        p->startImpulse = 0.0f;
        p->pushImpulse = 30.0f;
    });
    Step();
    EXPECT_EQ(native->GetVelocity().x, 0.0f) << "no set-up force";
    // 958 frames, just short of the 960 that make 16 s, so the step below still finds no force.
    Frames(16 * 60 - 2);
    Step();
    EXPECT_EQ(native->GetVelocity().x, 0.0f);
    // Brings the total to 961 frames, past the first repeat.
    Frames(3);
    Step();
    Vector3f force = ForceOf(native);
    EXPECT_NEAR(force.x, 100.0f, 1e-2f) << "first pushed 16 s after set-up";
    EXPECT_NEAR(force.y, 0.0f, 1e-2f);
    EXPECT_NEAR(force.z, 100.0f, 1e-2f);

    // The body still moves from the repeated push, so this velocity is subtracted to leave only
    // the force of Push.
    const Vector3f before = native->GetVelocity();
    impulse->Push();
    Step();
    force = ForceOf(native, before);
    EXPECT_NEAR(force.x, 30.0f, 1e-2f);
    EXPECT_NEAR(force.z, 30.0f, 1e-2f);

    ::Rigidbody* started = nullptr;
    MakePusher<PhysicsImpulse>("Started", &started, [](PhysicsImpulse* p) { p->startImpulse = 12.0f; });
    Step();
    EXPECT_NEAR(ForceOf(started).x, 12.0f, 1e-2f);
    EXPECT_NEAR(ForceOf(started).z, 12.0f, 1e-2f);
}

TEST_F(PhysicsPushersTest, WithoutABodyTheSetUpEndsAndNothingRepeats)
{
    // Capturing starts before the object is switched on, because the failing set-up reports to the
    // console and doesn't raise into the test.
    ConsoleCapture console;
    GameObject* bare = MakeObject("Bare");
    bare->SetActive(false);
    Add<PhysicsImpulse>(bare);
    bare->SetActive(true);
    EXPECT_TRUE(console.Contains("NullReferenceException"));
    // Drops the set-up's message, so the last check sees only what later frames report.
    console.Clear();
    // Five frames past the 16 s, when a running coroutine would have reached for the absent body
    // and raised again.
    Frames(16 * 60 + 5);
    EXPECT_FALSE(console.Contains("NullReferenceException")) << "the repeating push never started";
}
}
