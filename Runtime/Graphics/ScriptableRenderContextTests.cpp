#include "Runtime/Graphics/ScriptableRenderContext.h"

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Settings/GraphicsSettings.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Rendering/OnePassShader.h"
#include "managed/engine-api/graphics/Camera.h"
#include "managed/engine-api/graphics/RenderPipelineManager.h"

namespace PipelineScripts
{
using VorelEngine::Experimental::Rendering::IRenderPipeline;

// What the engine handed the pipeline at its last render.
struct RenderRecord
{
    int32_t renders = 0;
    void* userData = nullptr;
    ScriptableCameraRenderFunction function = nullptr;
    std::vector<void*> cameras;  // the wrappers' native objects
    bool raise = false;
    bool renderFirst = false;  // the pipeline renders its first camera through the engine's function
};
RenderRecord s_Record;

struct RecordingPipeline : OrvaneObject
{
    bool get_disposed() { return false; }
    void Render(VorelEngine::Experimental::Rendering::ScriptableRenderContext context, OrvaneArrayOf<VorelEngine::Camera*>* cameras)
    {
        ++s_Record.renders;
        const ::ScriptableRenderContext* native = reinterpret_cast<const ::ScriptableRenderContext*>(context.m_Ptr);
        s_Record.userData = native->GetUserData();
        s_Record.function = native->GetCameraRenderFunction();
        s_Record.cameras.clear();
        const int32_t count = GetScriptingArrayLength(reinterpret_cast<ScriptingArrayPtr>(cameras));
        for (int32_t index = 0; index < count; ++index)
        {
            ScriptingObjectPtr wrapper = *GetScriptingArrayElementPointerAddress(reinterpret_cast<ScriptingArrayPtr>(cameras), index);
            s_Record.cameras.push_back(GetCachedPtrFromScriptingWrapper(wrapper));
        }
        if (s_Record.renderFirst && !s_Record.cameras.empty())
            native->GetCameraRenderFunction()(*static_cast<::Camera*>(s_Record.cameras[0]), native->GetUserData());
        if (s_Record.raise)
            OrvaneRaise(OrvaneCreateException(OrvaneClassOf<System::InvalidOperationException>(), "pipeline failed"));
    }
};

struct PipelineAsset : VorelEngine::MonoBehaviour
{
    void DestroyCreatedInstances() {}
    IRenderPipeline* CreatePipeline() { return reinterpret_cast<IRenderPipeline*>(OrvaneNew<RecordingPipeline>()); }
};
}

ORVANE_CLASS(PipelineScripts::RecordingPipeline, "PipelineScripts", "RecordingPipeline", kTestScriptImage, System::Object)
{
    ORVANE_INTERFACE(VorelEngine::Experimental::Rendering::IRenderPipeline);
    ORVANE_METHOD("get_disposed", &PipelineScripts::RecordingPipeline::get_disposed, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Render", &PipelineScripts::RecordingPipeline::Render, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(PipelineScripts::PipelineAsset, "PipelineScripts", "PipelineAsset", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    ORVANE_INTERFACE(VorelEngine::Experimental::Rendering::IRenderPipelineAsset);
    ORVANE_METHOD("DestroyCreatedInstances", &PipelineScripts::PipelineAsset::DestroyCreatedInstances, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("CreatePipeline", &PipelineScripts::PipelineAsset::CreatePipeline, kOrvaneInstance, kOrvaneNotVirtual);
}

namespace
{
using PipelineScripts::s_Record;

void RenderNothing(Camera&, void*) {}

Camera* CameraOf(GameObject* gameObject) { return static_cast<Camera*>(gameObject->QueryComponentByType(&Camera::s_TypeRecord)); }

class ScriptablePipelineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Record = PipelineScripts::RenderRecord();
        m_Asset = static_cast<MonoBehaviour*>(Object::Produce(&MonoBehaviour::s_TypeRecord, &MonoBehaviour::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        m_Asset->SetScriptFromClass(FindScriptingClass(kTestScriptImage, "PipelineScripts", "PipelineAsset"), nullptr);
        m_First = CreateGameObject("First", "Transform", "Camera", nullptr);
        m_Second = CreateGameObject("Second", "Transform", "Camera", nullptr);
    }
    void TearDown() override
    {
        VorelEngine::Experimental::Rendering::RenderPipelineManager::CleanupRenderPipeline();
        DestroyObjectImmediate(m_First);
        DestroyObjectImmediate(m_Second);
        if (m_Asset != nullptr)
            Object::DestroySingleObject(m_Asset);
    }

    dynamic_array<Camera*> Cameras()
    {
        dynamic_array<Camera*> cameras(kMemTempAlloc);
        cameras.push_back(CameraOf(m_Second));
        cameras.push_back(CameraOf(m_First));
        return cameras;
    }

    ScopedFixtureMonoManager m_Manager;
    ScopedManager<GraphicsSettings, kGraphicsSettingsSlot> m_Settings;
    MonoBehaviour* m_Asset = nullptr;
    GameObject* m_First = nullptr;
    GameObject* m_Second = nullptr;
};

TEST_F(ScriptablePipelineTest, TheAssetMakesThePipelineActiveWhileItLives)
{
    EXPECT_FALSE(IsScriptableRenderPipelineActive());
    m_Settings.Get().SetCustomRenderPipeline(m_Asset->GetInstanceID());
    EXPECT_TRUE(IsScriptableRenderPipelineActive());
    Object::DestroySingleObject(m_Asset);
    m_Asset = nullptr;
    EXPECT_FALSE(IsScriptableRenderPipelineActive()) << "a stale id refers to nothing";
}

TEST_F(ScriptablePipelineTest, TheRenderHandsTheCamerasAndTheContextToTheManagedPipeline)
{
    LogRecorder log;
    int32_t userData = 0;
    RenderCamerasWithScriptablePipeline(Cameras(), RenderNothing, &userData);
    EXPECT_EQ(s_Record.renders, 0) << "no asset, no call";

    m_Settings.Get().SetCustomRenderPipeline(m_Asset->GetInstanceID());
    RenderCamerasWithScriptablePipeline(Cameras(), RenderNothing, &userData);
    ASSERT_EQ(s_Record.renders, 1);
    EXPECT_EQ(s_Record.userData, &userData);
    EXPECT_EQ(s_Record.function, &RenderNothing);
    const std::vector<void*> expected = { CameraOf(m_Second), CameraOf(m_First) };
    EXPECT_EQ(s_Record.cameras, expected);
    EXPECT_TRUE(log.OfType(kLogTypeException).empty());

    s_Record.raise = true;
    RenderCamerasWithScriptablePipeline(Cameras(), RenderNothing, &userData);
    EXPECT_EQ(s_Record.renders, 2);
    EXPECT_EQ(log.OfType(kLogTypeException).size(), 1u) << "a managed exception is logged, not passed on";
}

TEST_F(ScriptablePipelineTest, TheRenderManagerHandsItsEnabledCamerasToAnActivePipelineInsteadOfRenderingThem)
{
    static int32_t s_EngineRenders = 0;
    s_EngineRenders = 0;
    RenderManager::CameraRenderFunction previous = GetRenderManager().SetCameraRenderFunction([](Camera&, RenderManager::PreImageEffectsCallback) { ++s_EngineRenders; });
    CameraOf(m_First)->SetDepth(1.0f);
    CameraOf(m_Second)->SetDepth(0.0f);
    GetRenderManager().AddCamera(CameraOf(m_First));
    GetRenderManager().AddCamera(CameraOf(m_Second));
    GameObject* disabled = CreateGameObject("Disabled", "Transform", "Camera", nullptr);
    CameraOf(disabled)->SetEnabled(false);

    GetRenderManager().RenderDisplayCameras(0);
    EXPECT_EQ(s_EngineRenders, 2) << "no asset: the engine renders";
    EXPECT_EQ(s_Record.renders, 0);

    m_Settings.Get().SetCustomRenderPipeline(m_Asset->GetInstanceID());
    s_Record.renderFirst = true;
    GetRenderManager().RenderDisplayCameras(0);
    ASSERT_EQ(s_Record.renders, 1);
    const std::vector<void*> byDepth = { CameraOf(m_Second), CameraOf(m_First) };
    EXPECT_EQ(s_Record.cameras, byDepth);
    EXPECT_EQ(s_EngineRenders, 3) << "only the camera the pipeline rendered through the engine's function";
    EXPECT_EQ(GetRenderManager().GetCurrentCamera(), CameraOf(m_Second));
    GetRenderManager().SetCameraRenderFunction(previous);
    DestroyObjectImmediate(disabled);
}

TEST_F(ScriptablePipelineTest, AMissingBlitShaderIsReportedByEveryContextUntilItExists)
{
    ScopedManager<ScriptMapper, kScriptMapperSlot> mapper;
    {
        LogRecorder log;
        ScriptableRenderContext first;
        ScriptableRenderContext second;
        EXPECT_EQ(log.WithPrefix("Unable to use Blit. Shader is not yet initialized!").size(), 2u);
    }
    Shader* shader = MakeOnePassShader("Hidden/BlitCopyWithDepth");
    mapper.Get().AddShader(*shader);
    {
        LogRecorder log;
        ScriptableRenderContext made;
        ScriptableRenderContext kept;
        EXPECT_TRUE(log.entries.empty());
    }
    Object::DestroySingleObject(shader);
}
}
