/*
 * Checks that the text module tolerates being registered twice and that its cleanup removes the
 * interface, the frame hook, the scene callback and the cached text. The test swaps the global
 * registry for an empty one just long enough to capture the module's callbacks, then invokes them
 * directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "Modules/TextRendering/ITextRendering.h"
#include "Modules/TextRendering/TextLayoutTestFont.h"
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/BaseClasses/Registration/ModuleRegistry.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoop/FramePresentation.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"

namespace
{
TEST(TextRenderingModule, RegisteredTwiceFlushesOnceAndCleanupLeavesNothing)
{
    // The module's own callbacks, registered twice, from a registry that holds nothing else; the
    // engine's registry is put back at once.
    ModuleRegistry& registry = GetModuleRegistry();
    const ModuleRegistry engineModules = registry;
    registry = ModuleRegistry();
    RegisterModule_TextRendering();
    RegisterModule_TextRendering();
    // Copied before the engine's registry returns, so the captured callbacks can be invoked apart
    // from it.
    ModuleRegistry textModule = registry;
    registry = engineModules;
    // Remembers whether the module was already running, which decides the last step.
    TextRendering::ITextRendering* engineInterface = GetITextRendering();

    textModule.m_InitializeCallbacks.Invoke();
    TextRendering::ITextRendering* module = GetITextRendering();
    ASSERT_NE(nullptr, module);
    CallbackArray<>& sceneReleased = GetGlobalCallbacks().afterOldScenesUnloaded;
    // One removal must be enough. Had the double registration left two entries, the function would
    // be expected to show up in the check below.
    sceneReleased.Unregister(TextRendering::ClearTextMeshGeneratorCache);
    EXPECT_FALSE(sceneReleased.IsRegistered(TextRendering::ClearTextMeshGeneratorCache)) << "registered twice";
    // Put back so that the module's cleanup has a callback to remove.
    sceneReleased.Register(TextRendering::ClearTextMeshGeneratorCache);
    EXPECT_NE(nullptr, GetPlayerLoopStepTable().frameHooks[kFrameHookCleanupCachedData - kFrameHookFirstSlot]);

    LayoutTestFont font;
    const std::u16string text = u"module";
    TextRendering::TextMeshRequest request;
    request.text = text.data();
    request.length = static_cast<int32_t>(text.size());
    request.font = font.font;
    // Puts an entry in the cache, which gives the later count of zero a meaning.
    ASSERT_NE(nullptr, module->GetTextMeshEntry(request));
    // Index 3 lies inside the six-character text, so the width limit of 35 decides the result and
    // not the end of the text.
    EXPECT_EQ(3, module->GetCharacterIndexAtWidth(*font.font, text.data(), request.length, 0, 0, 35.0f));

    textModule.m_CleanupCallbacks.Invoke();
    EXPECT_EQ(nullptr, GetITextRendering());
    EXPECT_EQ(0, TextRendering::GetTextMeshCacheEntryCount());
    EXPECT_FALSE(sceneReleased.IsRegistered(TextRendering::ClearTextMeshGeneratorCache));
    EXPECT_EQ(nullptr, GetPlayerLoopStepTable().frameHooks[kFrameHookCleanupCachedData - kFrameHookFirstSlot]);

    // The cleanup also took down the connections the engine was using, so they are installed again
    // if they existed before.
    if (engineInterface != nullptr)
        textModule.m_InitializeCallbacks.Invoke();
}
}
