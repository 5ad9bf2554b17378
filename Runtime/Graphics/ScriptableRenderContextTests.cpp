/*
 * Checks the path from the engine to a managed pipeline, with a fixture pipeline standing in for a
 * real one. Its listener, RecordRender, reads the native context during the call and copies what
 * it finds into s_Record, which the tests compare afterwards. Each test starts with a fresh
 * record, an asset that is not yet set in the graphics settings and two cameras. Setting the
 * asset's instance ID there is what switches the pipeline on.
 */
#include "Runtime/Graphics/ScriptableRenderContext.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Settings/GraphicsSettings.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Rendering/OnePassShader.h"

namespace
{
// What the engine handed the stand-in pipeline at its last render.
struct RenderRecord
{
    void* userData = nullptr;
    ScriptableCameraRenderFunction function = nullptr;
    std::vector<void*> cameras;
    bool renderFirst = false;  // the pipeline renders its first camera through the engine's function
};
// Global because RecordRender gets no argument through which a test could pass its own record.
RenderRecord s_Record;

void RecordRender(intptr_t context, const std::vector<void*>& cameras)
{
    // The address is that of a context on the stack of the running render, so the values are
    // copied out here and the pointer is not kept.
    const ScriptableRenderContext& native = *reinterpret_cast<const ScriptableRenderContext*>(context);
    s_Record.userData = native.GetUserData();
    s_Record.function = native.GetCameraRenderFunction();
    s_Record.cameras = cameras;
    if (s_Record.renderFirst && !cameras.empty())
        native.GetCameraRenderFunction()(*static_cast<Camera*>(cameras[0]), native.GetUserData());
}
}

namespace
{
void RenderNothing(Camera&, void*) {}

Camera* CameraOf(GameObject* gameObject) { return static_cast<Camera*>(gameObject->QueryComponentByType(&Camera::s_TypeRecord)); }

class ScriptablePipelineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The record outlives a single test, so leftovers such as renderFirst must be cleared.
        s_Record = RenderRecord();
        ResetFixturePipeline();
        GetFixturePipelineCalls().listener = RecordRender;
        m_Asset = static_cast<MonoBehaviour*>(Object::Produce(&MonoBehaviour::s_TypeRecord, &MonoBehaviour::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        m_Asset->SetScriptFromClass(FindScriptingClass(kTestScriptImage, "FixturePipelines", "PipelineAsset"), nullptr);
        m_First = CreateGameObject("First", "Transform", "Camera", nullptr);
        m_Second = CreateGameObject("Second", "Transform", "Camera", nullptr);
    }
    void TearDown() override
    {
        ResetFixturePipeline();
        DestroyObjectImmediate(m_First);
        DestroyObjectImmediate(m_Second);
        // Null when the test has already destroyed the asset itself.
        if (m_Asset != nullptr)
            Object::DestroySingleObject(m_Asset);
    }

    dynamic_array<Camera*> Cameras()
    {
        dynamic_array<Camera*> cameras(kMemTempAlloc);
        // The second camera goes first, so a render that reordered the cameras by creation would
        // be noticed.
        cameras.push_back(CameraOf(m_Second));
        cameras.push_back(CameraOf(m_First));
        return cameras;
    }

    // Members are destroyed in reverse order after TearDown, so the graphics settings go before
    // the scripting manager.
    ScopedFixtureMonoManager m_Manager;
    ScopedManager<GraphicsSettings, kGraphicsSettingsSlot> m_Settings;
    MonoBehaviour* m_Asset = nullptr;
    GameObject* m_First = nullptr;
    GameObject* m_Second = nullptr;
};

TEST_F(ScriptablePipelineTest, TheAssetMakesThePipelineActiveWhileItLives)
{
    // A scripting manager exists but no asset is set, so the asset alone decides here.
    EXPECT_FALSE(IsScriptableRenderPipelineActive());
    m_Settings.Get().SetCustomRenderPipeline(m_Asset->GetInstanceID());
    EXPECT_TRUE(IsScriptableRenderPipelineActive());
    Object::DestroySingleObject(m_Asset);
    // Keeps TearDown from destroying the asset a second time. The settings still hold its ID.
    m_Asset = nullptr;
    EXPECT_FALSE(IsScriptableRenderPipelineActive()) << "a stale id refers to nothing";
}

TEST_F(ScriptablePipelineTest, TheRenderHandsTheCamerasAndTheContextToTheManagedPipeline)
{
    LogRecorder log;
    int32_t userData = 0;
    RenderCamerasWithScriptablePipeline(Cameras(), RenderNothing, &userData);
    EXPECT_EQ(GetFixturePipelineCalls().renders, 0) << "no asset, no call";

    m_Settings.Get().SetCustomRenderPipeline(m_Asset->GetInstanceID());
    RenderCamerasWithScriptablePipeline(Cameras(), RenderNothing, &userData);
    ASSERT_EQ(GetFixturePipelineCalls().renders, 1);
    EXPECT_EQ(s_Record.userData, &userData);
    EXPECT_EQ(s_Record.function, &RenderNothing);
    const std::vector<void*> expected = { CameraOf(m_Second), CameraOf(m_First) };
    EXPECT_EQ(s_Record.cameras, expected);
    EXPECT_TRUE(log.OfType(kLogTypeException).empty());

    // The raising call still counts as a render, so the count goes to 2 while the log gains its
    // single exception.
    GetFixturePipelineCalls().raise = true;
    RenderCamerasWithScriptablePipeline(Cameras(), RenderNothing, &userData);
    EXPECT_EQ(GetFixturePipelineCalls().renders, 2);
    EXPECT_EQ(log.OfType(kLogTypeException).size(), 1u) << "a managed exception is logged, not passed on";
}

TEST_F(ScriptablePipelineTest, TheRenderManagerHandsItsEnabledCamerasToAnActivePipelineInsteadOfRenderingThem)
{
    // Static so that the lambda below can count without a capture, and set to 0 separately because
    // it keeps its value if the test runs again in the same process.
    static int32_t s_EngineRenders = 0;
    s_EngineRenders = 0;
    RenderManager::CameraRenderFunction previous = GetRenderManager().SetCameraRenderFunction([](Camera&, RenderManager::PreImageEffectsCallback) { ++s_EngineRenders; });
    // The cameras are added first, then second, but their depths are 1 and 0. The expected order
    // of second before first can therefore come only from the depth.
    CameraOf(m_First)->SetDepth(1.0f);
    CameraOf(m_Second)->SetDepth(0.0f);
    GetRenderManager().AddCamera(CameraOf(m_First));
    GetRenderManager().AddCamera(CameraOf(m_Second));
    GameObject* disabled = CreateGameObject("Disabled", "Transform", "Camera", nullptr);
    // A disabled camera must show up neither in the engine's count of 2 nor in the list given to
    // the pipeline.
    CameraOf(disabled)->SetEnabled(false);

    GetRenderManager().RenderDisplayCameras(0);
    EXPECT_EQ(s_EngineRenders, 2) << "no asset: the engine renders";
    EXPECT_EQ(GetFixturePipelineCalls().renders, 0);

    m_Settings.Get().SetCustomRenderPipeline(m_Asset->GetInstanceID());
    // Makes the listener call the function stored in the context for its first camera, which
    // proves that this function leads back to the engine's own rendering.
    s_Record.renderFirst = true;
    GetRenderManager().RenderDisplayCameras(0);
    ASSERT_EQ(GetFixturePipelineCalls().renders, 1);
    const std::vector<void*> byDepth = { CameraOf(m_Second), CameraOf(m_First) };
    EXPECT_EQ(s_Record.cameras, byDepth);
    // The two renders from before plus the one the listener asked for; the second camera in the
    // list adds none.
    EXPECT_EQ(s_EngineRenders, 3) << "only the camera the pipeline rendered through the engine's function";
    EXPECT_EQ(GetRenderManager().GetCurrentCamera(), CameraOf(m_Second));
    // The render manager is shared, so the counting function must not stay in it.
    GetRenderManager().SetCameraRenderFunction(previous);
    DestroyObjectImmediate(disabled);
}

TEST_F(ScriptablePipelineTest, AMissingBlitShaderIsReportedByEveryContextUntilItExists)
{
    // Replaces the shader lookup with a mapper that does not hold the blit shader yet.
    ScopedManager<ScriptMapper, kScriptMapperSlot> mapper;
    {
        LogRecorder log;
        ScriptableRenderContext first;
        ScriptableRenderContext second;
        // A failed attempt leaves no material behind, so both contexts search and both log.
        EXPECT_EQ(log.WithPrefix("Unable to use Blit. Shader is not yet initialized!").size(), 2u);
    }
    Shader* shader = MakeOnePassShader("Hidden/BlitCopyWithDepth");
    mapper.Get().AddShader(*shader);
    {
        LogRecorder log;
        ScriptableRenderContext made;
        // The context before it created the material, so this one finds it and has nothing to look
        // up or log.
        ScriptableRenderContext kept;
        EXPECT_TRUE(log.entries.empty());
    }
    Object::DestroySingleObject(shader);
}
}
