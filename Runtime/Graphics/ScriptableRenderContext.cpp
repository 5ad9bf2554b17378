/*
 * Runs one render of a set of cameras through the managed render pipeline. The pipeline asset is
 * resolved from the graphics settings, a context on the stack receives the caller's render
 * function, and a managed method is invoked with the asset, the camera wrappers and the context's
 * address. Constructing a context also ensures the shared blit material.
 */
#include "Runtime/Graphics/ScriptableRenderContext.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Settings/GraphicsSettings.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"

namespace
{
const uint32_t kBuiltinHideFlags = 61;

PPtr<Material> s_BlitMaterial;

void EnsureBlitMaterial()
{
    // Checked for each context, so a material that no longer resolves is made again.
    if (static_cast<Material*>(s_BlitMaterial) != nullptr)
        return;
    Shader* shader = ScriptMapper::FindShader("Hidden/BlitCopyWithDepth");
    if (shader == nullptr)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Unable to use Blit. Shader is not yet initialized!");
        // Nothing is stored, so the next context looks for the shader again.
        return;
    }
    s_BlitMaterial = PPtr<Material>(Material::CreateMaterial(shader, kBuiltinHideFlags));
}

Object* GetPipelineAsset()
{
    const GraphicsSettings* settings = GetGraphicsSettings();
    if (settings == nullptr || settings->GetCustomRenderPipeline() == 0)
        return nullptr;
    // An ID whose object has been destroyed gives null, which callers treat like no asset.
    return Object::IDToPointer(settings->GetCustomRenderPipeline());
}

ScriptingArrayPtr CreateManagedCameraArray(const dynamic_array<Camera*>& cameras)
{
    ScriptingClassPtr cameraClass = GetOrBuildCoreScriptingClasses().Class(kCoreCamera);
    ScriptingArrayPtr array = CreateScriptingArray(cameraClass, sizeof(void*), static_cast<int32_t>(cameras.size()));
    // Keeps the order of the input, which is the order the pipeline sees.
    for (size_t index = 0; index < cameras.size(); ++index)
        SetScriptingArrayElementPointer(array, static_cast<int32_t>(index), GetOrCreateScriptingWrapper(cameras[index]));
    return array;
}
}

ScriptableRenderContext::ScriptableRenderContext()
    : m_Pages("ScriptableRenderContext", kMemTempJobAlloc)
{
    m_PageBump.Initialize(m_Pages);
    EnsureBlitMaterial();
}

ScriptableRenderContext::~ScriptableRenderContext()
{
    m_Pages.ReleaseAllPages();
}

void ScriptableRenderContext::SetCameraRenderFunction(ScriptableCameraRenderFunction function, void* userData)
{
    m_RenderCamera = function;
    m_UserData = userData;
}

bool IsScriptableRenderPipelineActive()
{
    return GetScriptingManager() != nullptr && GetPipelineAsset() != nullptr;
}

void RenderCamerasWithScriptablePipeline(const dynamic_array<Camera*>& cameras, ScriptableCameraRenderFunction function, void* userData)
{
    ScriptableRenderContext context;
    Object* asset = GetPipelineAsset();
    if (GetScriptingManager() != nullptr && asset != nullptr)
    {
        context.SetCameraRenderFunction(function, userData);
        ScriptingInvocation invocation(GetOrBuildCoreScriptingClasses().Method(kCoreRenderPipelineManagerDoRenderLoopInternal));
        invocation.arguments.AddObject(GetOrCreateScriptingWrapper(asset));
        invocation.arguments.AddArray(CreateManagedCameraArray(cameras));
        // Points into this stack frame, so managed code may use it only until the invocation
        // returns.
        invocation.arguments.AddIntPtr(&context);
        InvokeScriptingTableMethod(invocation, nullptr);
    }
    // Outside the branch above, so the renderers are cleared even when no pipeline was called.
    if (RenderManager* renderManager = GetRenderManagerPtr())
        renderManager->ClearIntermediateRenderers();
}
