/*
 * Exercises script method calls on a single script component: argument conversion, the method
 * cache, timed invokes, messages, destruction and coroutines. Callee plays the script class; it is
 * registered under string names, and its methods leave their results in static fields that the
 * tests read. The fixture puts its own delayed-call manager into the manager context, builds a
 * game object with a Callee behaviour and later restores the previous manager. Timed calls run
 * only when a test updates that manager itself.
 */
#include "Runtime/Mono/ScriptInvoke.h"

#include <gtest/gtest.h>

#include <vector>

#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "Platform/ManagedRuntime/OrvaneCoroutine.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/BaseClasses/Messaging/MessageHandler.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/LazyScriptCache.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Objects/ScriptingMessaging.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "Runtime/Transform/Transform.h"

namespace InvokeScripts
{
int32_t s_MoveSteps = 0;

// Counts a step, yields once, counts another.
OrvaneCoroutine MoveSteps()
{
    // A count of 1 means the coroutine is suspended at the yield; 2 means it was resumed.
    ++s_MoveSteps;
    co_yield nullptr;
    ++s_MoveSteps;
}

struct Callee : VorelEngine::MonoBehaviour
{
    System::Collections::IEnumerator* OnAnimatorMove() { return MoveSteps(); }
    void TakeInt(int32_t value) { s_Int = value; }
    void TakeFloat(float value) { s_Float = value; }
    void TakeDouble(double value) { s_Double = value; }
    void TakeCallee(Callee* other) { s_Callee = other; }
    void NoArgs() { ++s_NoArgs; }
    void TwoArgs(int32_t, int32_t) {}
    void Ping() { ++s_Pings; }
    void Pong() { ++s_Pongs; }
    // Destroys the game object while one of its own component's methods is still running, the case
    // the SendMessage test needs.
    void DestroyOwner() { DestroyObjectImmediate(&static_cast<::Component*>(m_CachedPtr)->GetGameObject()); }

    // Static, so a test can read them without an instance and even after the owner is destroyed.
    // They also carry over from one test to the next unless reset.
    static inline int32_t s_Int = 0;
    static inline float s_Float = 0.0f;
    static inline double s_Double = 0.0;
    static inline Callee* s_Callee = nullptr;
    static inline int32_t s_NoArgs = 0;
    static inline int32_t s_Pings = 0;
    static inline int32_t s_Pongs = 0;
};
}

// Tests find methods by the strings given here, not by the C++ names, so a renamed or added method
// needs its entry changed as well.
ORVANE_CLASS(InvokeScripts::Callee, "InvokeScripts", "Callee", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    using InvokeScripts::Callee;
    ORVANE_METHOD("TakeInt", &Callee::TakeInt, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("TakeFloat", &Callee::TakeFloat, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("TakeDouble", &Callee::TakeDouble, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("TakeCallee", &Callee::TakeCallee, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("NoArgs", &Callee::NoArgs, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("TwoArgs", &Callee::TwoArgs, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Ping", &Callee::Ping, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Pong", &Callee::Pong, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("DestroyOwner", &Callee::DestroyOwner, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnAnimatorMove", &Callee::OnAnimatorMove, kOrvaneInstance, kOrvaneNotVirtual);
}

namespace
{
using InvokeScripts::Callee;

// T must be the value type that klass boxes, since the storage is written as a raw T: int32_t for
// int32, float for floatClass, double for doubleClass.
template<class T>
ScriptingObjectPtr Box(ScriptingClassPtr klass, T value)
{
    ScriptingObjectPtr boxed = CreateScriptingObject(klass);
    *static_cast<T*>(UnboxScriptingValue(boxed)) = value;
    return boxed;
}

class ScriptInvokeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Only the counters start from zero. The last received values keep what an earlier test
        // left, so a test relying on one sets it first or overwrites it.
        Callee::s_NoArgs = Callee::s_Pings = Callee::s_Pongs = InvokeScripts::s_MoveSteps = 0;
        m_PreviousCalls = GetManagerFromContext(kDelayedCallManagerSlot);
        m_Calls = static_cast<DelayedCallManager*>(Object::Produce(&DelayedCallManager::s_TypeRecord, &DelayedCallManager::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        // Installed before the behaviour exists, so calls scheduled from then on land in m_Calls,
        // where tests can step and count them.
        SetManagerInContext(kDelayedCallManagerSlot, m_Calls);
        m_GameObject = CreateGameObject("Callee", "Transform", nullptr);
        m_ID = m_GameObject->GetInstanceID();
        ScriptingClassPtr klass = FindScriptingClass(kTestScriptImage, "InvokeScripts", "Callee");
        m_Behaviour = static_cast<MonoBehaviour*>(AddComponentByType(*m_GameObject, &MonoBehaviour::s_TypeRecord, klass, nullptr));
        // A fatal failure in SetUp makes googletest skip the test body but still run TearDown, so
        // tests may use m_Behaviour and its instance without checking them.
        ASSERT_NE(m_Behaviour, nullptr);
        ASSERT_NE(m_Behaviour->GetInstance(), nullptr);
    }

    void TearDown() override
    {
        // After a test has destroyed the object m_GameObject dangles, so the saved id is looked up
        // rather than the pointer used.
        if (Object::IDToPointer(m_GameObjectID()) != nullptr)
            DestroyObjectImmediate(m_GameObject);
        // The slot gets its old manager back before m_Calls is destroyed, so it does not point at
        // a deleted object in between.
        SetManagerInContext(kDelayedCallManagerSlot, m_PreviousCalls);
        Object::DestroySingleObject(m_Calls);
    }

    // Kept apart from the object: a test may destroy it.
    InstanceID m_GameObjectID() const { return m_ID; }
    ScriptingMethodPtr Method(const char* name) const { return m_Behaviour->FindScriptMethod(name); }

    // Expects the call not to throw, so a test that wants an exception calls InvokeMethodChecked
    // itself. A null argument stands for a call without parameters.
    ScriptingObjectPtr Invoke(const char* name, ScriptingObjectPtr argument)
    {
        ScriptingExceptionPtr exception = nullptr;
        ScriptingObjectPtr result = m_Behaviour->InvokeMethodChecked(Method(name), argument, &exception);
        EXPECT_EQ(exception, nullptr);
        return result;
    }

    // As a member it is constructed before SetUp and destroyed after TearDown, so it spans the
    // whole life of the behaviour.
    ScopedFixtureMonoManager m_Manager;
    Object* m_PreviousCalls = nullptr;
    DelayedCallManager* m_Calls = nullptr;
    GameObject* m_GameObject = nullptr;
    InstanceID m_ID = 0;
    MonoBehaviour* m_Behaviour = nullptr;
};

TEST_F(ScriptInvokeTest, NumbersConvertBetweenIntFloatAndDoubleTruncatingTowardZero)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    // 2.9 gives 2 and -2.9 gives -2. Flooring would give -3 for the second, and rounding to
    // nearest would give 3 and -3.
    Invoke("TakeInt", Box(common.doubleClass, 2.9));
    EXPECT_EQ(Callee::s_Int, 2);
    Invoke("TakeInt", Box(common.doubleClass, -2.9));
    EXPECT_EQ(Callee::s_Int, -2);
    Invoke("TakeInt", Box(common.floatClass, 7.75f));
    EXPECT_EQ(Callee::s_Int, 7);
    // 5 and 1.5 have exact binary representations, so plain equality is enough here.
    Invoke("TakeFloat", Box(common.int32, 5));
    EXPECT_EQ(Callee::s_Float, 5.0f);
    Invoke("TakeDouble", Box(common.floatClass, 1.5f));
    EXPECT_EQ(Callee::s_Double, 1.5);
    Invoke("TakeInt", Box(common.int32, 41));
    EXPECT_EQ(Callee::s_Int, 41);
}

TEST_F(ScriptInvokeTest, ArgumentsThatDoNotFitGoThroughInvokeMember)
{
    // Reflection refuses a string for a float, and its exception comes back to the caller.
    Callee::s_Float = -1.0f;
    ScriptingExceptionPtr exception = nullptr;
    m_Behaviour->InvokeMethodChecked(Method("TakeFloat"), reinterpret_cast<ScriptingObjectPtr>(CreateScriptingString("3")), &exception);
    EXPECT_NE(exception, nullptr);
    // Still the preset -1 and not 3, so the method body did not run.
    EXPECT_EQ(Callee::s_Float, -1.0f);

    Invoke("TakeCallee", m_Behaviour->GetInstance());
    // The pointers are equal, so the object arrives as the same reference and not as a copy.
    EXPECT_EQ(Callee::s_Callee, reinterpret_cast<Callee*>(m_Behaviour->GetInstance()));
}

TEST_F(ScriptInvokeTest, ParameterlessMethodIgnoresTheArgumentAndWrongCountsAreLogged)
{
    Invoke("NoArgs", Box(GetCommonScriptingClasses().int32, 1));
    EXPECT_EQ(Callee::s_NoArgs, 1);

    ConsoleCapture console;
    // The helper also expects no exception, so a wrong parameter count has to be logged rather
    // than thrown.
    Invoke("TakeInt", nullptr);
    EXPECT_TRUE(console.Contains("Failed to call function TakeInt of class Callee\nCalling function TakeInt with no parameters but the function requires 1."));
    Invoke("TwoArgs", Box(GetCommonScriptingClasses().int32, 1));
    EXPECT_TRUE(console.Contains("Calling function TwoArgs with 1 parameter but the function requires 2."));
}

TEST_F(ScriptInvokeTest, MethodCacheRemembersHitsAndMissesUntilTheDomainUnloads)
{
    ScriptingClassPtr klass = GetBehaviourScriptClass(*m_Behaviour);
    // Earlier lookups may have filled the cache; clearing it makes the counts below exact.
    ClearCachedScriptMethods();
    EXPECT_EQ(FindCachedScriptMethod(klass, "Ping"), Method("Ping"));
    EXPECT_EQ(FindCachedScriptMethod(klass, "Missing"), nullptr);
    // One entry for the hit and one for the miss. Repeating the miss must find its entry, so the
    // count stays at 2.
    EXPECT_EQ(GetCachedScriptMethodCount(), 2u);
    EXPECT_EQ(FindCachedScriptMethod(klass, "Missing"), nullptr);
    EXPECT_EQ(GetCachedScriptMethodCount(), 2u);
    // Raises the callback by hand, which tests the cache's cleanup without unloading a domain.
    GetGlobalCallbacks().beforeDomainUnload.Invoke();
    EXPECT_EQ(GetCachedScriptMethodCount(), 0u);
}

TEST_F(ScriptInvokeTest, CallMethodByNameFindsOnlyParameterlessMethods)
{
    EXPECT_TRUE(m_Behaviour->CallMethodByName("Ping"));
    // TakeInt exists but needs an argument, so it is refused just like a name that does not exist.
    EXPECT_FALSE(m_Behaviour->CallMethodByName("TakeInt"));
    EXPECT_FALSE(m_Behaviour->CallMethodByName("Missing"));
    EXPECT_EQ(Callee::s_Pings, 1);
}

TEST_F(ScriptInvokeTest, CancelInvokeByNameLeavesOtherNamesPending)
{
    ScheduleScriptInvoke(*m_Behaviour, "Ping", 0.0f, 0.0f);
    ScheduleScriptInvoke(*m_Behaviour, "Pong", 0.0f, 0.0f);
    // Even with a delay of 0 a call stays pending until the manager is updated.
    EXPECT_TRUE(IsScriptInvokePending(*m_Behaviour, "Ping"));
    CancelScriptInvoke(*m_Behaviour, "Ping");
    EXPECT_FALSE(IsScriptInvokePending(*m_Behaviour, "Ping"));
    EXPECT_TRUE(IsScriptInvokePending(*m_Behaviour, "Pong"));
    EXPECT_TRUE(IsAnyScriptInvokePending(*m_Behaviour));

    // Pong runs in this step because script invokes are scheduled for both the fixed and the
    // dynamic step. Ping was cancelled, so its counter stays at 0.
    m_Calls->Update(kDelayedDynamicStep);
    EXPECT_EQ(Callee::s_Pings, 0);
    EXPECT_EQ(Callee::s_Pongs, 1);
    // No update follows, so only the cancellation can explain that nothing is pending afterwards.
    ScheduleScriptInvoke(*m_Behaviour, "Ping", 5.0f, 0.0f);
    CancelAllScriptInvokes(*m_Behaviour);
    EXPECT_FALSE(IsAnyScriptInvokePending(*m_Behaviour));
}

TEST_F(ScriptInvokeTest, SendMessageDeliversEvenWhenRestrictedAndStopsWhenTheObjectIsDestroyed)
{
    EXPECT_FALSE(Scripting::SendScriptingMessage(*m_GameObject, "Missing", nullptr));
    const uint32_t previous = SetCallbackRestrictions(4);
    ConsoleCapture console;
    // The restriction produces a message but does not block delivery: the call answers true and
    // Ping still runs.
    EXPECT_TRUE(Scripting::SendScriptingMessage(*m_GameObject, "Ping", nullptr));
    SetCallbackRestrictions(previous);
    EXPECT_TRUE(console.Contains("SendMessage cannot be called during Awake, CheckConsistency, or OnValidate."));
    EXPECT_EQ(Callee::s_Pings, 1);

    const InstanceID id = m_GameObjectID();
    // Answers true although the receiver destroyed its own game object during the call. From here
    // on m_GameObject must not be used, hence the id taken before.
    EXPECT_TRUE(Scripting::SendScriptingMessage(*m_GameObject, "DestroyOwner", nullptr));
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
}

TEST_F(ScriptInvokeTest, DestroyWithoutDelayDisablesBehavioursOfTheObjectAndItsDirectChildrenNow)
{
    GameObject* child = CreateGameObject("Child", "Transform", nullptr);
    child->QueryTransform()->SetParent(m_GameObject->QueryTransform(), false);
    MonoBehaviour* childBehaviour = static_cast<MonoBehaviour*>(AddComponentByType(*child, &MonoBehaviour::s_TypeRecord, GetBehaviourScriptClass(*m_Behaviour), nullptr));

    // With a delay nothing changes yet, so the behaviour is still enabled; the second call, with
    // delay 0, disables it at once.
    Scripting::DestroyObjectFromScripting(m_GameObjectID(), 2.5f);
    EXPECT_TRUE(m_Behaviour->GetEnabled());
    Scripting::DestroyObjectFromScripting(m_GameObjectID(), 0.0f);
    EXPECT_FALSE(m_Behaviour->GetEnabled());
    EXPECT_FALSE(childBehaviour->GetEnabled());
    // Disabled but not gone: the object still resolves after the call, and TearDown destroys it.
    EXPECT_NE(Object::IDToPointer(m_GameObjectID()), nullptr);
}

TEST_F(ScriptInvokeTest, MessageMethodReturningAnEnumeratorRunsAsACoroutine)
{
    MessageData none;
    ASSERT_TRUE(MonoBehaviour::CanHandleNotificationMessage(m_Behaviour, kAnimatorMove.messageIndex, none));
    MonoBehaviour::HandleNotificationMessage(m_Behaviour, kAnimatorMove.messageIndex, none);
    // The first step ran at once and the rest waits for the next frame.
    EXPECT_EQ(InvokeScripts::s_MoveSteps, 1);
    EXPECT_EQ(m_Calls->GetScheduledCount(), 1u);
    ListElement& coroutines = m_Behaviour->GetCoroutineList();
    // The list is circular, so an empty one has a head that points to itself. Any other next
    // element means the coroutine is linked in.
    EXPECT_NE(coroutines.next, &coroutines);
}
}
