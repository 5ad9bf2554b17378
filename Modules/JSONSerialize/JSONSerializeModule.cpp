/*
 * Connects JSON serialization to the scripting runtime through callbacks. Initialization registers
 * a handler builder, a cache clearer and a cache builder, and cleanup removes the same three. The
 * handlers are built when assemblies load, while a class's command lists are added whenever its
 * serialization cache is built.
 */
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"

#include "Modules/JSONSerialize/JsonClassCache.h"
#include "Modules/JSONSerialize/JsonTransferHandlers.h"
#include "Runtime/BaseClasses/Registration/ModuleRegistry.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Scripting/Serialization/ScriptingTransferHandlerTable.h"
#include "Runtime/Scripting/Serialization/SerializationCommandBuilder.h"

namespace
{
const ModuleSpec kJSONSerializeModuleSpec = { "JSONSerialize", nullptr, 0 };

// Runs each time the scripting manager has loaded its assemblies: kinds 9, then 8. The JSON
// utility's class caches were built for the classes before.
void BuildJsonTransferKinds()
{
    // Comes first so that no cache made for the previous classes is used with the new handlers.
    ClearJsonClassCaches();
    CreateTransferKindHandlers(kTransferKindJsonTransferRead, &BuildJsonTransferReadHandlers);
    CreateTransferKindHandlers(kTransferKindJsonTransferWrite, &BuildJsonTransferWriteHandlers);
}

// Class caches built from now on carry the JSON lists too.
void AddJsonSerializationCacheEntries(ScriptingClassPtr klass, ClassSerializationCache& cache, uint8_t& depthWarning)
{
    AddClassSerializationCacheEntry(kTransferKindJsonTransferRead, klass, cache, depthWarning);
    AddClassSerializationCacheEntry(kTransferKindJsonTransferWrite, klass, cache, depthWarning);
}

void InitializeJSONSerializeModule()
{
    GetGlobalCallbacks().afterAssembliesLoaded.Register(&BuildJsonTransferKinds);
    // The caches describe classes of the domain, so they are dropped before it unloads.
    GetGlobalCallbacks().beforeDomainUnload.Register(&ClearJsonClassCaches);
    RegisterSerializationCacheBuilder(&AddJsonSerializationCacheEntries);
}

// Mirrors the initialization: a registration added there needs its removal here, or the callback
// would stay listed after cleanup.
void CleanupJSONSerializeModule()
{
    GetGlobalCallbacks().afterAssembliesLoaded.Unregister(&BuildJsonTransferKinds);
    GetGlobalCallbacks().beforeDomainUnload.Unregister(&ClearJsonClassCaches);
    UnregisterSerializationCacheBuilder(&AddJsonSerializationCacheEntries);
    // Drops what was cached since the last assembly load, as the unload callback is no longer
    // there to do it.
    ClearJsonClassCaches();
}
}

void RegisterModule_JSONSerialize()
{
    GetModuleRegistry().AddModule(kJSONSerializeModuleSpec, &InitializeJSONSerializeModule, &CleanupJSONSerializeModule);
}
