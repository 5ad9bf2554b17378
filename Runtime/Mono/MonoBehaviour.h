#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/BaseBehaviourManager.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Scripting/ScriptingTypes.h"

namespace AudioKit { class DSP; }
class AudioCustomFilter;
struct BehaviourGUIState;
class MonoScript;
struct MonoScriptCache;
struct Coroutine;
struct MessageData;

// The native half of a script component, and of a script asset instance (a behaviour without a
// game object). Binds one managed instance of the script class, runs its engine callbacks and
// joins the behaviour managers' lists for the per-frame methods the class implements. Main
// thread only; every step re-checks that the instance is still bound after a managed call,
// since script code may destroy the behaviour.
class MonoBehaviour : public Behaviour
{
    DECLARE_OBJECT_CLASS(MonoBehaviour, Behaviour)
public:
    explicit MonoBehaviour(MemLabelId label);

    // After the behaviour's fields: "m_Script", "m_Name"; reading binds the script.
    DECLARE_OBJECT_SERIALIZE()

    void AwakeFromLoad(int32_t mode) override;
    void CleanupBeforeDestroy() override;
    void Deactivate(int32_t mode) override;
    void WillDestroyComponent() override;
    uint32_t GetSupportedMessages() override;
    const char* GetName() const override;
    void SetName(const char* name) override;

    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;

    // Binds the managed instance of scriptClass (instance when one exists already, else a new
    // one) with script's cache. The persistent manager calls it for every behaviour it produces
    // from a file; scriptClass and script may be null.
    void CreateScriptInstance(ScriptingClassPtr scriptClass, ScriptingObjectPtr instance, MonoScript* script);
    void SetScript(InstanceID scriptID);
    void SetScriptFromClass(ScriptingClassPtr scriptClass, ScriptingObjectPtr instance);
    void CopyScriptFrom(const MonoBehaviour& other);
    bool IsScriptAcceptable(InstanceID scriptID) const;

    void CallAwake();
    // Per-frame dispatch of Update, LateUpdate or FixedUpdate by cache slot.
    void CallMethodByCacheIndex(int32_t index);
    // False when the method threw.
    bool InvokeScriptMethod(ScriptingMethodPtr method);
    // Invokes the method with at most one argument, converted to the parameter's type where the
    // kinds allow; what cannot be passed directly goes through the managed InvokeMember. A method
    // without parameters ignores the argument. A wrong argument count is logged and answers null.
    // The exception is handed back, not logged.
    ScriptingObjectPtr InvokeMethodChecked(ScriptingMethodPtr method, ScriptingObjectPtr argument, ScriptingExceptionPtr* exception);
    // InvokeMethodChecked, logging an exception against the behaviour, then starts the enumerator
    // the method returns as a coroutine; the pending coroutine record, or null.
    Coroutine* InvokeMethodOrCoroutine(ScriptingMethodPtr method, ScriptingObjectPtr argument = nullptr);
    // An instance method of the script class or its bases by name, any parameter count; null
    // without a live instance.
    ScriptingMethodPtr FindScriptMethod(const char* name) const;
    // Invokes the parameterless instance method of that name; false when there is none.
    bool CallMethodByName(const char* name);
    // Starts result as a coroutine when method returns IEnumerator; the pending record, or null.
    Coroutine* StartCoroutineIfEnumerator(ScriptingMethodPtr method, ScriptingObjectPtr result);

    // The script-facing coroutine operations on this behaviour.
    ScriptingObjectPtr StartCoroutineManaged(const char* name, ScriptingObjectPtr argument);
    ScriptingObjectPtr StartCoroutineManaged2(ScriptingObjectPtr enumerator);
    void StopCoroutine(const char* name);
    void StopCoroutineFromEnumeratorManaged(ScriptingObjectPtr enumerator);
    void StopCoroutineManaged(Coroutine* record);
    void StopAllCoroutines();
    // Runs Main and Start the first time only.
    void RunStartOnce();
    // With OnRenderImage, joins (or leaves) the image effects of the camera on its game object.
    void RegisterImageEffect();
    void UnregisterImageEffect();
    // Disable callbacks of a script asset before unloading; true when still bound afterwards.
    bool DisableBeforeUnload();
    void ReportMissingScript();

    core::string GetScriptClassName() const;
    core::string GetScriptFullClassName() const;

    ScriptingObjectPtr GetInstance() const;
    bool IsInstanceStillBound() const;
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    // The cache's method of the slot; null without a usable cache.
    ScriptingMethodPtr GetMethod(int32_t slot) const;
    // The execution order of the script cache; 0 while none is attached.
    int32_t GetScriptExecutionOrder() const;
    int32_t GetScriptType() const;
    bool IsAwakeCalled() const { return m_AwakeCalled != 0; }
    bool IsStartCalled() const { return m_StartCalled != 0; }
    bool IsBeingDestroyed() const { return m_Destroying != 0; }
    // Whether the behaviour's GUI pass runs the layout pass first.
    bool GetUseGUILayout() const { return m_UseGUILayout != 0; }
    void SetUseGUILayout(bool use) { m_UseGUILayout = use ? 1 : 0; }
    // The displays (bit d for display d) whose GUI events reach OnGUI; set when the behaviour
    // joins the GUI users.
    uint32_t GetGUIDisplayMask() const { return m_GUIDisplayMask; }
    // One OnGUI call through the GUI module for the current event of the display; true when the
    // call used the event. False without a live instance or without OnGUI.
    bool DoGUI(int32_t layoutMode, int32_t skinMode, int32_t displayIndex);
    // The control ids of this behaviour's OnGUI, kept between calls; made on first use.
    BehaviourGUIState& GetBehaviourGUIState();

    // The script filter's kit unit: made through the audio module on first use when the script
    // has OnAudioFilterRead and the game object is active (else null), or the existing one only.
    AudioKit::DSP* GetOrCreateDSPFromCustomFilter();
    AudioKit::DSP* GetDSPFromAudioCustomFilter() const;
    AudioCustomFilter* GetAudioCustomFilter() const { return m_AudioCustomFilter; }

    // Coroutines running on this behaviour, newest first.
    ListElement& GetCoroutineList() { return m_Coroutines; }

    PPtr<MonoScript> m_Script;  // the script asset
    core::string m_Name;        // used only without a game object

    // The default message handler and its query: engine message i goes to the method in cache
    // slot kScriptMessageCount + i.
    static void HandleNotificationMessage(void* receiver, int32_t messageIndex, MessageData& data);
    static bool CanHandleNotificationMessage(void* receiver, int32_t messageIndex, MessageData& data);

    static void InitializeClass();
    static void CleanupClass();

protected:
    ~MonoBehaviour() override;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    void RebuildScriptInstance(ScriptingClassPtr scriptClass, ScriptingObjectPtr instance);
    void ReleaseScriptInstance();
    void AddToBehaviourManagers();
    void SetFilterBypass(bool bypass);
    void DestroyAudioCustomFilter();
    void UnlinkNodes();
    bool HasStartMethod() const;
    bool IsGameObjectActiveNow() const;

    MonoScriptCache* m_ScriptCache = nullptr;
    AudioCustomFilter* m_AudioCustomFilter = nullptr;  // owned through the audio module; may be null
    const ScriptingMethodPtr* m_Methods = nullptr;  // the cache's array while its type is usable
    ListElement m_Coroutines;
    ListNode m_UpdateNode;
    ListNode m_FixedUpdateNode;
    ListNode m_LateUpdateNode;
    ListNode m_RenderObjectNode;   // in the render manager's list while enabled
    ListNode m_GUINode;            // in the GUI users while enabled with OnGUI
    BehaviourGUIState* m_GUIState = nullptr;  // owned; null until the first OnGUI call
    uint32_t m_GUIDisplayMask = 1;
    uint8_t m_AwakeCalled = 0;  // never cleared
    uint8_t m_StartCalled = 0;  // never cleared
    uint8_t m_Destroying = 0;   // re-entry guard of the destruction notice
    uint8_t m_UseGUILayout = 1;
};

// The class of the behaviour's script cache, or null.
ScriptingClassPtr GetBehaviourScriptClass(const MonoBehaviour& behaviour);
// Whether the method returns the class library's IEnumerator.
bool IsScriptingMethodCoroutine(ScriptingMethodPtr method);
// A live object of MonoBehaviour's range.
bool IsObjectMonoBehaviour(const Object* object);
// The delayed call that runs a behaviour's Start once.
int32_t RunStartOnceCallback(Object* object, void* userData);

void RegisterMonoBehaviourType();
