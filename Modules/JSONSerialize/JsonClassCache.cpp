/*
 * Keeps one script cache per managed class in a table that is created on first use and dropped
 * whole on clearing. A single mutex guards both the table pointer and its contents, so lookup,
 * counting and clearing exclude one another. The table owns the caches and callers borrow them, so
 * a pointer got here must not be relied on after a clear.
 */
#include "Modules/JSONSerialize/JsonClassCache.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/OpenHashMap.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Threads/Mutex.h"

namespace
{
typedef OpenHashMap<ScriptingClassPtr, MonoScriptCache*> ClassCacheTable;

Mutex s_ClassCacheMutex;
ClassCacheTable* s_ClassCaches = nullptr;

// A bare cache: only its class and its command lists, which it builds on first use. It never
// enters the table of live script caches, so building it runs no script-class checks.
MonoScriptCache* CreateClassCache(ScriptingClassPtr klass)
{
    MonoScriptCache* cache = NewObjectWithLabel<MonoScriptCache>(kMemScriptManager);
    cache->klass = klass;
    return cache;
}
}

MonoScriptCache* GetJsonClassCache(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return nullptr;
    ScopedMutexLock lock(s_ClassCacheMutex);
    if (s_ClassCaches == nullptr)
        s_ClassCaches = NewObjectWithLabel<ClassCacheTable>(kMemScriptManager, kMemScriptManager);
    ClassCacheTable::iterator found = s_ClassCaches->find(klass);
    if (found != s_ClassCaches->end())
        return found->value;
    MonoScriptCache* cache = CreateClassCache(klass);
    if (s_ClassCaches->insert(klass, cache).second)
        return cache;
    // The insertion failed, so the table does not own the new cache and it must be released here.
    cache->Release();
    return nullptr;
}

uint32_t GetJsonClassCacheCount()
{
    ScopedMutexLock lock(s_ClassCacheMutex);
    return s_ClassCaches != nullptr ? s_ClassCaches->size() : 0;
}

void ClearJsonClassCaches()
{
    ScopedMutexLock lock(s_ClassCacheMutex);
    if (s_ClassCaches == nullptr)
        return;
    for (ClassCacheTable::iterator entry = s_ClassCaches->begin(); entry != s_ClassCaches->end(); ++entry)
        entry->value->Release();
    DeleteObjectWithLabel(s_ClassCaches, kMemScriptManager);
    // With the pointer null again, the count reads 0 and the next lookup builds a new table.
    s_ClassCaches = nullptr;
}
