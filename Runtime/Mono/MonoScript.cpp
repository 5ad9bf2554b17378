/*
 * Links a script asset's stored class name to the loaded managed class. Waking the asset looks the
 * class up through the MonoManager and attaches a script cache, from which the class handle and
 * script type are then read. The asset holds one reference to that cache, taken in RebuildCache
 * and given back in ReleaseCache. The free functions search a script list or build a new asset
 * from a class, filling in the names before the asset wakes.
 */
#include "Runtime/Mono/MonoScript.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/Misc/GenericSlowGarbageCollector.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/SerializedData/TypeTrees/SerializeTypeName.h"

TypeRecord MonoScript::s_TypeRecord {};

namespace
{
enum : int32_t
{
    kMonoScriptVersion = 5,
    kHiddenInEditorMetaFlag = 0x10,
    kAwakeKeepsCache = 2,
    kCreatedForClassAwakeMode = 4,
};

template<class TransferFunction>
void TransferString(TransferFunction& transfer, core::string& value, const char* name)
{
    transfer.Transfer(value, name, kHiddenInEditorMetaFlag);
    // Padding after the string keeps the next field aligned whatever the length of the text.
    transfer.Align();
}

MonoScript* ResolveLoadedScript(const PPtr<MonoScript>& reference)
{
    return static_cast<MonoScript*>(reference);
}

// The class name with its declaring classes, outermost first, each followed by '/'.
core::string NestedClassName(ScriptingClassPtr klass)
{
    core::string name(GetScriptingClassName(klass));
    // Works from the inside out: for C declared in B declared in A, name goes from "C" to "B/C" to
    // "A/B/C".
    for (ScriptingClassPtr outer = GetScriptingClassDeclaringClass(klass); outer != nullptr; outer = GetScriptingClassDeclaringClass(outer))
        {
        core::string prefixed(GetScriptingClassName(outer));
        prefixed += "/";
        prefixed += name;
        name = prefixed;
    }
    return name;
}

// The namespace is read from the outermost class, so for A/B/C the loop stops at A.
const char* OuterNamespace(ScriptingClassPtr klass)
{
    while (GetScriptingClassDeclaringClass(klass) != nullptr)
        klass = GetScriptingClassDeclaringClass(klass);
    return GetScriptingClassNamespace(klass);
}
}

MonoScript::MonoScript(MemLabelId label)
    : TextAsset(label)
    , m_ClassName(kMemString)
    , m_Namespace(kMemString)
    , m_AssemblyName(kMemString)
{
}

MonoScript::~MonoScript()
{
    // Does nothing if CleanupBeforeDestroy has already released the cache, since the pointer is
    // null by then.
    ReleaseCache();
}

void MonoScript::ReleaseCache()
{
    if (m_ScriptCache == nullptr)
        return;
    m_ScriptCache->Release();
    // Cleared so that a second call cannot give the same reference back twice.
    m_ScriptCache = nullptr;
}

void MonoScript::CleanupBeforeDestroy()
{
    ReleaseCache();
    Super::CleanupBeforeDestroy();
}

void MonoScript::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    if ((mode & kAwakeKeepsCache) == 0)
        RebuildCache();
}

void MonoScript::RebuildCache()
{
    MonoManager* manager = GetMonoManager();
    // Returning here leaves a cache attached earlier in place.
    if (manager == nullptr || manager->m_AssemblyNames.empty())
        return;
    ScriptingClassPtr klass = manager->FindClassInAssembly(m_AssemblyName.c_str(), m_Namespace.c_str(), m_ClassName.c_str());
    ReleaseCache();
    // A class that was not found is passed on as null. The result is retained without a check, so
    // the call has to return a cache for that case as well.
    m_ScriptCache = GetScriptCacheForClassID(klass, this, m_ExecutionOrder);
    m_ScriptCache->Retain();
}

ScriptingClassPtr MonoScript::GetScriptClass() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->klass : nullptr;
}

int32_t MonoScript::GetScriptType() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->scriptType : kScriptTypeNotInitialized;
}

core::string MonoScript::GetScriptFullClassName() const
{
    if (m_Namespace.empty())
        return m_ClassName;
    core::string full(m_Namespace);
    full += ".";
    full += m_ClassName;
    return full;
}

template<class TransferFunction>
void MonoScript::Transfer(TransferFunction& transfer)
{
    // Calls NamedObject directly, so the transfer of the immediate base, TextAsset, is bypassed.
    NamedObject::Transfer(transfer);
    // The remaining fields are a number, a hash and strings, with no object references to remap.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    transfer.SetVersion(kMonoScriptVersion);
    transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder", kHiddenInEditorMetaFlag);
    transfer.Transfer(m_PropertiesHash, "m_PropertiesHash", kHiddenInEditorMetaFlag);
    TransferString(transfer, m_ClassName, "m_ClassName");
    TransferString(transfer, m_Namespace, "m_Namespace");
    if constexpr (TransferFunction::IsReading())
        TransferString(transfer, m_AssemblyName, "m_AssemblyName");
}

IMPLEMENT_OBJECT_SERIALIZE(MonoScript)

MonoScript* FindMonoScriptForClass(const dynamic_array<PPtr<MonoScript> >& scripts, ScriptingClassPtr klass)
{
    for (const PPtr<MonoScript>& reference : scripts)
    {
        MonoScript* script = ResolveLoadedScript(reference);
        if (script != nullptr && script->GetScriptClass() == klass)
            return script;
    }
    return nullptr;
}

MonoScript* FindMonoScriptByName(const dynamic_array<PPtr<MonoScript> >& scripts, const char* name)
{
    if (name == nullptr)
        return nullptr;
    // "A.B.C" splits into "A.B" and "C". ".C" has a dot but an empty namespace, so it matches only
    // scripts without one, while plain "C" takes the first match in any namespace.
    const char* dot = std::strrchr(name, '.');
    const core::string nameSpace = dot != nullptr ? core::string(name, dot - name) : core::string();
    const char* className = dot != nullptr ? dot + 1 : name;
    for (const PPtr<MonoScript>& reference : scripts)
    {
        MonoScript* script = ResolveLoadedScript(reference);
        if (script == nullptr || script->m_ClassName != className)
            continue;
        if (dot == nullptr || script->m_Namespace == nameSpace)
            return script;
    }
    return nullptr;
}

MonoScript* CreateMonoScriptForClass(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return nullptr;
    Object* produced = Object::Produce(&MonoScript::s_TypeRecord, &MonoScript::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault);
    if (produced == nullptr)
        return nullptr;
    MonoScript* script = static_cast<MonoScript*>(produced);
    script->Reset();
    script->m_ClassName = NestedClassName(klass);
    script->m_Namespace = OuterNamespace(klass);
    script->m_AssemblyName = GetScriptingClassAssemblyName(klass);
    script->m_PropertiesHash = Hash128 {};
    if (MonoManager* manager = GetMonoManager())
    {
        dynamic_array<PPtr<MonoScript> >& list = manager->m_Scripts;
        const PPtr<MonoScript> entry(script);
        // The search needs the list in instance ID order, and inserting at its result keeps that
        // order: with IDs 10 and 30, a new 20 goes to index 1. An equal ID would sit at that same
        // position, so one comparison rules out a duplicate.
        auto position = std::lower_bound(list.begin(), list.end(), entry,
            [](const PPtr<MonoScript>& a, const PPtr<MonoScript>& b) { return a.GetInstanceID() < b.GetInstanceID(); });
        if (position == list.end() || !(*position == entry))
            list.insert(position, entry);
    }
    // Comes last because the class look-up uses the names set above. Mode 4 lacks the
    // kAwakeKeepsCache bit (4 & 2 is 0), so the cache is built. Without a manager the script is
    // still returned, but it is in no list and RebuildCache attaches nothing.
    script->AwakeFromLoad(kCreatedForClassAwakeMode);
    return script;
}

void RegisterMonoScriptType()
{
    RegisterObjectClass<MonoScript>({ "MonoScript", "", "Core", 115, kConcreteClass }, {}, kNoVisitClassAttributes);
}
