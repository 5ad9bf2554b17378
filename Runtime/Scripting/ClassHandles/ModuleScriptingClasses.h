#pragma once

#include "Runtime/Scripting/ClassHandles/ScriptingClassTable.h"

// Class-handle tables of the engine modules, each looked up in its module's assembly. A table is
// built by its first getter call, built again at every domain set-up that finds it freed, and freed
// at every tear-down; a table nobody asked for is never built. Getters never answer null.

struct PhysicsScriptingClasses : ScriptingHandleTable<9>
{
};
// Slots of the physics table that native code reads.
enum : uint32_t
{
    kPhysicsCollisionSlot = 3,
    kPhysicsContactPointSlot = 4,
};

struct AnimationScriptingClasses : ScriptingHandleTable<33>
{
};
// Slots of the animation table that native classes answer with.
enum : uint32_t
{
    kAnimationClipPlayableSlot = 2,
    kAnimationLayerMixerPlayableSlot = 3,
    kAnimationMixerPlayableSlot = 4,
    kAnimationPlayableOutputSlot = 7,
    kAnimatorControllerPlayableSlot = 8,
    kAnimatorSlot = 16,
    kAnimatorStateInfoSlot = 21,
    kSharedBetweenAnimatorsAttributeSlot = 30,
    kStateMachineBehaviourSlot = 32,
};

struct UIScriptingClasses : ScriptingHandleTable<1>
{
};

struct AIScriptingClasses : ScriptingHandleTable<3>
{
};

struct AudioScriptingClasses : ScriptingHandleTable<11>
{
};

struct IMGUIScriptingClasses : ScriptingHandleTable<13>
{
};

struct TextRenderingScriptingClasses : ScriptingHandleTable<6>
{
};

struct VorelAnalyticsScriptingClasses : ScriptingHandleTable<7>
{
};

struct VorelWebRequestScriptingClasses : ScriptingHandleTable<7>
{
};

struct XRScriptingClasses : ScriptingHandleTable<42>
{
};

PhysicsScriptingClasses& GetPhysicsScriptingClasses();
PhysicsScriptingClasses& GetOrBuildPhysicsScriptingClasses();
void BuildPhysicsScriptingClasses();
void FreePhysicsScriptingClasses();
const PhysicsScriptingClasses* PeekPhysicsScriptingClasses();  // null while absent; does not build

AnimationScriptingClasses& GetAnimationScriptingClasses();
AnimationScriptingClasses& GetOrBuildAnimationScriptingClasses();
void BuildAnimationScriptingClasses();
void FreeAnimationScriptingClasses();
const AnimationScriptingClasses* PeekAnimationScriptingClasses();  // null while absent; does not build

UIScriptingClasses& GetUIScriptingClasses();
UIScriptingClasses& GetOrBuildUIScriptingClasses();
void BuildUIScriptingClasses();
void FreeUIScriptingClasses();
const UIScriptingClasses* PeekUIScriptingClasses();  // null while absent; does not build

AIScriptingClasses& GetAIScriptingClasses();
AIScriptingClasses& GetOrBuildAIScriptingClasses();
void BuildAIScriptingClasses();
void FreeAIScriptingClasses();
const AIScriptingClasses* PeekAIScriptingClasses();  // null while absent; does not build

AudioScriptingClasses& GetAudioScriptingClasses();
AudioScriptingClasses& GetOrBuildAudioScriptingClasses();
void BuildAudioScriptingClasses();
void FreeAudioScriptingClasses();
const AudioScriptingClasses* PeekAudioScriptingClasses();  // null while absent; does not build

IMGUIScriptingClasses& GetIMGUIScriptingClasses();
IMGUIScriptingClasses& GetOrBuildIMGUIScriptingClasses();
void BuildIMGUIScriptingClasses();
void FreeIMGUIScriptingClasses();
const IMGUIScriptingClasses* PeekIMGUIScriptingClasses();  // null while absent; does not build

TextRenderingScriptingClasses& GetTextRenderingScriptingClasses();
TextRenderingScriptingClasses& GetOrBuildTextRenderingScriptingClasses();
void BuildTextRenderingScriptingClasses();
void FreeTextRenderingScriptingClasses();
const TextRenderingScriptingClasses* PeekTextRenderingScriptingClasses();  // null while absent; does not build

VorelAnalyticsScriptingClasses& GetVorelAnalyticsScriptingClasses();
VorelAnalyticsScriptingClasses& GetOrBuildVorelAnalyticsScriptingClasses();
void BuildVorelAnalyticsScriptingClasses();
void FreeVorelAnalyticsScriptingClasses();
const VorelAnalyticsScriptingClasses* PeekVorelAnalyticsScriptingClasses();  // null while absent; does not build

VorelWebRequestScriptingClasses& GetVorelWebRequestScriptingClasses();
VorelWebRequestScriptingClasses& GetOrBuildVorelWebRequestScriptingClasses();
void BuildVorelWebRequestScriptingClasses();
void FreeVorelWebRequestScriptingClasses();
const VorelWebRequestScriptingClasses* PeekVorelWebRequestScriptingClasses();  // null while absent; does not build

XRScriptingClasses& GetXRScriptingClasses();
XRScriptingClasses& GetOrBuildXRScriptingClasses();
void BuildXRScriptingClasses();
void FreeXRScriptingClasses();
const XRScriptingClasses* PeekXRScriptingClasses();  // null while absent; does not build

// The slot descriptions of every module table.
uint32_t GetModuleScriptingClassesDescCount();
const ScriptingClassTableDesc& GetModuleScriptingClassesDesc(uint32_t index);

// Managed methods that module code calls (static ones, and the sample provider's on its wrapper). With an exception slot the exception lands there
// unlogged; without one it is logged. A method whose look-up failed is not called.
void InvokeAudioSettingsOnAudioConfigurationChanged(bool deviceWasChanged, ScriptingExceptionPtr* exception = nullptr);
void InvokeAudioSettingsOnAudioManagerUpdate(ScriptingExceptionPtr* exception = nullptr);
void InvokeAudioSettingsOnAudioSourcePlay(ScriptingObjectPtr audioSource, ScriptingExceptionPtr* exception = nullptr);
void InvokeAudioSampleProviderSampleFramesOverflow(ScriptingObjectPtr provider, uint32_t discarded, ScriptingExceptionPtr* exception = nullptr);
void InvokeEventMakeMasterEventCurrent(int32_t displayIndex, ScriptingExceptionPtr* exception = nullptr);
void InvokeGUICallWindowDelegate(ScriptingObjectPtr function, int32_t id, int32_t instanceID, ScriptingObjectPtr skin,
    int32_t forceRect, float width, float height, ScriptingObjectPtr style, ScriptingExceptionPtr* exception = nullptr);
// True only when nothing was thrown and the managed answer is true.
bool InvokeGUIUtilityEndGUIFromException(ScriptingObjectPtr exceptionObject, ScriptingExceptionPtr* exception = nullptr);
void InvokeGUIUtilityBeginGUI(int32_t skinMode, int32_t instanceID, int32_t useGUILayout, ScriptingExceptionPtr* exception = nullptr);
void InvokeGUIUtilityEndGUI(int32_t layoutType, ScriptingExceptionPtr* exception = nullptr);
// The display mask of the class's method from its GUITargetAttribute; -1 when the method or the
// attribute is missing, and when the call failed.
int32_t InvokeGUITargetAttributeGetGUITargetAttrValue(ScriptingObjectPtr type, const char* methodName, ScriptingExceptionPtr* exception = nullptr);
void InvokeGUIUtilityRemoveCapture(ScriptingExceptionPtr* exception = nullptr);
void InvokeGUIUtilityTakeCapture(ScriptingExceptionPtr* exception = nullptr);
void InvokeAnalyticsSessionStateChanged(int32_t sessionState, int64_t sessionID, int64_t sessionElapsedTime, bool sessionChanged,
    ScriptingExceptionPtr* exception = nullptr);
void InvokeRemoteSettingsBeforeFetchFromServer(ScriptingExceptionPtr* exception = nullptr);
void InvokeRemoteSettingsUpdateCompleted(bool wasUpdatedFromServer, bool settingsChanged, int32_t serverResponse,
    ScriptingExceptionPtr* exception = nullptr);
void InvokeRemoteSettingsUpdated(bool wasLastUpdatedFromServer, ScriptingExceptionPtr* exception = nullptr);
// The managed resolution of a redirect's "Location" against the request's URL.
ScriptingStringPtr InvokeWebRequestUtilsRedirectTo(const char* url, const char* location, ScriptingExceptionPtr* exception = nullptr);
void InvokeClearManagedDescriptors(ScriptingExceptionPtr* exception = nullptr);
void InvokeClearManagedInstances(ScriptingExceptionPtr* exception = nullptr);
void InvokeNavMeshOnNavMeshPreUpdate(ScriptingExceptionPtr* exception = nullptr);
