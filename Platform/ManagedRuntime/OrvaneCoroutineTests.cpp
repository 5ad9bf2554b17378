/*
 * Steps small coroutines through the enumerators they return, checking the order of MoveNext and
 * Current, a call through the interface method, an exception thrown by the body, and cleanup by
 * Dispose. The fixture starts the test runtime before each test, because creating a coroutine
 * already allocates managed memory.
 */
#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/OrvaneCoroutine.h"
#include "Platform/ManagedRuntime/OrvaneTestClasses.h"

namespace
{
OrvaneCoroutine YieldNullThenObject(OrvaneObject* object)
{
    co_yield nullptr;
    co_yield object;
}

OrvaneCoroutine FailAfterOneStep()
{
    co_yield nullptr;
    OrvaneRaiseArgument("coroutine failure");
}

// Lives outside the coroutine, so it can still be read after the frame that held the Local is
// destroyed.
bool s_LocalDestroyed = false;

struct Local
{
    ~Local() { s_LocalDestroyed = true; }
};

OrvaneCoroutine HoldLocal()
{
    Local local;
    co_yield nullptr;
    co_yield nullptr;
}

class OrvaneCoroutineTests : public testing::Test
{
protected:
    void SetUp() override { StartTestRuntime(); }
};

TEST_F(OrvaneCoroutineTests, Enumerator_YieldsNullThenTheObjectThenEnds)
{
    OrvaneObject* object = Game::Tracked::New(-1);
    System::Collections::IEnumerator* enumerator = YieldNullThenObject(object);
    EXPECT_TRUE(enumerator->MoveNext());
    EXPECT_EQ(enumerator->get_Current(), nullptr);
    EXPECT_TRUE(enumerator->MoveNext());
    EXPECT_EQ(enumerator->get_Current(), object);
    EXPECT_FALSE(enumerator->MoveNext());
    // A second call past the end must answer false again without resuming the finished body.
    EXPECT_FALSE(enumerator->MoveNext());
}

TEST_F(OrvaneCoroutineTests, Enumerator_IsDrivenThroughTheInterfaceMethodsByInvocation)
{
    OrvaneObject* enumerator = YieldNullThenObject(nullptr).Enumerator();
    OrvaneClass* interfaceClass = OrvaneClassOf<System::Collections::IEnumerator>();
    // Turns the interface's MoveNext into the method that this enumerator's class supplies for it.
    OrvaneMethod* moveNext = orvane_object_get_virtual_method(enumerator, const_cast<OrvaneMethod*>(OrvaneFindMethod(interfaceClass, "MoveNext", 0)));
    ASSERT_NE(moveNext, nullptr);
    OrvaneObject* exception = nullptr;
    EXPECT_TRUE(OrvaneUnboxValue<bool>(orvane_runtime_invoke(moveNext, enumerator, nullptr, &exception)));
    EXPECT_EQ(exception, nullptr);
}

TEST_F(OrvaneCoroutineTests, ExceptionInTheBody_LeavesThroughMoveNext)
{
    System::Collections::IEnumerator* enumerator = FailAfterOneStep();
    EXPECT_TRUE(enumerator->MoveNext());
    EXPECT_THROW(enumerator->MoveNext(), OrvaneExceptionWrapper);
    // The throw finished the body, so the enumerator has ended and does not raise again.
    EXPECT_FALSE(enumerator->MoveNext());
}

TEST_F(OrvaneCoroutineTests, Dispose_DestroysTheLocalsOfAnUnfinishedBody)
{
    s_LocalDestroyed = false;
    OrvaneCoroutineEnumerator* enumerator = HoldLocal().Enumerator();
    // The body starts suspended, so Local is constructed only by this first step, which stops at
    // the first of two yields.
    enumerator->MoveNext();
    reinterpret_cast<System::IDisposable*>(enumerator)->Dispose();
    EXPECT_TRUE(s_LocalDestroyed);
    EXPECT_FALSE(enumerator->MoveNext());
}
}
