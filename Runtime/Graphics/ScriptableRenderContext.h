#pragma once

#include <cstdint>

#include "Runtime/Allocator/Temporary/PageAllocator.h"
#include "Runtime/Containers/DynamicArray.h"

class Camera;

// Renders one camera for the managed pipeline; userData is what the caller handed in.
typedef void (*ScriptableCameraRenderFunction)(Camera& camera, void* userData);

// The engine's side of one render of all cameras through the project's render pipeline asset:
// lives on the caller's stack for one RenderCamerasWithScriptablePipeline; the managed pipeline
// gets its address. Its pages go back when it goes. Main thread only.
class ScriptableRenderContext
{
public:
    // The first construction in the process makes the blit material from
    // "Hidden/BlitCopyWithDepth"; while that shader is missing every construction logs an error.
    ScriptableRenderContext();
    ~ScriptableRenderContext();
    ScriptableRenderContext(const ScriptableRenderContext&) = delete;
    ScriptableRenderContext& operator=(const ScriptableRenderContext&) = delete;

    void SetCameraRenderFunction(ScriptableCameraRenderFunction function, void* userData);
    ScriptableCameraRenderFunction GetCameraRenderFunction() const { return m_RenderCamera; }
    void* GetUserData() const { return m_UserData; }

private:
    PageAllocator m_Pages;
    PageBumpAllocator m_PageBump;
    ScriptableCameraRenderFunction m_RenderCamera = nullptr;
    void* m_UserData = nullptr;
};

// True when a scripting manager exists and the graphics settings' pipeline asset is a live object.
bool IsScriptableRenderPipelineActive();

// Hands the cameras to the managed pipeline: "RenderPipelineManager.DoRenderLoop_Internal" with
// the asset, an array of the cameras' managed wrappers and the context's address. Without a
// scripting manager or a live asset nothing is called. Managed exceptions are logged. Every
// camera's intermediate renderers are cleared afterwards.
void RenderCamerasWithScriptablePipeline(const dynamic_array<Camera*>& cameras, ScriptableCameraRenderFunction function, void* userData);
