/*
 * Tests the call order of callback lists, changes made to a list during its own pass, and the
 * refusal of a full list. The callbacks append their name and value to s_Calls, so one string
 * comparison checks order, arguments and number of calls. Callbacks that alter the list reach it
 * through s_List, which SetUp points at the fixture's list.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Callbacks/CallbackArray.h"

namespace
{
typedef CallbackArray<int> IntCallbacks;

std::string s_Calls;
IntCallbacks* s_List = nullptr;

void Record(const char* name, int value)
{
    s_Calls += name;
    s_Calls += std::to_string(value);
    s_Calls += ' ';
}

void PlainA(int value) { Record("a", value); }
void PlainB(int value) { Record("b", value); }
void PlainC(int value) { Record("c", value); }
void PlainNew(int value) { Record("new", value); }

void WithUserData(void* userData, int value)
{
    Record(static_cast<const char*>(userData), value);
}

void RemovesItself(int value)
{
    // Recorded before the removal, which clears the entry whose function is still running.
    Record("self", value);
    s_List->Unregister(RemovesItself);
}

void AddsAnother(int value)
{
    Record("adder", value);
    s_List->Unregister(AddsAnother);
    s_List->Register(PlainNew);
}

class CallbackArrayTest : public testing::Test
{
protected:
    void SetUp() override
    {
        s_Calls.clear();
        s_List = &m_List;
    }

    IntCallbacks m_List;
};

TEST_F(CallbackArrayTest, InvokePassesArgumentsAndUserDataInOrder)
{
    static char first[] = "first";
    static char second[] = "second";
    m_List.Register(PlainA);
    m_List.Register(nullptr, WithUserData, first);
    m_List.Register(nullptr, WithUserData, second);
    m_List.Register(nullptr, nullptr, nullptr);  // a null entry, skipped
    m_List.Invoke(7);
    EXPECT_EQ(s_Calls, "a7 first7 second7 ");
    EXPECT_EQ(m_List.GetCount(), 4);

    // Only the matching pair goes; an absent pair changes nothing.
    m_List.Unregister(WithUserData, first);
    // The function is still listed, but with second as its user data, and a match needs both to be
    // equal.
    m_List.Unregister(WithUserData, nullptr);
    m_List.Unregister(PlainB);
    s_Calls.clear();
    m_List.Invoke(1);
    EXPECT_EQ(s_Calls, "a1 second1 ");
    // The null entry still counts, since removal outside a pass shifts entries without compacting
    // the list.
    EXPECT_EQ(m_List.GetCount(), 3);
}

TEST_F(CallbackArrayTest, RemovingTheRunningEntryFinishesThePassInOrder)
{
    m_List.Register(PlainA);
    m_List.Register(RemovesItself);
    m_List.Register(PlainB);
    m_List.Register(PlainC);
    m_List.Invoke(1);
    EXPECT_EQ(s_Calls, "a1 self1 b1 c1 ");
    // The count stays 4 during the pass and drops to 3 when EndInvoke compacts the list.
    EXPECT_EQ(m_List.GetCount(), 3);
    EXPECT_FALSE(m_List.IsInvoking());

    s_Calls.clear();
    m_List.Invoke(2);
    EXPECT_EQ(s_Calls, "a2 b2 c2 ");
}

TEST_F(CallbackArrayTest, EntryAddedDuringInvokeRunsInTheSamePass)
{
    m_List.Register(AddsAnother);
    m_List.Register(PlainA);
    m_List.Invoke(3);
    // AddsAnother clears slot 0 and PlainNew takes slot 2, after PlainA, so the same loop reaches
    // it last. Compaction then leaves PlainA and PlainNew for the second pass.
    EXPECT_EQ(s_Calls, "adder3 a3 new3 ");

    s_Calls.clear();
    m_List.Invoke(4);
    EXPECT_EQ(s_Calls, "a4 new4 ");
}

TEST_F(CallbackArrayTest, FullListRefusesAndLogs)
{
    static char userData[IntCallbacks::kMaxCallback];
    for (int index = 0; index < IntCallbacks::kMaxCallback; ++index)
        m_List.Register(nullptr, WithUserData, &userData[index]);

    ConsoleCapture console;
    m_List.Register(PlainA);
    EXPECT_EQ(m_List.GetCount(), IntCallbacks::kMaxCallback);
    EXPECT_TRUE(console.Contains("Callback registration failed. Increase kMaxCallback."));
    EXPECT_EQ(console.Levels(), "0");
}
}
