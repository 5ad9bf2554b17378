#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"

class MonoScript;
struct ScriptingClass;
typedef ScriptingClass* ScriptingClassPtr;

// A component whose behaviour is a managed script.
class MonoBehaviour : public Behaviour
{
    DECLARE_OBJECT_CLASS(MonoBehaviour, Behaviour)
public:
    // Receives every CreateScriptInstance call; the managed side installs it.
    typedef void (*CreateScriptInstanceHook)(MonoBehaviour& behaviour, ScriptingClassPtr scriptClass, ScriptingObjectPtr instance, MonoScript* script);

    explicit MonoBehaviour(MemLabelId label) : Behaviour(label) {}

    // Binds the managed instance of scriptClass (instance when one exists already, else a new
    // one) with script's settings. The persistent manager calls it for every behaviour it
    // produces from a file, after storing the script in m_Script; scriptClass and script may be
    // null.
    void CreateScriptInstance(ScriptingClassPtr scriptClass, ScriptingObjectPtr instance, MonoScript* script);

    // The execution order of the script cache; 0 while none is attached.
    int32_t GetScriptExecutionOrder() const { return 0; }

    PPtr<MonoScript> m_Script;  // the script asset
};

// Null removes the hook.
void SetCreateScriptInstanceHook(MonoBehaviour::CreateScriptInstanceHook hook);

void RegisterMonoBehaviourType();
