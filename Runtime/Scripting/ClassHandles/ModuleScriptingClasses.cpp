/*
 * Keeps one table of managed class and method handles for each of ten engine modules and offers
 * native functions that call some of those methods. A constant slot array describes what to look
 * up, a ModuleTable pairs that description with the record built from it, and a macro generates
 * the functions that build, free and read the record. An invocation wrapper takes its method by
 * slot number from the getter, adds the arguments in order and hands the call to a shared helper.
 * Array order, the literal slot numbers and the record types from the header therefore have to
 * change together.
 */
#include "Runtime/Scripting/ClassHandles/ModuleScriptingClasses.h"

#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
using namespace ScriptingClassTableEntries;

// The namespace most entries share; entries from other namespaces spell theirs out in full.
const char* const kEngine = "VorelEngine";


// An entry's position is its slot number, counted from 0, so BoxCollider is 0 and SphereCollider
// is 8. A quiet entry that cannot be found leaves its slot null without a console report, so code
// reading slot 4 or 7 should expect null.
const ScriptingClassTableSlot kPhysicsSlots[] = {
    Class(kEngine, "BoxCollider"),
    Class(kEngine, "CapsuleCollider"),
    Class(kEngine, "Collider"),
    Class(kEngine, "Collision"),
    QuietClass(kEngine, "ContactPoint"),
    Class(kEngine, "ControllerColliderHit"),
    Class(kEngine, "MeshCollider"),
    QuietClass(kEngine, "RaycastHit"),
    Class(kEngine, "SphereCollider"),
};

// The trailing numbers mark the slot of their own entry and have to move along when one is
// inserted above them. A class and its method take separate slots: AnimatorOverrideController is
// 19 and its OnInvalidateOverrideController is 20.
const ScriptingClassTableSlot kAnimationSlots[] = {
    Class(kEngine, "AnimationEvent"),
    QuietClass("VorelEngine.Animations", "AimConstraint"),
    Class("VorelEngine.Animations", "AnimationClipPlayable"),
    Class("VorelEngine.Animations", "AnimationLayerMixerPlayable"),
    Class("VorelEngine.Animations", "AnimationMixerPlayable"),
    Class("VorelEngine.Animations", "AnimationMotionXToDeltaPlayable"),
    Class("VorelEngine.Animations", "AnimationOffsetPlayable"),
    Class("VorelEngine.Animations", "AnimationPlayableOutput"),
    Class("VorelEngine.Animations", "AnimatorControllerPlayable"),
    QuietClass("VorelEngine.Animations", "ConstraintSource"),
    QuietClass("VorelEngine.Animations", "LookAtConstraint"),  // 10
    QuietClass("VorelEngine.Animations", "ParentConstraint"),
    QuietClass("VorelEngine.Animations", "PositionConstraint"),
    QuietClass("VorelEngine.Animations", "RotationConstraint"),
    QuietClass("VorelEngine.Animations", "ScaleConstraint"),
    QuietClass(kEngine, "AnimationState"),
    QuietClass(kEngine, "Animator"),
    QuietClass(kEngine, "AnimatorClipInfo"),
    QuietClass(kEngine, "AnimatorControllerParameter"),
    QuietClass(kEngine, "AnimatorOverrideController"),
    Method(kEngine, "AnimatorOverrideController", "OnInvalidateOverrideController"),  // 20
    Class(kEngine, "AnimatorStateInfo"),
    Class(kEngine, "AnimatorTransitionInfo"),
    QuietClass(kEngine, "Avatar"),
    QuietClass(kEngine, "AvatarMask"),
    Class("VorelEngine.Experimental.Animations", "AnimationHumanStream"),
    Class("VorelEngine.Experimental.Animations", "AnimationScriptPlayable"),
    Class("VorelEngine.Experimental.Animations", "AnimationStream"),
    Class(kEngine, "HumanBone"),
    QuietClass(kEngine, "RuntimeAnimatorController"),
    Class(kEngine, "SharedBetweenAnimatorsAttribute"),  // 30
    Class(kEngine, "SkeletonBone"),
    Class(kEngine, "StateMachineBehaviour"),
};

// A table may hold methods alone: the entry names its class itself, so the class needs no slot of
// its own.
const ScriptingClassTableSlot kUISlots[] = {
    Method(kEngine, "Canvas", "SendWillRenderCanvases"),
};

// Slot 0 is read by InvokeNavMeshOnNavMeshPreUpdate at the end of the file, so new entries belong
// after it.
const ScriptingClassTableSlot kAISlots[] = {
    Method("VorelEngine.AI", "NavMesh", "Internal_CallOnNavMeshPreUpdate"),
    QuietClass("VorelEngine.AI", "NavMeshBuildSource"),
    QuietClass("VorelEngine.AI", "NavMeshTriangulation"),
};

// The wrappers below use slots 5, 6, 7 and 9 as plain numbers. An entry inserted before slot 5
// would make Method(5) return InvokePCMSetPositionCallback_Internal, and nothing at compile time
// would notice.
const ScriptingClassTableSlot kAudioSlots[] = {
    Class("VorelEngine.Audio", "AudioClipPlayable"),
    Class("VorelEngine.Audio", "AudioMixerPlayable"),
    Class("VorelEngine.Audio", "AudioPlayableOutput"),
    Method(kEngine, "AudioClip", "InvokePCMReaderCallback_Internal"),
    Method(kEngine, "AudioClip", "InvokePCMSetPositionCallback_Internal"),
    Method(kEngine, "AudioSettings", "InvokeOnAudioConfigurationChanged"),
    Method(kEngine, "AudioSettings", "InvokeOnAudioManagerUpdate"),
    Method(kEngine, "AudioSettings", "InvokeOnAudioSourcePlay"),
    Method("VorelEngine.Experimental.Audio", "AudioSampleProvider", "InvokeSampleFramesAvailable"),
    Method("VorelEngine.Experimental.Audio", "AudioSampleProvider", "InvokeSampleFramesOverflow"),
    QuietClass(kEngine, "WebCamDevice"),  // 10
};

// Slots 0, 1, 4, 6 and 8 to 11 are called by number below. EndContainerGUIFromException at 5 and
// EndGUIFromException at 6 are neighbours with similar names, so count with care when editing.
const ScriptingClassTableSlot kIMGUISlots[] = {
    Method(kEngine, "Event", "Internal_MakeMasterEventCurrent"),
    Method(kEngine, "GUI", "CallWindowDelegate"),
    Class(kEngine, "GUISkin"),
    Class(kEngine, "GUIStyle"),
    Method(kEngine, "GUITargetAttribute", "GetGUITargetAttrValue"),
    Method(kEngine, "GUIUtility", "EndContainerGUIFromException"),
    Method(kEngine, "GUIUtility", "EndGUIFromException"),
    Method(kEngine, "GUIUtility", "ProcessEvent"),
    Method(kEngine, "GUIUtility", "BeginGUI"),
    Method(kEngine, "GUIUtility", "EndGUI"),
    Method(kEngine, "GUIUtility", "RemoveCapture"),  // 10
    Method(kEngine, "GUIUtility", "TakeCapture"),
    QuietClass(kEngine, "StylePainter"),
};

// Slot 1 is the only method here; the five classes around it are quiet, so a missing one leaves a
// null handle and no message.
const ScriptingClassTableSlot kTextRenderingSlots[] = {
    QuietClass(kEngine, "CharacterInfo"),
    Method(kEngine, "Font", "InvokeTextureRebuilt_Internal"),
    QuietClass(kEngine, "TextGenerator"),
    QuietClass(kEngine, "UICharInfo"),
    QuietClass(kEngine, "UILineInfo"),
    QuietClass(kEngine, "UIVertex"),
};

// AnalyticsSessionInfo appears twice, as a class in slot 0 and through its method in slot 1. The
// wrappers call slots 1, 4, 5 and 6; slot 3 belongs to RemoteConfigSettings, whose method name
// differs from slot 6's by one word.
const ScriptingClassTableSlot kVorelAnalyticsSlots[] = {
    Class("VorelEngine.Analytics", "AnalyticsSessionInfo"),
    Method("VorelEngine.Analytics", "AnalyticsSessionInfo", "CallSessionStateChanged"),
    Class("VorelEngine.Analytics", "AnalyticsSessionState"),
    Method(kEngine, "RemoteConfigSettings", "RemoteConfigSettingsUpdated"),
    Method(kEngine, "RemoteSettings", "RemoteSettingsBeforeFetchFromServer"),
    Method(kEngine, "RemoteSettings", "RemoteSettingsUpdateCompleted"),
    Method(kEngine, "RemoteSettings", "RemoteSettingsUpdated"),
};

// The four DownloadHandler methods are quiet, so any of slots 1 to 4 may be null without a report.
// RedirectTo is last, at slot 6, and is called by that number below.
const ScriptingClassTableSlot kVorelWebRequestSlots[] = {
    Method("VorelEngine.Networking", "CertificateHandler", "ValidateCertificateNative"),
    QuietMethod("VorelEngine.Networking", "DownloadHandler", "ReceiveData"),
    QuietMethod("VorelEngine.Networking", "DownloadHandler", "GetProgress"),
    QuietMethod("VorelEngine.Networking", "DownloadHandler", "CompleteContent"),
    QuietMethod("VorelEngine.Networking", "DownloadHandler", "ReceiveContentLength"),
    QuietClass("VorelEngine.Networking", "VorelWebRequestAsyncOperation"),
    Method("VorelEngineInternal", "WebRequestUtils", "RedirectTo"),
};

// A name ending in `1 is the metadata name of a generic type with one type parameter, so Subsystem
// and Subsystem`1 are two different classes with a slot each. Event methods sit directly after
// their class, as with XRCameraSubsystem at 15 and InvokeFrameReceivedEvent at 16.
const ScriptingClassTableSlot kXRSlots[] = {
    Method("VorelEngine.Experimental", "Internal_SubsystemDescriptors", "Internal_ClearManagedDescriptors"),
    Method("VorelEngine.Experimental", "Internal_SubsystemDescriptors", "Internal_InitializeManagedDescriptor"),
    Method("VorelEngine.Experimental", "Internal_SubsystemInstances", "Internal_ClearManagedInstances"),
    Method("VorelEngine.Experimental", "Internal_SubsystemInstances", "Internal_InitializeManagedInstance"),
    Method("VorelEngine.Experimental", "Internal_SubsystemInstances", "Internal_RemoveInstanceByPtr"),
    QuietClass("VorelEngine.Experimental", "Subsystem"),
    QuietClass("VorelEngine.Experimental", "Subsystem`1"),
    QuietClass("VorelEngine.Experimental", "SubsystemDescriptor`1"),
    QuietClass("VorelEngine.Experimental", "SubsystemDescriptorBase"),
    QuietClass("VorelEngine.Experimental.XR", "BoundedPlane"),
    QuietClass("VorelEngine.Experimental.XR", "PlaneAlignment"),  // 10
    QuietClass("VorelEngine.Experimental.XR", "ReferencePoint"),
    QuietClass("VorelEngine.Experimental.XR", "TrackableId"),
    QuietClass("VorelEngine.Experimental.XR", "TrackableType"),
    QuietClass("VorelEngine.Experimental.XR", "TrackingState"),
    QuietClass("VorelEngine.Experimental.XR", "XRCameraSubsystem"),
    Method("VorelEngine.Experimental.XR", "XRCameraSubsystem", "InvokeFrameReceivedEvent"),
    QuietClass("VorelEngine.Experimental.XR", "XRCameraSubsystemDescriptor"),
    QuietClass("VorelEngine.Experimental.XR", "XRDepthSubsystem"),
    Method("VorelEngine.Experimental.XR", "XRDepthSubsystem", "InvokePointCloudUpdatedEvent"),
    QuietClass("VorelEngine.Experimental.XR", "XRDepthSubsystemDescriptor"),  // 20
    QuietClass("VorelEngine.Experimental.XR", "XRExampleSubsystem"),
    QuietClass("VorelEngine.Experimental.XR", "XRExampleSubsystemDescriptor"),
    QuietClass("VorelEngine.Experimental.XR", "XRInputSubsystem"),
    QuietClass("VorelEngine.Experimental.XR", "XRInputSubsystemDescriptor"),
    QuietClass("VorelEngine.Experimental.XR", "XRPlaneSubsystem"),
    Method("VorelEngine.Experimental.XR", "XRPlaneSubsystem", "InvokePlaneAddedEvent"),
    Method("VorelEngine.Experimental.XR", "XRPlaneSubsystem", "InvokePlaneRemovedEvent"),
    Method("VorelEngine.Experimental.XR", "XRPlaneSubsystem", "InvokePlaneUpdatedEvent"),
    QuietClass("VorelEngine.Experimental.XR", "XRPlaneSubsystemDescriptor"),
    QuietClass("VorelEngine.Experimental.XR", "XRRaycastHit"),  // 30
    QuietClass("VorelEngine.Experimental.XR", "XRRaycastSubsystem"),
    QuietClass("VorelEngine.Experimental.XR", "XRRaycastSubsystemDescriptor"),
    QuietClass("VorelEngine.Experimental.XR", "XRReferencePointSubsystem"),
    Method("VorelEngine.Experimental.XR", "XRReferencePointSubsystem", "InvokeReferencePointUpdatedEvent"),
    QuietClass("VorelEngine.Experimental.XR", "XRReferencePointSubsystemDescriptor"),
    QuietClass("VorelEngine.Experimental.XR", "XRSessionSubsystem"),
    Method("VorelEngine.Experimental.XR", "XRSessionSubsystem", "InvokeTrackingStateChangedEvent"),
    QuietClass("VorelEngine.Experimental.XR", "XRSessionSubsystemDescriptor"),
    Class("VorelEngine.XR", "InputTracking"),
    Method("VorelEngine.XR", "InputTracking", "InvokeTrackingEvent"),  // 40
    QuietClass("VorelEngine.XR", "XRNodeState"),
};


// The record pointer and the look-up description of one module table.
struct ModuleTable
{
    // Null until a build stores a record and the one place its address is kept. It is untyped
    // because each module has its own record struct; the generated functions cast it back, so a
    // table must only be used with the functions of its own name.
    void* record;
    // Describes what to look up; building or freeing the record passes it along or leaves it
    // alone, so the same description serves every rebuild.
    ScriptingClassTableDesc desc;
};

// Count is deduced from the array, so the description's slot count follows the table without being
// written by hand; the physics array gives 9. The description keeps pointers to the array and the
// assembly name, so both must outlive the table, as file-level arrays and string literals do.
template<uint32_t Count>
constexpr ModuleTable MakeModuleTable(const char* assembly, const ScriptingClassTableSlot (&slots)[Count])
{
    return { nullptr, { assembly, slots, Count } };
}

// These objects are not const because their record pointers change as records are built and freed.
// The part after s_ has to match both the slot array and the record struct, since the macro pastes
// that one name into all three.
ModuleTable s_Physics = MakeModuleTable("VorelEngine.PhysicsModule.dll", kPhysicsSlots);
ModuleTable s_Animation = MakeModuleTable("VorelEngine.AnimationModule.dll", kAnimationSlots);
ModuleTable s_UI = MakeModuleTable("VorelEngine.UIModule.dll", kUISlots);
ModuleTable s_AI = MakeModuleTable("VorelEngine.AIModule.dll", kAISlots);
ModuleTable s_Audio = MakeModuleTable("VorelEngine.AudioModule.dll", kAudioSlots);
ModuleTable s_IMGUI = MakeModuleTable("VorelEngine.IMGUIModule.dll", kIMGUISlots);
ModuleTable s_TextRendering = MakeModuleTable("VorelEngine.TextRenderingModule.dll", kTextRenderingSlots);
ModuleTable s_VorelAnalytics = MakeModuleTable("VorelEngine.VorelAnalyticsModule.dll", kVorelAnalyticsSlots);
ModuleTable s_VorelWebRequest = MakeModuleTable("VorelEngine.VorelWebRequestModule.dll", kVorelWebRequestSlots);
ModuleTable s_XR = MakeModuleTable("VorelEngine.XRModule.dll", kXRSlots);

// Appends nothing; a static call with no object.
void InvokeTableMethod(ScriptingMethodPtr method, ScriptingExceptionPtr* exception)
{
    // The one-argument constructor leaves out the target object, which is right only for static
    // managed methods.
    ScriptingInvocation invocation(method);
    InvokeScriptingTableMethod(invocation, exception);
}
}

// Getter, builder, set-up, freer and peek of one module table.
#define DEFINE_MODULE_SCRIPTING_CLASSES(Name)                                                                    \
    static_assert(sizeof(Name##ScriptingClasses) == sizeof(k##Name##Slots) / sizeof(ScriptingClassTableSlot) * sizeof(void*)); \
    static_assert(uint32_t(Name##ScriptingClasses::kSlotCount) <= kScriptingClassTableMaxSlots);                \
    void Build##Name##ScriptingClasses() { BuildScriptingClassTable(s_##Name.record, s_##Name.desc); }           \
    static void SetUp##Name##ScriptingClasses() { BuildMissingScriptingClassTable(s_##Name.record, s_##Name.desc); } \
    void Free##Name##ScriptingClasses() { FreeScriptingClassTable(s_##Name.record); }                             \
    Name##ScriptingClasses& GetOrBuild##Name##ScriptingClasses()                                                  \
    {                                                                                                             \
        return *static_cast<Name##ScriptingClasses*>(                                                             \
            GetOrBuildScriptingClassTable(s_##Name.record, &SetUp##Name##ScriptingClasses, &Free##Name##ScriptingClasses)); \
    }                                                                                                             \
    Name##ScriptingClasses& Get##Name##ScriptingClasses() { return GetOrBuild##Name##ScriptingClasses(); }        \
    const Name##ScriptingClasses* Peek##Name##ScriptingClasses() { return static_cast<const Name##ScriptingClasses*>(s_##Name.record); }

// Each line generates one module's functions. The first static_assert requires the record to be
// exactly one pointer per entry: 9 physics entries need 72 bytes where pointers take 8. It catches
// a changed count but not a changed order. Build works unconditionally, while the set-up function
// handed to the getter builds only a missing record, so a getter may trigger the look-up of a
// whole module on first use. Peek just reads the pointer and gives null when there is no record.
DEFINE_MODULE_SCRIPTING_CLASSES(Physics)
DEFINE_MODULE_SCRIPTING_CLASSES(Animation)
DEFINE_MODULE_SCRIPTING_CLASSES(UI)
DEFINE_MODULE_SCRIPTING_CLASSES(AI)
DEFINE_MODULE_SCRIPTING_CLASSES(Audio)
DEFINE_MODULE_SCRIPTING_CLASSES(IMGUI)
DEFINE_MODULE_SCRIPTING_CLASSES(TextRendering)
DEFINE_MODULE_SCRIPTING_CLASSES(VorelAnalytics)
DEFINE_MODULE_SCRIPTING_CLASSES(VorelWebRequest)
DEFINE_MODULE_SCRIPTING_CLASSES(XR)

namespace
{
// Lets code walk the descriptions without knowing the modules by name. A new module has to be
// added here as well as to the macro lines, otherwise it works through its getter but is absent
// from the walk. The position is the index that GetModuleScriptingClassesDesc takes.
const ModuleTable* const kModuleTables[] = { &s_Physics, &s_Animation, &s_UI, &s_AI, &s_Audio, &s_IMGUI, &s_TextRendering, &s_VorelAnalytics, &s_VorelWebRequest, &s_XR };
}

uint32_t GetModuleScriptingClassesDescCount()
{
    // Derived from the array, so it follows added modules; it is 10 with the present list.
    return sizeof(kModuleTables) / sizeof(kModuleTables[0]);
}

const ScriptingClassTableDesc& GetModuleScriptingClassesDesc(uint32_t index)
{
    // An index past the end falls back to table 0, so index 9 gives the last description and 10
    // gives the physics one again. A loop must stop at the count, as the result itself does not
    // show that the end was passed.
    return kModuleTables[index < GetModuleScriptingClassesDescCount() ? index : 0]->desc;
}

void InvokeAudioSettingsOnAudioConfigurationChanged(bool deviceWasChanged, ScriptingExceptionPtr* exception)
{
    // The getter builds the audio record if there is none, so even the first call finds a table to
    // index.
    ScriptingInvocation invocation(GetAudioScriptingClasses().Method(5));
    invocation.arguments.AddBoolean(deviceWasChanged);
    InvokeScriptingTableMethod(invocation, exception);
}

void InvokeAudioSettingsOnAudioManagerUpdate(ScriptingExceptionPtr* exception)
{
    // No arguments are needed, so the shared helper does the whole call.
    InvokeTableMethod(GetAudioScriptingClasses().Method(6), exception);
}

void InvokeAudioSettingsOnAudioSourcePlay(ScriptingObjectPtr audioSource, ScriptingExceptionPtr* exception)
{
    ScriptingInvocation invocation(GetAudioScriptingClasses().Method(7));
    invocation.arguments.AddObject(audioSource);
    InvokeScriptingTableMethod(invocation, exception);
}

void InvokeAudioSampleProviderSampleFramesOverflow(ScriptingObjectPtr provider, uint32_t discarded, ScriptingExceptionPtr* exception)
{
    // The only wrapper here that calls an instance method: the provider is passed as the target
    // object, not as an argument.
    ScriptingInvocation invocation(provider, GetAudioScriptingClasses().Method(9));
    // The cast keeps the 32 bits and changes only how they read. Counts up to 2147483647 stay the
    // same, while 3000000000 reads as -1294967296 when taken as signed.
    invocation.arguments.AddInt(static_cast<int32_t>(discarded));
    InvokeScriptingTableMethod(invocation, exception);
}

void InvokeEventMakeMasterEventCurrent(int32_t displayIndex, ScriptingExceptionPtr* exception)
{
    ScriptingInvocation invocation(GetIMGUIScriptingClasses().Method(0));
    invocation.arguments.AddInt(displayIndex);
    InvokeScriptingTableMethod(invocation, exception);
}

void InvokeGUICallWindowDelegate(ScriptingObjectPtr function, int32_t id, int32_t instanceID, ScriptingObjectPtr skin,
    int32_t forceRect, float width, float height, ScriptingObjectPtr style, ScriptingExceptionPtr* exception)
{
    // Arguments are matched by position alone, so the order of the Add calls has to be the managed
    // parameter order. Neighbours of one type, such as id and instanceID or width and height,
    // could be swapped without a compile error.
    ScriptingInvocation invocation(GetIMGUIScriptingClasses().Method(1));
    invocation.arguments.AddObject(function);
    invocation.arguments.AddInt(id);
    invocation.arguments.AddInt(instanceID);
    invocation.arguments.AddObject(skin);
    // Travels as a 32-bit integer, not through AddBoolean, although the name reads like a flag.
    invocation.arguments.AddInt(forceRect);
    invocation.arguments.AddFloat(width);
    invocation.arguments.AddFloat(height);
    invocation.arguments.AddObject(style);
    InvokeScriptingTableMethod(invocation, exception);
}

// Two exceptions are in play: exceptionObject is the one being reported to the managed method as
// its argument, while the exception slot receives one thrown by this call itself.
bool InvokeGUIUtilityEndGUIFromException(ScriptingObjectPtr exceptionObject, ScriptingExceptionPtr* exception)
{
    ScriptingInvocation invocation(GetIMGUIScriptingClasses().Method(6));
    invocation.arguments.AddObject(exceptionObject);
    return InvokeScriptingTableMethodReturningBool(invocation, exception);
}

void InvokeGUIUtilityBeginGUI(int32_t skinMode, int32_t instanceID, int32_t useGUILayout, ScriptingExceptionPtr* exception)
{
    // All three values are 32-bit integers, useGUILayout included, so only their order tells them
    // apart.
    ScriptingInvocation invocation(GetIMGUIScriptingClasses().Method(8));
    invocation.arguments.AddInt(skinMode);
    invocation.arguments.AddInt(instanceID);
    invocation.arguments.AddInt(useGUILayout);
    InvokeScriptingTableMethod(invocation, exception);
}

void InvokeGUIUtilityEndGUI(int32_t layoutType, ScriptingExceptionPtr* exception)
{
    // Slot 9 is the plain end of a GUI pass; slot 6 is the variant that is given an exception.
    ScriptingInvocation invocation(GetIMGUIScriptingClasses().Method(9));
    invocation.arguments.AddInt(layoutType);
    InvokeScriptingTableMethod(invocation, exception);
}

// Returns the managed integer, or -1 when the call threw or gave no object back. A caller cannot
// tell a managed -1 from a failure unless it passes an exception slot, and even then a missing
// result leaves that slot null.
int32_t InvokeGUITargetAttributeGetGUITargetAttrValue(ScriptingObjectPtr type, const char* methodName, ScriptingExceptionPtr* exception)
{
    ScriptingInvocation invocation(GetIMGUIScriptingClasses().Method(4));
    invocation.arguments.AddObject(type);
    invocation.arguments.AddString(methodName);
    ScriptingExceptionPtr localException = nullptr;
    // Always gives the call a slot, so the test below can see an exception even when the caller
    // passed none. In that case the exception stays in the local variable and this function
    // signals it only through -1.
    ScriptingExceptionPtr* slot = exception != nullptr ? exception : &localException;
    ScriptingObjectPtr result = InvokeScriptingTableMethod(invocation, slot);
    // Has to come before the unboxing, which needs a real boxed object to read from.
    if (*slot != nullptr || result == nullptr)
        return -1;
    // Reads the boxed value as a 32-bit integer, so the managed method's return type has to stay
    // that wide.
    return *static_cast<const int32_t*>(UnboxScriptingValue(result));
}

void InvokeGUIUtilityRemoveCapture(ScriptingExceptionPtr* exception)
{
    // Slots 10 and 11 are a pair in the table, remove first and take second.
    InvokeTableMethod(GetIMGUIScriptingClasses().Method(10), exception);
}

void InvokeGUIUtilityTakeCapture(ScriptingExceptionPtr* exception)
{
    InvokeTableMethod(GetIMGUIScriptingClasses().Method(11), exception);
}

void InvokeAnalyticsSessionStateChanged(int32_t sessionState, int64_t sessionID, int64_t sessionElapsedTime, bool sessionChanged,
    ScriptingExceptionPtr* exception)
{
    // Slot 1 is the method; slots 0 and 2 hold class handles and must not be passed as methods.
    ScriptingInvocation invocation(GetVorelAnalyticsScriptingClasses().Method(1));
    // The state goes in as an enum value and the two numbers after it as 64-bit integers. Each Add
    // call has to match the type of its managed parameter, since a narrower one would cut off
    // large session ids.
    invocation.arguments.AddEnum(sessionState);
    invocation.arguments.AddInt64(sessionID);
    invocation.arguments.AddInt64(sessionElapsedTime);
    invocation.arguments.AddBoolean(sessionChanged);
    InvokeScriptingTableMethod(invocation, exception);
}

void InvokeRemoteSettingsBeforeFetchFromServer(ScriptingExceptionPtr* exception)
{
    // One of three RemoteSettings notifications in slots 4, 5 and 6, in the order before fetch,
    // completed, updated.
    InvokeTableMethod(GetVorelAnalyticsScriptingClasses().Method(4), exception);
}

void InvokeRemoteSettingsUpdateCompleted(bool wasUpdatedFromServer, bool settingsChanged, int32_t serverResponse,
    ScriptingExceptionPtr* exception)
{
    ScriptingInvocation invocation(GetVorelAnalyticsScriptingClasses().Method(5));
    // The two booleans stand side by side, so swapping them would compile and silently exchange
    // their meanings on the managed side.
    invocation.arguments.AddBoolean(wasUpdatedFromServer);
    invocation.arguments.AddBoolean(settingsChanged);
    invocation.arguments.AddInt(serverResponse);
    InvokeScriptingTableMethod(invocation, exception);
}

void InvokeRemoteSettingsUpdated(bool wasLastUpdatedFromServer, ScriptingExceptionPtr* exception)
{
    // Slot 6 is the RemoteSettings method; the similarly named one in slot 3 belongs to
    // RemoteConfigSettings.
    ScriptingInvocation invocation(GetVorelAnalyticsScriptingClasses().Method(6));
    invocation.arguments.AddBoolean(wasLastUpdatedFromServer);
    InvokeScriptingTableMethod(invocation, exception);
}

ScriptingStringPtr InvokeWebRequestUtilsRedirectTo(const char* url, const char* location, ScriptingExceptionPtr* exception)
{
    ScriptingInvocation invocation(GetVorelWebRequestScriptingClasses().Method(6));
    invocation.arguments.AddString(url);
    invocation.arguments.AddString(location);
    // The cast does no run-time check and relies on the managed method returning a string. A null
    // result stays null, so callers have to test for it before using the string.
    return static_cast<ScriptingStringPtr>(InvokeScriptingTableMethod(invocation, exception));
}

void InvokeClearManagedDescriptors(ScriptingExceptionPtr* exception)
{
    // Clears descriptors only. Instances are held by another managed class and have their own call
    // through slot 2.
    InvokeTableMethod(GetXRScriptingClasses().Method(0), exception);
}

void InvokeClearManagedInstances(ScriptingExceptionPtr* exception)
{
    InvokeTableMethod(GetXRScriptingClasses().Method(2), exception);
}

void InvokeNavMeshOnNavMeshPreUpdate(ScriptingExceptionPtr* exception)
{
    // With no record yet, this call first looks up the module's three entries and then invokes
    // slot 0.
    InvokeTableMethod(GetAIScriptingClasses().Method(0), exception);
}
