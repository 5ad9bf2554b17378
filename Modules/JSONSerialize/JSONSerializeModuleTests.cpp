/*
 * Checks that the JSON module's cleanup and initialize callbacks undo and restore its
 * registrations. The test captures those callbacks in a private registry, runs them by hand, and
 * compares callback counts and the contents of newly built class caches.
 */
#include <gtest/gtest.h>

#include "Modules/JSONSerialize/JsonSerializationTestClasses.h"
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/BaseClasses/Registration/ModuleRegistry.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/Serialization/SerializationCommandBuilder.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"

using namespace SerializationTests;

namespace
{
// Whether a class cache built now carries the lists of kinds 9 and 8.
void ExpectJsonListsInNewCaches(bool expected)
{
    // Builds a new cache on each call, because the lists are added at build time and an older
    // cache would not show a change in registration.
    MonoScriptCache* cache = MonoScriptCache::Build(SerializationTestClass<NumbersAndStrings>(), nullptr, 0);
    uint8_t depthWarning = 0;
    EXPECT_EQ(GetSerializationCommandList(cache, kTransferKindJsonTransferRead, depthWarning) != nullptr, expected);
    EXPECT_EQ(GetSerializationCommandList(cache, kTransferKindJsonTransferWrite, depthWarning) != nullptr, expected);
    cache->Release();
}

TEST(JSONSerializeModule, CleanupRemovesBothRegistrationsAndInitializeRestoresThem)
{
    ScopedFixtureMonoManager manager;
    // The module's own callbacks, from a registry that holds nothing else; the engine's registry
    // is put back at once.
    ModuleRegistry& registry = GetModuleRegistry();
    const ModuleRegistry engineModules = registry;
    // An empty registry makes the captured copy hold this module alone, so invoking its callbacks
    // later leaves the other modules untouched.
    registry = ModuleRegistry();
    RegisterModule_JSONSerialize();
    ModuleRegistry jsonModule = registry;
    registry = engineModules;
    ASSERT_EQ(jsonModule.m_ModuleSpecs.size(), 1u);
    EXPECT_STREQ(jsonModule.m_ModuleSpecs[0]->name, "JSONSerialize");

    CallbackArray<>& assembliesLoaded = GetGlobalCallbacks().afterAssembliesLoaded;
    CallbackArray<>& domainUnload = GetGlobalCallbacks().beforeDomainUnload;
    // Other code may be listed too, so the checks compare with these starting counts and not with
    // fixed numbers.
    const int32_t loadListed = assembliesLoaded.GetCount();
    const int32_t unloadListed = domainUnload.GetCount();
    // Confirms that the module starts out initialized. Without this, the later absence of the
    // lists would prove nothing.
    ExpectJsonListsInNewCaches(true);

    jsonModule.m_CleanupCallbacks.Invoke();
    EXPECT_EQ(assembliesLoaded.GetCount(), loadListed - 1);
    EXPECT_EQ(domainUnload.GetCount(), unloadListed - 1);
    ExpectJsonListsInNewCaches(false);

    // Also puts the shared callback lists back as they were for the tests that follow.
    jsonModule.m_InitializeCallbacks.Invoke();
    EXPECT_EQ(assembliesLoaded.GetCount(), loadListed);
    EXPECT_EQ(domainUnload.GetCount(), unloadListed);
    ExpectJsonListsInNewCaches(true);
}
}
