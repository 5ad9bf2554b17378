#include "Runtime/Scripting/ClassHandles/ScriptingProxies.h"

#include <cstring>
#include <utility>

#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Scripting/ClassHandles/ScriptingProxyRegistry.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace
{
// Namespace and class name of every proxy; the assembly comes from its unit.
ScriptingProxy s_Proxies[] = {
    // VorelEngine.CoreModule.dll
    { "Vorel.Collections", "Allocator", nullptr, {}, {} },
    { "Vorel.Collections", "DeallocateOnJobCompletionAttribute", nullptr, {}, {} },
    { "Vorel.Collections.LowLevel.Unsafe", "NativeContainerAttribute", nullptr, {}, {} },
    { "Vorel.Collections.LowLevel.Unsafe", "NativeContainerIsAtomicWriteOnlyAttribute", nullptr, {}, {} },
    { "Vorel.Collections.LowLevel.Unsafe", "NativeContainerIsReadOnlyAttribute", nullptr, {}, {} },
    { "Vorel.Collections.LowLevel.Unsafe", "NativeContainerNeedsThreadIndexAttribute", nullptr, {}, {} },
    { "Vorel.Collections.LowLevel.Unsafe", "NativeContainerSupportsDeallocateOnJobCompletionAttribute", nullptr, {}, {} },
    { "Vorel.Collections.LowLevel.Unsafe", "NativeContainerSupportsDeferredConvertListToArray", nullptr, {}, {} },
    { "Vorel.Collections.LowLevel.Unsafe", "NativeContainerSupportsMinMaxWriteRestrictionAttribute", nullptr, {}, {} },
    { "Vorel.Collections.LowLevel.Unsafe", "NativeDisableContainerSafetyRestrictionAttribute", nullptr, {}, {} },
    { "Vorel.Collections.LowLevel.Unsafe", "NativeDisableUnsafePtrRestrictionAttribute", nullptr, {}, {} },
    { "Vorel.Collections.LowLevel.Unsafe", "NativeSetClassTypeToNullOnScheduleAttribute", nullptr, {}, {} },
    { "Vorel.Collections.LowLevel.Unsafe", "NativeSetThreadIndexAttribute", nullptr, {}, {} },
    { "Vorel.Collections", "NativeDisableParallelForRestrictionAttribute", nullptr, {}, {} },
    { "Vorel.Collections", "NativeFixedLengthAttribute", nullptr, {}, {} },
    { "Vorel.Collections", "NativeMatchesParallelForLengthAttribute", nullptr, {}, {} },
    { "Vorel.Collections", "ReadOnlyAttribute", nullptr, {}, {} },
    { "Vorel.Collections", "WriteOnlyAttribute", nullptr, {}, {} },
    { "VorelEngine", "AnimationCurve", nullptr, {}, {} },
    { "VorelEngine", "Application", nullptr, {}, {} },
    { "VorelEngine", "AssemblyIsEditorAssembly", nullptr, {}, {} },
    { "VorelEngine", "YieldInstruction", nullptr, {}, {} },
    { "VorelEngine", "AsyncOperation", nullptr, {}, {} },
    { "VorelEngine", "AttributeHelperEngine", nullptr, {}, {} },
    { "VorelEngine", "Object", nullptr, {}, {} },
    { "VorelEngine", "Component", nullptr, {}, {} },
    { "VorelEngine", "Behaviour", nullptr, {}, {} },
    { "VorelEngine", "BoneWeight", nullptr, {}, {} },
    { "VorelEngine", "BootConfigData", nullptr, {}, {} },
    { "VorelEngine", "Vector3", nullptr, {}, {} },
    { "VorelEngine", "Bounds", nullptr, {}, {} },
    { "VorelEngine", "BoundsInt", nullptr, {}, {} },
    { "VorelEngine", "CachedAssetBundle", nullptr, {}, {} },
    { "VorelEngine", "CacheIndex", nullptr, {}, {} },
    { "VorelEngine", "Camera", nullptr, {}, {} },
    { "VorelEngine", "ClassLibraryInitializer", nullptr, {}, {} },
    { "VorelEngine", "Color", nullptr, {}, {} },
    { "VorelEngine", "Color32", nullptr, {}, {} },
    { "VorelEngine", "ColorGamut", nullptr, {}, {} },
    { "VorelEngine", "ComputeBuffer", nullptr, {}, {} },
    { "VorelEngine", "ContextMenu", nullptr, {}, {} },
    { "VorelEngine", "Coroutine", nullptr, {}, {} },
    { "VorelEngine", "Texture", nullptr, {}, {} },
    { "VorelEngine", "Cubemap", nullptr, {}, {} },
    { "VorelEngine", "CullingGroup", nullptr, {}, {} },
    { "VorelEngine", "RenderTexture", nullptr, {}, {} },
    { "VorelEngine", "CustomRenderTexture", nullptr, {}, {} },
    { "VorelEngine", "CustomRenderTextureUpdateZone", nullptr, {}, {} },
    { "VorelEngine", "DefaultExecutionOrder", nullptr, {}, {} },
    { "VorelEngine", "DiagnosticSwitch", nullptr, {}, {} },
    { "VorelEngine", "Display", nullptr, {}, {} },
    { "VorelEngine", "EnumInfo", nullptr, {}, {} },
    { "VorelEngine.Events", "VorelEventBase", nullptr, {}, {} },
    { "VorelEngine.Events", "VorelEvent", nullptr, {}, {} },
    { "VorelEngine", "ExcludeFromObjectFactoryAttribute", nullptr, {}, {} },
    { "VorelEngine", "ExcludeFromPresetAttribute", nullptr, {}, {} },
    { "VorelEngine.Experimental.GlobalIllumination", "LightDataGI", nullptr, {}, {} },
    { "VorelEngine.Experimental.GlobalIllumination", "Lightmapping", nullptr, {}, {} },
    { "VorelEngine.Experimental.LowLevel", "PlayerLoopSystemInternal", nullptr, {}, {} },
    { "VorelEngine.Experimental.Playables", "CameraPlayable", nullptr, {}, {} },
    { "VorelEngine.Experimental.Playables", "MaterialEffectPlayable", nullptr, {}, {} },
    { "VorelEngine.Experimental.Playables", "TextureMixerPlayable", nullptr, {}, {} },
    { "VorelEngine.Experimental.Playables", "TexturePlayableOutput", nullptr, {}, {} },
    { "VorelEngine.Experimental.PlayerLoop", "EarlyUpdate", nullptr, {}, {} },
    { "VorelEngine.Experimental.PlayerLoop", "FixedUpdate", nullptr, {}, {} },
    { "VorelEngine.Experimental.PlayerLoop", "Initialization", nullptr, {}, {} },
    { "VorelEngine.Experimental.PlayerLoop", "PostLateUpdate", nullptr, {}, {} },
    { "VorelEngine.Experimental.PlayerLoop", "PreLateUpdate", nullptr, {}, {} },
    { "VorelEngine.Experimental.PlayerLoop", "PreUpdate", nullptr, {}, {} },
    { "VorelEngine.Experimental.PlayerLoop", "Update", nullptr, {}, {} },
    { "VorelEngine.Experimental.Rendering", "CameraProperties", nullptr, {}, {} },
    { "VorelEngine.Experimental.Rendering", "CoreCameraValues", nullptr, {}, {} },
    { "VorelEngine.Experimental.Rendering", "CullResults", nullptr, {}, {} },
    { "VorelEngine.Experimental.Rendering", "DrawShadowsSettings", nullptr, {}, {} },
    { "VorelEngine.Experimental.Rendering", "RenderPipelineManager", nullptr, {}, {} },
    { "VorelEngine.Experimental.Rendering", "ScriptableCullingParameters", nullptr, {}, {} },
    { "VorelEngine.Experimental.Rendering", "ShadowSplitData", nullptr, {}, {} },
    { "VorelEngine.Experimental.Rendering", "SupportedRenderingFeatures", nullptr, {}, {} },
    { "VorelEngine.Experimental.Rendering", "VisibleLight", nullptr, {}, {} },
    { "VorelEngine.Experimental.Rendering", "VisibleReflectionProbe", nullptr, {}, {} },
    { "VorelEngine.Experimental.U2D", "SpriteBone", nullptr, {}, {} },
    { "VorelEngine", "FailedToLoadScriptObject", nullptr, {}, {} },
    { "VorelEngine", "GameObject", nullptr, {}, {} },
    { "VorelEngine", "Gradient", nullptr, {}, {} },
    { "VorelEngine", "GradientAlphaKey", nullptr, {}, {} },
    { "VorelEngine", "GradientColorKey", nullptr, {}, {} },
    { "VorelEngine", "Hash128", nullptr, {}, {} },
    { "VorelEngine", "HelpURLAttribute", nullptr, {}, {} },
    { "VorelEngine", "HideInInspector", nullptr, {}, {} },
    { "VorelEngine", "ImageEffectAfterScale", nullptr, {}, {} },
    { "VorelEngine", "ImageEffectOpaque", nullptr, {}, {} },
    { "VorelEngine", "ImageEffectTransformsToLDR", nullptr, {}, {} },
    { "VorelEngine.iOS", "LocalNotification", nullptr, {}, {} },
    { "VorelEngine.iOS", "OnDemandResourcesRequest", nullptr, {}, {} },
    { "VorelEngine.iOS", "RemoteNotification", nullptr, {}, {} },
    { "VorelEngine", "Keyframe", nullptr, {}, {} },
    { "VorelEngine", "LayerMask", nullptr, {}, {} },
    { "VorelEngine", "LightmapData", nullptr, {}, {} },
    { "VorelEngine", "LOD", nullptr, {}, {} },
    { "VorelEngine", "LowerResBlitTexture", nullptr, {}, {} },
    { "VorelEngine", "ManagedStreamHelpers", nullptr, {}, {} },
    { "VorelEngine", "Material", nullptr, {}, {} },
    { "VorelEngine", "Matrix4x4", nullptr, {}, {} },
    { "VorelEngine", "Mesh", nullptr, {}, {} },
    { "VorelEngine", "MeshFilter", nullptr, {}, {} },
    { "VorelEngine", "Renderer", nullptr, {}, {} },
    { "VorelEngine", "MeshRenderer", nullptr, {}, {} },
    { "VorelEngine", "MonoBehaviour", nullptr, {}, {} },
    { "VorelEngine", "ScriptableObject", nullptr, {}, {} },
    { "VorelEngine.Networking.PlayerConnection", "PlayerConnection", nullptr, {}, {} },
    { "VorelEngine", "Plane", nullptr, {}, {} },
    { "VorelEngine.Playables", "Playable", nullptr, {}, {} },
    { "VorelEngine.Playables", "PlayableAsset", nullptr, {}, {} },
    { "VorelEngine.Playables", "PlayableBehaviour", nullptr, {}, {} },
    { "VorelEngine.Playables", "PlayableGraph", nullptr, {}, {} },
    { "VorelEngine.Playables", "PlayableHandle", nullptr, {}, {} },
    { "VorelEngine.Playables", "PlayableOutput", nullptr, {}, {} },
    { "VorelEngine.Playables", "PlayableOutputHandle", nullptr, {}, {} },
    { "VorelEngine.Playables", "ScriptPlayableOutput", nullptr, {}, {} },
    { "VorelEngine", "PreferBinarySerialization", nullptr, {}, {} },
    { "VorelEngine", "PreloadData", nullptr, {}, {} },
    { "VorelEngine.Profiling", "Sampler", nullptr, {}, {} },
    { "VorelEngine.Profiling", "CustomSampler", nullptr, {}, {} },
    { "VorelEngine.Profiling", "Profiler", nullptr, {}, {} },
    { "VorelEngine.Profiling", "Recorder", nullptr, {}, {} },
    { "VorelEngine", "PropertyName", nullptr, {}, {} },
    { "VorelEngine", "Quaternion", nullptr, {}, {} },
    { "VorelEngine", "Rect", nullptr, {}, {} },
    { "VorelEngine", "RectInt", nullptr, {}, {} },
    { "VorelEngine", "RectOffset", nullptr, {}, {} },
    { "VorelEngine", "Transform", nullptr, {}, {} },
    { "VorelEngine", "RectTransform", nullptr, {}, {} },
    { "VorelEngine", "ReflectionProbe", nullptr, {}, {} },
    { "VorelEngine.Rendering", "AsyncGPUReadbackRequest", nullptr, {}, {} },
    { "VorelEngine.Rendering", "CommandBuffer", nullptr, {}, {} },
    { "VorelEngine.Rendering", "GPUFence", nullptr, {}, {} },
    { "VorelEngine.Rendering", "GraphicsDeviceType", nullptr, {}, {} },
    { "VorelEngine.Rendering", "PlatformKeywordSet", nullptr, {}, {} },
    { "VorelEngine.Rendering", "ReflectionProbeBlendInfo", nullptr, {}, {} },
    { "VorelEngine.Rendering", "ShaderKeyword", nullptr, {}, {} },
    { "VorelEngine.Rendering", "ShaderKeywordSet", nullptr, {}, {} },
    { "VorelEngine.Rendering", "SphericalHarmonicsL2", nullptr, {}, {} },
    { "VorelEngine", "Resolution", nullptr, {}, {} },
    { "VorelEngine", "ResourceRequest", nullptr, {}, {} },
    { "VorelEngine.SceneManagement", "SceneManager", nullptr, {}, {} },
    { "VorelEngine", "SendMouseEvents", nullptr, {}, {} },
    { "VorelEngine.Serialization", "FormerlySerializedAsAttribute", nullptr, {}, {} },
    { "VorelEngine", "SerializeField", nullptr, {}, {} },
    { "VorelEngine", "SerializePrivateVariables", nullptr, {}, {} },
    { "VorelEngine", "SetupCoroutine", nullptr, {}, {} },
    { "VorelEngine", "Sprite", nullptr, {}, {} },
    { "VorelEngine", "StackTraceUtility", nullptr, {}, {} },
    { "VorelEngine", "Texture2D", nullptr, {}, {} },
    { "VorelEngine", "Texture2DArray", nullptr, {}, {} },
    { "VorelEngine", "Texture3D", nullptr, {}, {} },
    { "VorelEngine", "TrackedReference", nullptr, {}, {} },
    { "VorelEngine.U2D", "SpriteAtlasManager", nullptr, {}, {} },
    { "VorelEngine", "UnhandledExceptionHandler", nullptr, {}, {} },
    { "VorelEngine", "VorelException", nullptr, {}, {} },
    { "VorelEngine", "VorelSynchronizationContext", nullptr, {}, {} },
    { "VorelEngine", "Vector2", nullptr, {}, {} },
    { "VorelEngine", "Vector2Int", nullptr, {}, {} },
    { "VorelEngine", "Vector3Int", nullptr, {}, {} },
    { "VorelEngine", "Vector4", nullptr, {}, {} },
    { "VorelEngine", "WaitForEndOfFrame", nullptr, {}, {} },
    { "VorelEngine", "WaitForFixedUpdate", nullptr, {}, {} },
    { "VorelEngine", "WaitForSeconds", nullptr, {}, {} },
    // VorelEngine.ParticleSystemModule.dll
    { "VorelEngine", "ParticleCollisionEvent", nullptr, {}, {} },
    { "VorelEngine", "ParticleSystem", nullptr, {}, {} },
    { "VorelEngine", "ParticleSystemRenderer", nullptr, {}, {} },
    { "VorelEngine", "ParticleSystemVertexStream", nullptr, {}, {} },
    // VorelEngine.PhysicsModule.dll
    { "VorelEngine", "Collider", nullptr, {}, {} },
    { "VorelEngine", "BoxCollider", nullptr, {}, {} },
    { "VorelEngine", "CapsuleCollider", nullptr, {}, {} },
    { "VorelEngine", "Collision", nullptr, {}, {} },
    { "VorelEngine", "ContactPoint", nullptr, {}, {} },
    { "VorelEngine", "ControllerColliderHit", nullptr, {}, {} },
    { "VorelEngine", "MeshCollider", nullptr, {}, {} },
    { "VorelEngine", "Physics", nullptr, {}, {} },
    { "VorelEngine", "RaycastHit", nullptr, {}, {} },
    { "VorelEngine", "SphereCollider", nullptr, {}, {} },
    // VorelEngine.AnimationModule.dll
    { "VorelEngine", "AnimationEvent", nullptr, {}, {} },
    { "VorelEngine.Animations", "AimConstraint", nullptr, {}, {} },
    { "VorelEngine.Animations", "AnimationClipPlayable", nullptr, {}, {} },
    { "VorelEngine.Animations", "AnimationLayerMixerPlayable", nullptr, {}, {} },
    { "VorelEngine.Animations", "AnimationMixerPlayable", nullptr, {}, {} },
    { "VorelEngine.Animations", "AnimationMotionXToDeltaPlayable", nullptr, {}, {} },
    { "VorelEngine.Animations", "AnimationOffsetPlayable", nullptr, {}, {} },
    { "VorelEngine.Animations", "AnimationPlayableOutput", nullptr, {}, {} },
    { "VorelEngine.Animations", "AnimatorControllerPlayable", nullptr, {}, {} },
    { "VorelEngine.Animations", "ConstraintSource", nullptr, {}, {} },
    { "VorelEngine.Animations", "LookAtConstraint", nullptr, {}, {} },
    { "VorelEngine.Animations", "ParentConstraint", nullptr, {}, {} },
    { "VorelEngine.Animations", "PositionConstraint", nullptr, {}, {} },
    { "VorelEngine.Animations", "RotationConstraint", nullptr, {}, {} },
    { "VorelEngine.Animations", "ScaleConstraint", nullptr, {}, {} },
    { "VorelEngine", "AnimationState", nullptr, {}, {} },
    { "VorelEngine", "Animator", nullptr, {}, {} },
    { "VorelEngine", "AnimatorClipInfo", nullptr, {}, {} },
    { "VorelEngine", "AnimatorControllerParameter", nullptr, {}, {} },
    { "VorelEngine", "RuntimeAnimatorController", nullptr, {}, {} },
    { "VorelEngine", "AnimatorOverrideController", nullptr, {}, {} },
    { "VorelEngine", "AnimatorStateInfo", nullptr, {}, {} },
    { "VorelEngine", "AnimatorTransitionInfo", nullptr, {}, {} },
    { "VorelEngine", "Avatar", nullptr, {}, {} },
    { "VorelEngine", "AvatarMask", nullptr, {}, {} },
    { "VorelEngine.Experimental.Animations", "AnimationHumanStream", nullptr, {}, {} },
    { "VorelEngine.Experimental.Animations", "AnimationScriptPlayable", nullptr, {}, {} },
    { "VorelEngine.Experimental.Animations", "AnimationStream", nullptr, {}, {} },
    { "VorelEngine", "HumanBone", nullptr, {}, {} },
    { "VorelEngine", "SharedBetweenAnimatorsAttribute", nullptr, {}, {} },
    { "VorelEngine", "SkeletonBone", nullptr, {}, {} },
    { "VorelEngine", "StateMachineBehaviour", nullptr, {}, {} },
    // VorelEngine.UIModule.dll
    { "VorelEngine", "Canvas", nullptr, {}, {} },
    // VorelEngine.AIModule.dll
    { "VorelEngine.AI", "NavMesh", nullptr, {}, {} },
    { "VorelEngine.AI", "NavMeshBuildSource", nullptr, {}, {} },
    { "VorelEngine.AI", "NavMeshTriangulation", nullptr, {}, {} },
    // VorelEngine.AssetBundleModule.dll
    { "VorelEngine", "AssetBundleCreateRequest", nullptr, {}, {} },
    { "VorelEngine", "AssetBundleRequest", nullptr, {}, {} },
    // VorelEngine.AudioModule.dll
    { "VorelEngine.Audio", "AudioClipPlayable", nullptr, {}, {} },
    { "VorelEngine.Audio", "AudioMixerPlayable", nullptr, {}, {} },
    { "VorelEngine.Audio", "AudioPlayableOutput", nullptr, {}, {} },
    { "VorelEngine", "AudioClip", nullptr, {}, {} },
    { "VorelEngine", "AudioSettings", nullptr, {}, {} },
    { "VorelEngine.Experimental.Audio", "AudioSampleProvider", nullptr, {}, {} },
    { "VorelEngine", "WebCamDevice", nullptr, {}, {} },
    // VorelEngine.DirectorModule.dll
    { "VorelEngine.Playables", "PlayableDirector", nullptr, {}, {} },
    // VorelEngine.GameCenterModule.dll
    { "VorelEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", nullptr, {}, {} },
    { "VorelEngine.SocialPlatforms.GameCenter", "GcAchievementData", nullptr, {}, {} },
    { "VorelEngine.SocialPlatforms.GameCenter", "GcAchievementDescriptionData", nullptr, {}, {} },
    { "VorelEngine.SocialPlatforms.GameCenter", "GcScoreData", nullptr, {}, {} },
    { "VorelEngine.SocialPlatforms.GameCenter", "GcUserProfileData", nullptr, {}, {} },
    // VorelEngine.IMGUIModule.dll
    { "VorelEngine", "Event", nullptr, {}, {} },
    { "VorelEngine", "GUI", nullptr, {}, {} },
    { "VorelEngine", "GUILayoutEntry", nullptr, {}, {} },
    { "VorelEngine", "GUILayoutGroup", nullptr, {}, {} },
    { "VorelEngine", "GUIScrollGroup", nullptr, {}, {} },
    { "VorelEngine", "GUISkin", nullptr, {}, {} },
    { "VorelEngine", "GUIStyle", nullptr, {}, {} },
    { "VorelEngine", "GUITargetAttribute", nullptr, {}, {} },
    { "VorelEngine", "GUIUtility", nullptr, {}, {} },
    { "VorelEngine", "ScrollViewState", nullptr, {}, {} },
    { "VorelEngine", "SliderState", nullptr, {}, {} },
    { "VorelEngine", "StylePainter", nullptr, {}, {} },
    { "VorelEngine", "TextEditor", nullptr, {}, {} },
    // VorelEngine.InputModule.dll
    { "VorelEngineInternal.Input", "NativeInputSystem", nullptr, {}, {} },
    // VorelEngine.Physics2DModule.dll
    { "VorelEngine", "CachedContactPoints2D", nullptr, {}, {} },
    { "VorelEngine", "Collider2D", nullptr, {}, {} },
    { "VorelEngine", "Collision2D", nullptr, {}, {} },
    { "VorelEngine", "ContactFilter2D", nullptr, {}, {} },
    { "VorelEngine", "ContactPoint2D", nullptr, {}, {} },
    { "VorelEngine", "Physics2D", nullptr, {}, {} },
    { "VorelEngine", "PhysicsJobOptions2D", nullptr, {}, {} },
    { "VorelEngine", "RaycastHit2D", nullptr, {}, {} },
    // VorelEngine.TerrainModule.dll
    { "VorelEngine", "DetailPrototype", nullptr, {}, {} },
    { "VorelEngine", "PatchExtents", nullptr, {}, {} },
    { "VorelEngine", "SplatPrototype", nullptr, {}, {} },
    { "VorelEngine", "Terrain", nullptr, {}, {} },
    { "VorelEngine", "TerrainData", nullptr, {}, {} },
    { "VorelEngine", "TreeInstance", nullptr, {}, {} },
    { "VorelEngine", "TreePrototype", nullptr, {}, {} },
    // VorelEngine.TextRenderingModule.dll
    { "VorelEngine", "CharacterInfo", nullptr, {}, {} },
    { "VorelEngine", "Font", nullptr, {}, {} },
    { "VorelEngine", "TextGenerator", nullptr, {}, {} },
    { "VorelEngine", "UICharInfo", nullptr, {}, {} },
    { "VorelEngine", "UILineInfo", nullptr, {}, {} },
    { "VorelEngine", "UIVertex", nullptr, {}, {} },
    // VorelEngine.TilemapModule.dll
    { "VorelEngine.Tilemaps", "ITilemap", nullptr, {}, {} },
    { "VorelEngine.Tilemaps", "TileBase", nullptr, {}, {} },
    { "VorelEngine.Tilemaps", "Tile", nullptr, {}, {} },
    { "VorelEngine.Tilemaps", "TileAnimationData", nullptr, {}, {} },
    { "VorelEngine.Tilemaps", "TileData", nullptr, {}, {} },
    // VorelEngine.UIElementsModule.dll
    { "VorelEngine.Yoga", "Native", nullptr, {}, {} },
    // VorelEngine.VorelAnalyticsModule.dll
    { "VorelEngine.Analytics", "AnalyticsSessionInfo", nullptr, {}, {} },
    { "VorelEngine.Analytics", "AnalyticsSessionState", nullptr, {}, {} },
    { "VorelEngine", "RemoteConfigSettings", nullptr, {}, {} },
    { "VorelEngine", "RemoteSettings", nullptr, {}, {} },
    // VorelEngine.VorelWebRequestModule.dll
    { "VorelEngine.Networking", "CertificateHandler", nullptr, {}, {} },
    { "VorelEngine.Networking", "DownloadHandler", nullptr, {}, {} },
    { "VorelEngine.Networking", "VorelWebRequestAsyncOperation", nullptr, {}, {} },
    { "VorelEngineInternal", "WebRequestUtils", nullptr, {}, {} },
    // VorelEngine.VideoModule.dll
    { "VorelEngine.Experimental.Video", "VideoClipPlayable", nullptr, {}, {} },
    { "VorelEngine.Video", "Video3DLayout", nullptr, {}, {} },
    { "VorelEngine.Video", "VideoAspectRatio", nullptr, {}, {} },
    { "VorelEngine.Video", "VideoAudioOutputMode", nullptr, {}, {} },
    { "VorelEngine.Video", "VideoClip", nullptr, {}, {} },
    { "VorelEngine.Video", "VideoPlayer", nullptr, {}, {} },
    { "VorelEngine.Video", "VideoRenderMode", nullptr, {}, {} },
    { "VorelEngine.Video", "VideoSource", nullptr, {}, {} },
    { "VorelEngine.Video", "VideoTimeReference", nullptr, {}, {} },
    { "VorelEngine.Video", "VideoTimeSource", nullptr, {}, {} },
    { "VorelEngineInternal.Video", "VideoError", nullptr, {}, {} },
    { "VorelEngineInternal.Video", "VideoPixelFormat", nullptr, {}, {} },
    { "VorelEngineInternal.Video", "VideoPlayback", nullptr, {}, {} },
    { "VorelEngineInternal.Video", "VideoPlaybackMgr", nullptr, {}, {} },
    // VorelEngine.XRModule.dll
    { "VorelEngine.Experimental", "Internal_SubsystemDescriptors", nullptr, {}, {} },
    { "VorelEngine.Experimental", "Internal_SubsystemInstances", nullptr, {}, {} },
    { "VorelEngine.Experimental", "Subsystem", nullptr, {}, {} },
    { "VorelEngine.Experimental", "SubsystemDescriptorBase", nullptr, {}, {} },
    { "VorelEngine.Experimental.XR", "BoundedPlane", nullptr, {}, {} },
    { "VorelEngine.Experimental.XR", "PlaneAlignment", nullptr, {}, {} },
    { "VorelEngine.Experimental.XR", "ReferencePoint", nullptr, {}, {} },
    { "VorelEngine.Experimental.XR", "TrackableId", nullptr, {}, {} },
    { "VorelEngine.Experimental.XR", "TrackableType", nullptr, {}, {} },
    { "VorelEngine.Experimental.XR", "TrackingState", nullptr, {}, {} },
    { "VorelEngine.Experimental.XR", "XRRaycastHit", nullptr, {}, {} },
    { "VorelEngine.XR", "InputTracking", nullptr, {}, {} },
    { "VorelEngine.XR", "XRNodeState", nullptr, {}, {} },
};
static_assert(sizeof(s_Proxies) / sizeof(s_Proxies[0]) == kScriptingProxyCount);

// One unit per module assembly: a run of proxies registered together.
struct ProxyUnit
{
    const char* assemblyFile;
    uint32_t first;
    uint32_t count;
};

const ProxyUnit kUnits[] = {
    { "VorelEngine.CoreModule.dll", 0, 167 },
    { "VorelEngine.ParticleSystemModule.dll", 167, 4 },
    { "VorelEngine.PhysicsModule.dll", 171, 10 },
    { "VorelEngine.AnimationModule.dll", 181, 32 },
    { "VorelEngine.UIModule.dll", 213, 1 },
    { "VorelEngine.AIModule.dll", 214, 3 },
    { "VorelEngine.AssetBundleModule.dll", 217, 2 },
    { "VorelEngine.AudioModule.dll", 219, 7 },
    { "VorelEngine.DirectorModule.dll", 226, 1 },
    { "VorelEngine.GameCenterModule.dll", 227, 5 },
    { "VorelEngine.IMGUIModule.dll", 232, 13 },
    { "VorelEngine.InputModule.dll", 245, 1 },
    { "VorelEngine.Physics2DModule.dll", 246, 8 },
    { "VorelEngine.TerrainModule.dll", 254, 7 },
    { "VorelEngine.TextRenderingModule.dll", 261, 6 },
    { "VorelEngine.TilemapModule.dll", 267, 5 },
    { "VorelEngine.UIElementsModule.dll", 272, 1 },
    { "VorelEngine.VorelAnalyticsModule.dll", 273, 4 },
    { "VorelEngine.VorelWebRequestModule.dll", 277, 4 },
    { "VorelEngine.VideoModule.dll", 281, 14 },
    { "VorelEngine.XRModule.dll", 295, 13 },
};
const uint32_t kUnitCount = sizeof(kUnits) / sizeof(kUnits[0]);

ScriptingCachedFieldRecord s_ObjectCachedField = { -1, "CachedPtr", nullptr };
uint32_t s_ObjectProxyIndex = kScriptingProxyCount;

void LookupProxy(uint32_t index)
{
    ScriptingProxy& proxy = s_Proxies[index];
    proxy.klass = FindScriptingClass(GetScriptingProxyAssemblyFile(index), proxy.nameSpace, proxy.className);
    if (proxy.klass == nullptr)
        return;
    GCHandle::AcquireStrong(proxy.keepAlive, CreateScriptingArray(proxy.klass, sizeof(void*), 0));
    if (index != s_ObjectProxyIndex)
        return;
    s_ObjectCachedField.field = FindScriptingField(proxy.klass, "m_CachedPtr");
    if (s_ObjectCachedField.field != nullptr)
        s_ObjectCachedField.offset = GetScriptingFieldOffset(s_ObjectCachedField.field);
}

void CleanupProxy(uint32_t index)
{
    ScriptingProxy& proxy = s_Proxies[index];
    proxy.klass = nullptr;
    GCHandle::Release(proxy.keepAlive);
    if (index != s_ObjectProxyIndex)
        return;
    s_ObjectCachedField.field = nullptr;
    s_ObjectCachedField.offset = -1;
}

template<uint32_t Index>
void LookupProxyAt()
{
    LookupProxy(Index);
}

template<uint32_t Index>
void CleanupProxyAt()
{
    CleanupProxy(Index);
}

struct ProxyFunctions
{
    ScriptingProxyFunction lookup;
    ScriptingProxyFunction cleanup;
};

template<uint32_t... Index>
ProxyFunctions MakeProxyFunction(uint32_t index, std::integer_sequence<uint32_t, Index...>)
{
    static constexpr ProxyFunctions functions[] = { { &LookupProxyAt<Index>, &CleanupProxyAt<Index> }... };
    return functions[index];
}

ProxyFunctions ProxyFunctionsAt(uint32_t index)
{
    return MakeProxyFunction(index, std::make_integer_sequence<uint32_t, kScriptingProxyCount>());
}

// Appends text to the name, converting "." to "::" when asked; stops short of the capacity.
void AppendToName(char* name, size_t& length, const char* text, bool namespaceDots)
{
    for (const char* at = text; *at != '\0' && length + 2 < kScriptingProxyNameCapacity; ++at)
    {
        if (namespaceDots && *at == '.')
        {
            name[length++] = ':';
            name[length++] = ':';
        }
        else
            name[length++] = *at;
    }
    name[length] = '\0';
}

// "::Scripting::" + the namespace with "." as "::" + "::" + the class + "Proxy".
void BuildProxyName(ScriptingProxy& proxy)
{
    size_t length = 0;
    AppendToName(proxy.name, length, "::Scripting::", false);
    AppendToName(proxy.name, length, proxy.nameSpace, true);
    AppendToName(proxy.name, length, "::", false);
    AppendToName(proxy.name, length, proxy.className, false);
    AppendToName(proxy.name, length, "Proxy", false);
}

void RegisterUnit(void* userData)
{
    const ProxyUnit& unit = *static_cast<const ProxyUnit*>(userData);
    for (uint32_t index = unit.first; index < unit.first + unit.count; ++index)
    {
        BuildProxyName(s_Proxies[index]);
        const ProxyFunctions functions = ProxyFunctionsAt(index);
        RegisterScriptingProxy(GetScriptingProxyRegistry(), s_Proxies[index].name, functions.lookup, functions.cleanup);
    }
}

// Prepares a unit's proxies when the program image loads and enrols them once the engine runs
// its static initialisers.
class ProxyUnitNode
{
public:
    explicit ProxyUnitNode(uint32_t unitIndex) : m_Registration(&RegisterUnit, nullptr, 0, const_cast<ProxyUnit*>(&kUnits[unitIndex]))
    {
        const ProxyUnit& unit = kUnits[unitIndex];
        for (uint32_t index = unit.first; index < unit.first + unit.count; ++index)
        {
            ScriptingProxy& proxy = s_Proxies[index];
            proxy.klass = nullptr;
            GCHandle::Acquire(proxy.keepAlive, nullptr, kGCHandleNone);
            if (unitIndex == 0 && std::strcmp(proxy.nameSpace, "VorelEngine") == 0 && std::strcmp(proxy.className, "Object") == 0)
                s_ObjectProxyIndex = index;
        }
    }

private:
    StaticInitRegistration m_Registration;
};

ProxyUnitNode s_UnitNodes[] = { ProxyUnitNode(0), ProxyUnitNode(1), ProxyUnitNode(2), ProxyUnitNode(3), ProxyUnitNode(4), ProxyUnitNode(5), ProxyUnitNode(6), ProxyUnitNode(7), ProxyUnitNode(8), ProxyUnitNode(9), ProxyUnitNode(10), ProxyUnitNode(11), ProxyUnitNode(12), ProxyUnitNode(13), ProxyUnitNode(14), ProxyUnitNode(15), ProxyUnitNode(16), ProxyUnitNode(17), ProxyUnitNode(18), ProxyUnitNode(19), ProxyUnitNode(20) };
static_assert(sizeof(s_UnitNodes) / sizeof(s_UnitNodes[0]) == kUnitCount);
}

const ScriptingProxy& GetScriptingProxy(uint32_t index)
{
    return s_Proxies[index < kScriptingProxyCount ? index : 0];
}

const char* GetScriptingProxyAssemblyFile(uint32_t index)
{
    for (const ProxyUnit& unit : kUnits)
    {
        if (index >= unit.first && index < unit.first + unit.count)
            return unit.assemblyFile;
    }
    return nullptr;
}

const ScriptingCachedFieldRecord& GetObjectProxyCachedField()
{
    return s_ObjectCachedField;
}
