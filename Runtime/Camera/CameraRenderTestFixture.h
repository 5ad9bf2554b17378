/*
 * Renders a single camera on a test device and records what happens as text in the journal of
 * RecordingComponent. Static message handlers write the pre-render and post-render entries and
 * RecordingPerform writes the one between, so a full render reads "eye:prerender ", "perform" with
 * the path number, then "eye:postrender ". A test may set s_Action to make the pre-render handler
 * disturb the render, then call RenderOnce and compare the journal or the recorded clears.
 */
#pragma once

// A camera on a recording game object, rendered once at a time with a recording perform function,
// on the texture test device.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Messaging/MessageHandler.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Settings/GraphicsSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Strings/StringUtility.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Rendering/TextureTestDevice.h"
#include "Runtime/Transform/Transform.h"

// Counts the scene draws a render hands to it.
class RecordingPerform : public Camera::PerformRenderFunction
{
public:
    // Draws nothing; a rendering path of 1 adds "perform1 " to the journal. A missing entry shows
    // that Render stopped before the scene.
    void Perform(Camera* camera, int32_t renderingPath, CullResults* results) override
    {
        if (camera != nullptr && results != nullptr)
            RecordingComponent::Journal() += FormatString("perform%d ", renderingPath).c_str();
    }
};

enum PreRenderAction
{
    kNothing,
    kDeactivateGameObject,
    // Starts a standalone render of the camera while its own Render is still in the pre-render
    // step.
    kStandaloneRenderAgain,
};

class CameraRenderTest : public RenderTextureDeviceTest
{
protected:
    static void SetUpTestSuite()
    {
        RecordingComponent::EnsureRegistered();
        MessageHandler& handler = GetMessageHandler();
        handler.RegisterMessageCallback(&RecordingComponent::s_TypeRecord, kPreRender, OnPreRender, nullptr);
        handler.RegisterMessageCallback(&RecordingComponent::s_TypeRecord, kPostRender, OnPostRender, nullptr);
        // Called after the registrations here and again after their removal in TearDownTestSuite,
        // so the handler takes in the changed callbacks.
        handler.Initialize();
    }
    // The handlers are this suite's: recording components of later suites take no such messages.
    static void TearDownTestSuite()
    {
        MessageHandler& handler = GetMessageHandler();
        handler.RegisterMessageCallback(&RecordingComponent::s_TypeRecord, kPreRender, nullptr, nullptr);
        handler.RegisterMessageCallback(&RecordingComponent::s_TypeRecord, kPostRender, nullptr, nullptr);
        handler.Initialize();
    }

    void SetUp() override
    {
        RenderTextureDeviceTest::SetUp();
        // Without a device the members stay null, and TearDown makes the same check before
        // touching them.
        if (!m_Device)
            return;
        s_Action = kNothing;
        m_GameObject = MakeGameObject("Eye");
        AddRecording(*m_GameObject, "eye");
        m_Camera = static_cast<Camera*>(AddComponentByType(*m_GameObject, &Camera::s_TypeRecord, nullptr, nullptr));
        m_Camera->SetupRenderTarget(nullptr);
        // Emptied last, so entries and device calls caused by the set-up do not count towards a
        // test.
        RecordingComponent::Journal().clear();
        Device().ClearCalls();
    }

    void TearDown() override
    {
        if (m_Device)
        {
            // The render manager lets go of the camera before the game object that owns it is
            // destroyed. The temporary buffers are released before the base class tears down.
            GetRenderManager().SetCurrentCamera(nullptr);
            DestroyObjectImmediate(m_GameObject);
            GetRenderBufferManager().ReleaseAll();
        }
        RenderTextureDeviceTest::TearDown();
    }

    // Culls and renders the camera once with the recording perform function.
    void RenderOnce(uint32_t flags = kRenderSetTargetAndViewport)
    {
        // Fresh results for each call. The default flags lack kRenderEvenIfDisabled, so a camera
        // deactivated by its handler is given up before the perform function.
        CullResults results;
        m_Camera->CullDefault(results, 0);
        m_Camera->Render(results, m_Context, nullptr, flags, m_Perform, nullptr);
    }

    static void OnPreRender(void* receiver, int32_t, MessageData&)
    {
        RecordingComponent& component = *static_cast<RecordingComponent*>(receiver);
        // Written before the action runs, so the entry precedes anything a nested render adds.
        RecordingComponent::Journal() += component.m_Label + ":prerender ";
        GameObject* gameObject = component.GetGameObjectPtr();
        Camera* camera = static_cast<Camera*>(gameObject->QueryComponentByType(&Camera::s_TypeRecord));
        if (s_Action == kDeactivateGameObject)
            gameObject->Deactivate(0);
        else if (s_Action == kStandaloneRenderAgain && camera != nullptr)
            camera->StandaloneRender(0, nullptr, nullptr);
    }

    static void OnPostRender(void* receiver, int32_t, MessageData&)
    {
        RecordingComponent::Journal() += static_cast<RecordingComponent*>(receiver)->m_Label + ":postrender ";
    }

    std::vector<std::string> Clears() const
    {
        std::vector<std::string> clears;
        for (const core::string& call : m_Device->device->GetCalls())
        {
            // Only calls that begin with "Clear " count; the word further along in another call
            // does not match.
            if (call.find("Clear ") == 0)
                clears.push_back(call.c_str());
        }
        return clears;
    }

    // Static because the message handlers are static functions; SetUp resets it so no action leaks
    // into the next test.
    inline static PreRenderAction s_Action = kNothing;
    GameObject* m_GameObject = nullptr;
    Camera* m_Camera = nullptr;
    ShaderPassContext m_Context;
    RecordingPerform m_Perform;
};
