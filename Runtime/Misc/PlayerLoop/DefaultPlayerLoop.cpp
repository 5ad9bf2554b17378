/*
 * Supplies the engine core's part of the default player loop: small functions without parameters,
 * each the body of one or more numbered steps, and a table that pairs them with their step
 * numbers. RegisterNativePlayerLoopSteps copies the pairs into the shared step table, and the
 * functions are reached through that table from then on. Managers are looked up at the moment a
 * step runs, so a step sees whichever manager is in place then. Optional work hangs on frame hooks
 * kept in the same table. The one value carried between steps is the text-field flag, sampled in
 * step 52 and read in step 106.
 */
#include "Runtime/Misc/PlayerLoop/DefaultPlayerLoop.h"

#include "PlatformDependent/iPhonePlayer/PlatformEvents.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseBehaviourManager.h"
#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/Graphics/RenderTextures/CustomRenderTextureManager.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Misc/PlayerLoop/FramePresentation.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Runtime/Misc/Settings/BuildSettings.h"
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Streaming/TextureStreamingManager.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
// Delayed-call modes, one bit each.
enum : int32_t
{
    kRunFixedFrameRate = 1,
    kRunDynamicFrameRate = 2,
    kRunStartupFrame = 4,
    kAfterRendering = 32,
};

// Slot numbers start at kFrameHookFirstSlot (224), so slot 225 is array element 1 and slot 236 is
// element 12. The numbers say nothing about calling order; that is fixed by the functions that
// call the hooks.
enum FrameHookSlot : uint32_t
{
    kHookUpdateCanvases = 225,
    kHookUpdateCanvasesSecond = 226,
    kHookEmitCanvasGeometrySecond = 227,
    kHookEmitCanvasGeometry = 228,
    kHookFrameStarted = 231,
    kHookFrameComplete = 232,
    kHookFramePostPresent = 233,
    kHookFrameStartedThird = 234,
    kHookBeforeRender = 235,
    kHookFrameStartedSecond = 236,
};

// Lets ResetInputAxis tell a text field that took the input during this frame from one that
// already had it.
bool s_TextFieldInputAtFrameStart = false;

// Returns a reference so that callers can replace the hook as well as call it. There is no range
// check: the subtraction is unsigned, so a slot below 224 would wrap to a huge index.
PlayerLoopFrameHook& HookSlot(uint32_t slot)
{
    return GetPlayerLoopStepTable().frameHooks[slot - kFrameHookFirstSlot];
}

// Hooks are optional: an empty slot is skipped. The slot is read on each call, so a replaced hook
// takes effect the next time.
void CallHook(uint32_t slot)
{
    if (PlayerLoopFrameHook hook = HookSlot(slot))
        hook();
}

bool IsRenderingFrame()
{
    return IsGraphicsActive() && !IsBatchMode();
}

void RunDelayedCalls(int32_t modes)
{
    if (DelayedCallManager* delayed = GetDelayedCallManager())
        delayed->Update(modes);
}

// Steps whose work belongs to services this engine does not have do nothing.
void DoNothing()
{
}

void UpdatePlayerTimeStep()
{
    // A camera that renders motion vectors needs last frame's matrices: renderers and cameras
    // move theirs on once per frame.
    RenderManager& renderManager = GetRenderManager();
    if (renderManager.AnyCameraNeedsMotionVectors())
    {
        // Both histories move on under the same condition, which keeps renderer and camera
        // matrices in step with each other.
        GetRendererUpdateManager().AdvanceFrame();
        renderManager.StorePreviousViewProjections();
    }
    if (TimeManager* time = GetTimeManager())
        time->Update();
}

void AsyncUploadTimeSlicedUpdate()
{
    AsyncUploadManager::ScheduleAsyncCommands();
}

void ExecuteMainThreadJobs()
{
    if (BackgroundJobQueue* jobs = GetBackgroundJobQueue())
        jobs->ExecuteMainThreadJobs();
}

void ProcessMouseInWindow()
{
    // In batch mode the mouse-in-window state keeps its last value instead of being worked out
    // again.
    if (IsBatchMode())
        return;
    if (ScreenManager* screen = GetScreenManager())
        screen->UpdateMouseInWindow();
}

void PlayerCleanupCachedData()
{
    // Temporary render textures and buffers no frame of the last 15 asked for go.
    const bool released = GetRenderBufferManager().GarbageCollect(15) != 0;
    // The table stores every hook as a function without parameters, so this one is cast back to
    // its real type before the call. Whoever fills slot 237 must store a CleanupCachedDataHook.
    if (PlayerLoopFrameHook hook = HookSlot(kFrameHookCleanupCachedData))
        reinterpret_cast<CleanupCachedDataHook>(hook)(0, released);
}

void UpdateInputManager()
{
    if (!IsWorldPlayingThisFrame())
        return;
    if (InputManager* input = GetInputManager())
        input->ProcessInput();
}

void ScriptRunDelayedStartupFrame()
{
    RunDelayedCalls(kRunStartupFrame);
}

void ScriptRunBehaviourFixedUpdate()
{
    if (IsWorldPlayingThisFrame())
        GetFixedBehaviourManager().Update();
}

void ScriptRunDelayedFixedFrameRate()
{
    if (IsWorldPlayingThisFrame())
        RunDelayedCalls(kRunFixedFrameRate);
}

// The "before" half of a comparison that ResetInputAxis finishes. Without an input manager the
// flag becomes false, so no old value survives from an earlier frame.
void CheckTexFieldInput()
{
    InputManager* input = GetInputManager();
    s_TextFieldInputAtFrameStart = input != nullptr && input->GetTextFieldInput();
}

void SendMouseEvents()
{
    if (!IsWorldPlayingThisFrame() || GetScriptingDomain() == nullptr)
        return;
    BuildSettings* build = GetBuildSettings();
    if (build != nullptr && build->usesOnMouseEvents)
        InvokeSendMouseEvents(1);
}

// Unlike the fixed-rate steps, this one and the late update do not ask whether the world plays
// this frame.
void ScriptRunBehaviourUpdate()
{
    GetBehaviourManager().Update();
}

// Stands in the table twice, at steps 60 and 75, so a call queued after step 60, for example from
// a late update, can still run in the same frame.
void ScriptRunDelayedDynamicFrameRate()
{
    RunDelayedCalls(kRunDynamicFrameRate);
}

void ScriptRunDelayedTasks()
{
    if (GetScriptingDomain() != nullptr)
        VorelSynchronizationContextProxy::ExecuteTasks();
}

void ScriptRunBehaviourLateUpdate()
{
    GetLateBehaviourManager().Update();
}

// Calls slots 231, 236, 234 and 235, in that order and not by number. Slot 235 holds
// InvokeOnBeforeRender after registration, so managed before-render code runs after the other
// three hooks.
void PlayerSendFrameStarted()
{
    CallHook(kHookFrameStarted);
    CallHook(kHookFrameStartedSecond);
    CallHook(kHookFrameStartedThird);
    CallHook(kHookBeforeRender);
}

void PlayerUpdateCanvases()
{
    CallHook(kHookUpdateCanvases);
    CallHook(kHookUpdateCanvasesSecond);
}

// Here the higher slot goes first, 228 before 227, the reverse of PlayerUpdateCanvases, which
// calls 225 before 226.
void PlayerEmitCanvasGeometry()
{
    CallHook(kHookEmitCanvasGeometry);
    CallHook(kHookEmitCanvasGeometrySecond);
}

// Passing false only draws the frame; showing it is left to the present steps, 15 and 98, which go
// by the device's present mode.
void FinishFrameRendering()
{
    if (IsRenderingFrame())
        PresentFrame(false);
}

// Nothing renders in batch mode, so the intermediate renderers queued on the cameras go; this
// engine has no cameras yet, so there is nothing to release.
void BatchModeUpdate()
{
}

void PlayerSendFrameComplete()
{
    if (!IsGraphicsActive())
        return;
    // Calls waiting for the end of rendering run before hook 232. With graphics inactive neither
    // is reached.
    RunDelayedCalls(kAfterRendering);
    CallHook(kHookFrameComplete);
}

void PlayerSendFramePostPresent()
{
    if (IsGraphicsActive())
        CallHook(kHookFramePostPresent);
}

void UpdateResolution()
{
    if (ScreenManager* screen = GetScreenManager())
        screen->ApplyPendingResolution();
}

void InputEndFrame()
{
    if (InputManager* input = GetInputManager())
        input->EndFrame();
}

void GUIClearEvents()
{
    GetGUIEventManager().Clear();
}

// Resets the axes only when text input went from off at step 52 to on now. If it was on at both
// points, or has just been switched off, the axes stay as they are.
void ResetInputAxis()
{
    InputManager* input = GetInputManager();
    if (input != nullptr && input->GetTextFieldInput() && !s_TextFieldInputAtFrameStart)
        input->ResetInputAxes();
}

void MemoryFrameMaintenance()
{
    GetMemoryManager().EndFrame(false);
}

// The draws queued for every camera live for one frame.
void ClearImmediateRenderers()
{
    GetRendererScene().ClearIntermediateRenderers();
}

void InvokeOnBeforeRender()
{
    if (GetScriptingDomain() != nullptr)
        InvokeApplicationOnBeforeRender();
}

// The step number is used directly as the index into nativeSteps, so the rows may stand in any
// order, but a number given twice would leave just the later function.
struct CoreStep
{
    uint32_t step;
    PlayerLoopNativeFunction function;
};

// Steps 21, 87 and 103 are installed by the units that own their work (preloading, queued
// messages, end-of-frame callbacks).
const CoreStep kCoreSteps[] = {
    { 0, UpdatePlayerTimeStep },
    { 1, AsyncUploadTimeSlicedUpdate },
    { 7, DoNothing },
    { 11, ExecuteMainThreadJobs },
    { 12, ProcessMouseInWindow },
    { 14, DoNothing },
    { 15, PresentBeforeUpdate },
    { 16, ResetFrameStatsAfterPresent },
    { 20, UpdateTextureStreamingManagerStep },
    { 22, DoNothing },
    { 23, PlayerCleanupCachedData },
    { 26, UpdateInputManager },
    { 30, ScriptRunDelayedStartupFrame },
    { 32, DeliverPlatformEvents },
    { 38, DoNothing },
    { 42, ScriptRunBehaviourFixedUpdate },
    { 49, ScriptRunDelayedFixedFrameRate },
    { 52, CheckTexFieldInput },
    { 55, SendMouseEvents },
    { 59, ScriptRunBehaviourUpdate },
    { 60, ScriptRunDelayedDynamicFrameRate },
    { 61, ScriptRunDelayedTasks },
    { 71, ScriptRunBehaviourLateUpdate },
    { 73, PlayerSendFrameStarted },
    { 75, ScriptRunDelayedDynamicFrameRate },
    { 79, PlayerUpdateCanvases },
    { 83, UpdateCustomRenderTexturesStep },
    { 84, UpdateAllRenderers },
    { 92, PlayerEmitCanvasGeometry },
    { 94, FinishFrameRendering },
    { 95, BatchModeUpdate },
    { 96, PlayerSendFrameComplete },
    { 98, PresentAfterDraw },
    { 99, ClearImmediateRenderers },
    { 100, PlayerSendFramePostPresent },
    { 101, UpdateResolution },
    { 102, InputEndFrame },
    { 104, GUIClearEvents },
    { 105, Shader::ProcessPendingShaders },
    { 106, ResetInputAxis },
    { 109, MemoryFrameMaintenance },
    { 111, ResetFrameStatsAtEndOfFrame },
};
}

// Writes only the steps listed above, so steps installed by other units survive, whichever side
// runs first. Calling it again stores the same pointers, but it also puts hook 235 back if
// something had replaced it.
void RegisterNativePlayerLoopSteps()
{
    PlayerLoopStepTable& table = GetPlayerLoopStepTable();
    for (const CoreStep& core : kCoreSteps)
        table.nativeSteps[core.step] = core.function;
    HookSlot(kHookBeforeRender) = InvokeOnBeforeRender;
}
