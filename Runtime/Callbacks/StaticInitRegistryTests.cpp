/*
 * Checks that registered nodes run in ascending order, run once and clean up in reverse.
 * Initialize and Cleanup append a letter and the node's tag to the shared s_Order, so one string
 * comparison shows both which callbacks ran and in what order. The first two tests run initialiser
 * passes in this process and unregister their nodes; the clean-up test starts the disabled test in
 * a child process and searches its printed order.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Runtime/Testing/ChildProcess.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"

namespace
{
std::string s_Order;

void Initialize(void* tag)
{
    s_Order += 'i';
    s_Order += static_cast<const char*>(tag);
    s_Order += ' ';
}

void Cleanup(void* tag)
{
    s_Order += 'c';
    s_Order += static_cast<const char*>(tag);
    s_Order += ' ';
}

char kFive[] = "5";
char kThree[] = "3";
char kOne[] = "1";

// The engine's own nodes were initialised at start-up, so a pass here runs only the nodes a
// test adds; clean-up passes run in a child process, which may tear the engine down.
TEST(StaticInitRegistry, InitialisesInAscendingOrderOnceEach)
{
    s_Order.clear();
    StaticInitNode five, bare, one;
    StaticInitRegistry::Register(five, Initialize, Cleanup, 5, kFive);
    // With no callbacks and no tag this node leaves no mark in s_Order, so its initialized flag is
    // the evidence that the pass reached it.
    StaticInitRegistry::Register(bare, nullptr, nullptr, 3, nullptr);
    StaticInitRegistry::Register(one, Initialize, Cleanup, 1, kOne);

    StaticInitRegistry::RunInitializers();
    EXPECT_EQ(s_Order, "i1 i5 ");
    EXPECT_TRUE(bare.initialized);

    StaticInitRegistry::RunInitializers();
    EXPECT_EQ(s_Order, "i1 i5 ");

    StaticInitRegistry::Unregister(five);
    StaticInitRegistry::Unregister(bare);
    StaticInitRegistry::Unregister(one);
}

TEST(StaticInitRegistry, UnregisteredNodesNoLongerRun)
{
    s_Order.clear();
    StaticInitNode first, middle, last;
    StaticInitRegistry::Register(first, Initialize, nullptr, 1, kOne);
    StaticInitRegistry::Register(middle, Initialize, nullptr, 3, kThree);
    StaticInitRegistry::Register(last, Initialize, nullptr, 5, kFive);
    StaticInitRegistry::Unregister(middle);
    // Removing the same node twice has to leave its neighbours registered.
    StaticInitRegistry::Unregister(middle);

    StaticInitRegistry::RunInitializers();
    EXPECT_EQ(s_Order, "i1 i5 ");
    EXPECT_FALSE(middle.initialized);

    StaticInitRegistry::Unregister(first);
    StaticInitRegistry::Unregister(last);
    s_Order.clear();
    {
        // Order 0 with the tag "3" gives "i3 "; leaving the scope ends the registration before the
        // next pass.
        StaticInitRegistration scoped(Initialize, nullptr, 0, kThree);
        EXPECT_FALSE(scoped.IsInitialized());
        StaticInitRegistry::RunInitializers();
        EXPECT_TRUE(scoped.IsInitialized());
    }
    StaticInitRegistry::RunInitializers();
    EXPECT_EQ(s_Order, "i3 ");
}

TEST(StaticInitRegistry, DISABLED_ChildRunsBothPasses)
{
    // Static, because this test returns with its nodes still registered.
    static StaticInitNode five, cleanupOnly, one;
    StaticInitRegistry::Register(five, Initialize, Cleanup, 5, kFive);
    StaticInitRegistry::Register(cleanupOnly, nullptr, Cleanup, 3, kThree);
    StaticInitRegistry::Register(one, Initialize, Cleanup, 1, kOne);
    StaticInitRegistry::RunInitializers();
    StaticInitRegistry::RunCleanups();
    // The repeated pass adds nothing, yet the initialisers after it run again: a clean-up pass
    // resets the nodes.
    StaticInitRegistry::RunCleanups();
    StaticInitRegistry::RunInitializers();
    printf("order=[%s]\n", s_Order.c_str());
}

TEST(StaticInitRegistry, CleansUpInReverseOrderAfterInitialisation)
{
    // The child tears down every static at once, so it runs without the engine's worker threads.
    ChildProcessResult child = RunTestInChildProcess("StaticInitRegistry.DISABLED_ChildRunsBothPasses", { "-runtime-only" });
    EXPECT_EQ(child.exitCode, 0) << child.output;
    EXPECT_NE(child.output.find("order=[i1 i5 c5 c3 c1 i1 i5 ]"), std::string::npos) << child.output;
}
}
