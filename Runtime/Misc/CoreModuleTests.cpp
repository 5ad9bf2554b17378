/*
 * Checks what registering the core module adds to the process-wide registry, by comparing sizes
 * before and after. Differences are used because other modules may have registered already.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/BaseClasses/Registration/ModuleRegistry.h"
#include "Runtime/Misc/ComponentDependencies.h"

namespace
{
TEST(CoreModule, AddsItsPairTableAndOneEmptyCallbackPerList)
{
    ModuleRegistry& registry = GetModuleRegistry();
    const size_t specs = registry.m_ModuleSpecs.size();
    const int32_t initialize = registry.m_InitializeCallbacks.GetCount();
    const int32_t second = registry.m_SecondPassCallbacks.GetCount();
    const int32_t cleanup = registry.m_CleanupCallbacks.GetCount();

    RegisterModule_Core();
    ASSERT_EQ(registry.m_ModuleSpecs.size(), specs + 1);
    const ModuleSpec* core = registry.m_ModuleSpecs.back();
    // Takes the extra entry out again so later users of the list do not meet it. The pointer stays
    // usable because the spec is a static inside RegisterModule_Core.
    registry.m_ModuleSpecs.pop_back();
    EXPECT_STREQ(core->name, "Core");
    uint32_t pairCount = 0;
    EXPECT_EQ(core->dependencies, GetCoreComponentDependencies(pairCount));
    EXPECT_EQ(core->dependencyCount, pairCount);
    EXPECT_EQ(registry.m_InitializeCallbacks.GetCount(), initialize + 1);
    EXPECT_EQ(registry.m_SecondPassCallbacks.GetCount(), second + 1);
    EXPECT_EQ(registry.m_CleanupCallbacks.GetCount(), cleanup + 1);
    // Runs the whole second-pass list, not just the callback added here.
    registry.m_SecondPassCallbacks.Invoke();
}
}
