/*
 * Builds small RectTransform hierarchies for tests and writes the rect messages they send into one
 * shared text journal. SetUp registers the message callbacks once per process and empties the
 * journal before each test. A test creates objects with Rect, attaches labelled recorders with
 * Record, changes the layout and compares the journal, whose order shows who was told first.
 * TearDown destroys the root objects.
 */
#pragma once

// Game objects with a RectTransform whose recording components hear the rect messages.

#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Runtime/Animation/Bindings/GenericBinding.h"
#include "Runtime/Animation/IAnimation.h"
#include "Runtime/Animation/Bindings/IAnimationBinding.h"
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/Graphics/Sprites/SpriteRenderer.h"
#include "Runtime/Graphics/Sprites/SpriteFrame.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/SerializedData/TransferFlags.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "Runtime/Testing/Objects/NullAnimation.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"
#include "Runtime/Transform/RectTransform.h"

// Appends the label, a colon, the message name and a space, so several messages form one string
// that can be compared. The cast relies on the callback being registered for RecordingComponent
// only.
inline void RecordRectMessage(void* receiver, int32_t messageIndex, MessageData&)
{
    const RecordingComponent& component = *static_cast<RecordingComponent*>(receiver);
    RecordingComponent::Journal() += component.m_Label + ":" + GetMessageIdentifierByIndex(messageIndex).name + " ";
}

// Runs the class's clean-up and initialisation with the given animation module in place.
inline void ReinitializeClassWith(IAnimation* animation)
{
    UI::RectTransform::CleanupClass();
    // InitializeClass reads the module once, so it must be in place before that call. It is taken
    // out again afterwards and does not leak into other tests.
    SetIAnimation(animation);
    UI::RectTransform::InitializeClass();
    SetIAnimation(nullptr);
}

class RectTransformTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RecordingComponent::EnsureRegistered();
        static bool s_Handlers = false;
        // The handler table outlives a single test, so a second registration is avoided.
        if (!s_Handlers)
        {
            MessageHandler& handler = GetMessageHandler();
            handler.RegisterMessageCallback(&RecordingComponent::s_TypeRecord, kRectTransformDimensionsChange, RecordRectMessage, nullptr);
            handler.RegisterMessageCallback(&RecordingComponent::s_TypeRecord, kRectTransformRemoved, RecordRectMessage, nullptr);
            handler.Initialize();
            s_Handlers = true;
            // Registering test classes renumbers the runtime types; the class's change system
            // is registered again so that its interest follows the current numbers.
            ReinitializeClassWith(nullptr);
        }
        // Comes last, so that nothing recorded during the set-up shows in the test.
        RecordingComponent::Journal().clear();
    }
    void TearDown() override
    {
        // These are plain pointers: a test that destroys a root itself must also remove it from
        // m_Owned.
        for (Object* object : m_Owned)
            DestroyObjectImmediate(object);
    }

    // A game object with a RectTransform, destroyed after the test unless it has a parent.
    UI::RectTransform& Rect(const char* name, Transform* parent = nullptr)
    {
        // The null ends the list of component names.
        GameObject* gameObject = CreateGameObject(name, "RectTransform", nullptr);
        UI::RectTransform& rect = static_cast<UI::RectTransform&>(*gameObject->QueryTransform());
        if (parent != nullptr)
            EXPECT_TRUE(rect.SetParent(parent, false));
        else
            m_Owned.push_back(gameObject);
        return rect;
    }

    void Record(Transform& transform, const char* label)
    {
        AddRecording(transform.GetGameObject(), label);
    }

    std::vector<Object*> m_Owned;
};
