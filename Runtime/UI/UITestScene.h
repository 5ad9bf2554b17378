#pragma once

// The scene fixture of the UI tests: game objects with rect transforms, built under one another,
// and a journal of the canvas messages that RecordingComponents receive.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Messaging/MessageHandler.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/Canvas.h"

class UITestScene : public ::testing::Test
{
protected:
    UITestScene()
    {
        static bool s_Handlers = false;
        if (!s_Handlers)
        {
            RecordingComponent::EnsureRegistered();
            MessageHandler& handler = GetMessageHandler();
            for (const MessageIdentifier* message : { &kCanvasGroupChanged, &kCanvasHierarchyChanged, &kRectTransformDimensionsChange })
                handler.RegisterMessageCallback(&RecordingComponent::s_TypeRecord, *message, RecordUIMessage, nullptr);
            handler.Initialize();
            s_Handlers = true;
        }
        RecordingComponent::Journal().clear();
        UI::Canvas::InstallRendererHost();
    }
    ~UITestScene() override { DestroyElements(); }

    // Destroys the elements made so far, newest first; for fixtures whose device must outlive
    // what the canvases made with it.
    void DestroyElements()
    {
        for (auto it = m_Roots.rbegin(); it != m_Roots.rend(); ++it)
        {
            if (Object* gameObject = Object::IDToPointer(*it))
                DestroyGameObjectHierarchy(*static_cast<GameObject*>(gameObject));
        }
        m_Roots.clear();
    }

    // A new active game object with a RectTransform, under parent when given.
    GameObject& Element(const char* name, GameObject* parent = nullptr)
    {
        GameObject* gameObject = CreateGameObject(name, "RectTransform", nullptr);
        if (parent != nullptr)
            gameObject->QueryTransform()->SetParent(parent->QueryTransform(), false);
        else
            m_Roots.push_back(gameObject->GetInstanceID());
        return *gameObject;
    }

    template<class T>
    T& Add(GameObject& gameObject)
    {
        return *static_cast<T*>(AddComponentByType(gameObject, &T::s_TypeRecord, nullptr, nullptr));
    }

    RecordingComponent& Recorder(GameObject& gameObject, const char* label) { return *AddRecording(gameObject, label); }

    static std::string& Journal() { return RecordingComponent::Journal(); }

private:
    static void RecordUIMessage(void* receiver, int32_t messageIndex, MessageData&)
    {
        const RecordingComponent& component = *static_cast<RecordingComponent*>(receiver);
        RecordingComponent::Journal() += component.m_Label + ":" + GetMessageIdentifierByIndex(messageIndex).name + " ";
    }

    // Wrappers and managed exceptions need the scripting manager's class tables.
    ScopedFixtureMonoManager m_Scripting;
    std::vector<int32_t> m_Roots;
};
