#pragma once
// The managed classes that name the phases and steps of the default player loop. Each is a marker
// without members: the engine finds them by name ("EarlyUpdate", "EarlyUpdate/UpdateInputManager")
// and hangs them on its loop records, so scripts can tell the records apart.
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"

// The one list of phases, each with the macro that lists its steps in the engine's order.
#define VOREL_PLAYER_LOOP_PHASES(PHASE)                  \
    PHASE(EarlyUpdate, VOREL_EARLY_UPDATE_STEPS)         \
    PHASE(FixedUpdate, VOREL_FIXED_UPDATE_STEPS)         \
    PHASE(Initialization, VOREL_INITIALIZATION_STEPS)    \
    PHASE(PostLateUpdate, VOREL_POST_LATE_UPDATE_STEPS)  \
    PHASE(PreLateUpdate, VOREL_PRE_LATE_UPDATE_STEPS)    \
    PHASE(PreUpdate, VOREL_PRE_UPDATE_STEPS)             \
    PHASE(Update, VOREL_UPDATE_STEPS)

#define VOREL_EARLY_UPDATE_STEPS(STEP)                                                                                        \
    STEP(EarlyUpdate, ClearIntermediateRenderers) STEP(EarlyUpdate, ClearLines) STEP(EarlyUpdate, CloudWebServicesUpdate)     \
    STEP(EarlyUpdate, DeliverIosPlatformEvents) STEP(EarlyUpdate, DirectorSampleTime) STEP(EarlyUpdate, DispatchEventQueueEvents) \
    STEP(EarlyUpdate, ExecuteMainThreadJobs) STEP(EarlyUpdate, GpuTimestamp) STEP(EarlyUpdate, PerformanceAnalyticsUpdate)    \
    STEP(EarlyUpdate, PhysicsResetInterpolatedTransformPosition) STEP(EarlyUpdate, PlayerCleanupCachedData)                   \
    STEP(EarlyUpdate, PollHtcsPlayerConnection) STEP(EarlyUpdate, PollPlayerConnection) STEP(EarlyUpdate, PresentBeforeUpdate) \
    STEP(EarlyUpdate, ProcessMouseInWindow) STEP(EarlyUpdate, ProcessRemoteInput) STEP(EarlyUpdate, ProfilerStartFrame)       \
    STEP(EarlyUpdate, RendererNotifyInvisible) STEP(EarlyUpdate, ResetFrameStatsAfterPresent)                                 \
    STEP(EarlyUpdate, ScriptRunDelayedStartupFrame) STEP(EarlyUpdate, SpriteAtlasManagerUpdate) STEP(EarlyUpdate, TangoUpdate) \
    STEP(EarlyUpdate, VorelConnectClientUpdate) STEP(EarlyUpdate, VorelWebRequestUpdate)                                      \
    STEP(EarlyUpdate, UpdateAllVorelWebStreams) STEP(EarlyUpdate, UpdateAsyncReadbackManager)                                 \
    STEP(EarlyUpdate, UpdateCanvasRectTransform) STEP(EarlyUpdate, UpdateInputManager) STEP(EarlyUpdate, UpdateKinect)        \
    STEP(EarlyUpdate, UpdateMainGameViewRect) STEP(EarlyUpdate, UpdatePreloading) STEP(EarlyUpdate, UpdateStreamingManager)   \
    STEP(EarlyUpdate, UpdateTextureStreamingManager) STEP(EarlyUpdate, XRUpdate)

#define VOREL_FIXED_UPDATE_STEPS(STEP)                                                                                        \
    STEP(FixedUpdate, AudioFixedUpdate) STEP(FixedUpdate, ClearLines) STEP(FixedUpdate, DirectorFixedSampleTime)             \
    STEP(FixedUpdate, DirectorFixedUpdate) STEP(FixedUpdate, DirectorFixedUpdatePostPhysics)                                  \
    STEP(FixedUpdate, LegacyFixedAnimationUpdate) STEP(FixedUpdate, NewInputFixedUpdate) STEP(FixedUpdate, Physics2DFixedUpdate) \
    STEP(FixedUpdate, PhysicsFixedUpdate) STEP(FixedUpdate, ScriptRunBehaviourFixedUpdate)                                    \
    STEP(FixedUpdate, ScriptRunDelayedFixedFrameRate) STEP(FixedUpdate, XRFixedUpdate)

#define VOREL_INITIALIZATION_STEPS(STEP)                                                                                      \
    STEP(Initialization, AsyncUploadTimeSlicedUpdate) STEP(Initialization, PlayerUpdateTime)                                  \
    STEP(Initialization, SynchronizeInputs) STEP(Initialization, SynchronizeState) STEP(Initialization, XREarlyUpdate)

#define VOREL_POST_LATE_UPDATE_STEPS(STEP)                                                                                    \
    STEP(PostLateUpdate, BatchModeUpdate) STEP(PostLateUpdate, ClearImmediateRenderers) STEP(PostLateUpdate, DirectorLateUpdate) \
    STEP(PostLateUpdate, DirectorRenderImage) STEP(PostLateUpdate, EnlightenRuntimeUpdate)                                    \
    STEP(PostLateUpdate, ExecuteGameCenterCallbacks) STEP(PostLateUpdate, FinishFrameRendering)                               \
    STEP(PostLateUpdate, GUIClearEvents) STEP(PostLateUpdate, InputEndFrame) STEP(PostLateUpdate, MemoryFrameMaintenance)     \
    STEP(PostLateUpdate, ParticlesLegacyUpdateAllParticleSystems) STEP(PostLateUpdate, ParticleSystemEndUpdateAll)            \
    STEP(PostLateUpdate, PhysicsSkinnedClothBeginUpdate) STEP(PostLateUpdate, PhysicsSkinnedClothFinishUpdate)                \
    STEP(PostLateUpdate, PlayerEmitCanvasGeometry) STEP(PostLateUpdate, PlayerSendFrameComplete)                              \
    STEP(PostLateUpdate, PlayerSendFramePostPresent) STEP(PostLateUpdate, PlayerSendFrameStarted)                             \
    STEP(PostLateUpdate, PlayerUpdateCanvases) STEP(PostLateUpdate, PresentAfterDraw) STEP(PostLateUpdate, ProcessWebSendMessages) \
    STEP(PostLateUpdate, ProfilerEndFrame) STEP(PostLateUpdate, ProfilerSynchronizeStats) STEP(PostLateUpdate, ResetInputAxis) \
    STEP(PostLateUpdate, ScriptRunDelayedDynamicFrameRate) STEP(PostLateUpdate, ShaderHandleErrors)                           \
    STEP(PostLateUpdate, SortingGroupsUpdate) STEP(PostLateUpdate, ThreadedLoadingDebug)                                      \
    STEP(PostLateUpdate, TriggerEndOfFrameCallbacks) STEP(PostLateUpdate, UpdateAllRenderers)                                 \
    STEP(PostLateUpdate, UpdateAllSkinnedMeshes) STEP(PostLateUpdate, UpdateAudio) STEP(PostLateUpdate, UpdateCanvasRectTransform) \
    STEP(PostLateUpdate, UpdateCaptureScreenshot) STEP(PostLateUpdate, UpdateCustomRenderTextures)                            \
    STEP(PostLateUpdate, UpdateRectTransform) STEP(PostLateUpdate, UpdateResolution) STEP(PostLateUpdate, UpdateSubstance)    \
    STEP(PostLateUpdate, UpdateVideo) STEP(PostLateUpdate, UpdateVideoTextures) STEP(PostLateUpdate, XRPostPresent)

#define VOREL_PRE_LATE_UPDATE_STEPS(STEP)                                                                                     \
    STEP(PreLateUpdate, AIUpdatePostScript) STEP(PreLateUpdate, ConstraintManagerUpdate)                                      \
    STEP(PreLateUpdate, DirectorDeferredEvaluate) STEP(PreLateUpdate, DirectorUpdateAnimationBegin)                           \
    STEP(PreLateUpdate, DirectorUpdateAnimationEnd) STEP(PreLateUpdate, EndGraphicsJobsLate)                                  \
    STEP(PreLateUpdate, LegacyAnimationUpdate) STEP(PreLateUpdate, ParticleSystemBeginUpdateAll)                              \
    STEP(PreLateUpdate, ScriptRunBehaviourLateUpdate) STEP(PreLateUpdate, MultiplayerNetworkUpdate)                           \
    STEP(PreLateUpdate, UpdateMasterServerInterface) STEP(PreLateUpdate, UpdateNetworkManager)

#define VOREL_PRE_UPDATE_STEPS(STEP)                                                                                          \
    STEP(PreUpdate, AIUpdate) STEP(PreUpdate, CheckTexFieldInput) STEP(PreUpdate, IMGUISendQueuedEvents)                      \
    STEP(PreUpdate, NewInputUpdate) STEP(PreUpdate, Physics2DUpdate) STEP(PreUpdate, PhysicsUpdate)                           \
    STEP(PreUpdate, SendMouseEvents) STEP(PreUpdate, UpdateVideo) STEP(PreUpdate, WindUpdate)

#define VOREL_UPDATE_STEPS(STEP)                                                                                              \
    STEP(Update, DirectorUpdate) STEP(Update, ScriptRunBehaviourUpdate) STEP(Update, ScriptRunDelayedDynamicFrameRate)        \
    STEP(Update, ScriptRunDelayedTasks)

namespace VorelEngine::Experimental::PlayerLoop
{
#define VOREL_DECLARE_PLAYER_LOOP_STEP(Phase, Step) struct Step : OrvaneObject {};
#define VOREL_DECLARE_PLAYER_LOOP_PHASE(Phase, Steps) struct Phase : OrvaneObject { Steps(VOREL_DECLARE_PLAYER_LOOP_STEP) };
VOREL_PLAYER_LOOP_PHASES(VOREL_DECLARE_PLAYER_LOOP_PHASE)
#undef VOREL_DECLARE_PLAYER_LOOP_PHASE
#undef VOREL_DECLARE_PLAYER_LOOP_STEP
}

namespace VorelEngine::Experimental::LowLevel
{
// The managed side of one record of a player loop; no member is reached from here.
struct PlayerLoopSystemInternal : OrvaneObject
{
};
}
