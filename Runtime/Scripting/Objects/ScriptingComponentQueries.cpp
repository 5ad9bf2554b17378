/*
 * Holds the table of functions through which scripting questions about components are answered.
 * Until a table is set, neutral defaults reply, so callers get a usable table even without
 * scripting.
 */
#include "Runtime/Scripting/Objects/ScriptingComponentQueries.h"

namespace
{
ScriptingClassPtr NoBehaviourClass(const MonoBehaviour&) { return nullptr; }
void IgnoreSetScript(MonoBehaviour&, MonoScript*, ScriptingClassPtr) {}
bool NoBehaviourFlag(const MonoBehaviour&) { return false; }
void IgnoreBehaviour(MonoBehaviour&) {}
MonoScript* NoScriptForClass(ScriptingClassPtr) { return nullptr; }
MonoScript* NoScriptByName(const char*) { return nullptr; }
ScriptingClassPtr NoScriptClass(const MonoScript&) { return nullptr; }
int32_t NotCompiled(const MonoScript&) { return -1; }
const char* EmptyName(ScriptingClassPtr) { return ""; }
// With no class hierarchy to ask, only the identical non-null class counts as a match.
bool SameClass(ScriptingClassPtr scriptClass, ScriptingClassPtr base) { return scriptClass != nullptr && scriptClass == base; }
ScriptingClassPtr NoNativeClass(const TypeRecord*) { return nullptr; }
ScriptingClassPtr NoClass(ScriptingClassPtr) { return nullptr; }
void NoRequirements(ScriptingClassPtr, dynamic_array<ScriptingClassPtr>&) {}

// Filled by position, so the order has to follow the struct; swapping two entries of the same
// function type would still compile.
const ScriptingComponentQueries kNoScripting = {
    NoBehaviourClass, IgnoreSetScript, NoBehaviourFlag, NoBehaviourFlag, IgnoreBehaviour,
    NoScriptForClass, NoScriptByName, NoScriptClass, NotCompiled,
    EmptyName, EmptyName, SameClass, NoNativeClass, NoClass, NoRequirements,
};

const ScriptingComponentQueries* s_Queries = &kNoScripting;
}

const ScriptingComponentQueries& GetScriptingComponentQueries()
{
    return *s_Queries;
}

void SetScriptingComponentQueries(const ScriptingComponentQueries* queries)
{
    // Only the pointer is kept, so the table has to outlive its use. Null restores the defaults.
    s_Queries = queries != nullptr ? queries : &kNoScripting;
}
