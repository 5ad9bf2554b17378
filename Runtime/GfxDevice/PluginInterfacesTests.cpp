/*
 * Exercises the graphics and profiler plug-in interfaces through the table that
 * GetPluginInterfaces answers, plus the render hooks and shader-compiler requests that plug-ins
 * can add. These features keep process-wide state, so checks of start-up values cannot share a
 * process with the other tests. A disabled test therefore prints what it sees, and a parent test
 * runs it in a child process and looks for exact text in the output. A change to a printf format
 * or to the order of calls in the child needs the matching change in the parent's strings.
 */
#include "Runtime/GfxDevice/PluginInterfaces.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/ProfilerPluginInterface.h"
#include "Runtime/Misc/NativePluginList.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/ShaderKeyword.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Testing/ChildProcess.h"

namespace
{
// The table hands out untyped pointers, so the cast relies on this id being registered with a
// GraphicsPluginInterface. The first test asserts that the pointer is not null.
const GraphicsPluginInterface& Graphics()
{
    return *static_cast<const GraphicsPluginInterface*>(GetPluginInterfaces()->GetInterfaceSplit(kGraphicsPluginInterfaceHigh, kGraphicsPluginInterfaceLow));
}

TEST(GraphicsPluginInterface, RegisteredAtStartUpUnderItsIdAndUnknownIdsAreNull)
{
    const PluginInterfaces& interfaces = *GetPluginInterfaces();
    ASSERT_NE(interfaces.GetInterfaceSplit(kGraphicsPluginInterfaceHigh, kGraphicsPluginInterfaceLow), nullptr);
    // The whole id and its two halves must lead to the same pointer. Swapping the halves gives an
    // id that nothing registered, which must answer null.
    const PluginInterfaceGUID graphics = { kGraphicsPluginInterfaceHigh, kGraphicsPluginInterfaceLow };
    EXPECT_EQ(interfaces.GetInterface(&graphics), interfaces.GetInterfaceSplit(kGraphicsPluginInterfaceHigh, kGraphicsPluginInterfaceLow));
    EXPECT_EQ(interfaces.GetInterfaceSplit(kGraphicsPluginInterfaceLow, kGraphicsPluginInterfaceHigh), nullptr);
    EXPECT_EQ(interfaces.GetInterface(nullptr), nullptr);
    EXPECT_NE(interfaces.GetInterfaceSplit(kProfilerPluginInterfaceHigh, kProfilerPluginInterfaceLow), nullptr);
}

// The device callback takes no user data, so what it sees has to go into a global. The test clears
// it before registering.
std::string s_Events;

void RecordEvent(int32_t event)
{
    s_Events += std::to_string(event) + " ";
}

TEST(GraphicsPluginInterface, DeviceEventsReachRegisteredCallbacksUntilUnregistered)
{
    s_Events.clear();
    Graphics().RegisterDeviceEventCallback(RecordEvent);
    InvokeGfxDeviceEventCallbacks(nullptr, kGfxRendererOpenGLES3x, kGfxDeviceEventInitialize);
    // Read between initialize and shutdown, while the renderer passed with the event should still
    // be the current one.
    EXPECT_EQ(Graphics().GetRenderer(), kGfxRendererOpenGLES3x);
    InvokeGfxDeviceEventCallbacks(nullptr, kGfxRendererOpenGLES3x, kGfxDeviceEventShutdown);
    Graphics().UnregisterDeviceEventCallback(RecordEvent);
    // The callback is gone by now, so this second shutdown must leave no trace: the record stays
    // at one 0 and one 1.
    InvokeGfxDeviceEventCallbacks(nullptr, kGfxRendererOpenGLES3x, kGfxDeviceEventShutdown);
    EXPECT_EQ(s_Events, "0 1 ");
}

// The answer moves by the count of the call itself, so it is the counter after the addition:
// asking for 5, then 3, then 0 gives first, first + 3 and first + 3 again. Asking for 0 reads the
// counter without moving it.
TEST(GraphicsPluginInterface, ReservedRangesFollowEachOther)
{
    const int32_t first = Graphics().ReserveEventIDRange(5);
    EXPECT_EQ(Graphics().ReserveEventIDRange(3), first + 3);
    EXPECT_EQ(Graphics().ReserveEventIDRange(0), first + 3);
}

bool AnswerTrue(int32_t, int32_t)
{
    return true;
}

bool AnswerFalse(int32_t, int32_t)
{
    return false;
}

// Counts hook events for the child test, which expects it to start from 0 in its own process.
int s_HookEvents = 0;

void CountEvent(int32_t, int32_t)
{
    ++s_HookEvents;
}

// A fresh process: nothing has reserved ids, no device has started, no plug-in hook or record.
TEST(GraphicsPluginInterface, DISABLED_ChildFreshState)
{
    // Must come before anything else reserves ids. The parent expects 14 here, which is 9 + 5, so
    // the counter starts at 9.
    printf("reserve=%d renderer=%d\n", Graphics().ReserveEventIDRange(5), Graphics().GetRenderer());
    ShaderKeywordSet keywords;
    keywords.Enable(ShaderKeyword::Create("PLUGIN_TEST_KEYWORD"));
    // Without hooks even form 0 answers 0, although nobody said yes. The keyword set is not
    // matched yet because the keyword is requested only further down.
    printf("empty=%d%d%d%d flags=%d%d keywords=%d\n", QueryRenderPlugins(8, 0), QueryRenderPlugins(8, 1), QueryRenderPlugins(8, 2),
        QueryRenderPlugins(8, 3), IsFlagRequestedByPlugins(1), IsBuiltinRequestedByPlugins(1), KeywordSetUsesPluginKeywords(keywords));

    // With hooks: form 0 "none said yes", 1 "any said yes", 2 asks all and says no.
    AddRenderPluginHook({ nullptr, CountEvent, AnswerFalse });
    printf("false=%d%d%d", QueryRenderPlugins(8, 0), QueryRenderPlugins(8, 1), QueryRenderPlugins(8, 2));
    AddRenderPluginHook({ nullptr, CountEvent, AnswerTrue });
    AddRenderPluginHook({ nullptr, nullptr, nullptr });
    // One hook now says no, one says yes and one has no functions at all. Form 1 turns to 1 and
    // form 0 back to 0; the unknown form 7 answers 0.
    printf(" true=%d%d%d%d", QueryRenderPlugins(8, 0), QueryRenderPlugins(8, 1), QueryRenderPlugins(8, 2), QueryRenderPlugins(8, 7));
    CallRenderPluginEvent(1, 2);
    // Two of the three hooks have an event function, so one event counts 2 and the hook with null
    // functions is passed over.
    printf(" events=%d\n", s_HookEvents);

    // Requests of a compiler-extension plug-in.
    GetShaderCompilerExtPluginConfigure().RequestKeyword("PLUGIN_TEST_KEYWORD");
    GetShaderCompilerExtPluginConfigure().AddBuiltinFlags(4);
    GetShaderCompilerExtPluginConfigure().AddCompilerFlags(8);
    ShaderKeywordSet other;
    other.Enable(ShaderKeyword::Create("PLUGIN_OTHER_KEYWORD"));
    AddShaderCompilerExtPlugin({ { 0, 0, 0, 0, 0x10, 0x20 } });
    // Only the set with the requested keyword matches. In the plug-in record the fifth value,
    // 0x10, answers the flag query and the sixth, 0x20, the built-in query; asking for either
    // value the other way round gives 0, hence 1010.
    printf("requested=%d%d masks=%u,%u flags=%d%d%d%d\n", KeywordSetUsesPluginKeywords(keywords), KeywordSetUsesPluginKeywords(other),
        GetShaderCompilerExtPluginConfigure().GetBuiltinFlags(), GetShaderCompilerExtPluginConfigure().GetCompilerFlags(),
        IsFlagRequestedByPlugins(0x10), IsFlagRequestedByPlugins(0x20), IsBuiltinRequestedByPlugins(0x20), IsBuiltinRequestedByPlugins(0x10));
}

TEST(GraphicsPluginInterface, FreshProcessCountsIdsFromNineAndKnowsNoRendererOrPlugins)
{
    ChildProcessResult child = RunTestInChildProcess("GraphicsPluginInterface.DISABLED_ChildFreshState");
    // Nothing below means much if the child crashed, so this stops the test and shows the child's
    // output.
    ASSERT_EQ(child.exitCode, 0) << child.output;
    EXPECT_NE(child.output.find("reserve=14 renderer=4\n"), std::string::npos) << child.output;
    EXPECT_NE(child.output.find("empty=0000 flags=00 keywords=0\n"), std::string::npos) << child.output;
    EXPECT_NE(child.output.find("false=100 true=0100 events=2\n"), std::string::npos) << child.output;
    EXPECT_NE(child.output.find("requested=10 masks=4,8 flags=1010\n"), std::string::npos) << child.output;
}

void CategorySeen(const ProfilerPluginCategoryDesc&, void*) {}
void MarkerSeen(const ProfilerMarker&, void*) {}
void FrameSeen(void*) {}

// The interface is registered even when no profiler registry exists, so a plug-in can always fetch
// it here and learns of the missing profiler from the -1 answers.
TEST(ProfilerPluginInterface, EveryCallFailsWithoutAProfilerRegistry)
{
    const ProfilerPluginInterface& profiler = *static_cast<const ProfilerPluginInterface*>(
        GetPluginInterfaces()->GetInterfaceSplit(kProfilerPluginInterfaceHigh, kProfilerPluginInterfaceLow));
    static ProfilerMarker marker(0, "PluginTestMarker", 0);
    // Five category registrations: none is taken, the fifth fails like the rest.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(profiler.RegisterCreateCategoryCallback(CategorySeen, nullptr), -1) << i;
    // A braced list is evaluated from left to right, so each unregistration runs after the
    // registration it belongs to.
    const int32_t results[] = {
        profiler.UnregisterCreateCategoryCallback(CategorySeen, nullptr),
        profiler.RegisterCreateMarkerCallback(MarkerSeen, nullptr),
        profiler.UnregisterCreateMarkerCallback(MarkerSeen, nullptr),
        profiler.RegisterMarkerEventCallback(&marker, MarkerSeen, nullptr),
        profiler.UnregisterMarkerEventCallback(&marker, MarkerSeen, nullptr),
        profiler.UnregisterMarkerEventCallback(nullptr, MarkerSeen, nullptr),
        profiler.RegisterFrameCallback(FrameSeen, nullptr),
        profiler.UnregisterFrameCallback(FrameSeen, nullptr),
        profiler.RegisterSampleCallback(FrameSeen, nullptr),
        profiler.UnregisterSampleCallback(FrameSeen, nullptr),
    };
    for (size_t i = 0; i < sizeof(results) / sizeof(results[0]); ++i)
        EXPECT_EQ(results[i], -1) << i;
    // The failed registration must return before it touches the marker's listener list.
    EXPECT_EQ(marker.eventCallbacks, nullptr);
}
}
