/*
 * Names the managed classes and methods that the engine core uses, and wraps calls to some of
 * them. One constant descriptor ties the assembly name to an ordered slot list, and the table
 * built from it hangs on a single file-level pointer that the build, free and peek functions
 * share. A wrapper fetches the table, building it if need be, picks a method by slot constant,
 * adds its arguments in order and invokes it, handing the caller's exception pointer through. The
 * list order and the slot constants must therefore change together.
 */
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"

#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
using namespace ScriptingClassTableEntries;

// These constants keep each namespace spelled once. They are defined ahead of the slot list
// because its entries are made from them, and a wrong letter here would affect every entry that
// uses the constant while still compiling.
const char* const kCollections = "Vorel.Collections";
// Several namespaces differ only in a prefix or suffix, so check which constant an entry takes.
// Positions 2 to 12 use this one, while 0, 1 and 13 to 17 use the shorter collections namespace.
const char* const kCollectionsUnsafe = "Vorel.Collections.LowLevel.Unsafe";
const char* const kEngine = "VorelEngine";
const char* const kEvents = "VorelEngine.Events";
const char* const kGlobalIllumination = "VorelEngine.Experimental.GlobalIllumination";
const char* const kLowLevel = "VorelEngine.Experimental.LowLevel";
const char* const kExperimentalPlayables = "VorelEngine.Experimental.Playables";
// Covers positions 70 to 193 without a gap. A nested step is written as phase, slash, step, and
// the phase is needed to tell steps apart: ClearLines appears under EarlyUpdate at position 72 and
// under FixedUpdate at 107.
const char* const kPlayerLoop = "VorelEngine.Experimental.PlayerLoop";
// Not interchangeable with kRendering: positions 194 to 207 use this namespace and 270 to 278 use
// the other. The playables and U2D names come in the same kind of pair.
const char* const kExperimentalRendering = "VorelEngine.Experimental.Rendering";
const char* const kExperimentalU2D = "VorelEngine.Experimental.U2D";
const char* const kIOS = "VorelEngine.iOS";
const char* const kPlayerConnection = "VorelEngine.Networking.PlayerConnection";
const char* const kPlayables = "VorelEngine.Playables";
const char* const kProfiling = "VorelEngine.Profiling";
const char* const kRendering = "VorelEngine.Rendering";
const char* const kSceneManagement = "VorelEngine.SceneManagement";
const char* const kSerialization = "VorelEngine.Serialization";
const char* const kU2D = "VorelEngine.U2D";

// Slot order is fixed: engine code reads the entries by position. Player-loop steps are nested
// in their phase classes.
const ScriptingClassTableSlot kCoreSlots[] = {
    QuietClass(kCollections, "Allocator"),  // 0
    Class(kCollections, "DeallocateOnJobCompletionAttribute"),
    Class(kCollectionsUnsafe, "NativeContainerAttribute"),
    Class(kCollectionsUnsafe, "NativeContainerIsAtomicWriteOnlyAttribute"),
    Class(kCollectionsUnsafe, "NativeContainerIsReadOnlyAttribute"),
    Class(kCollectionsUnsafe, "NativeContainerNeedsThreadIndexAttribute"),
    Class(kCollectionsUnsafe, "NativeContainerSupportsDeallocateOnJobCompletionAttribute"),
    Class(kCollectionsUnsafe, "NativeContainerSupportsDeferredConvertListToArray"),
    Class(kCollectionsUnsafe, "NativeContainerSupportsMinMaxWriteRestrictionAttribute"),
    Class(kCollectionsUnsafe, "NativeDisableContainerSafetyRestrictionAttribute"),
    Class(kCollectionsUnsafe, "NativeDisableUnsafePtrRestrictionAttribute"),  // 10
    Class(kCollectionsUnsafe, "NativeSetClassTypeToNullOnScheduleAttribute"),
    Class(kCollectionsUnsafe, "NativeSetThreadIndexAttribute"),
    Class(kCollections, "NativeDisableParallelForRestrictionAttribute"),
    Class(kCollections, "NativeFixedLengthAttribute"),
    Class(kCollections, "NativeMatchesParallelForLengthAttribute"),
    Class(kCollections, "ReadOnlyAttribute"),
    Class(kCollections, "WriteOnlyAttribute"),
    Class(kEngine, "AnimationCurve"),
    Method(kEngine, "Application", "Internal_ApplicationWantsToQuit"),
    Method(kEngine, "Application", "CallLogCallback"),  // 20
    Method(kEngine, "Application", "CallLowMemory"),
    Method(kEngine, "Application", "Internal_ApplicationQuit"),
    Method(kEngine, "Application", "InvokeOnBeforeRender"),
    Class(kEngine, "AssemblyIsEditorAssembly"),
    Class(kEngine, "AsyncOperation"),
    Method(kEngine, "AsyncOperation", "InvokeCompletionEvent"),
    Method(kEngine, "AttributeHelperEngine", "CheckIsEditorScript"),
    Method(kEngine, "AttributeHelperEngine", "GetDefaultExecutionOrderFor"),
    Method(kEngine, "AttributeHelperEngine", "GetParentTypeDisallowingMultipleInclusion"),
    Method(kEngine, "AttributeHelperEngine", "GetRequiredComponents"),  // 30
    QuietClass(kEngine, "Behaviour"),
    QuietClass(kEngine, "BoneWeight"),
    Method(kEngine, "BootConfigData", "WrapBootConfigData"),
    QuietClass(kEngine, "Bounds"),
    QuietClass(kEngine, "BoundsInt"),
    QuietClass(kEngine, "CachedAssetBundle"),
    QuietClass(kEngine, "CacheIndex"),
    QuietClass(kEngine, "Camera"),
    Method(kEngine, "Camera", "FireOnPostRender"),
    Method(kEngine, "Camera", "FireOnPreCull"),  // 40
    Method(kEngine, "Camera", "FireOnPreRender"),
    Method(kEngine, "ClassLibraryInitializer", "Init"),
    QuietClass(kEngine, "Color"),
    QuietClass(kEngine, "Color32"),
    QuietClass(kEngine, "ColorGamut"),
    Class(kEngine, "Component"),
    QuietClass(kEngine, "ComputeBuffer"),
    Class(kEngine, "ContextMenu"),
    Class(kEngine, "Coroutine"),
    Method(kEngine, "CullingGroup", "SendEvents"),  // 50
    QuietClass(kEngine, "CustomRenderTexture"),
    QuietClass(kEngine, "CustomRenderTextureUpdateZone"),
    QuietClass(kEngine, "DefaultExecutionOrder"),
    QuietClass(kEngine, "DiagnosticSwitch"),
    QuietMethod(kEngine, "DiagnosticSwitch", "AppendDiagnosticSwitchToList"),
    QuietClass(kEngine, "Display"),
    Method(kEngine, "Display", "FireDisplaysUpdated"),
    Method(kEngine, "Display", "RecreateDisplayList"),
    QuietMethod(kEngine, "EnumInfo", "CreateEnumInfoFromNativeEnum"),
    QuietClass(kEvents, "VorelEventBase"),  // 60
    QuietClass(kEngine, "ExcludeFromObjectFactoryAttribute"),
    QuietClass(kEngine, "ExcludeFromPresetAttribute"),
    QuietClass(kGlobalIllumination, "LightDataGI"),
    QuietMethod(kGlobalIllumination, "Lightmapping", "RequestLights"),
    Class(kLowLevel, "PlayerLoopSystemInternal"),
    Class(kExperimentalPlayables, "CameraPlayable"),
    Class(kExperimentalPlayables, "MaterialEffectPlayable"),
    Class(kExperimentalPlayables, "TextureMixerPlayable"),
    Class(kExperimentalPlayables, "TexturePlayableOutput"),
    Class(kPlayerLoop, "EarlyUpdate"),  // 70
    Class(kPlayerLoop, "EarlyUpdate/ClearIntermediateRenderers"),
    Class(kPlayerLoop, "EarlyUpdate/ClearLines"),
    Class(kPlayerLoop, "EarlyUpdate/CloudWebServicesUpdate"),
    Class(kPlayerLoop, "EarlyUpdate/DeliverIosPlatformEvents"),
    Class(kPlayerLoop, "EarlyUpdate/DirectorSampleTime"),
    Class(kPlayerLoop, "EarlyUpdate/DispatchEventQueueEvents"),
    Class(kPlayerLoop, "EarlyUpdate/ExecuteMainThreadJobs"),
    Class(kPlayerLoop, "EarlyUpdate/GpuTimestamp"),
    Class(kPlayerLoop, "EarlyUpdate/PerformanceAnalyticsUpdate"),
    Class(kPlayerLoop, "EarlyUpdate/PhysicsResetInterpolatedTransformPosition"),  // 80
    Class(kPlayerLoop, "EarlyUpdate/PlayerCleanupCachedData"),
    Class(kPlayerLoop, "EarlyUpdate/PollHtcsPlayerConnection"),
    Class(kPlayerLoop, "EarlyUpdate/PollPlayerConnection"),
    Class(kPlayerLoop, "EarlyUpdate/PresentBeforeUpdate"),
    Class(kPlayerLoop, "EarlyUpdate/ProcessMouseInWindow"),
    Class(kPlayerLoop, "EarlyUpdate/ProcessRemoteInput"),
    Class(kPlayerLoop, "EarlyUpdate/ProfilerStartFrame"),
    Class(kPlayerLoop, "EarlyUpdate/RendererNotifyInvisible"),
    Class(kPlayerLoop, "EarlyUpdate/ResetFrameStatsAfterPresent"),
    Class(kPlayerLoop, "EarlyUpdate/ScriptRunDelayedStartupFrame"),  // 90
    Class(kPlayerLoop, "EarlyUpdate/SpriteAtlasManagerUpdate"),
    Class(kPlayerLoop, "EarlyUpdate/TangoUpdate"),
    Class(kPlayerLoop, "EarlyUpdate/VorelConnectClientUpdate"),
    Class(kPlayerLoop, "EarlyUpdate/VorelWebRequestUpdate"),
    Class(kPlayerLoop, "EarlyUpdate/UpdateAllVorelWebStreams"),
    Class(kPlayerLoop, "EarlyUpdate/UpdateAsyncReadbackManager"),
    Class(kPlayerLoop, "EarlyUpdate/UpdateCanvasRectTransform"),
    Class(kPlayerLoop, "EarlyUpdate/UpdateInputManager"),
    Class(kPlayerLoop, "EarlyUpdate/UpdateKinect"),
    Class(kPlayerLoop, "EarlyUpdate/UpdateMainGameViewRect"),  // 100
    Class(kPlayerLoop, "EarlyUpdate/UpdatePreloading"),
    Class(kPlayerLoop, "EarlyUpdate/UpdateStreamingManager"),
    Class(kPlayerLoop, "EarlyUpdate/UpdateTextureStreamingManager"),
    Class(kPlayerLoop, "EarlyUpdate/XRUpdate"),
    Class(kPlayerLoop, "FixedUpdate"),
    Class(kPlayerLoop, "FixedUpdate/AudioFixedUpdate"),
    Class(kPlayerLoop, "FixedUpdate/ClearLines"),
    Class(kPlayerLoop, "FixedUpdate/DirectorFixedSampleTime"),
    Class(kPlayerLoop, "FixedUpdate/DirectorFixedUpdate"),
    Class(kPlayerLoop, "FixedUpdate/DirectorFixedUpdatePostPhysics"),  // 110
    Class(kPlayerLoop, "FixedUpdate/LegacyFixedAnimationUpdate"),
    Class(kPlayerLoop, "FixedUpdate/NewInputFixedUpdate"),
    Class(kPlayerLoop, "FixedUpdate/Physics2DFixedUpdate"),
    Class(kPlayerLoop, "FixedUpdate/PhysicsFixedUpdate"),
    Class(kPlayerLoop, "FixedUpdate/ScriptRunBehaviourFixedUpdate"),
    Class(kPlayerLoop, "FixedUpdate/ScriptRunDelayedFixedFrameRate"),
    Class(kPlayerLoop, "FixedUpdate/XRFixedUpdate"),
    Class(kPlayerLoop, "Initialization"),
    Class(kPlayerLoop, "Initialization/AsyncUploadTimeSlicedUpdate"),
    Class(kPlayerLoop, "Initialization/PlayerUpdateTime"),  // 120
    Class(kPlayerLoop, "Initialization/SynchronizeInputs"),
    Class(kPlayerLoop, "Initialization/SynchronizeState"),
    Class(kPlayerLoop, "Initialization/XREarlyUpdate"),
    Class(kPlayerLoop, "PostLateUpdate"),
    Class(kPlayerLoop, "PostLateUpdate/BatchModeUpdate"),
    Class(kPlayerLoop, "PostLateUpdate/ClearImmediateRenderers"),
    Class(kPlayerLoop, "PostLateUpdate/DirectorLateUpdate"),
    Class(kPlayerLoop, "PostLateUpdate/DirectorRenderImage"),
    Class(kPlayerLoop, "PostLateUpdate/EnlightenRuntimeUpdate"),
    Class(kPlayerLoop, "PostLateUpdate/ExecuteGameCenterCallbacks"),  // 130
    Class(kPlayerLoop, "PostLateUpdate/FinishFrameRendering"),
    Class(kPlayerLoop, "PostLateUpdate/GUIClearEvents"),
    Class(kPlayerLoop, "PostLateUpdate/InputEndFrame"),
    Class(kPlayerLoop, "PostLateUpdate/MemoryFrameMaintenance"),
    Class(kPlayerLoop, "PostLateUpdate/ParticlesLegacyUpdateAllParticleSystems"),
    Class(kPlayerLoop, "PostLateUpdate/ParticleSystemEndUpdateAll"),
    Class(kPlayerLoop, "PostLateUpdate/PhysicsSkinnedClothBeginUpdate"),
    Class(kPlayerLoop, "PostLateUpdate/PhysicsSkinnedClothFinishUpdate"),
    Class(kPlayerLoop, "PostLateUpdate/PlayerEmitCanvasGeometry"),
    Class(kPlayerLoop, "PostLateUpdate/PlayerSendFrameComplete"),  // 140
    Class(kPlayerLoop, "PostLateUpdate/PlayerSendFramePostPresent"),
    Class(kPlayerLoop, "PostLateUpdate/PlayerSendFrameStarted"),
    Class(kPlayerLoop, "PostLateUpdate/PlayerUpdateCanvases"),
    Class(kPlayerLoop, "PostLateUpdate/PresentAfterDraw"),
    Class(kPlayerLoop, "PostLateUpdate/ProcessWebSendMessages"),
    Class(kPlayerLoop, "PostLateUpdate/ProfilerEndFrame"),
    Class(kPlayerLoop, "PostLateUpdate/ProfilerSynchronizeStats"),
    Class(kPlayerLoop, "PostLateUpdate/ResetInputAxis"),
    Class(kPlayerLoop, "PostLateUpdate/ScriptRunDelayedDynamicFrameRate"),
    Class(kPlayerLoop, "PostLateUpdate/ShaderHandleErrors"),  // 150
    Class(kPlayerLoop, "PostLateUpdate/SortingGroupsUpdate"),
    Class(kPlayerLoop, "PostLateUpdate/ThreadedLoadingDebug"),
    Class(kPlayerLoop, "PostLateUpdate/TriggerEndOfFrameCallbacks"),
    Class(kPlayerLoop, "PostLateUpdate/UpdateAllRenderers"),
    Class(kPlayerLoop, "PostLateUpdate/UpdateAllSkinnedMeshes"),
    Class(kPlayerLoop, "PostLateUpdate/UpdateAudio"),
    Class(kPlayerLoop, "PostLateUpdate/UpdateCanvasRectTransform"),
    Class(kPlayerLoop, "PostLateUpdate/UpdateCaptureScreenshot"),
    Class(kPlayerLoop, "PostLateUpdate/UpdateCustomRenderTextures"),
    Class(kPlayerLoop, "PostLateUpdate/UpdateRectTransform"),  // 160
    Class(kPlayerLoop, "PostLateUpdate/UpdateResolution"),
    Class(kPlayerLoop, "PostLateUpdate/UpdateSubstance"),
    Class(kPlayerLoop, "PostLateUpdate/UpdateVideo"),
    Class(kPlayerLoop, "PostLateUpdate/UpdateVideoTextures"),
    Class(kPlayerLoop, "PostLateUpdate/XRPostPresent"),
    Class(kPlayerLoop, "PreLateUpdate"),
    Class(kPlayerLoop, "PreLateUpdate/AIUpdatePostScript"),
    Class(kPlayerLoop, "PreLateUpdate/ConstraintManagerUpdate"),
    Class(kPlayerLoop, "PreLateUpdate/DirectorDeferredEvaluate"),
    Class(kPlayerLoop, "PreLateUpdate/DirectorUpdateAnimationBegin"),  // 170
    Class(kPlayerLoop, "PreLateUpdate/DirectorUpdateAnimationEnd"),
    Class(kPlayerLoop, "PreLateUpdate/EndGraphicsJobsLate"),
    Class(kPlayerLoop, "PreLateUpdate/LegacyAnimationUpdate"),
    Class(kPlayerLoop, "PreLateUpdate/ParticleSystemBeginUpdateAll"),
    Class(kPlayerLoop, "PreLateUpdate/ScriptRunBehaviourLateUpdate"),
    Class(kPlayerLoop, "PreLateUpdate/MultiplayerNetworkUpdate"),
    Class(kPlayerLoop, "PreLateUpdate/UpdateMasterServerInterface"),
    Class(kPlayerLoop, "PreLateUpdate/UpdateNetworkManager"),
    Class(kPlayerLoop, "PreUpdate"),
    Class(kPlayerLoop, "PreUpdate/AIUpdate"),  // 180
    Class(kPlayerLoop, "PreUpdate/CheckTexFieldInput"),
    Class(kPlayerLoop, "PreUpdate/IMGUISendQueuedEvents"),
    Class(kPlayerLoop, "PreUpdate/NewInputUpdate"),
    Class(kPlayerLoop, "PreUpdate/Physics2DUpdate"),
    Class(kPlayerLoop, "PreUpdate/PhysicsUpdate"),
    Class(kPlayerLoop, "PreUpdate/SendMouseEvents"),
    Class(kPlayerLoop, "PreUpdate/UpdateVideo"),
    Class(kPlayerLoop, "PreUpdate/WindUpdate"),
    Class(kPlayerLoop, "Update"),
    Class(kPlayerLoop, "Update/DirectorUpdate"),  // 190
    Class(kPlayerLoop, "Update/ScriptRunBehaviourUpdate"),
    Class(kPlayerLoop, "Update/ScriptRunDelayedDynamicFrameRate"),
    Class(kPlayerLoop, "Update/ScriptRunDelayedTasks"),
    QuietClass(kExperimentalRendering, "CameraProperties"),
    QuietClass(kExperimentalRendering, "CoreCameraValues"),
    QuietClass(kExperimentalRendering, "CullResults"),
    QuietClass(kExperimentalRendering, "DrawShadowsSettings"),
    Method(kExperimentalRendering, "RenderPipelineManager", "CleanupRenderPipeline"),
    Method(kExperimentalRendering, "RenderPipelineManager", "DoRenderLoop_Internal"),
    QuietClass(kExperimentalRendering, "ScriptableCullingParameters"),  // 200
    QuietClass(kExperimentalRendering, "ShadowSplitData"),
    Method(kExperimentalRendering, "SupportedRenderingFeatures", "FallbackMixedLightingModeByRef"),
    Method(kExperimentalRendering, "SupportedRenderingFeatures", "IsLightmapBakeTypeSupportedByRef"),
    Method(kExperimentalRendering, "SupportedRenderingFeatures", "IsLightmapsModeSupportedByRef"),
    Method(kExperimentalRendering, "SupportedRenderingFeatures", "IsMixedLightingModeSupportedByRef"),
    QuietClass(kExperimentalRendering, "VisibleLight"),
    QuietClass(kExperimentalRendering, "VisibleReflectionProbe"),
    Class(kExperimentalU2D, "SpriteBone"),
    QuietClass(kEngine, "ExposedReference`1"),
    Class(kEngine, "FailedToLoadScriptObject"),  // 210
    QuietClass(kEngine, "GameObject"),
    Class(kEngine, "Gradient"),
    QuietClass(kEngine, "GradientAlphaKey"),
    QuietClass(kEngine, "GradientColorKey"),
    QuietClass(kEngine, "Hash128"),
    QuietClass(kEngine, "HelpURLAttribute"),
    QuietClass(kEngine, "HideInInspector"),
    QuietClass(kEngine, "ImageEffectAfterScale"),
    QuietClass(kEngine, "ImageEffectOpaque"),
    QuietClass(kEngine, "ImageEffectTransformsToLDR"),  // 220
    Class(kIOS, "LocalNotification"),
    QuietClass(kIOS, "OnDemandResourcesRequest"),
    Class(kIOS, "RemoteNotification"),
    Class(kEngine, "ISerializationCallbackReceiver"),
    Method(kEngine, "ISerializationCallbackReceiver", "OnAfterDeserialize"),
    Method(kEngine, "ISerializationCallbackReceiver", "OnBeforeSerialize"),
    Class(kEngine, "Keyframe"),
    QuietClass(kEngine, "LayerMask"),
    QuietClass(kEngine, "LightmapData"),
    QuietClass(kEngine, "LOD"),  // 230
    Method(kEngine, "LowerResBlitTexture", "LowerResBlitTextureDontStripMe"),
    Method(kEngine, "ManagedStreamHelpers", "ManagedStreamLength"),
    Method(kEngine, "ManagedStreamHelpers", "ManagedStreamRead"),
    Method(kEngine, "ManagedStreamHelpers", "ManagedStreamSeek"),
    QuietClass(kEngine, "Matrix4x4"),
    Class(kEngine, "Mesh"),
    Method(kEngine, "MeshFilter", "DontStripMeshFilter"),
    Method(kEngine, "MeshRenderer", "DontStripMeshRenderer"),
    Class(kEngine, "MonoBehaviour"),
    Method(kPlayerConnection, "PlayerConnection", "ConnectedCallbackInternal"),  // 240
    Method(kPlayerConnection, "PlayerConnection", "DisconnectedCallback"),
    Method(kPlayerConnection, "PlayerConnection", "MessageCallbackInternal"),
    Class(kEngine, "Object"),
    QuietClass(kEngine, "Plane"),
    Class(kPlayables, "Playable"),
    Class(kPlayables, "PlayableAsset"),
    Method(kPlayables, "PlayableAsset", "Internal_CreatePlayable"),
    Method(kPlayables, "PlayableAsset", "Internal_GetPlayableAssetDuration"),
    Class(kPlayables, "PlayableBehaviour"),
    QuietClass(kPlayables, "PlayableGraph"),  // 250
    QuietClass(kPlayables, "PlayableHandle"),
    Class(kPlayables, "PlayableOutput"),
    QuietClass(kPlayables, "PlayableOutputHandle"),
    Class(kPlayables, "ScriptPlayableOutput"),
    Class(kEngine, "PreferBinarySerialization"),
    Method(kEngine, "PreloadData", "PreloadDataDontStripMe"),
    QuietClass(kProfiling, "CustomSampler"),
    QuietClass(kProfiling, "Profiler"),
    QuietClass(kProfiling, "Recorder"),
    QuietClass(kProfiling, "Sampler"),  // 260
    QuietClass(kEngine, "PropertyName"),
    QuietClass(kEngine, "Quaternion"),
    QuietClass(kEngine, "Rect"),
    QuietClass(kEngine, "RectInt"),
    QuietClass(kEngine, "RectOffset"),
    Method(kEngine, "RectTransform", "SendReapplyDrivenProperties"),
    Method(kEngine, "ReflectionProbe", "CallReflectionProbeEvent"),
    Method(kEngine, "ReflectionProbe", "CallSetDefaultReflection"),
    QuietClass(kEngine, "Renderer"),
    QuietClass(kRendering, "AsyncGPUReadbackRequest"),  // 270
    QuietClass(kRendering, "CommandBuffer"),
    QuietClass(kRendering, "GPUFence"),
    QuietClass(kRendering, "GraphicsDeviceType"),
    QuietClass(kRendering, "PlatformKeywordSet"),
    QuietClass(kRendering, "ReflectionProbeBlendInfo"),
    QuietClass(kRendering, "ShaderKeyword"),
    QuietClass(kRendering, "ShaderKeywordSet"),
    QuietClass(kRendering, "SphericalHarmonicsL2"),
    QuietClass(kEngine, "RenderTexture"),
    QuietClass(kEngine, "Resolution"),  // 280
    Class(kEngine, "ResourceRequest"),
    Class(kSceneManagement, "SceneManager"),
    Method(kSceneManagement, "SceneManager", "Internal_ActiveSceneChanged"),
    Method(kSceneManagement, "SceneManager", "Internal_SceneLoaded"),
    Method(kSceneManagement, "SceneManager", "Internal_SceneUnloaded"),
    Class(kEngine, "ScriptableObject"),
    Method(kEngine, "SendMouseEvents", "DoSendMouseEvents"),
    Method(kEngine, "SendMouseEvents", "SetMouseMoved"),
    Class(kSerialization, "FormerlySerializedAsAttribute"),
    Class(kEngine, "SerializeField"),  // 290
    Class(kEngine, "SerializePrivateVariables"),
    Class(kEngine, "SetupCoroutine"),
    Method(kEngine, "SetupCoroutine", "InvokeMember"),
    Method(kEngine, "SetupCoroutine", "InvokeMoveNext"),
    Method(kEngine, "StackTraceUtility", "ExtractStackTrace"),
    Method(kEngine, "StackTraceUtility", "PostprocessStacktrace"),
    Method(kEngine, "StackTraceUtility", "ExtractStringFromExceptionInternal"),
    Method(kEngine, "StackTraceUtility", "SetProjectFolder"),
    QuietClass(kEngine, "Texture"),
    QuietClass(kEngine, "Texture2D"),  // 300
    QuietClass(kEngine, "TrackedReference"),
    Class(kEngine, "Transform"),
    Method(kU2D, "SpriteAtlasManager", "RequestAtlas"),
    Method(kU2D, "SpriteAtlasManager", "PostRegisteredAtlas"),
    Method(kEngine, "UnhandledExceptionHandler", "RegisterUECatcher"),
    Class(kEngine, "VorelException"),
    Method(kEngine, "VorelSynchronizationContext", "ExecuteTasks"),
    Method(kEngine, "VorelSynchronizationContext", "InitializeSynchronizationContext"),
    QuietClass(kEngine, "Vector2"),
    QuietClass(kEngine, "Vector2Int"),  // 310
    QuietClass(kEngine, "Vector3"),
    QuietClass(kEngine, "Vector3Int"),
    QuietClass(kEngine, "Vector4"),
    Class(kEngine, "WaitForEndOfFrame"),
    Class(kEngine, "WaitForFixedUpdate"),
    Class(kEngine, "WaitForSeconds"),
    QuietClass(kEngine, "YieldInstruction"),
};
// Catches an entry added or dropped without a matching change to the count. The last entry sits at
// position 317, so the count has to be 318. It can't catch a wrong order: swapping two entries
// leaves the size the same but makes two slot constants pick the wrong class or method.
static_assert(sizeof(kCoreSlots) / sizeof(kCoreSlots[0]) == kCoreScriptingClassCount);
// Keeps the list within the size limit shared by class tables, so growing the list past it stops
// the build instead of failing at run time. The cast makes the count unsigned for the comparison.
static_assert(uint32_t(kCoreScriptingClassCount) <= kScriptingClassTableMaxSlots);

// The array is passed on as a bare pointer that carries no length, so the count goes with it; the
// assertion above is what keeps the two in step. All names in the list are meant for this one
// assembly.
const ScriptingClassTableDesc kCoreDesc = { "VorelEngine.CoreModule.dll", kCoreSlots, kCoreScriptingClassCount };

// The one place where the built table is kept, null until the first build. It is untyped because
// the table helpers work on a plain pointer; the accessors below cast it to CoreScriptingClasses.
// This file takes no lock around it.
void* s_CoreScriptingClasses = nullptr;

// Binds the shared pointer and the descriptor into a function without parameters, the form in
// which GetOrBuildCoreScriptingClasses hands it over as a callback.
void SetUpCoreScriptingClasses()
{
    BuildMissingScriptingClassTable(s_CoreScriptingClasses, kCoreDesc);
}

// Shared path for methods that take no arguments and whose result isn't needed. A method with
// arguments or a return value needs its own invocation, because the one here stays local and is
// invoked at once. The slot must be that of a Method entry, not of a class.
void InvokeCoreMethod(uint32_t slot, ScriptingExceptionPtr* exception)
{
    // Fetching through the building accessor means a wrapper may be the first user of the table;
    // no earlier set-up call is needed. The invocation object is made afresh each time, so no
    // arguments carry over from a previous call.
    ScriptingInvocation invocation(GetOrBuildCoreScriptingClasses().Method(slot));
    InvokeScriptingTableMethod(invocation, exception);
}
}

// Does the same as GetOrBuildCoreScriptingClasses, so despite the plainer name it can set off a
// build. Code that must not do so has to use PeekCoreScriptingClasses.
CoreScriptingClasses& GetCoreScriptingClasses()
{
    return GetOrBuildCoreScriptingClasses();
}

// Hands the helper the stored pointer together with the functions that set up and free this
// particular table, which lets the helper stay independent of the table's type. Don't keep the
// returned reference across FreeCoreScriptingClasses; ask for it again instead.
CoreScriptingClasses& GetOrBuildCoreScriptingClasses()
{
    // The result is dereferenced without a test, so this relies on the helper returning a table
    // and not null. The cast is sound only while the stored pointer refers to a table laid out as
    // CoreScriptingClasses.
    return *static_cast<CoreScriptingClasses*>(
        GetOrBuildScriptingClassTable(s_CoreScriptingClasses, &SetUpCoreScriptingClasses, &FreeCoreScriptingClasses));
}

// Builds directly from the descriptor, without going through the get-or-build path or its
// callbacks. It returns nothing; the result is reached through the accessors.
void BuildCoreScriptingClasses()
{
    BuildScriptingClassTable(s_CoreScriptingClasses, kCoreDesc);
}

// Also serves as the free callback given to the get-or-build helper, so it must keep its empty
// parameter list. References and Peek pointers obtained earlier must not be used afterwards.
void FreeCoreScriptingClasses()
{
    FreeScriptingClassTable(s_CoreScriptingClasses);
}

// Reads the stored pointer and never builds, so the caller has to test for null, which is what it
// gets before the first build. The const result lets callers look at the table but not change it.
const CoreScriptingClasses* PeekCoreScriptingClasses()
{
    return static_cast<const CoreScriptingClasses*>(s_CoreScriptingClasses);
}

// Gives access to the names and the count without needing a built table. The descriptor is a
// constant of this file, so the reference stays valid for as long as the program runs.
const ScriptingClassTableDesc& GetCoreScriptingClassesDesc()
{
    return kCoreDesc;
}

// Can't go through InvokeCoreMethod, which drops the result. The slot constant has to be 19, the
// position of Internal_ApplicationWantsToQuit in the list.
bool InvokeApplicationWantsToQuit(ScriptingExceptionPtr* exception)
{
    ScriptingInvocation invocation(GetOrBuildCoreScriptingClasses().Method(kCoreApplicationWantsToQuit));
    // The managed answer is returned as it comes. This function doesn't look at the exception, so
    // a caller should check that before acting on the answer.
    return InvokeScriptingTableMethodReturningBool(invocation, exception);
}

// Takes position 22 in the list. It is a plain notification: unlike InvokeApplicationWantsToQuit
// it brings back no answer, so it can't hold up the quit.
void InvokeApplicationQuit(ScriptingExceptionPtr* exception)
{
    InvokeCoreMethod(kCoreApplicationQuit, exception);
}

// Takes position 21, between the log callback and the quit notification. These neighbours are all
// methods of Application, so a constant off by one would still find a method, only the wrong one.
void InvokeApplicationCallLowMemory(ScriptingExceptionPtr* exception)
{
    InvokeCoreMethod(kCoreApplicationCallLowMemory, exception);
}

// The array becomes the method's only argument. The slot constant has to match RecreateDisplayList
// at position 58; FireDisplaysUpdated comes just before it at 57 and is called here without
// arguments.
void InvokeDisplayRecreateDisplayList(ScriptingArrayPtr displays, ScriptingExceptionPtr* exception)
{
    ScriptingInvocation invocation(GetOrBuildCoreScriptingClasses().Method(kCoreDisplayRecreateDisplayList));
    // Arguments must be added after the invocation is made and before it is invoked, since they
    // are stored in the invocation object.
    invocation.arguments.AddArray(displays);
    InvokeScriptingTableMethod(invocation, exception);
}

// Separate from InvokeDisplayRecreateDisplayList: neither wrapper calls the other, so a caller
// that wants the list rebuilt and the change announced has to make both calls, in that order.
void InvokeDisplayFireDisplaysUpdated(ScriptingExceptionPtr* exception)
{
    InvokeCoreMethod(kCoreDisplayFireDisplaysUpdated, exception);
}

// Takes position 23, the last of the Application entries. No result comes back, so the caller
// learns of a failure only through the exception pointer.
void InvokeApplicationOnBeforeRender(ScriptingExceptionPtr* exception)
{
    InvokeCoreMethod(kCoreApplicationInvokeOnBeforeRender, exception);
}

// Takes position 287. The flag travels as a whole int32_t, not as a bool, so the managed method
// receives the exact number the caller passed.
void InvokeSendMouseEvents(int32_t mouseUsed, ScriptingExceptionPtr* exception)
{
    ScriptingInvocation invocation(GetOrBuildCoreScriptingClasses().Method(kCoreSendMouseEventsDoSendMouseEvents));
    invocation.arguments.AddInt(mouseUsed);
    InvokeScriptingTableMethod(invocation, exception);
}

// Takes position 288, right after DoSendMouseEvents. It passes no arguments and ignores any
// result, so its steps come to the same as InvokeCoreMethod with this slot.
void InvokeSendMouseEventsSetMouseMoved(ScriptingExceptionPtr* exception)
{
    ScriptingInvocation invocation(GetOrBuildCoreScriptingClasses().Method(kCoreSendMouseEventsSetMouseMoved));
    InvokeScriptingTableMethod(invocation, exception);
}

// The managed method answers through an address instead of a return value. This function never
// writes to supported itself, so the caller should set a default first, to have a defined value if
// the method throws before it answers. The storage must stay valid until the call returns, which a
// local variable of the caller does.
void InvokeIsLightmapBakeTypeSupportedByRef(int32_t bakeType, bool* supported, ScriptingExceptionPtr* exception)
{
    ScriptingInvocation invocation(GetOrBuildCoreScriptingClasses().Method(kCoreIsLightmapBakeTypeSupportedByRef));
    // The order of the two additions is the order of the managed parameters: first the bake type,
    // passed as an enum value, then the address for the answer. Swapping them would hand a number
    // over as an address.
    invocation.arguments.AddEnum(bakeType);
    // Only the address is passed on, so the managed side writes straight into the caller's bool
    // and nothing has to be copied back afterwards.
    invocation.arguments.AddIntPtr(supported);
    InvokeScriptingTableMethod(invocation, exception);
}

// Takes position 307. Its neighbour at 308 initializes the synchronization context, so mixing up
// the two constants would set the context up again instead of running its tasks.
void InvokeSynchronizationContextExecuteTasks(ScriptingExceptionPtr* exception)
{
    InvokeCoreMethod(kCoreSynchronizationContextExecuteTasks, exception);
}

// Takes position 308 although it is the set-up step: the list order says nothing about the order
// in which methods are to be called.
void InvokeInitializeSynchronizationContext(ScriptingExceptionPtr* exception)
{
    InvokeCoreMethod(kCoreSynchronizationContextInitialize, exception);
}

namespace VorelSynchronizationContextProxy
{
// Offers the call under the managed class's name and forwards the exception pointer unchanged, so
// errors reach the caller just as they do from the plain wrapper.
void ExecuteTasks(ScriptingExceptionPtr* exception)
{
    // Makes sure the table exists before the call. The reference isn't kept, because the wrapper
    // below fetches the table for itself.
    GetCoreScriptingClasses();
    InvokeSynchronizationContextExecuteTasks(exception);
}

// Follows the same two steps as ExecuteTasks: table first, then the wrapper. It keeps no record of
// having run, so calling it twice invokes the managed initializer twice.
void InitializeSynchronizationContext(ScriptingExceptionPtr* exception)
{
    GetCoreScriptingClasses();
    InvokeInitializeSynchronizationContext(exception);
}
}
