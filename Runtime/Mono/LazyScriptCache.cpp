/*
 * Remembers which instance method a class and name resolve to, so that a repeated lookup skips the
 * search through the class and its parents. The table is created and destroyed by static-init
 * callbacks and emptied before the scripting domain unloads; lookups made without a table go
 * straight to the search.
 */
#include "Runtime/Mono/LazyScriptCache.h"

#include <cstring>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "Runtime/BaseClasses/OpenHashMap.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace
{
constexpr uint32_t kMethodNameSeed = 0x8f37154bu;

// Holds a hash in place of the text, so the caller's string need not outlive the lookup.
struct MethodKey
{
    ScriptingClassPtr klass;
    uint32_t nameHash;
};

struct MethodKeyHasher
{
    uint32_t operator()(const MethodKey& key) const { return openhash::HashPointer(key.klass) ^ key.nameHash; }
    bool Equal(const MethodKey& a, const MethodKey& b) const { return a.klass == b.klass && a.nameHash == b.nameHash; }
};

typedef OpenHashMap<MethodKey, ScriptingMethodPtr, MethodKeyHasher> MethodTable;
static_assert(sizeof(OpenHashMapBucket<MethodKey, ScriptingMethodPtr>) == 32, "one bucket is 32 bytes");

MethodTable* s_Methods = nullptr;

void ClearOnDomainUnload() { ClearCachedScriptMethods(); }

void CreateCache(void*)
{
    s_Methods = NewObjectWithLabel<MethodTable>(kMemLazyScriptCache, kMemLazyScriptCache);
    GetGlobalCallbacks().beforeDomainUnload.Register(ClearOnDomainUnload);
}

void DestroyCache(void*)
{
    GetGlobalCallbacks().beforeDomainUnload.Unregister(ClearOnDomainUnload);
    DeleteObjectWithLabel(s_Methods, kMemLazyScriptCache);
    // A null table sends later lookups to the direct search.
    s_Methods = nullptr;
}

StaticInitRegistration s_CacheRegistration(&CreateCache, &DestroyCache, 0);
}

ScriptingMethodPtr FindCachedScriptMethod(ScriptingClassPtr klass, const char* name)
{
    if (klass == nullptr || name == nullptr)
        return nullptr;
    if (s_Methods == nullptr)
        return FindScriptingMethodInClassOrParents(klass, name, kScriptingMethodInstanceOnly);
    const MethodKey key { klass, XXH32(name, std::strlen(name), kMethodNameSeed) };
    MethodTable::iterator found = s_Methods->find(key);
    // The test is on the entry, not its value: a stored null is a known miss and returns without
    // searching.
    if (found != s_Methods->end())
        return found->value;
    ScriptingMethodPtr method = FindScriptingMethodInClassOrParents(klass, name, kScriptingMethodInstanceOnly);
    // Methods not found are stored too, and count as entries until the next clear.
    s_Methods->insert(key, method);
    return method;
}

uint32_t GetCachedScriptMethodCount()
{
    return s_Methods != nullptr ? s_Methods->size() : 0;
}

void ClearCachedScriptMethods()
{
    if (s_Methods != nullptr)
        s_Methods->clear();
}
