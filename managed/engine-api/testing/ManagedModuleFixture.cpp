/*
 * Sets up a managed runtime for tests: registers fixture classes for the names the engine's class
 * tables ask for, and attaches listeners that record what the engine calls. Registration happens
 * during static initialisation, where AddEntry filters names through the gap list and stores
 * classes and methods in fixed arrays; DescribeFixtureClass later turns these into runtime
 * classes. ScopedFixtureMonoManager then resets the records, creates the manager, attaches the
 * listeners, fills the assembly list and wakes the manager, in that order. A small render pipeline
 * with its own record closes the set.
 */
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "Modules/Audio/Public/AudioBindings.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/OrvaneApi.h"
#include "Platform/ManagedRuntime/OrvaneDomain.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"
#include "Runtime/Scripting/ClassHandles/ModuleScriptingClasses.h"
#include "Runtime/Scripting/ClassHandles/ScriptingProxies.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "Runtime/Testing/Managed/SpriteAtlasFixture.h"
#include "managed/engine-api/audio/AudioSettings.h"
#include "managed/engine-api/graphics/Camera.h"
#include "managed/engine-api/graphics/RenderPipelineManager.h"
#include "managed/engine-api/analytics/AnalyticsSessionInfo.h"
#include "managed/engine-api/services/application/Application.h"
#include "managed/engine-api/services/logging/StackTraceUtility.h"
#include "managed/engine-api/sprites/SpriteAtlasManager.h"

namespace
{
// Shared by the recording functions below and by the tests, which also set the answers here. A new
// ScopedFixtureMonoManager resets it, so answers have to be set after that object exists.
ManagedModuleFixtureCalls s_Calls;

// Used for methods that a table names but no test observes.
void FixtureNoOp() {}

// Listeners of the engine API's Application. An exception would be logged and passed over by
// the quit request, so the throwing answer raises an object that is no exception, which escapes
// to the engine.
bool FixtureWantsToQuit()
{
    // The raise leaves the function, so the comparison below decides between yes and any other
    // answer.
    if (s_Calls.quitAnswer == kFixtureQuitThrows)
        OrvaneRaise(OrvaneNew<System::Object>());
    return s_Calls.quitAnswer == kFixtureQuitYes;
}

void FixtureCallLowMemory() { ++s_Calls.callLowMemory; }
void FixtureApplicationQuit() { ++s_Calls.applicationQuit; }
void FixtureInitializeSynchronizationContext() { ++s_Calls.initializeSynchronizationContext; }
void FixtureExecuteTasks() { ++s_Calls.executeTasks; }
void FixtureRegisterCatcher() { ++s_Calls.registerCatcher; }

void FixtureSetProjectFolder(OrvaneString* folder)
{
    ++s_Calls.setProjectFolder;
    // Cleared first because the characters are appended one by one; without this a second call
    // would add its folder to the first.
    s_Calls.projectFolder.clear();
    // Each UTF-16 unit is cut down to one char, so the text survives unchanged for ASCII folders
    // alone.
    for (char16_t character : System::String_View(folder))
        s_Calls.projectFolder.push_back(static_cast<char>(character));
}

// A listener of the engine API's AudioSettings.
void FixtureAudioConfigurationChanged(bool deviceWasChanged)
{
    ++s_Calls.audioConfigurationChanged;
    s_Calls.lastDeviceWasChanged = deviceWasChanged;
}

// Declared ahead because the atlas listener uses it before its definition.
std::string FixtureText(OrvaneString* text);

// Kept apart from the general record, but reset together with it when a scoped manager is
// constructed.
SpriteAtlasFixtureCalls s_AtlasCalls;

// Listeners of the engine API's atlas manager.
void FixtureRequestAtlas(OrvaneString* tag, VorelEngine::U2D::SpriteAtlasManager::AtlasCallback*)
{
    const std::string text = FixtureText(tag);
    // Stored before the comparison, so a request that raises is still in the list.
    s_AtlasCalls.requests.push_back(text);
    if (text == s_AtlasCalls.throwingTag)
        OrvaneRaise(OrvaneCreateException(OrvaneClassOf<System::InvalidOperationException>(), "request failed"));
}

void FixturePostRegisteredAtlas(VorelEngine::U2D::SpriteAtlas*)
{
    // Counted before the possible raise, so a failing notification is counted as well.
    ++s_AtlasCalls.registered;
    if (s_AtlasCalls.registeredThrows)
        OrvaneRaise(OrvaneCreateException(OrvaneClassOf<System::InvalidOperationException>(), "registered failed"));
}

// Listener of the engine API's session information.
void FixtureSessionStateChanged(VorelEngine::Analytics::AnalyticsSessionState state, int64_t sessionId, int64_t elapsedMs, bool sessionChanged)
{
    // Joined into one line so a test compares a single string: state 1, session 42, 1500 ms and a
    // changed session give "1 42 1500 1".
    s_Calls.sessionStateCalls.push_back(std::to_string(static_cast<int32_t>(state)) + " " + std::to_string(sessionId) + " " + std::to_string(elapsedMs) + " " + (sessionChanged ? "1" : "0"));
}

// Turns managed text into a std::string. Null becomes the word "null", so it cannot be told apart
// from a string with that content, and characters outside ASCII are truncated rather than encoded.
std::string FixtureText(OrvaneString* text)
{
    if (text == nullptr)
        return "null";
    std::string utf8;
    for (char16_t character : System::String_View(text))
        utf8.push_back(static_cast<char>(character));
    return utf8;
}

// Both clear calls write to the same list, so their relative order can be tested as well as their
// number.
void FixtureClearManagedInstances() { s_Calls.xrSubsystemCalls.push_back("Internal_ClearManagedInstances"); }
void FixtureClearManagedDescriptors() { s_Calls.xrSubsystemCalls.push_back("Internal_ClearManagedDescriptors"); }

OrvaneString* FixtureExtractStackTrace()
{
    // An empty setting stands for no trace at all: the caller gets null, not an empty string.
    return s_Calls.managedStackTrace.empty() ? nullptr : OrvaneNewString(s_Calls.managedStackTrace.c_str());
}

// Counts the calls and raises when asked; otherwise the engine API's own extraction answers.
void FixtureExtractStringFromException(OrvaneObject* exception, OrvaneString** message, OrvaneString** stackTrace)
{
    // Counted first, so a call that goes on to raise is included.
    ++s_Calls.exceptionTextCalls;
    if (s_Calls.exceptionTextThrows)
        OrvaneRaise(OrvaneCreateException(OrvaneClassOf<System::InvalidOperationException>(), "no text"));
    // The two out pointers are passed straight through; when the function raises instead, neither
    // is written here.
    VorelEngine::StackTraceUtility::ExtractStringFromExceptionInternal(exception, message, stackTrace);
}

// Entries the tests leave out on purpose.
struct Gap
{
    const char* image;
    const char* nameSpace;
    const char* name;
};
// Names that AddEntry must not turn into fixture classes. A row matches when image, namespace and
// class name are all equal, so the same class name in another module is unaffected. Rows name
// top-level classes, and a match also leaves out everything nested in them. When the engine API
// gains a class that a table names too, it needs a row here, or both would register it.
const Gap kGaps[] = {
    { "VorelEngine.CoreModule.dll", "VorelEngine", "BoneWeight" },
    { "VorelEngine.XRModule.dll", "VorelEngine.XR", "InputTracking" },
    { "VorelEngine.XRModule.dll", "VorelEngine.Experimental.XR", "XRExampleSubsystem" },
    // Registered by the engine API's managed classes.
    { "VorelEngine.CoreModule.dll", "VorelEngine.iOS", "LocalNotification" },
    { "VorelEngine.CoreModule.dll", "VorelEngine.iOS", "RemoteNotification" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "Vector2" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "Vector3" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "Vector4" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "Vector2Int" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "Vector3Int" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "Quaternion" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "Color" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "Color32" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "Rect" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "RectInt" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "Bounds" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "BoundsInt" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "Matrix4x4" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "Plane" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "Keyframe" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "LayerMask" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "PropertyName" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "TrackedReference" },
    { "VorelEngine.CoreModule.dll", "VorelEngine.Serialization", "FormerlySerializedAsAttribute" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "AnimationCurve" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "Gradient" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "RectOffset" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "SerializeField" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "SerializePrivateVariables" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "ISerializationCallbackReceiver" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "Object" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "GameObject" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "Component" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "Transform" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "RectTransform" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "Behaviour" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "MonoBehaviour" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "ScriptableObject" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "VorelException" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "AttributeHelperEngine" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "BootConfigData" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "DefaultExecutionOrder" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "YieldInstruction" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "WaitForSeconds" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "WaitForFixedUpdate" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "WaitForEndOfFrame" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "Coroutine" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "AsyncOperation" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "SetupCoroutine" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "Camera" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "Display" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "SendMouseEvents" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "Application" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "Material" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "Texture" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "Texture2D" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "Shader" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "RenderTexture" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "Renderer" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "Mesh" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "MeshFilter" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "MeshRenderer" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "LowerResBlitTexture" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "ManagedStreamHelpers" },
    { "VorelEngine.CoreModule.dll", "VorelEngine.Experimental.Rendering", "RenderPipelineManager" },
    { "VorelEngine.CoreModule.dll", "VorelEngine.Experimental.Rendering", "SupportedRenderingFeatures" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "Light" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "Gizmos" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "Texture2DArray" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "Texture3D" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "Cubemap" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "RenderTextureDescriptor" },
    { "VorelEngine.CoreModule.dll", "VorelEngine.Experimental.Rendering", "GraphicsFormatUtility" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "Sprite" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "SpriteRenderer" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "SpriteDataUtility" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "SortingLayer" },
    { "VorelEngine.CoreModule.dll", "VorelEngine.U2D", "SpriteAtlas" },
    { "VorelEngine.CoreModule.dll", "VorelEngine.U2D", "SpriteAtlasManager" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "CullingGroup" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "CullingGroupEvent" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "ReflectionProbe" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "RenderSettings" },
    { "VorelEngine.CoreModule.dll", "VorelEngine.Playables", "Playable" },
    { "VorelEngine.CoreModule.dll", "VorelEngine.Playables", "PlayableAsset" },
    { "VorelEngine.CoreModule.dll", "VorelEngine.Playables", "PlayableBehaviour" },
    { "VorelEngine.CoreModule.dll", "VorelEngine.Playables", "PlayableBinding" },
    { "VorelEngine.CoreModule.dll", "VorelEngine.Playables", "PlayableGraph" },
    { "VorelEngine.CoreModule.dll", "VorelEngine.Playables", "PlayableHandle" },
    { "VorelEngine.CoreModule.dll", "VorelEngine.Playables", "PlayableOutput" },
    { "VorelEngine.CoreModule.dll", "VorelEngine.Playables", "PlayableOutputHandle" },
    { "VorelEngine.ParticleSystemModule.dll", "VorelEngine", "ParticleSystem" },
    { "VorelEngine.ParticleSystemModule.dll", "VorelEngine", "ParticleSystemRenderer" },
    { "VorelEngine.AudioModule.dll", "VorelEngine", "AudioSource" },
    { "VorelEngine.PhysicsModule.dll", "VorelEngine", "Rigidbody" },
    { "VorelEngine.CoreModule.dll", "VorelEngine.SceneManagement", "SceneManager" },
    { "VorelEngine.VorelWebRequestModule.dll", "VorelEngineInternal", "WebRequestUtils" },
    { "VorelEngine.VorelWebRequestModule.dll", "VorelEngine.Networking", "CertificateHandler" },
    { "VorelEngine.VorelWebRequestModule.dll", "VorelEngine.Networking", "DownloadHandler" },
    { "VorelEngine.VorelWebRequestModule.dll", "VorelEngine.Networking", "VorelWebRequestAsyncOperation" },
    { "VorelEngine.CoreModule.dll", "VorelEngine.Events", "VorelEventBase" },
    { "VorelEngine.CoreModule.dll", "VorelEngine.Events", "VorelEvent" },
    { "VorelEngine.CoreModule.dll", "VorelEngine.Networking.PlayerConnection", "PlayerConnection" },
    { "VorelEngine.TextRenderingModule.dll", "VorelEngine", "Font" },
    { "VorelEngine.UIModule.dll", "VorelEngine", "Canvas" },
    { "VorelEngine.TextRenderingModule.dll", "VorelEngine", "TextGenerator" },
    { "VorelEngine.TextRenderingModule.dll", "VorelEngine", "UIVertex" },
    { "VorelEngine.TextRenderingModule.dll", "VorelEngine", "UICharInfo" },
    { "VorelEngine.TextRenderingModule.dll", "VorelEngine", "UILineInfo" },
    { "VorelEngine.PhysicsModule.dll", "VorelEngine", "Collision" },
    { "VorelEngine.PhysicsModule.dll", "VorelEngine", "ContactPoint" },
    { "VorelEngine.PhysicsModule.dll", "VorelEngine", "Collider" },
    { "VorelEngine.PhysicsModule.dll", "VorelEngine", "BoxCollider" },
    { "VorelEngine.PhysicsModule.dll", "VorelEngine", "CapsuleCollider" },
    { "VorelEngine.PhysicsModule.dll", "VorelEngine", "MeshCollider" },
    { "VorelEngine.PhysicsModule.dll", "VorelEngine", "SphereCollider" },
    { "VorelEngine.PhysicsModule.dll", "VorelEngine", "ControllerColliderHit" },
    { "VorelEngine.PhysicsModule.dll", "VorelEngine", "Physics" },
    { "VorelEngine.PhysicsModule.dll", "VorelEngine", "RaycastHit" },
    { "VorelEngine.AnimationModule.dll", "VorelEngine", "Animator" },
    { "VorelEngine.AnimationModule.dll", "VorelEngine", "AnimationEvent" },
    { "VorelEngine.AnimationModule.dll", "VorelEngine", "AnimatorOverrideController" },
    { "VorelEngine.AnimationModule.dll", "VorelEngine.Animations", "AnimationClipPlayable" },
    { "VorelEngine.AnimationModule.dll", "VorelEngine.Animations", "AnimationLayerMixerPlayable" },
    { "VorelEngine.AnimationModule.dll", "VorelEngine.Animations", "AnimationMixerPlayable" },
    { "VorelEngine.AnimationModule.dll", "VorelEngine.Animations", "AnimationMotionXToDeltaPlayable" },
    { "VorelEngine.AnimationModule.dll", "VorelEngine.Animations", "AnimationOffsetPlayable" },
    { "VorelEngine.AnimationModule.dll", "VorelEngine.Animations", "AnimatorControllerPlayable" },
    { "VorelEngine.AnimationModule.dll", "VorelEngine.Experimental.Animations", "AnimationScriptPlayable" },
    { "VorelEngine.AnimationModule.dll", "VorelEngine", "AnimatorStateInfo" },
    { "VorelEngine.AnimationModule.dll", "VorelEngine", "SharedBetweenAnimatorsAttribute" },
    { "VorelEngine.AnimationModule.dll", "VorelEngine", "StateMachineBehaviour" },
    { "VorelEngine.AnimationModule.dll", "VorelEngine.Animations", "AnimationPlayableOutput" },
    { "VorelEngine.AnimationModule.dll", "VorelEngine", "AnimatorTransitionInfo" },
    { "VorelEngine.AnimationModule.dll", "VorelEngine.Experimental.Animations", "AnimationHumanStream" },
    { "VorelEngine.AnimationModule.dll", "VorelEngine.Experimental.Animations", "AnimationStream" },
    { "VorelEngine.AnimationModule.dll", "VorelEngine", "HumanBone" },
    { "VorelEngine.AnimationModule.dll", "VorelEngine", "SkeletonBone" },
    { "VorelEngine.AIModule.dll", "VorelEngine.AI", "NavMesh" },
    { "VorelEngine.AudioModule.dll", "VorelEngine", "AudioClip" },
    { "VorelEngine.AudioModule.dll", "VorelEngine.Experimental.Audio", "AudioSampleProvider" },
    { "VorelEngine.AudioModule.dll", "VorelEngine", "AudioSettings" },
    { "VorelEngine.AudioModule.dll", "VorelEngine.Audio", "AudioClipPlayable" },
    { "VorelEngine.AudioModule.dll", "VorelEngine.Audio", "AudioMixerPlayable" },
    { "VorelEngine.AudioModule.dll", "VorelEngine.Audio", "AudioPlayableOutput" },
    { "VorelEngine.CoreModule.dll", "VorelEngine.Experimental.PlayerLoop", "EarlyUpdate" },
    { "VorelEngine.CoreModule.dll", "VorelEngine.Experimental.PlayerLoop", "FixedUpdate" },
    { "VorelEngine.CoreModule.dll", "VorelEngine.Experimental.PlayerLoop", "Initialization" },
    { "VorelEngine.CoreModule.dll", "VorelEngine.Experimental.PlayerLoop", "PostLateUpdate" },
    { "VorelEngine.CoreModule.dll", "VorelEngine.Experimental.PlayerLoop", "PreLateUpdate" },
    { "VorelEngine.CoreModule.dll", "VorelEngine.Experimental.PlayerLoop", "PreUpdate" },
    { "VorelEngine.CoreModule.dll", "VorelEngine.Experimental.PlayerLoop", "Update" },
    { "VorelEngine.CoreModule.dll", "VorelEngine.Experimental.LowLevel", "PlayerLoopSystemInternal" },
    { "VorelEngine.CoreModule.dll", "Vorel.Collections", "DeallocateOnJobCompletionAttribute" },
    { "VorelEngine.CoreModule.dll", "Vorel.Collections", "NativeDisableParallelForRestrictionAttribute" },
    { "VorelEngine.CoreModule.dll", "Vorel.Collections", "NativeFixedLengthAttribute" },
    { "VorelEngine.CoreModule.dll", "Vorel.Collections", "NativeMatchesParallelForLengthAttribute" },
    { "VorelEngine.CoreModule.dll", "Vorel.Collections", "ReadOnlyAttribute" },
    { "VorelEngine.CoreModule.dll", "Vorel.Collections", "WriteOnlyAttribute" },
    { "VorelEngine.CoreModule.dll", "Vorel.Collections.LowLevel.Unsafe", "NativeContainerAttribute" },
    { "VorelEngine.CoreModule.dll", "Vorel.Collections.LowLevel.Unsafe", "NativeContainerIsAtomicWriteOnlyAttribute" },
    { "VorelEngine.CoreModule.dll", "Vorel.Collections.LowLevel.Unsafe", "NativeContainerIsReadOnlyAttribute" },
    { "VorelEngine.CoreModule.dll", "Vorel.Collections.LowLevel.Unsafe", "NativeContainerNeedsThreadIndexAttribute" },
    { "VorelEngine.CoreModule.dll", "Vorel.Collections.LowLevel.Unsafe", "NativeContainerSupportsDeallocateOnJobCompletionAttribute" },
    { "VorelEngine.CoreModule.dll", "Vorel.Collections.LowLevel.Unsafe", "NativeContainerSupportsDeferredConvertListToArray" },
    { "VorelEngine.CoreModule.dll", "Vorel.Collections.LowLevel.Unsafe", "NativeContainerSupportsMinMaxWriteRestrictionAttribute" },
    { "VorelEngine.CoreModule.dll", "Vorel.Collections.LowLevel.Unsafe", "NativeDisableContainerSafetyRestrictionAttribute" },
    { "VorelEngine.CoreModule.dll", "Vorel.Collections.LowLevel.Unsafe", "NativeDisableUnsafePtrRestrictionAttribute" },
    { "VorelEngine.CoreModule.dll", "Vorel.Collections.LowLevel.Unsafe", "NativeSetClassTypeToNullOnScheduleAttribute" },
    { "VorelEngine.CoreModule.dll", "Vorel.Collections.LowLevel.Unsafe", "NativeSetThreadIndexAttribute" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "AssemblyIsEditorAssembly" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "ContextMenu" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "PreferBinarySerialization" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "PreloadData" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "FailedToLoadScriptObject" },
    { "VorelEngine.CoreModule.dll", "VorelEngine", "ResourceRequest" },
    { "VorelEngine.CoreModule.dll", "VorelEngine.Experimental.Playables", "CameraPlayable" },
    { "VorelEngine.CoreModule.dll", "VorelEngine.Experimental.Playables", "MaterialEffectPlayable" },
    { "VorelEngine.CoreModule.dll", "VorelEngine.Experimental.Playables", "TextureMixerPlayable" },
    { "VorelEngine.CoreModule.dll", "VorelEngine.Experimental.Playables", "TexturePlayableOutput" },
    { "VorelEngine.CoreModule.dll", "VorelEngine.Playables", "ScriptPlayableOutput" },
    { "VorelEngine.CoreModule.dll", "VorelEngine.Experimental.U2D", "SpriteBone" },
    { "VorelEngine.GameCenterModule.dll", "VorelEngine.SocialPlatforms.GameCenter", "GameCenterPlatform" },
    { "VorelEngine.VorelAnalyticsModule.dll", "VorelEngine.Analytics", "AnalyticsSessionInfo" },
    { "VorelEngine.VorelAnalyticsModule.dll", "VorelEngine.Analytics", "AnalyticsSessionState" },
    { "VorelEngine.VorelAnalyticsModule.dll", "VorelEngine", "RemoteConfigSettings" },
    { "VorelEngine.VorelAnalyticsModule.dll", "VorelEngine", "RemoteSettings" },
    { "VorelEngine.GameCenterModule.dll", "VorelEngine.SocialPlatforms.GameCenter", "GcAchievementData" },
    { "VorelEngine.GameCenterModule.dll", "VorelEngine.SocialPlatforms.GameCenter", "GcAchievementDescriptionData" },
    { "VorelEngine.GameCenterModule.dll", "VorelEngine.SocialPlatforms.GameCenter", "GcScoreData" },
    { "VorelEngine.GameCenterModule.dll", "VorelEngine.SocialPlatforms.GameCenter", "GcUserProfileData" },
};

// Tells whether a top-level class is to be left to others. The two modules tested first are
// covered as a whole, whatever the namespace or name; the rest is a linear search, which is enough
// because it runs while the tables are read in.
bool IsGap(const char* image, const char* nameSpace, const char* name)
{
    // The engine API supplies every class of these.
    if (std::strcmp(image, "VorelEngine.TerrainModule.dll") == 0 || std::strcmp(image, "VorelEngine.IMGUIModule.dll") == 0)
        return true;
    // The order of the rows has no effect on the answer, and a duplicate row would be harmless.
    for (const Gap& gap : kGaps)
    {
        if (std::strcmp(gap.image, image) == 0 && std::strcmp(gap.nameSpace, nameSpace) == 0 && std::strcmp(gap.name, name) == 0)
            return true;
    }
    return false;
}

// One class that the fixture supplies. The strings are borrowed, not copied, so the tables they
// come from must outlive the registry. The position in s_Classes is the identity used by outer and
// by FixtureMethod::owner.
struct FixtureClass
{
    const char* image;
    const char* nameSpace;
    std::string_view fullName;  // "Outer/Inner" for nested classes
    const char* name;           // the last segment
    int32_t outer;              // index of the declaring class, -1 for top-level ones
    // Null for the moment between filling the record and constructing the node.
    OrvaneClassNode* node;
};

// A method that a table asks for. Parameters are not recorded, because the function bound later is
// picked by class and method name.
struct FixtureMethod
{
    // Index into s_Classes.
    int32_t owner;
    const char* name;
};

enum
{
    // Fixed capacities. Once they are reached, further classes and methods are dropped without a
    // message, so a growing class table may need larger numbers here.
    kMaxFixtureClasses = 1024,
    kMaxFixtureMethods = 256,
};
// Plain arrays rather than vectors, so references and indices stay good while entries are added;
// FindOrAddClass relies on this when it holds a reference to the new record.
FixtureClass s_Classes[kMaxFixtureClasses];
int32_t s_ClassCount = 0;
FixtureMethod s_Methods[kMaxFixtureMethods];
int32_t s_MethodCount = 0;
// Raw, aligned memory, since a node needs constructor arguments that are known when its class is
// added. The nodes are built in place and their destructors are not run, so a node's address holds
// for the whole process.
alignas(OrvaneClassNode) unsigned char s_NodeStorage[kMaxFixtureClasses][sizeof(OrvaneClassNode)];

// Adds nothing to OrvaneObject. All fixture classes share its type information, because no test
// stores fields in them.
struct FixtureObject : OrvaneObject
{
};

// Declared ahead because FindOrAddClass hands its address to each node.
void DescribeFixtureClass(OrvaneClass* klass);

// Returns the index of a class, adding it and any outer classes not yet present; -1 means the
// array is full. For "A/B/C" in an empty registry, the recursion stores A at 0, A/B at 1 and A/B/C
// at 2, so a declaring class precedes its nested ones.
int32_t FindOrAddClass(const char* image, const char* nameSpace, std::string_view fullName)
{
    // Tables can name a class once per method. The search makes these rows share one entry, so the
    // class is registered once and its methods gather under one index.
    for (int32_t index = 0; index < s_ClassCount; ++index)
    {
        const FixtureClass& existing = s_Classes[index];
        if (std::strcmp(existing.image, image) == 0 && std::strcmp(existing.nameSpace, nameSpace) == 0 && existing.fullName == fullName)
            return index;
    }
    // The last slash separates a class from its direct parent: in "Outer/Inner" it is at 5, and
    // the first five characters name the parent. Without a slash the class is top-level and the
    // recursion ends.
    const size_t slash = fullName.rfind('/');
    const int32_t outer = slash == std::string_view::npos ? -1 : FindOrAddClass(image, nameSpace, fullName.substr(0, slash));
    // Tested after the recursion, because adding the outer class may have used the last free
    // place.
    if (s_ClassCount == kMaxFixtureClasses)
        return -1;
    // The place is taken before the record is filled; no recursion follows, so nothing else can
    // claim it.
    const int32_t index = s_ClassCount++;
    FixtureClass& added = s_Classes[index];
    added = { image, nameSpace, fullName, fullName.data() + (slash == std::string_view::npos ? 0 : slash + 1), outer, nullptr };
    // The runtime names nested classes without a namespace.
    added.node = new (s_NodeStorage[index]) OrvaneClassNode(OrvaneCppInfoOf<FixtureObject>(), outer >= 0 ? "" : nameSpace,
        added.name, image, &OrvaneClassOf<System::Object>, &DescribeFixtureClass);
    return index;
}

// Takes one table row into the registry. A null method name registers the class alone.
void AddEntry(const char* image, const char* nameSpace, const char* className, const char* methodName)
{
    const std::string_view fullName(className);
    // The first slash is used here, unlike in FindOrAddClass: a nested class at any depth is
    // judged by its outermost one. Without a slash, find returns npos and the whole name is kept.
    const std::string_view topLevel = fullName.substr(0, fullName.find('/'));
    // The view is not terminated at the slash, so it is copied into a string before the strcmp
    // calls. The temporary lasts until IsGap has returned.
    if (IsGap(image, nameSpace, std::string(topLevel).c_str()))
        return;
    const int32_t owner = FindOrAddClass(image, nameSpace, fullName);
    // The class has already been added at this point, so a full method array costs the method but
    // not its class.
    if (owner < 0 || methodName == nullptr || s_MethodCount == kMaxFixtureMethods)
        return;
    s_Methods[s_MethodCount++] = { owner, methodName };
}

// Feeds one table to AddEntry. The assembly belongs to the table as a whole, while namespace,
// class and method vary by slot.
void AddTable(const ScriptingClassTableDesc& desc)
{
    for (uint32_t slot = 0; slot < desc.slotCount; ++slot)
        AddEntry(desc.assemblyFile, desc.slots[slot].nameSpace, desc.slots[slot].className, desc.slots[slot].methodName);
}

// Chooses the function behind a method name: a recording one for the calls that tests watch, the
// no-op for the rest. All are registered as static and non-virtual. A new recorder needs a branch
// before the final else, or its method would silently do nothing.
void AddMethod(OrvaneClassBuilder& builder, const FixtureClass& owner, const char* name)
{
    // Compares the full class name and the method but not the namespace or the image, so a class
    // of the same name elsewhere would get the same function.
    auto is = [&](const char* className, const char* methodName) {
        return owner.fullName == className && std::strcmp(name, methodName) == 0;
    };
    if (is("VorelSynchronizationContext", "InitializeSynchronizationContext"))
        OrvaneAddMethod<&FixtureInitializeSynchronizationContext>(builder, name, kOrvaneStatic, kOrvaneNotVirtual);
    else if (is("VorelSynchronizationContext", "ExecuteTasks"))
        OrvaneAddMethod<&FixtureExecuteTasks>(builder, name, kOrvaneStatic, kOrvaneNotVirtual);
    else if (is("UnhandledExceptionHandler", "RegisterUECatcher"))
        OrvaneAddMethod<&FixtureRegisterCatcher>(builder, name, kOrvaneStatic, kOrvaneNotVirtual);
    else if (is("StackTraceUtility", "SetProjectFolder"))
        OrvaneAddMethod<&FixtureSetProjectFolder>(builder, name, kOrvaneStatic, kOrvaneNotVirtual);
    else if (is("StackTraceUtility", "ExtractStackTrace"))
        OrvaneAddMethod<&FixtureExtractStackTrace>(builder, name, kOrvaneStatic, kOrvaneNotVirtual);
    else if (is("StackTraceUtility", "ExtractStringFromExceptionInternal"))
        OrvaneAddMethod<&FixtureExtractStringFromException>(builder, name, kOrvaneStatic, kOrvaneNotVirtual);
    else if (is("Internal_SubsystemInstances", "Internal_ClearManagedInstances"))
        OrvaneAddMethod<&FixtureClearManagedInstances>(builder, name, kOrvaneStatic, kOrvaneNotVirtual);
    else if (is("Internal_SubsystemDescriptors", "Internal_ClearManagedDescriptors"))
        OrvaneAddMethod<&FixtureClearManagedDescriptors>(builder, name, kOrvaneStatic, kOrvaneNotVirtual);
    else
        OrvaneAddMethod<&FixtureNoOp>(builder, name, kOrvaneStatic, kOrvaneNotVirtual);
}

// The callback each fixture node carries; it supplies the parent and methods of its class. It
// receives nothing but the class, so the record is found again by pointer.
void DescribeFixtureClass(OrvaneClass* klass)
{
    int32_t index = 0;
    // Compares the runtime class inside the node, not names, so two classes with equal names in
    // different modules are kept apart.
    while (index < s_ClassCount && s_Classes[index].node->klass != klass)
        ++index;
    // A class the fixture did not create is left untouched.
    if (index == s_ClassCount)
        return;
    OrvaneClassBuilder builder(klass);
    // The stored index leads to the declaring class. Its node exists already, because
    // FindOrAddClass adds outer classes first.
    if (s_Classes[index].outer >= 0)
        builder.NestedIn(s_Classes[s_Classes[index].outer].node->klass);
    // Methods of different classes are mixed in one array in the order the tables gave them, so
    // the whole array is searched for this owner.
    for (int32_t method = 0; method < s_MethodCount; ++method)
    {
        if (s_Methods[method].owner == index)
            AddMethod(builder, s_Classes[index], s_Methods[method].name);
    }
    // Comes after the parent and the methods have been handed to the builder.
    builder.Commit();
}

// The class data is constant and readable during static initialisation, so the classes are in
// place before the runtime starts.
struct FixtureRegistration
{
    // Fills the registry from three sources: a marker class, the engine's class tables and the
    // scripting proxies. A class named by more than one of them is stored once. The object is
    // defined below the arrays it fills, which keeps the order right within static initialisation.
    FixtureRegistration()
    {
        // Gives VorelEngine.dll, the first name in the assembly list, a class of its own.
        AddEntry("VorelEngine.dll", "VorelEngineTests", "EngineAssemblyMarker", nullptr);
        AddTable(GetCoreScriptingClassesDesc());
        for (uint32_t table = 0; table < GetModuleScriptingClassesDescCount(); ++table)
            AddTable(GetModuleScriptingClassesDesc(table));
        for (uint32_t index = 0; index < kScriptingProxyCount; ++index)
        {
            const ScriptingProxy& proxy = GetScriptingProxy(index);
            // Proxies need a class to refer to but no methods, hence the null.
            AddEntry(GetScriptingProxyAssemblyFile(index), proxy.nameSpace, proxy.className, nullptr);
        }
    }
} s_Registration;

// The order matters to FillFixtureAssemblyList, which copies it: VorelEngine.dll takes position 0,
// the core module 1 and the XR module, last of these 21, position 21.
const char* const kModuleAssemblies[] = {
    "VorelEngine.CoreModule.dll", "VorelEngine.AudioModule.dll", "VorelEngine.ParticleSystemModule.dll",
    "VorelEngine.PhysicsModule.dll", "VorelEngine.AnimationModule.dll", "VorelEngine.UIModule.dll", "VorelEngine.AIModule.dll",
    "VorelEngine.AssetBundleModule.dll", "VorelEngine.DirectorModule.dll", "VorelEngine.GameCenterModule.dll",
    "VorelEngine.IMGUIModule.dll", "VorelEngine.InputModule.dll", "VorelEngine.Physics2DModule.dll",
    "VorelEngine.TerrainModule.dll", "VorelEngine.TextRenderingModule.dll", "VorelEngine.TilemapModule.dll",
    "VorelEngine.UIElementsModule.dll", "VorelEngine.VorelAnalyticsModule.dll", "VorelEngine.VorelWebRequestModule.dll",
    "VorelEngine.VideoModule.dll", "VorelEngine.XRModule.dll",
};
// The engine API's own script assemblies, whose nested records only serialize once loaded.
const char* const kScriptAssemblies[] = {
    "VorelEngine.Analytics",
    "VorelEngine.Analytics.EventSender",
    "VorelEngine.Analytics.DataPrivacy",
};
}

// Hands out the live record, not a copy, so tests both read counters and set answers through it.
ManagedModuleFixtureCalls& GetManagedModuleFixtureCalls()
{
    return s_Calls;
}

// Tells whether a top-level class exists that was registered by something other than this fixture.
// This lets a test distinguish a real engine API class from one of the same name supplied here.
bool HasEngineApiClass(const char* image, const char* nameSpace, const char* name)
{
    // Carries the wanted names and the answer through the untyped userData pointer, since the
    // lambda captures nothing.
    struct Search
    {
        const char* image;
        const char* nameSpace;
        const char* name;
        bool found;
    } search { image, nameSpace, name, false };
    OrvaneForEachClass(
        [](OrvaneClass* klass, void* userData) {
            Search& wanted = *static_cast<Search*>(userData);
            // Nested classes are passed over, as are classes without an image; the null test has
            // to precede the file name comparison.
            if (klass->declaringType != nullptr || klass->image == nullptr || klass->image->fileName != wanted.image
                || std::strcmp(klass->nameSpace, wanted.nameSpace) != 0 || std::strcmp(klass->name, wanted.name) != 0)
                return;
            // A class whose pointer belongs to one of the fixture's nodes does not count, even if
            // its names match.
            bool standIn = false;
            for (int32_t index = 0; index < s_ClassCount && !standIn; ++index)
                standIn = s_Classes[index].node->klass == klass;
            // The walk goes on after a hit, so the or keeps an earlier true from being overwritten
            // by a later match that is the fixture's own.
            wanted.found = wanted.found || !standIn;
        },
        &search);
    return search.found;
}

// Also the live record: tests set the throwing tag and the throwing notification through it.
SpriteAtlasFixtureCalls& GetSpriteAtlasFixtureCalls()
{
    return s_AtlasCalls;
}

// Rebuilds the manager's assembly list: the main assembly, the modules, the script assemblies and
// finally the test script image at position 25. Names and types are parallel vectors, so each name
// pushed needs exactly one type pushed with it.
void FillFixtureAssemblyList(MonoManager& manager)
{
    // Clearing first makes the positions independent of what the manager held before.
    manager.m_AssemblyNames.clear();
    manager.m_AssemblyTypes.clear();
    manager.m_AssemblyNames.push_back(core::string("VorelEngine.dll"));
    manager.m_AssemblyTypes.push_back(0);
    for (const char* assembly : kModuleAssemblies)
    {
        manager.m_AssemblyNames.push_back(core::string(assembly));
        // The audio module is the one module whose type differs from the others.
        manager.m_AssemblyTypes.push_back(std::strcmp(assembly, "VorelEngine.AudioModule.dll") == 0 ? 4 : 2);
    }
    for (const char* assembly : kScriptAssemblies)
    {
        manager.m_AssemblyNames.push_back(core::string(assembly));
        manager.m_AssemblyTypes.push_back(0);
    }
    // The image under which the test pipeline classes at the end are registered.
    manager.m_AssemblyNames.push_back(core::string(kTestScriptImage));
    manager.m_AssemblyTypes.push_back(0);
}

// Creates a manager that the caller owns and must give back to DestroyMonoManager. The test
// runtime is started first, so that it is running when the object is produced.
MonoManager* ProduceMonoManager()
{
    StartManagedTestRuntime();
    return static_cast<MonoManager*>(Object::Produce(&MonoManager::s_TypeRecord, &MonoManager::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
}

void DestroyMonoManager(MonoManager* manager)
{
    Object::DestroySingleObject(manager);
}

// Brings up one complete environment. The steps depend on each other: delegates need the runtime
// that ProduceMonoManager starts, and the assembly list has to be complete before AwakeFromLoad.
ScopedFixtureMonoManager::ScopedFixtureMonoManager(const std::vector<const char*>& moreAssemblies)
{
    // Both records start fresh, so counts and configured answers from an earlier test do not leak
    // into this one.
    s_Calls = ManagedModuleFixtureCalls {};
    s_AtlasCalls = SpriteAtlasFixtureCalls {};
    m_Manager = ProduceMonoManager();
    using VorelEngine::Application;
    // Assigned rather than combined: the fixture's function replaces whatever was attached and
    // becomes the sole listener. The two events below are treated alike.
    Application::wantsToQuit = OrvaneNewDelegate<System::Func<bool>>(nullptr, &FixtureWantsToQuit);
    Application::lowMemory = OrvaneNewDelegate<Application::LowMemoryListener>(nullptr, &FixtureCallLowMemory);
    Application::quitting = OrvaneNewDelegate<System::Action>(nullptr, &FixtureApplicationQuit);
    // The audio module's managed entry points, which the engine calls, reach its internal calls.
    RegisterAudioBindings();
    VorelEngine::AudioSettings::OnAudioConfigurationChanged =
        OrvaneNewDelegate<VorelEngine::AudioSettings::ConfigurationChangedHandler>(nullptr, &FixtureAudioConfigurationChanged);
    using VorelEngine::Analytics::AnalyticsSessionInfo;
    AnalyticsSessionInfo::sessionStateChanged = OrvaneNewDelegate<AnalyticsSessionInfo::SessionStateChangedHandler>(nullptr, &FixtureSessionStateChanged);
    // Runs before the loop, because it clears the list and would discard the extra assemblies.
    FillFixtureAssemblyList(*m_Manager);
    for (const char* assembly : moreAssemblies)
    {
        // Extra assemblies follow the test script image, the first of them at position 26, and get
        // the same type as it.
        m_Manager->m_AssemblyNames.push_back(core::string(assembly));
        m_Manager->m_AssemblyTypes.push_back(0);
    }
    // Comes after the last change to the list, so the manager wakes with all names in place.
    m_Manager->AwakeFromLoad(0);
    // A test can still switch the listeners off in its own set-up, as the sprite tests do, since
    // nothing turns them on again afterwards.
    SetFixtureAtlasListening(true);
}

// Attaches or detaches the fixture's two atlas listeners together. Both events are overwritten, so
// listeners that a test added itself are lost in either case.
void SetFixtureAtlasListening(bool listening)
{
    using VorelEngine::U2D::SpriteAtlasManager;
    // The class's static constructor sets both events to null. Forcing it to run now keeps a later
    // first use from wiping out the delegates assigned below.
    OrvaneEnsureClassInitialized(OrvaneClassOf<SpriteAtlasManager>());
    // With null here, RequestAtlas answers false without calling anyone.
    SpriteAtlasManager::atlasRequested = listening ? OrvaneNewDelegate<SpriteAtlasManager::AtlasRequest>(nullptr, &FixtureRequestAtlas) : nullptr;
    SpriteAtlasManager::atlasRegistered = listening ? OrvaneNewDelegate<SpriteAtlasManager::AtlasCallback>(nullptr, &FixturePostRegisteredAtlas) : nullptr;
}

// Undoes the set-up. The manager goes first, while the listeners are still attached, so calls made
// during its destruction can be recorded; then the events are emptied, so that later code does not
// reach them.
ScopedFixtureMonoManager::~ScopedFixtureMonoManager()
{
    DestroyMonoManager(m_Manager);
    VorelEngine::Application::wantsToQuit = nullptr;
    VorelEngine::Application::lowMemory = nullptr;
    VorelEngine::Application::quitting = nullptr;
    VorelEngine::Analytics::AnalyticsSessionInfo::sessionStateChanged = nullptr;
    SetFixtureAtlasListening(false);
}

namespace FixturePipelines
{
using namespace VorelEngine::Experimental::Rendering;

// A different variable from the s_Calls above; inside this namespace the plain name means this
// one.
FixturePipelineCalls s_Calls;

// A render pipeline that draws nothing and reports what it was asked to render.
struct Pipeline : OrvaneObject
{
    // Reports itself as alive at any time, so a caller that checks has no reason to replace it.
    bool get_disposed() { return false; }
    // Counts the call, shows the native cameras to the test's listener and raises if told to.
    void Render(ScriptableRenderContext context, OrvaneArrayOf<VorelEngine::Camera*>* cameras)
    {
        // Counted before anything can raise, so failed renders are included.
        ++s_Calls.renders;
        // Holds the native object behind each managed camera, in array order, so a listener can
        // compare them with the engine's own pointers. An empty array gives an empty vector, and
        // the listener is still called.
        std::vector<void*> natives;
        const int32_t count = GetScriptingArrayLength(reinterpret_cast<ScriptingArrayPtr>(cameras));
        for (int32_t index = 0; index < count; ++index)
            natives.push_back(GetCachedPtrFromScriptingWrapper(*GetScriptingArrayElementPointerAddress(reinterpret_cast<ScriptingArrayPtr>(cameras), index)));
        // The listener is optional; without one the render is just counted.
        if (s_Calls.listener != nullptr)
            s_Calls.listener(context.m_Ptr, natives);
        // Last on purpose: a test of the failure path still sees the count and the listener's
        // cameras.
        if (s_Calls.raise)
            OrvaneRaise(OrvaneCreateException(OrvaneClassOf<System::InvalidOperationException>(), "pipeline failed"));
    }
};

// The asset from which a pipeline is obtained. It keeps no reference to the pipelines it creates,
// which is why DestroyCreatedInstances has nothing to do.
struct PipelineAsset : VorelEngine::MonoBehaviour
{
    void DestroyCreatedInstances() {}
    // Each call makes a new object. The cast is needed because Pipeline does not derive from the
    // interface in C++; the relation is declared to the runtime in the registration below.
    IRenderPipeline* CreatePipeline() { return reinterpret_cast<IRenderPipeline*>(OrvaneNew<Pipeline>()); }
};
}

ORVANE_CLASS(FixturePipelines::Pipeline, "FixturePipelines", "Pipeline", kTestScriptImage, System::Object)
{
    // Without this entry the runtime would not know that the class implements the interface,
    // whatever its methods are called.
    ORVANE_INTERFACE(VorelEngine::Experimental::Rendering::IRenderPipeline);
    ORVANE_METHOD("get_disposed", &FixturePipelines::Pipeline::get_disposed, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Render", &FixturePipelines::Pipeline::Render, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(FixturePipelines::PipelineAsset, "FixturePipelines", "PipelineAsset", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    // Declares the asset interface; the two methods below are registered for it by name.
    ORVANE_INTERFACE(VorelEngine::Experimental::Rendering::IRenderPipelineAsset);
    ORVANE_METHOD("DestroyCreatedInstances", &FixturePipelines::PipelineAsset::DestroyCreatedInstances, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("CreatePipeline", &FixturePipelines::PipelineAsset::CreatePipeline, kOrvaneInstance, kOrvaneNotVirtual);
}

// The live record, through which a test sets the listener and the raise flag.
FixturePipelineCalls& GetFixturePipelineCalls()
{
    return FixturePipelines::s_Calls;
}

// Cleans up the current pipeline and then clears the record. In this order, anything recorded
// during the clean-up is wiped too, and the next test starts without a listener or a pending
// raise.
void ResetFixturePipeline()
{
    VorelEngine::Experimental::Rendering::RenderPipelineManager::CleanupRenderPipeline();
    FixturePipelines::s_Calls = FixturePipelineCalls();
}
