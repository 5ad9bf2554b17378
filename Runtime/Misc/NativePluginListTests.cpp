/*
 * Checks event delivery and audio queries of the plug-in list with callbacks that append to one
 * shared string, so a single comparison covers which callbacks ran, in what order and with which
 * arguments. The plug-in list and the global callback list both outlive a test, so the fixture
 * empties the one and unregisters its callbacks from the other.
 */
#include "Runtime/Misc/NativePluginList.h"

#include <gtest/gtest.h>

#include <string>

#include "Runtime/Misc/GlobalCallbacks.h"

namespace
{
std::string s_Calls;
// Serves only as a recognisable non-null address; nothing reads the string through it.
void* s_Definitions = &s_Calls;

void RecordEvent(int32_t event)
{
    s_Calls += "list" + std::to_string(event) + " ";
}

void RemoveSelf(int32_t event)
{
    s_Calls += "self" + std::to_string(event) + " ";
    // Changes the callback list while that list is being invoked, which is the case the
    // self-removal test needs.
    GetGlobalCallbacks().gfxDeviceEvent.Unregister(RemoveSelf);
}

void FirstPlugin(void* device, int32_t renderer, int32_t event)
{
    s_Calls += "first(" + std::string(device ? "device" : "null") + "," + std::to_string(renderer) + "," + std::to_string(event) + ") ";
}

void SecondPlugin(void*, int32_t, int32_t event)
{
    s_Calls += "second" + std::to_string(event) + " ";
}

int32_t ThreeEffects(void** definitions)
{
    *definitions = s_Definitions;
    return 3;
}

class NativePluginListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Calls.clear();
        ClearNativePlugins();
    }
    void TearDown() override
    {
        ClearNativePlugins();
        // Runs after every test, also when the callback was not registered or has already removed
        // itself.
        GetGlobalCallbacks().gfxDeviceEvent.Unregister(RecordEvent);
        GetGlobalCallbacks().gfxDeviceEvent.Unregister(RemoveSelf);
    }
};

TEST_F(NativePluginListTest, EventsReachTheGlobalListWithoutPluginsAndInitialiseSetsTheRenderer)
{
    GetGlobalCallbacks().gfxDeviceEvent.Register(RecordEvent);
    InvokeGfxDeviceEventCallbacks(nullptr, 11, kGfxDeviceEventInitialize);
    EXPECT_EQ(GetCurrentGfxRenderer(), 11);
    // Passes a different code, 16, so the check below would notice if shutdown overwrote the
    // stored 11.
    InvokeGfxDeviceEventCallbacks(nullptr, 16, kGfxDeviceEventShutdown);
    EXPECT_EQ(GetCurrentGfxRenderer(), 11);
    EXPECT_EQ(s_Calls, "list0 list1 ");
}

TEST_F(NativePluginListTest, SelfRemovingCallbackIsCompactedAfterThePassAndTheRestRun)
{
    CallbackArray<int32_t>& list = GetGlobalCallbacks().gfxDeviceEvent;
    // Other code may have callbacks in this global list, so the test compares with the starting
    // count rather than with a fixed number.
    const int32_t countBefore = list.GetCount();
    list.Register(RemoveSelf);
    list.Register(RecordEvent);
    InvokeGfxDeviceEventCallbacks(nullptr, 16, kGfxDeviceEventInitialize);
    EXPECT_EQ(s_Calls, "self0 list0 ");
    // Two callbacks were added and one removed itself during the pass, which leaves one more than
    // before.
    EXPECT_EQ(list.GetCount(), countBefore + 1);
    s_Calls.clear();
    InvokeGfxDeviceEventCallbacks(nullptr, 16, kGfxDeviceEventShutdown);
    EXPECT_EQ(s_Calls, "list1 ");
}

TEST_F(NativePluginListTest, PluginsHearDeviceEventsInOrderAfterTheGlobalList)
{
    int device = 0;
    GetGlobalCallbacks().gfxDeviceEvent.Register(RecordEvent);
    AddNativePlugin({ nullptr, FirstPlugin, nullptr, nullptr });
    // Has no device callback and stands between two records that do, so the loop must step over it
    // and carry on.
    AddNativePlugin({ nullptr, nullptr, nullptr, ThreeEffects });
    AddNativePlugin({ nullptr, SecondPlugin, nullptr, nullptr });
    InvokeGfxDeviceEventCallbacks(&device, 16, kGfxDeviceEventInitialize);
    EXPECT_EQ(s_Calls, "list0 first(device,16,0) second0 ");
}

TEST_F(NativePluginListTest, AudioEffectDefinitionsComeFromThePluginsGetter)
{
    AddNativePlugin({ nullptr, FirstPlugin, nullptr, nullptr });
    AddNativePlugin({ nullptr, nullptr, nullptr, ThreeEffects });
    EXPECT_EQ(GetNativePluginCount(), 2);
    // Index 1 has the getter and index 0 has none. Index 2 equals the count, one past the last
    // record, and 100 and -1 lie further outside.
    const struct
    {
        int32_t index;
        int32_t count;
    } cases[] = { { 1, 3 }, { 0, 0 }, { 2, 0 }, { 100, 0 }, { -1, 0 } };
    for (const auto& test : cases)
    {
        void* definitions = nullptr;
        EXPECT_EQ(GetPluginAudioEffectDefinitions(test.index, &definitions), test.count) << test.index;
        // Where no getter ran, the pointer must keep the null it was given.
        EXPECT_EQ(definitions, test.count ? s_Definitions : nullptr) << test.index;
    }
}
}
