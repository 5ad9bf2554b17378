#pragma once
// Runs a managed render pipeline when the project configures one: the engine hands over the
// pipeline asset, the cameras and its render loop; the pipeline made from the asset renders them.
#include <cstdint>

#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace VorelEngine
{
struct Camera;
}

namespace VorelEngine::Experimental::Rendering
{
// The engine's render loop for one pipeline render.
struct ScriptableRenderContext
{
    intptr_t m_Ptr;
};

struct IRenderPipeline : OrvaneObject
{
    enum : int32_t { kSlotGetDisposed, kSlotRender };

    bool get_disposed() { return OrvaneCallInterface<bool>(this, OrvaneClassOf<IRenderPipeline>(), kSlotGetDisposed); }
    void Render(ScriptableRenderContext context, OrvaneArrayOf<Camera*>* cameras)
    {
        OrvaneCallInterface<void>(this, OrvaneClassOf<IRenderPipeline>(), kSlotRender, context, cameras);
    }
};

struct IRenderPipelineAsset : OrvaneObject
{
    enum : int32_t { kSlotDestroyCreatedInstances, kSlotCreatePipeline };

    void DestroyCreatedInstances() { OrvaneCallInterface<void>(this, OrvaneClassOf<IRenderPipelineAsset>(), kSlotDestroyCreatedInstances); }
    IRenderPipeline* CreatePipeline() { return OrvaneCallInterface<IRenderPipeline*>(this, OrvaneClassOf<IRenderPipelineAsset>(), kSlotCreatePipeline); }
};

struct RenderPipelineManager : OrvaneObject
{
    static IRenderPipelineAsset* s_CurrentPipelineAsset;  // null when none is in use
    static IRenderPipeline* s_CurrentPipeline;            // made from the asset; null when none

    static IRenderPipeline* get_currentPipeline() { return s_CurrentPipeline; }

    // Destroys what the current asset made and forgets both; the features go back to defaults.
    static void CleanupRenderPipeline();
    // The asset is a render-pipeline asset; another object raises InvalidCastException.
    static void DoRenderLoop_Internal(OrvaneObject* pipe, OrvaneArrayOf<Camera*>* cameras, intptr_t loopPtr);
    // A new asset replaces the current one; a pipeline is made when there is none or it was disposed.
    static void PrepareRenderPipeline(IRenderPipelineAsset* pipe);

private:
    static void set_currentPipeline(IRenderPipeline* value) { s_CurrentPipeline = value; }
};
}
