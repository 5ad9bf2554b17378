#pragma once

// A physics scene whose objects record the contact and trigger messages they are sent.

#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/Dynamics/Colliders/BoxCollider.h"
#include "Runtime/Dynamics/Joints/HingeJoint.h"
#include "Runtime/Dynamics/MessageParameters.h"
#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SimulationCallbackReceiver.h"
#include "Runtime/Dynamics/Colliders/SphereCollider.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"

class PhysicsReportsTest : public PhysicsTest
{
protected:
    PhysicsReportsTest()
    {
        RecordingComponent::EnsureRegistered();
        RecordingComponent::Journal().clear();
    }

    // A recording component named label on the collider's game object, which takes the name.
    static RecordingComponent& Listen(Component& component, const char* name, const char* label, uint32_t supported = 0)
    {
        GameObject& gameObject = component.GetGameObject();
        gameObject.SetName(name);
        RecordingComponent& recording = *AddRecording(gameObject, label);
        recording.m_SupportedMessages = supported;
        gameObject.UpdateSupportedMessages();
        return recording;
    }

    // A body with a sphere of radius 0.5, floating unless gravity is asked for.
    SphereCollider& AddBall(const Vector3f& position, bool gravity = false)
    {
        Rigidbody& body = Add<Rigidbody>(position);
        body.SetUseGravity(gravity);
        return *static_cast<SphereCollider*>(AddComponentByType(body.GetGameObject(), &SphereCollider::s_TypeRecord, nullptr, nullptr));
    }

    BoxCollider& AddBox(const Vector3f& position, const Vector3f& size, bool trigger)
    {
        BoxCollider& box = Add<BoxCollider>(position);
        box.SetSize(size);
        box.SetIsTrigger(trigger);
        return box;
    }

    // A static trigger zone with a floating ball inside, and a body far away that keeps the
    // scene stepping whatever happens to the ball.
    void MakeZoneWithBall()
    {
        zone = &AddBox(Vector3f(0, 0, 0), Vector3f(4, 4, 4), true);
        zoneRecording = &Listen(*zone, "Zone", "zone");
        ball = &AddBall(Vector3f(0, 0, 0));
        ballRecording = &Listen(*ball, "Ball", "ball");
        AddBall(Vector3f(100, 0, 0));
        RecordingComponent::Journal().clear();
    }

    std::string Step(int32_t count = 1)
    {
        RecordingComponent::Journal().clear();
        for (int32_t i = 0; i < count; ++i)
            Manager().Simulate(0.02f);
        return RecordingComponent::Journal();
    }

    BoxCollider* zone = nullptr;
    RecordingComponent* zoneRecording = nullptr;
    SphereCollider* ball = nullptr;
    RecordingComponent* ballRecording = nullptr;
};
