#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/SerializedData/SerializeDefines.h"
#include "Runtime/Utilities/Hash128.h"

struct MonoScriptCache;

// Names the managed class of a script component (assembly, namespace, class) and carries its
// execution order. Holds a reference to the class's script cache while awake.
class MonoScript : public TextAsset
{
    DECLARE_OBJECT_CLASS(MonoScript, TextAsset)
public:
    explicit MonoScript(MemLabelId label);

    // Version 5 after the name: "m_ExecutionOrder", "m_PropertiesHash", "m_ClassName",
    // "m_Namespace"; reading also takes "m_AssemblyName", which is never written.
    DECLARE_OBJECT_SERIALIZE()

    // Rebuilds the cache unless mode has kAwakeKeepsCache.
    void AwakeFromLoad(int32_t mode) override;
    void CleanupBeforeDestroy() override;

    // Finds the class again and attaches its cache; nothing while no assemblies are loaded.
    void RebuildCache();

    ScriptingClassPtr GetScriptClass() const;
    // -1 without a cache.
    int32_t GetScriptType() const;
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    const core::string& GetScriptClassName() const { return m_ClassName; }
    // "Namespace.Class", or the bare class name without a namespace.
    core::string GetScriptFullClassName() const;

    int32_t m_ExecutionOrder = 0;
    Hash128 m_PropertiesHash {};
    core::string m_ClassName;
    core::string m_Namespace;
    core::string m_AssemblyName;

protected:
    ~MonoScript() override;

private:
    void ReleaseCache();

    MonoScriptCache* m_ScriptCache = nullptr;
};

// The first script of the list whose cache class is klass; null when none.
MonoScript* FindMonoScriptForClass(const dynamic_array<PPtr<MonoScript> >& scripts, ScriptingClassPtr klass);
// By class name, or by "Namespace.Class" split at the last '.'.
MonoScript* FindMonoScriptByName(const dynamic_array<PPtr<MonoScript> >& scripts, const char* name);
// A new script asset for a class that has none, entered in the scripting manager's script list.
MonoScript* CreateMonoScriptForClass(ScriptingClassPtr klass);

void RegisterMonoScriptType();
