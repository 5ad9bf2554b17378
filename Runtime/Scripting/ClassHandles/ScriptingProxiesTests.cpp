/*
 * Checks the scripting proxy table twice: against the registry filled during static
 * initialisation, and against a domain set up from the fixture's assemblies. The first test walks
 * the registry entries and maps each one back to its index in the table. The second sets the
 * domain up and tears it down, reading each proxy's class and handle in both states, with
 * IsMissingFromFixture telling which proxies have to stay empty.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Scripting/ClassHandles/ScriptingProxies.h"
#include "Runtime/Scripting/ClassHandles/ScriptingProxyRegistry.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"

namespace
{
// Proxies whose class the fixture's assemblies do not have.
bool IsMissingFromFixture(uint32_t index)
{
    const ScriptingProxy& proxy = GetScriptingProxy(index);
    // InputTracking is matched in whatever namespace it appears, while BoneWeight counts as
    // missing only in VorelEngine itself, so a class of the same name in a nested namespace is
    // still expected to be found.
    return std::strcmp(GetScriptingProxyAssemblyFile(index), "VorelEngine.TerrainModule.dll") == 0
        || std::strcmp(proxy.className, "InputTracking") == 0
        || (std::strcmp(proxy.className, "BoneWeight") == 0 && std::strcmp(proxy.nameSpace, "VorelEngine") == 0);
}

TEST(ScriptingProxies, EveryProxyIsRegisteredUnderItsName)
{
    const ScriptingProxyRegistry* registry = GetScriptingProxyRegistry();
    ASSERT_NE(nullptr, registry);
    // An equal count, together with the look-up of each entry below, ties the registry to the
    // table.
    ASSERT_EQ(size_t(kScriptingProxyCount), registry->entries.size());
    // Units enrol in no fixed order among themselves, each unit's proxies in their own order.
    uint32_t previous = kScriptingProxyCount;
    for (const ScriptingProxyEntry& entry : registry->entries)
    {
        uint32_t index = 0;
        // The name is compared by address, not by text: an entry has to carry the proxy's own
        // string. Reaching kScriptingProxyCount means no proxy owns it.
        while (index < kScriptingProxyCount && GetScriptingProxy(index).name != entry.name)
            ++index;
        ASSERT_LT(index, kScriptingProxyCount) << entry.name;
        // The start value of previous is no valid index, so the first entry is not compared. After
        // that, two neighbouring entries of one assembly file must have consecutive indices, such
        // as 7 then 8.
        if (previous < kScriptingProxyCount && GetScriptingProxyAssemblyFile(previous) == GetScriptingProxyAssemblyFile(index))
        {
            EXPECT_EQ(previous + 1, index) << entry.name;
        }
        previous = index;
    }

    bool sawEarlyUpdate = false;
    bool sawObject = false;
    for (const ScriptingProxyEntry& entry : registry->entries)
    {
        sawEarlyUpdate |= std::strcmp(entry.name, "::Scripting::VorelEngine::Experimental::PlayerLoop::EarlyUpdateProxy") == 0;
        sawObject |= std::strcmp(entry.name, "::Scripting::VorelEngine::ObjectProxy") == 0;
    }
    EXPECT_TRUE(sawEarlyUpdate);
    EXPECT_TRUE(sawObject);
}

TEST(ScriptingProxies, SetUpHoldsFoundClassesAndTearDownReleasesEveryHandle)
{
    // The second cycle shows that a tear-down leaves the proxies in a state from which the next
    // set-up can fill them again.
    for (int cycle = 0; cycle < 2; ++cycle)
    {
        {
            // Declared before the manager, so the capture is already running during set-up and is
            // destroyed after the manager.
            ConsoleCapture console;
            ScopedFixtureMonoManager manager;
            for (uint32_t index = 0; index < kScriptingProxyCount; ++index)
            {
                const ScriptingProxy& proxy = GetScriptingProxy(index);
                const bool missing = IsMissingFromFixture(index);
                // A proxy is either filled completely or left completely empty: class, handle and
                // handle target have to agree.
                EXPECT_EQ(missing, proxy.klass == nullptr) << proxy.name;
                EXPECT_EQ(missing, proxy.keepAlive.handle == -1) << proxy.name;
                EXPECT_EQ(missing, GetScriptingGCHandleTarget(proxy.keepAlive) == nullptr) << proxy.name;
            }
            EXPECT_FALSE(console.Contains("Terrain"));
            EXPECT_EQ(16, GetObjectProxyCachedField().offset);
            EXPECT_NE(nullptr, GetObjectProxyCachedField().field);
        }
        // The manager's scope has ended here, so these values are what tear-down left behind.
        for (uint32_t index = 0; index < kScriptingProxyCount; ++index)
        {
            EXPECT_EQ(nullptr, GetScriptingProxy(index).klass);
            EXPECT_EQ(-1, GetScriptingProxy(index).keepAlive.handle);
        }
        EXPECT_EQ(-1, GetObjectProxyCachedField().offset);
        EXPECT_EQ(nullptr, GetObjectProxyCachedField().field);
        // The field's name survives tear-down, unlike its offset and pointer.
        EXPECT_STREQ("CachedPtr", GetObjectProxyCachedField().name);
    }
}
}
