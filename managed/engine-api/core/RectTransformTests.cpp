/*
 * Drives a native rect transform through deactivation and waking from a load, and checks when that
 * reaches the managed reapplyDrivenProperties event. A recording listener counts the calls and
 * keeps the last argument, which must be the wrapper of the same rect.
 */
#include "Runtime/Transform/RectTransformTestFixture.h"

#include "managed/engine-api/core/RectTransform.h"

namespace
{
using UI::RectTransform;

int32_t s_ReappliedCount = 0;
void* s_LastReapplied = nullptr;
void RecordReapplied(VorelEngine::RectTransform* driven)
{
    ++s_ReappliedCount;
    s_LastReapplied = driven;
}
}

TEST_F(RectTransformTest, DrivenPropertiesAreReappliedByManagedCodeOnlyWhileScriptingRuns)
{
    RectTransform& rect = Rect("Rect");
    s_ReappliedCount = 0;
    // No script manager exists yet, so the counter must stay at zero.
    rect.Deactivate(0);
    EXPECT_EQ(0, s_ReappliedCount);

    ScopedFixtureMonoManager manager;
    ASSERT_STREQ("SendReapplyDrivenProperties", GetScriptingMethodName(GetCoreScriptingClasses().Method(kCoreRectTransformSendReapplyDrivenProperties)));
    auto* listener = OrvaneNewDelegate<VorelEngine::RectTransform::ReapplyDrivenProperties>(nullptr, &RecordReapplied);
    VorelEngine::RectTransform::add_reapplyDrivenProperties(listener);
    ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(&rect);
    ASSERT_NE(nullptr, wrapper);
    rect.Deactivate(0);
    EXPECT_EQ(1, s_ReappliedCount);
    EXPECT_EQ(static_cast<void*>(wrapper), s_LastReapplied);

    // Waking from a load: after a plain load and the mode-8 wake, not after the quiet ones.
    const struct
    {
        int32_t mode;
        int32_t calls;
    } wakes[] = { { 0, 1 }, { 8, 1 }, { 1, 0 }, { 4, 0 }, { 8 | 1, 0 } };
    // The last row combines a calling mode, 8, with a quiet one, 1, and must stay quiet.
    for (const auto& wake : wakes)
    {
        s_ReappliedCount = 0;
        rect.AwakeFromLoad(wake.mode);
        EXPECT_EQ(wake.calls, s_ReappliedCount) << "mode " << wake.mode;
    }
    // The subscriber list is static and would keep the listener beyond this test.
    VorelEngine::RectTransform::remove_reapplyDrivenProperties(listener);
}
