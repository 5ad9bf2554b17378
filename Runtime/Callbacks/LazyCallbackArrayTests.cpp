/*
 * Tests when a holder's list appears and disappears: at construction, in the start-up pass, under
 * racing threads and in the shutdown pass. The shutdown case comes in two parts: a disabled test
 * does the work and prints flags, and an enabled one runs it in a child process and reads them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Testing/ChildProcess.h"
#include "Runtime/Callbacks/CallbackArray.h"
#include "Runtime/Callbacks/LazyCallbackArray.h"

namespace
{
typedef CallbackArray<int> IntCallbacks;
typedef LazyCallbackArray<IntCallbacks> LazyIntCallbacks;

int s_Sum = 0;
void AddToSum(int value) { s_Sum += value; }

TEST(LazyCallbackArray, CreatedAtOnceOrByTheStartUpPass)
{
    LazyIntCallbacks immediate(kMemDefault, 16, nullptr, "0123456789012345678901234567890123456789", false);
    ASSERT_NE(immediate.Get(), nullptr);
    EXPECT_EQ(immediate.Get()->GetCount(), 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(immediate.Get()) % 16, 0u);
    // A null name is stored as an empty one, and the 40-character object name is cut to 31.
    EXPECT_STREQ(immediate.GetAreaName(), "");
    EXPECT_STREQ(immediate.GetObjectName(), "0123456789012345678901234567890");

    LazyIntCallbacks later(kMemDefault, 16, "Area", "Object", true);
    EXPECT_EQ(later.Get(), nullptr);
    // Reaches the new holder even if a pass ran earlier, because registering a node clears its
    // initialised flag.
    StaticInitRegistry::RunInitializers();
    IntCallbacks* list = later.Get();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(later.Create(), list);

    s_Sum = 0;
    list->Register(AddToSum);
    list->Invoke(5);
    EXPECT_EQ(s_Sum, 5);
}

TEST(LazyCallbackArray, ConcurrentCreatorsShareOneList)
{
    LazyIntCallbacks holder(kMemDefault, 16, "", "", true);
    std::vector<IntCallbacks*> seen(8, nullptr);
    std::vector<std::thread> threads;
    // Each thread writes its own element of a vector that is already at full size, so the results
    // need no lock; they are read after the joins.
    for (size_t index = 0; index < seen.size(); ++index)
        threads.emplace_back([&holder, &seen, index] { seen[index] = holder.Create(); });
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_NE(seen[0], nullptr);
    for (IntCallbacks* list : seen)
        EXPECT_EQ(list, seen[0]);
}

TEST(LazyCallbackArray, DISABLED_ChildFreedByCleanupAndCreatedAgain)
{
    static LazyIntCallbacks holder(kMemDefault, 16, "", "", false);
    bool createdFirst = holder.Get() != nullptr;
    // Has to come before the clean-ups, which skip nodes not marked initialised and would leave
    // the list in place.
    StaticInitRegistry::RunInitializers();
    StaticInitRegistry::RunCleanups();
    bool freed = holder.Get() == nullptr;
    // Freeing resets the pointer to null, so Create allocates a fresh, zero-filled list.
    IntCallbacks* again = holder.Create();
    printf("created=%d freed=%d again=%d\n", createdFirst ? 1 : 0, freed ? 1 : 0, again != nullptr && again->GetCount() == 0 ? 1 : 0);
}

TEST(LazyCallbackArray, ShutdownPassFreesTheList)
{
    // The child tears down every static at once, so it runs without the engine's worker threads.
    ChildProcessResult child = RunTestInChildProcess("LazyCallbackArray.DISABLED_ChildFreedByCleanupAndCreatedAgain", { "-runtime-only" });
    EXPECT_EQ(child.exitCode, 0) << child.output;
    EXPECT_NE(child.output.find("created=1 freed=1 again=1"), std::string::npos) << child.output;
}
}
