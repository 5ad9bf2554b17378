#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"

class MonoBehaviour;
class MonoScript;
struct TypeRecord;

// A managed class as native code sees it.
struct ScriptingClass;
typedef ScriptingClass* ScriptingClassPtr;

// What the object model asks the scripting side about script components and their classes.
// The installed table answers; the default one knows no scripts and no managed classes.
struct ScriptingComponentQueries
{
    // Managed class of a behaviour's script; null without one.
    ScriptingClassPtr (*getBehaviourScriptClass)(const MonoBehaviour& behaviour);
    // Gives a behaviour its script: by script when known, else by managed class.
    void (*setBehaviourScript)(MonoBehaviour& behaviour, MonoScript* script, ScriptingClassPtr scriptClass);
    bool (*hasLiveManagedInstance)(const MonoBehaviour& behaviour);
    // The being-destroyed byte of a script behaviour.
    bool (*isBehaviourBeingDestroyed)(const MonoBehaviour& behaviour);
    // Runs the disable methods before the behaviour is unloaded.
    void (*disableBeforeUnload)(MonoBehaviour& behaviour);

    MonoScript* (*findScriptForClass)(ScriptingClassPtr scriptClass);
    // A "Namespace.Class" name is split at the last '.'.
    MonoScript* (*findScriptByClassName)(const char* name);
    ScriptingClassPtr (*getScriptClass)(const MonoScript& script);
    // 0 usable; -1 not compiled; -3 file name differs; -4 abstract; -5 interface; -6 generic;
    // other values: not a script behaviour.
    int32_t (*getScriptCompileState)(const MonoScript& script);

    const char* (*getClassName)(ScriptingClassPtr scriptClass);
    const char* (*getClassNamespace)(ScriptingClassPtr scriptClass);
    // True when the class is the base, derives from it or implements it.
    bool (*isSubclassOf)(ScriptingClassPtr scriptClass, ScriptingClassPtr base);
    // The managed class registered for a native class, or null.
    ScriptingClassPtr (*getClassForNativeType)(const TypeRecord* type);
    // The nearest ancestor (itself included) allowed only once per game object, or null.
    ScriptingClassPtr (*getParentTypeDisallowingMultipleInclusion)(ScriptingClassPtr scriptClass);
    // The component classes the class requires; null entries are possible.
    void (*getRequiredComponents)(ScriptingClassPtr scriptClass, dynamic_array<ScriptingClassPtr>& output);
};

const ScriptingComponentQueries& GetScriptingComponentQueries();
// Installs a table (kept by pointer); null restores the default one.
void SetScriptingComponentQueries(const ScriptingComponentQueries* queries);
