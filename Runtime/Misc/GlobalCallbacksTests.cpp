#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Testing/ConsoleCapture.h"

namespace
{
TEST(GlobalCallbacks, ListsKeepTheirPlaces)
{
    const size_t list = sizeof(CallbackArray<>);
    EXPECT_EQ(sizeof(GlobalCallbacks), kGlobalCallbackListCount * list);
    EXPECT_EQ(offsetof(GlobalCallbacks, afterFirstGlobalManagersLoaded), 14 * list);
    EXPECT_EQ(offsetof(GlobalCallbacks, beforeDomainUnload), 23 * list);
    EXPECT_EQ(offsetof(GlobalCallbacks, pauseChanged), 32 * list);
    EXPECT_EQ(offsetof(GlobalCallbacks, particleSystemManagerHook), 53 * list);
    EXPECT_EQ(offsetof(GlobalCallbacks, logHandlers), 58 * list);
    EXPECT_EQ(offsetof(GlobalCallbacks, gfxDeviceEvent), 64 * list);
    EXPECT_EQ(offsetof(GlobalCallbacks, scenesMerged), 65 * list);
    EXPECT_EQ(offsetof(GlobalCallbacks, afterCulling), 66 * list);
    EXPECT_EQ(offsetof(GlobalCallbacks, rendererWillRender), 67 * list);
}

std::vector<int> s_Calls;
CallbackArray<bool>* s_List = nullptr;

void First(bool) { s_Calls.push_back(1); }
void Third(bool) { s_Calls.push_back(3); }
void RemovesItself(bool paused)
{
    s_Calls.push_back(paused ? 2 : -2);
    s_List->Unregister(RemovesItself);
    EXPECT_EQ(s_List->GetCount(), 3) << "cleared at once, compacted after the pass";
}

TEST(GlobalCallbacks, EntryRemovedDuringItsListsPassIsClearedAndTheRestStillRun)
{
    static GlobalCallbacks callbacks;
    s_List = &callbacks.pauseChanged;
    s_List->Register(First);
    s_List->Register(RemovesItself);
    s_List->Register(Third);
    s_List->Invoke(true);
    EXPECT_EQ(s_Calls, (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ(s_List->GetCount(), 2);
    s_Calls.clear();
    s_List->Invoke(false);
    EXPECT_EQ(s_Calls, (std::vector<int> { 1, 3 }));
    callbacks.lowMemory.Invoke();
}

void Nothing() {}

TEST(GlobalCallbacks, FullListRefusesAndLogs)
{
    static GlobalCallbacks callbacks;
    CallbackArray<>& list = callbacks.applicationQuit;
    for (int index = 0; index < 128; ++index)
        list.Register(Nothing);
    ConsoleCapture console;
    list.Register(Nothing);
    EXPECT_TRUE(console.Contains("Callback registration failed. Increase kMaxCallback."));
    EXPECT_EQ(list.GetCount(), 128);
}
}
