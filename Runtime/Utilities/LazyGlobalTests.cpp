/*
 * Checks that a lazily created global is built once, by the start-up pass or by a direct request,
 * and destroyed with its holder. Counted's constructor and destructor move a shared counter, which
 * each test sets to 0 first.
 */
#include <gtest/gtest.h>

#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Utilities/LazyGlobal.h"

namespace
{
int s_Alive = 0;

struct Counted
{
    Counted() { ++s_Alive; }
    ~Counted() { --s_Alive; }
    int value = 7;
};

TEST(LazyGlobal, StartUpPassConstructsAndShutdownDestroys)
{
    s_Alive = 0;
    {
        LazyGlobal<Counted> holder(kMemDefault, 16, "Area", "Counted");
        EXPECT_EQ(holder.Get(), nullptr);
        StaticInitRegistry::RunInitializers();
        Counted* object = holder.Get();
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->value, 7);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(object) % 16, 0u);
        EXPECT_EQ(holder.Create(), object);
        EXPECT_EQ(s_Alive, 1);
    }
    // The inner scope has ended the holder, so the destructor has taken the count from 1 to 0.
    EXPECT_EQ(s_Alive, 0);
}

TEST(LazyGlobal, DirectRequestCreatesOnce)
{
    s_Alive = 0;
    {
        LazyGlobal<Counted> holder(kMemDefault, 16, "", "");
        Counted* first = holder.Create();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(holder.Create(), first);
        EXPECT_EQ(s_Alive, 1);
    }
    EXPECT_EQ(s_Alive, 0);
}
}
