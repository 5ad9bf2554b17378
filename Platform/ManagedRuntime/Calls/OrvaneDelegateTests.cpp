/*
 * Checks delegates end to end through small native functions that log a number when they run. The
 * log shows which singles ran and in what order, while return values show whose result was
 * answered. Further tests cover binding to an instance method and the asynchronous pair, including
 * how failures reach the caller.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/OrvaneTestClasses.h"

namespace
{
// Call log, emptied before each test. The asynchronous test also appends from a pool thread, but
// ends its first call before starting the second.
std::vector<int32_t> s_Calls;

int32_t Double(int32_t value)
{
    s_Calls.push_back(1);
    return value * 2;
}

int32_t Square(int32_t value)
{
    s_Calls.push_back(2);
    return value * value;
}

// Logs before raising, so the log proves it was reached.
int32_t Refuse(int32_t)
{
    s_Calls.push_back(3);
    OrvaneRaiseArgument("refused");
}

class OrvaneDelegateTests : public testing::Test
{
protected:
    void SetUp() override
    {
        StartTestRuntime();
        s_Calls.clear();
    }

    // With a null target, the function receives just the arguments.
    static Game::IntFunction* Make(int32_t (*function)(int32_t)) { return OrvaneNewDelegate<Game::IntFunction>(nullptr, function); }
    static Game::IntFunction* Combine(OrvaneDelegate* a, OrvaneDelegate* b) { return static_cast<Game::IntFunction*>(OrvaneDelegateCombine(a, b)); }
};

TEST_F(OrvaneDelegateTests, Multicast_CallsInOrderAndAnswersTheLastResult)
{
    Game::IntFunction* chain = Combine(Make(&Double), Make(&Square));
    // Both singles receive 5; the 10 from Double is dropped and 25 from Square is answered.
    EXPECT_EQ(chain->Invoke(5), 25);
    EXPECT_EQ(s_Calls, (std::vector<int32_t> { 1, 2 }));
}

TEST_F(OrvaneDelegateTests, Multicast_StopsAtTheFirstException)
{
    Game::IntFunction* chain = Combine(Combine(Make(&Double), Make(&Refuse)), Make(&Square));
    EXPECT_THROW(chain->Invoke(5), OrvaneExceptionWrapper);
    // Square, which would log 2, is never reached.
    EXPECT_EQ(s_Calls, (std::vector<int32_t> { 1, 3 }));
}

TEST_F(OrvaneDelegateTests, Remove_TakesTheLastOccurrenceOfTheChain)
{
    Game::IntFunction* doubling = Make(&Double);
    Game::IntFunction* squaring = Make(&Square);
    Game::IntFunction* chain = Combine(Combine(Combine(doubling, squaring), Make(&Double)), squaring);
    // The chain is Double, Square, Double, Square; the match at index 2 is cut, leaving the first
    // two. A freshly made Double matches because singles compare by content.
    Game::IntFunction* left = static_cast<Game::IntFunction*>(OrvaneDelegateRemove(chain, Combine(Make(&Double), squaring)));
    left->Invoke(1);
    EXPECT_EQ(s_Calls, (std::vector<int32_t> { 1, 2 }));
    EXPECT_TRUE(OrvaneDelegateEquals(OrvaneDelegateRemove(Combine(doubling, squaring), squaring), doubling));
    EXPECT_EQ(OrvaneDelegateRemove(doubling, Make(&Double)), nullptr);
    // Nothing matches, so the very same delegate comes back.
    EXPECT_EQ(OrvaneDelegateRemove(doubling, squaring), doubling);
    EXPECT_EQ(OrvaneDelegateCombine(nullptr, doubling), doubling);
}

TEST_F(OrvaneDelegateTests, MethodDelegates_BindTheirTarget)
{
    Game::Calculator* calculator = OrvaneNew<Game::Calculator>();
    calculator->bias = 7;
    const OrvaneMethod* addBias = OrvaneFindMethod(calculator->klass, "AddBias", 1);
    Game::IntFunction* bound = OrvaneNewDelegate<Game::IntFunction>(calculator, addBias);
    // 1 plus the bias of 7, which shows the target reached the method.
    EXPECT_EQ(bound->Invoke(1), 8);
    EXPECT_EQ(bound->method, addBias);
    EXPECT_THROW(OrvaneNewDelegate<Game::IntFunction>(nullptr, addBias), OrvaneExceptionWrapper);
    // Fails on the differing classes, before any code is called.
    EXPECT_THROW(OrvaneDelegateCombine(bound, OrvaneNewDelegate<System::AsyncCallback>(nullptr, &Double)), OrvaneExceptionWrapper);
}

TEST_F(OrvaneDelegateTests, BeginInvoke_RunsOnThePoolAndEndInvokeAnswersOrRaises)
{
    System::IAsyncResult* good = OrvaneDelegateBeginInvoke<int32_t>(Make(&Square), nullptr, nullptr, int32_t(6));
    EXPECT_EQ(OrvaneDelegateEndInvoke<int32_t>(good), 36);
    // Read after the ending call has waited, so the answer does not depend on timing.
    EXPECT_TRUE(good->get_IsCompleted());

    System::IAsyncResult* bad = OrvaneDelegateBeginInvoke<int32_t>(Make(&Refuse), nullptr, nullptr, int32_t(6));
    try
    {
        OrvaneDelegateEndInvoke<int32_t>(bad);
        FAIL() << "no exception";
    }
    catch (const OrvaneExceptionWrapper& wrapper)
    {
        EXPECT_EQ(OrvaneDescribeException(wrapper.Exception()), "System.ArgumentException: refused");
    }
    // The first ending call raised, yet it used up the one allowed, so this raises again.
    EXPECT_THROW(OrvaneDelegateEndInvoke<int32_t>(bad), OrvaneExceptionWrapper);
}
}
