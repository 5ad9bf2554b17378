/*
 * Keeps one current pipeline asset and the one pipeline made from it, and renders cameras through
 * that pipeline. Each render call first goes through PrepareRenderPipeline, which swaps assets,
 * cleans up after the old one and makes a pipeline only when needed. Both pointers are static and
 * outlive a single render, so a pipeline is reused until it is disposed or its asset is replaced.
 * The interface registrations at the end use the slot numbers by which the header's wrappers call.
 */
#include "managed/engine-api/graphics/RenderPipelineManager.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/core/CoreModule.h"
#include "managed/engine-api/graphics/Camera.h"
#include "managed/engine-api/graphics/SupportedRenderingFeatures.h"

namespace VorelEngine::Experimental::Rendering
{
IRenderPipelineAsset* RenderPipelineManager::s_CurrentPipelineAsset = nullptr;
IRenderPipeline* RenderPipelineManager::s_CurrentPipeline = nullptr;

void RenderPipelineManager::CleanupRenderPipeline()
{
    // The asset has to be asked before the pointer is cleared, since nothing else here leads to
    // what it made.
    if (s_CurrentPipelineAsset != nullptr)
        s_CurrentPipelineAsset->DestroyCreatedInstances();
    s_CurrentPipelineAsset = nullptr;
    set_currentPipeline(nullptr);
    // A fresh default object drops whatever feature limits were active under the old pipeline.
    SupportedRenderingFeatures::set_active(SupportedRenderingFeatures::NewDefault());
}

void RenderPipelineManager::PrepareRenderPipeline(IRenderPipelineAsset* pipe)
{
    if (pipe != s_CurrentPipelineAsset)
    {
        // Cleanup also clears s_CurrentPipeline, so the check further down finds none and the new
        // asset makes its own. When there was no asset before, cleanup is skipped and the active
        // features stay as they are.
        if (s_CurrentPipelineAsset != nullptr)
            CleanupRenderPipeline();
        s_CurrentPipelineAsset = pipe;
    }
    // A null pipe ends here, after the former asset, if there was one, has been cleaned up.
    if (s_CurrentPipelineAsset == nullptr)
        return;
    if (s_CurrentPipeline != nullptr && !s_CurrentPipeline->get_disposed())
        return;
    set_currentPipeline(s_CurrentPipelineAsset->CreatePipeline());
}

void RenderPipelineManager::DoRenderLoop_Internal(OrvaneObject* pipe, OrvaneArrayOf<Camera*>* cameras, intptr_t loopPtr)
{
    PrepareRenderPipeline(static_cast<IRenderPipelineAsset*>(OrvaneCastClass(pipe, OrvaneClassOf<IRenderPipelineAsset>())));
    // Still null when no asset is in use or CreatePipeline returned null; the cameras are then not
    // rendered here.
    if (s_CurrentPipeline != nullptr)
        s_CurrentPipeline->Render(ScriptableRenderContext { loopPtr }, cameras);
}
}

using namespace VorelEngine::Experimental::Rendering;

ORVANE_CLASS(ScriptableRenderContext, "VorelEngine.Experimental.Rendering", "ScriptableRenderContext", kCoreModule, System::ValueType)
{
    ORVANE_FIELD(m_Ptr, kOrvaneFieldPrivate);
}
ORVANE_CLASS(IRenderPipeline, "VorelEngine.Experimental.Rendering", "IRenderPipeline", kCoreModule, OrvaneNoBase)
{
    builder.Interface();
    ORVANE_ABSTRACT_METHOD("get_disposed", bool(), IRenderPipeline::kSlotGetDisposed);
    ORVANE_ABSTRACT_METHOD("Render", void(ScriptableRenderContext, OrvaneArrayOf<VorelEngine::Camera*>*), IRenderPipeline::kSlotRender);
}
ORVANE_CLASS(IRenderPipelineAsset, "VorelEngine.Experimental.Rendering", "IRenderPipelineAsset", kCoreModule, OrvaneNoBase)
{
    builder.Interface();
    ORVANE_ABSTRACT_METHOD("DestroyCreatedInstances", void(), IRenderPipelineAsset::kSlotDestroyCreatedInstances);
    ORVANE_ABSTRACT_METHOD("CreatePipeline", IRenderPipeline*(), IRenderPipelineAsset::kSlotCreatePipeline);
}
ORVANE_CLASS(RenderPipelineManager, "VorelEngine.Experimental.Rendering", "RenderPipelineManager", kCoreModule, System::Object)
{
    ORVANE_STATIC_FIELD(s_CurrentPipelineAsset, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_CurrentPipeline, kOrvaneFieldPrivate);
    ORVANE_METHOD("get_currentPipeline", &RenderPipelineManager::get_currentPipeline, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("CleanupRenderPipeline", &RenderPipelineManager::CleanupRenderPipeline, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("DoRenderLoop_Internal", &RenderPipelineManager::DoRenderLoop_Internal, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("PrepareRenderPipeline", &RenderPipelineManager::PrepareRenderPipeline, kOrvaneStatic, kOrvaneNotVirtual);
}
