#pragma once

#include "Runtime/Scripting/ClassHandles/ScriptingClassTable.h"

enum : uint32_t { kCoreScriptingClassCount = 318 };

// Handles of the core module assembly's classes and methods, looked up together once per domain;
// per-frame code only indexes them.
struct CoreScriptingClasses : ScriptingHandleTable<kCoreScriptingClassCount>
{
};

// Slots that engine code reads by position.
enum CoreScriptingSlot : uint32_t
{
    kCoreApplicationWantsToQuit = 19,
    kCoreApplicationCallLogCallback = 20,
    kCoreApplicationCallLowMemory = 21,
    kCoreApplicationQuit = 22,
    kCoreApplicationInvokeOnBeforeRender = 23,
    kCoreAsyncOperation = 25,
    kCoreAsyncOperationInvokeCompletionEvent = 26,
    kCoreColor = 43,
    kCoreColor32 = 44,
    kCoreAttributeHelperGetDefaultExecutionOrderFor = 28,
    kCoreAttributeHelperGetParentTypeDisallowingMultipleInclusion = 29,
    kCoreAttributeHelperGetRequiredComponents = 30,
    kCoreCamera = 38,
    kCoreCameraFireOnPostRender = 39,
    kCoreCameraFireOnPreCull = 40,
    kCoreCameraFireOnPreRender = 41,
    kCoreComponent = 46,
    kCoreCoroutine = 49,
    kCoreCullingGroupSendEvents = 50,
    kCoreDisplayFireDisplaysUpdated = 57,
    kCoreDisplayRecreateDisplayList = 58,
    kCorePlayerLoopEarlyUpdate = 70,
    kCoreIsLightmapBakeTypeSupportedByRef = 203,
    kCoreImageEffectAfterScale = 218,
    kCoreImageEffectOpaque = 219,
    kCoreImageEffectTransformsToLDR = 220,
    kCoreLocalNotification = 221,
    kCoreMonoBehaviour = 239,
    kCoreObject = 243,
    kCorePlayable = 245,
    kCorePlayableBehaviour = 249,
    kCorePlayableOutput = 252,
    kCoreRenderPipelineManagerDoRenderLoopInternal = 199,
    kCoreRectTransformSendReapplyDrivenProperties = 266,
    kCoreReflectionProbeCallReflectionProbeEvent = 267,
    kCoreReflectionProbeCallSetDefaultReflection = 268,
    kCoreScriptableObject = 286,
    kCoreSendMouseEventsDoSendMouseEvents = 287,
    kCoreSendMouseEventsSetMouseMoved = 288,
    kCoreSetupCoroutineInvokeMember = 293,
    kCoreSetupCoroutineInvokeMoveNext = 294,
    kCoreStackTraceUtilitySetProjectFolder = 298,
    kCoreUnhandledExceptionHandlerRegisterUECatcher = 305,
    kCoreVorelException = 306,
    kCoreSynchronizationContextExecuteTasks = 307,
    kCoreSynchronizationContextInitialize = 308,
    kCoreVector2 = 309,
    kCoreVector3 = 311,
    kCoreVector4 = 313,
    kCoreWaitForEndOfFrame = 314,
    kCoreWaitForFixedUpdate = 315,
    kCoreWaitForSeconds = 316,
    kCoreAnimationCurve = 18,
    kCoreBoneWeight = 32,
    kCoreBounds = 34,
    kCoreBoundsInt = 35,
    kCoreExposedReference = 209,
    kCoreGradient = 212,
    kCoreISerializationCallbackReceiver = 224,
    kCoreISerializationCallbackReceiverOnAfterDeserialize = 225,
    kCoreISerializationCallbackReceiverOnBeforeSerialize = 226,
    kCoreLayerMask = 228,
    kCoreMatrix4x4 = 235,
    kCorePropertyName = 261,
    kCoreQuaternion = 262,
    kCoreRect = 263,
    kCoreRectInt = 264,
    kCoreRectOffset = 265,
    kCoreFormerlySerializedAsAttribute = 289,
    kCoreSerializeField = 290,
    kCoreSerializePrivateVariables = 291,
    kCoreVector2Int = 310,
    kCoreVector3Int = 312,
};

// The record, built on first use; never null once it returns.
CoreScriptingClasses& GetCoreScriptingClasses();
CoreScriptingClasses& GetOrBuildCoreScriptingClasses();
// Builds the record afresh, reporting its misses; the domain set-up builds only a missing one.
void BuildCoreScriptingClasses();
void FreeCoreScriptingClasses();
// The record when one exists, else null; does not build.
const CoreScriptingClasses* PeekCoreScriptingClasses();
// The slot descriptions, in slot order.
const ScriptingClassTableDesc& GetCoreScriptingClassesDesc();

// Static managed methods of the core module that engine code calls. With an exception slot the
// exception lands there unlogged; without one it is logged. A method whose look-up failed is not
// called.
bool InvokeApplicationWantsToQuit(ScriptingExceptionPtr* exception = nullptr);
void InvokeApplicationQuit(ScriptingExceptionPtr* exception = nullptr);
void InvokeApplicationCallLowMemory(ScriptingExceptionPtr* exception = nullptr);
// Display.RecreateDisplayList with an array of the displays' native pointers, then
// Display.FireDisplaysUpdated.
void InvokeDisplayRecreateDisplayList(ScriptingArrayPtr displays, ScriptingExceptionPtr* exception = nullptr);
void InvokeDisplayFireDisplaysUpdated(ScriptingExceptionPtr* exception = nullptr);
void InvokeApplicationOnBeforeRender(ScriptingExceptionPtr* exception = nullptr);
void InvokeSendMouseEvents(int32_t mouseUsed, ScriptingExceptionPtr* exception = nullptr);
// Tells the mouse-event sender that the immediate-mode GUI took the mouse.
void InvokeSendMouseEventsSetMouseMoved(ScriptingExceptionPtr* exception = nullptr);
// The managed method writes its answer into *supported, which the caller sets beforehand.
void InvokeIsLightmapBakeTypeSupportedByRef(int32_t bakeType, bool* supported, ScriptingExceptionPtr* exception = nullptr);
void InvokeSynchronizationContextExecuteTasks(ScriptingExceptionPtr* exception = nullptr);
void InvokeInitializeSynchronizationContext(ScriptingExceptionPtr* exception = nullptr);

// The managed synchronization context: queued continuations run once a frame from the player
// loop, and the context is installed once the assemblies are loaded.
namespace VorelSynchronizationContextProxy
{
void ExecuteTasks(ScriptingExceptionPtr* exception = nullptr);
void InitializeSynchronizationContext(ScriptingExceptionPtr* exception = nullptr);
}
