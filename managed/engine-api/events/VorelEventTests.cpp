/*
 * Checks how events order, bind, invoke and drop their listeners. Most tests build an event by
 * hand, invoke it and compare s_Calls, to which the script methods append one entry per call, so
 * order, count and arguments are checked together. Delegates enter through AddListener, while
 * stored records are put straight into the event's record group and bound by the first Invoke. The
 * fixture starts the managed runtime and empties s_Calls before each test. The last test also
 * sends an event through serialization under older field names.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/Primitives.h"
#include "Runtime/Scripting/Serialization/ManagedSerializationTestClasses.h"
#include "Runtime/SerializedData/TypeTrees/TypeTree.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"
#include "managed/engine-api/core/CoreModule.h"
#include "managed/engine-api/events/EventRegistration.h"

namespace EventTests
{
// Shared by the whole file and not locked; the test with two threads adds and removes listeners
// but invokes none, so it does not touch this.
std::vector<std::string> s_Calls;

// A script object whose methods record their calls.
struct Target : VorelEngine::Object
{
    void Ping() { s_Calls.push_back("Ping"); }
    void Pong() { s_Calls.push_back("Pong"); }
    // Records itself before raising, so a test can tell that it was reached.
    void Boom()
    {
        s_Calls.push_back("Boom");
        System::RaiseNew<System::InvalidOperationException>("boom");
    }
    void TakeInt(int32_t value) { s_Calls.push_back("int " + std::to_string(value)); }
    void TakeFloat(float value) { s_Calls.push_back("float " + std::to_string(value)); }
    void TakeBool(bool value) { s_Calls.push_back(value ? "bool true" : "bool false"); }
    void TakeString(OrvaneString* value) { s_Calls.push_back("string " + OrvaneStringToUTF8(value)); }
    // Tells a null argument from a passed object, which is how the test of a misfitting object
    // argument sees the difference.
    void TakeTarget(Target* value) { s_Calls.push_back(value == nullptr ? "target null" : "target"); }
    void Hidden(int32_t value) { s_Calls.push_back("hidden " + std::to_string(value)); }
};
// Static methods beside the base's instance ones: never bound.
struct ChildTarget : Target
{
    // Same name and parameter as the base's instance method: a look-up that accepted static
    // methods would stop here and not reach Target.
    static void Hidden(int32_t) { s_Calls.push_back("static hidden"); }
    static void OnlyStatic() { s_Calls.push_back("only static"); }
};
// An engine object that is not a Target, used as a stored argument of the wrong class.
struct Other : VorelEngine::Object {};

// A script's own event class and a component holding one, for events read from stored data.
struct FloatChanged : VorelEngine::Events::VorelEvent<float> {};
struct EventHolder : VorelEngine::MonoBehaviour
{
    FloatChanged* changed;
};
}

using namespace EventTests;
using namespace VorelEngine::Events;
using TargetListener = EventListener<Target*>;
using TargetCall = DelegateCall<Target*>;
using TargetEvent = VorelEvent<Target*>;
using TargetFixedCall = FixedArgumentCall<Target*>;

// Reflection and OrvaneFindMethod look methods up by the names given here, so a method added to
// Target must be registered before a record or delegate can name it.
ORVANE_CLASS(Target, "EventTests", "Target", kTestScriptImage, VorelEngine::Object)
{
    ORVANE_METHOD("Ping", &Target::Ping, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Pong", &Target::Pong, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Boom", &Target::Boom, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("TakeInt", &Target::TakeInt, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("TakeFloat", &Target::TakeFloat, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("TakeBool", &Target::TakeBool, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("TakeString", &Target::TakeString, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("TakeTarget", &Target::TakeTarget, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Hidden", &Target::Hidden, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(ChildTarget, "EventTests", "ChildTarget", kTestScriptImage, Target)
{
    // The static flag is what keeps these two out of the instance-only search for listener
    // methods.
    ORVANE_METHOD("Hidden", &ChildTarget::Hidden, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("OnlyStatic", &ChildTarget::OnlyStatic, kOrvaneStatic, kOrvaneNotVirtual);
}
ORVANE_CLASS(Other, "EventTests", "Other", kTestScriptImage, VorelEngine::Object) {}
ORVANE_CLASS(FloatChanged, "EventTests", "FloatChanged", kTestScriptImage, VorelEvent<float>) { ORVANE_CLASS_FLAGS(kOrvaneClassSerializable); }
ORVANE_CLASS(EventHolder, "EventTests", "EventHolder", kTestScriptImage, VorelEngine::MonoBehaviour) { ORVANE_FIELD(changed, kOrvaneFieldPublic); }
// The object-argument call over the script's own class.
VOREL_EVENT_INSTANCES("`1", TargetListener, TargetCall, TargetEvent, Target*)
ORVANE_CLASS(TargetFixedCall, "VorelEngine.Events", "FixedArgumentCall`1", kCoreModule, TargetCall) { DescribeFixedArgumentCall<Target*>(builder); }

namespace
{
// Makes an object that the engine's null comparison takes for alive, since its m_CachedPtr is set.
// No native object lies behind the address, so it must not be followed. Setting the pointer back
// to null turns the object into a destroyed one.
template<class T = Target>
T* Live()
{
    T* target = OrvaneNew<T>();
    target->m_CachedPtr = reinterpret_cast<void*>(0x1000);
    return target;
}

const OrvaneMethod* MethodOf(OrvaneClass* klass, const char* name, int32_t parameterCount)
{
    return OrvaneFindMethod(klass, name, parameterCount);
}

// The method is looked up in Target itself, whatever the class of the target. parameterCount has
// to match the registered method and L its signature: TakeBool needs EventListener<bool> and 1.
template<class L = EventListener<>>
L* ListenerOver(OrvaneObject* target, const char* name, int32_t parameterCount = 0)
{
    return OrvaneNewDelegate<L>(target, MethodOf(OrvaneClassOf<Target>(), name, parameterCount));
}

// Allocation alone runs no constructor; ctor makes the call list and the record group that
// AddListener and AddRecord rely on.
template<class E>
E* NewEvent()
{
    E* event = OrvaneNew<E>();
    event->ctor();
    return event;
}

// Adds the record without marking the event dirty. That is enough before the first invocation,
// because a new event starts dirty; later additions would also need MarkPersistentDirty. The
// record is returned so that a test can set its state or stored arguments, which must happen
// before it is bound.
PersistentListener* AddRecord(VorelEventBase* event, VorelEngine::Object* receiver, const char* method, ListenerMode mode)
{
    auto* record = OrvaneNew<PersistentListener>();
    record->ctor();
    record->m_Receiver = receiver;
    record->m_Method = OrvaneNewString(method);
    record->m_CallMode = mode;
    event->m_Persistent->m_Records->Add(record);
    return record;
}

OrvaneArrayOf<OrvaneObject*>* Arguments(std::initializer_list<OrvaneObject*> values)
{
    auto* array = OrvaneNewArrayOf<OrvaneObject*>(static_cast<int64_t>(values.size()));
    int32_t i = 0;
    for (OrvaneObject* value : values)
        array->Elements()[i++] = value;
    return array;
}

// Listeners that change the event they are called from.
VorelEvent<>* s_Event = nullptr;
// The listeners below are plain functions that receive only their delegate's target, so they reach
// the event and these delegates through statics set by the test.
EventListener<>* s_Added = nullptr;
EventListener<>* s_Removed = nullptr;
// Keeps its value between tests, so a test using InvokeAgainOnce sets it to 0 first.
int32_t s_Reentries = 0;

// The added listener goes to the end of the run-time listeners, and the removed one has not run
// yet when this is called.
void AddAndRemoveDuringInvoke(OrvaneObject*)
{
    s_Calls.push_back("changer");
    s_Event->AddListener(s_Added);
    s_Event->RemoveListener(s_Removed);
}

void InvokeAgainOnce(OrvaneObject*)
{
    s_Calls.push_back("reenter");
    // The counter goes up before the inner Invoke, so the nested call finds 1 and stops. Counting
    // afterwards would recurse without end.
    if (s_Reentries++ == 0)
    {
        s_Event->AddListener(s_Added);
        s_Event->Invoke();
    }
}

// With a null target the delegate passes no first argument; with a target, as for PlainPing, the
// object comes first.
void StaticPing() { s_Calls.push_back("static"); }
void PlainPing(OrvaneObject*) { s_Calls.push_back("plain"); }

struct VorelEventTest : ::testing::Test
{
    // The runtime has to be up before a test allocates managed objects, and the static s_Calls may
    // still hold entries of the test before.
    void SetUp() override
    {
        StartManagedTestRuntime();
        s_Calls.clear();
    }
};

TEST_F(VorelEventTest, PersistentListenersRunFirstAndRepeatedDelegatesRunAndGoTogether)
{
    Target* target = Live();
    auto* event = NewEvent<VorelEvent<>>();
    EventListener<>* pong = ListenerOver(target, "Pong");
    event->AddListener(pong);
    event->AddListener(pong);
    // Added after both delegates and still expected first: records run ahead of run-time listeners
    // regardless of when they were added.
    AddRecord(event, target, "Ping", ListenerMode_NoArguments);
    event->Invoke();
    EXPECT_EQ(s_Calls, (std::vector<std::string> { "Ping", "Pong", "Pong" }));

    s_Calls.clear();
    // One removal by target and method takes out both entries of the repeated delegate, not just
    // one.
    event->RemoveListener(target, VorelEngineInternal::DelegateUtility::GetMethod(pong));
    event->Invoke();
    EXPECT_EQ(s_Calls, (std::vector<std::string> { "Ping" }));
}

// The first walk runs over the list made before the change, so Pong still runs and Ping does not.
// The second invocation sees both changes.
TEST_F(VorelEventTest, ChangesDuringAnInvocationTakeEffectFromTheNextOne)
{
    Target* target = Live();
    s_Event = NewEvent<VorelEvent<>>();
    s_Added = ListenerOver(target, "Ping");
    s_Removed = ListenerOver(target, "Pong");
    s_Event->AddListener(OrvaneNewDelegate<EventListener<>>(target, &AddAndRemoveDuringInvoke));
    s_Event->AddListener(s_Removed);
    s_Event->Invoke();
    EXPECT_EQ(s_Calls, (std::vector<std::string> { "changer", "Pong" }));
    s_Calls.clear();
    // This invocation adds Ping once more, and that second entry would show only in a third one.
    s_Event->Invoke();
    EXPECT_EQ(s_Calls, (std::vector<std::string> { "changer", "Ping" }));
}

// The outer walk starts with one call. Its listener adds Ping and invokes again, which rebuilds
// the same list object with two calls; the inner walk runs both, and the outer one, now at index 1
// of 2, runs Ping as well.
TEST_F(VorelEventTest, AListenerInvokingTheEventAgainRebuildsTheListTheOuterWalkContinuesOver)
{
    Target* target = Live();
    s_Event = NewEvent<VorelEvent<>>();
    s_Added = ListenerOver(target, "Ping");
    s_Reentries = 0;
    s_Event->AddListener(OrvaneNewDelegate<EventListener<>>(target, &InvokeAgainOnce));
    s_Event->Invoke();
    // The inner invocation sees the added listener; the outer one then reads the new count.
    EXPECT_EQ(s_Calls, (std::vector<std::string> { "reenter", "reenter", "Ping", "Ping" }));
}

TEST_F(VorelEventTest, DestroyedEngineObjectTargetsAreSkippedOthersAreCalled)
{
    Target* gone = Live();
    auto* event = NewEvent<VorelEvent<>>();
    event->AddListener(ListenerOver(gone, "Ping"));
    // Covers the three kinds of target: a destroyed engine object, none at all for a static
    // function, and a managed object that is no engine object.
    event->AddListener(OrvaneNewDelegate<EventListener<>>(nullptr, &StaticPing));
    event->AddListener(OrvaneNewDelegate<EventListener<>>(OrvaneNew<ScriptingTests::Plain>(), &PlainPing));
    // Destroyed only after it was added, which shows that the target is examined at invocation
    // time.
    gone->m_CachedPtr = nullptr;
    event->Invoke();
    EXPECT_EQ(s_Calls, (std::vector<std::string> { "static", "plain" }));
}

// The exception leaves Invoke, so Pong is never reached. No position is kept: the second
// invocation begins with Ping again and stops at the same place.
TEST_F(VorelEventTest, AThrowingListenerStopsTheInvocationAndTheNextStartsFromTheFirst)
{
    Target* target = Live();
    auto* event = NewEvent<VorelEvent<>>();
    event->AddListener(ListenerOver(target, "Ping"));
    event->AddListener(ListenerOver(target, "Boom"));
    event->AddListener(ListenerOver(target, "Pong"));
    EXPECT_EQ(DescribeRaised([&] { event->Invoke(); }), "System.InvalidOperationException: boom");
    EXPECT_EQ(s_Calls, (std::vector<std::string> { "Ping", "Boom" }));
    s_Calls.clear();
    EXPECT_FALSE(DescribeRaised([&] { event->Invoke(); }).empty());
    EXPECT_EQ(s_Calls, (std::vector<std::string> { "Ping", "Boom" }));
}

// Calls the listeners through the argument array, the path Invoke takes for a call of another
// arity. Of the six cases only the last two pass the checks and reach the target.
TEST_F(VorelEventTest, ArrayInvocationChecksLengthThenTypesThenConverts)
{
    Target* target = Live();
    auto* floatCall = OrvaneNew<DelegateCall<float>>();
    floatCall->ctorTargetMethod(target, System::Reflection::MethodInfo_For(MethodOf(OrvaneClassOf<Target>(), "TakeFloat", 1)));
    auto* stringCall = OrvaneNew<DelegateCall<OrvaneString*>>();
    stringCall->ctorTargetMethod(target, System::Reflection::MethodInfo_For(MethodOf(OrvaneClassOf<Target>(), "TakeString", 1)));
    const struct
    {
        ListenerCall* call;
        OrvaneArrayOf<OrvaneObject*>* arguments;
        const char* raised;     // prefix of the exception, or empty
    } cases[] = {
        // A wrong length is refused before the element (of a wrong type) is looked at.
        { floatCall, Arguments({ OrvaneBoxValue(1), OrvaneBoxValue(2) }), "System.ArgumentException: Passed argument 'args' is invalid size" },
        { floatCall, Arguments({ OrvaneBoxValue(1) }), "System.ArgumentException: Passed argument 'args[0]' is of the wrong type" },
        { floatCall, Arguments({ nullptr }), "System.NullReferenceException" },
        { stringCall, Arguments({ OrvaneNew<ScriptingTests::Plain>() }), "System.ArgumentException: Passed argument 'args[0]' is of the wrong type" },
        { floatCall, Arguments({ OrvaneBoxValue(2.5f) }), "" },
        { stringCall, Arguments({ OrvaneNewString("x") }), "" },
    };
    for (const auto& test : cases)
    {
        const std::string raised = DescribeRaised([&] { test.call->Invoke(test.arguments); });
        // Only the start of the text is compared, so a case need not spell out the types in the
        // message.
        EXPECT_EQ(raised.substr(0, std::string(test.raised).size()), test.raised) << raised;
        // An empty prefix matches every text, so a case expecting no exception needs this second
        // comparison.
        EXPECT_EQ(raised.empty(), std::string(test.raised).empty()) << raised;
    }
    EXPECT_EQ(s_Calls, (std::vector<std::string> { "float 2.500000", "string x" }));
}

// Puts the kinds of call that Invoke tells apart into one event of bool: the listener gets the
// passed false, the fixed call its stored true, and the call without arguments nothing.
TEST_F(VorelEventTest, AOneArgumentEventPassesItsArgumentAndAFixedCallItsStoredOne)
{
    Target* target = Live();
    auto* event = NewEvent<VorelEvent<bool>>();
    event->AddListener(ListenerOver<EventListener<bool>>(target, "TakeBool", 1));
    auto* fixed = OrvaneNew<FixedArgumentCall<bool>>();
    fixed->ctor(target, System::Reflection::MethodInfo_For(MethodOf(OrvaneClassOf<Target>(), "TakeBool", 1)), true);
    event->AddCall(fixed);
    event->AddCall(OrvaneNew<DelegateCall<>>());
    // The call was added empty as the third one, hence index 2, and gets its listener only here;
    // Invoke prepares the list afterwards.
    static_cast<DelegateCall<>*>(event->m_CallList->m_Runtime->get_Item(2))->ctorListener(ListenerOver(target, "Ping"));
    event->Invoke(false);
    EXPECT_EQ(s_Calls, (std::vector<std::string> { "bool false", "bool true", "Ping" }));
}

// Each thread leaves 200 entries of the kept delegate and takes out every transient one it adds,
// so 2 * 200 = 400 must remain. A lost add would give fewer, a lost removal more.
TEST_F(VorelEventTest, ConcurrentAddsAndRemovesOnOneCallAreNeverLost)
{
    Target* target = Live();
    auto* call = OrvaneNew<DelegateCall<>>();
    EventListener<>* kept = ListenerOver(target, "Ping");
    constexpr int kPerThread = 200;
    auto work = [&] {
        // A thread has to be attached to the managed runtime before it allocates managed objects
        // such as the delegates below.
        orvane_thread_attach(orvane_domain_get());
        for (int i = 0; i < kPerThread; ++i)
        {
            // The transients of both threads share target and method and so compare equal. A
            // removal may take the other thread's entry, but the total stays right.
            EventListener<>* transient = ListenerOver(target, "Pong");
            call->add_Listener(kept);
            call->add_Listener(transient);
            call->remove_Listener(transient);
        }
    };
    std::thread first(work);
    std::thread second(work);
    first.join();
    second.join();
    ASSERT_NE(call->m_Listener, nullptr);
    // The length below is read through this list, which exists only on a delegate combined from
    // several.
    ASSERT_NE(call->m_Listener->invocationList, nullptr);
    EXPECT_EQ(call->m_Listener->invocationList->Length(), 2 * kPerThread);
}

TEST_F(VorelEventTest, ListenerCallsRefuseANullTargetOrMethod)
{
    auto* call = OrvaneNew<DelegateCall<>>();
    // rfind at position 0 matches only the start of the text, so these lines check the exception's
    // class and ignore its message.
    EXPECT_EQ(DescribeRaised([&] { call->ctorTargetMethod(nullptr, nullptr); }).rfind("System.ArgumentNullException", 0), 0u);
    EXPECT_EQ(DescribeRaised([&] { call->ctorTargetMethod(Live(), nullptr); }).rfind("System.ArgumentNullException", 0), 0u);
    EXPECT_EQ(DescribeRaised([&] { NewEvent<VorelEvent<float>>()->RemoveListener(nullptr); }).rfind("System.NullReferenceException", 0), 0u);
}

// Persistent listeners.
struct PersistentListenerTest : VorelEventTest {};

// Seven records, of which the third and fourth bind. The others fail on a destroyed receiver, an
// empty method name, the Off state, an unknown mode and a method that does not exist; each is left
// out without an exception and does not hold up the rest.
TEST_F(PersistentListenerTest, OnlyUsableSwitchedOnRecordsWithAKnownModeBind)
{
    Target* target = Live();
    Target* gone = Live();
    gone->m_CachedPtr = nullptr;
    auto* event = NewEvent<VorelEvent<>>();
    AddRecord(event, gone, "Ping", ListenerMode_NoArguments);
    AddRecord(event, target, "", ListenerMode_NoArguments);
    AddRecord(event, target, "Ping", ListenerMode_NoArguments)->m_State = ListenerCallState_On;
    AddRecord(event, target, "Pong", ListenerMode_NoArguments)->m_State = ListenerCallState_OnDefault;
    AddRecord(event, target, "Ping", ListenerMode_NoArguments)->m_State = ListenerCallState_Off;
    // No case handles this value, so the look-up returns no method.
    AddRecord(event, target, "Ping", static_cast<ListenerMode>(7));
    AddRecord(event, target, "Missing", ListenerMode_NoArguments);
    event->Invoke();
    EXPECT_EQ(s_Calls, (std::vector<std::string> { "Ping", "Pong" }));
}

// Uses a child class whose static Hidden has the same signature as the instance method of its
// base.
TEST_F(PersistentListenerTest, MethodsAreSearchedUpTheClassChainAmongInstanceMethodsOnly)
{
    ChildTarget* child = Live<ChildTarget>();
    auto findInt = [&](const char* name) {
        return VorelEventBase::FindCompatibleMethod(child, OrvaneNewString(name), ArgumentTypes<int32_t>());
    };
    System::Reflection::MethodInfo* hidden = findInt("Hidden");
    ASSERT_NE(hidden, nullptr);
    // The static method of ChildTarget is passed over and the search goes on to the base class.
    EXPECT_EQ(hidden->_method->klass, OrvaneClassOf<Target>());
    EXPECT_EQ(VorelEventBase::FindCompatibleMethod(child, OrvaneNewString("OnlyStatic"), ArgumentTypes<>()), nullptr);
    // GetType is an instance method without parameters and would fit, but it belongs to
    // System.Object.
    EXPECT_EQ(VorelEventBase::FindCompatibleMethod(child, OrvaneNewString("GetType"), ArgumentTypes<>()), nullptr);
    // Ping exists but takes no argument, so a search with one int parameter must not return it.
    EXPECT_EQ(findInt("Ping"), nullptr);
    EXPECT_EQ(DescribeRaised([&] { VorelEventBase::FindCompatibleMethod(nullptr, OrvaneNewString("Ping"), ArgumentTypes<>()); }),
        "System.NullReferenceException: Object reference not set to an instance of an object.");
}

// The event is invoked with 5, and only the record in ListenerMode_EventArguments passes that on.
// The others pass their stored value, even to methods whose parameter type differs from the
// event's.
TEST_F(PersistentListenerTest, StoredArgumentsArePassedWhateverTheEventPasses)
{
    Target* target = Live();
    auto* event = NewEvent<VorelEvent<int32_t>>();
    AddRecord(event, target, "TakeInt", ListenerMode_IntArgument)->m_StoredArguments->m_Int = 42;
    AddRecord(event, target, "TakeInt", ListenerMode_EventArguments);
    AddRecord(event, target, "TakeFloat", ListenerMode_FloatArgument)->m_StoredArguments->m_Float = 0.5f;
    AddRecord(event, target, "TakeString", ListenerMode_StringArgument)->m_StoredArguments->m_String = OrvaneNewString("s");
    AddRecord(event, target, "TakeBool", ListenerMode_BoolArgument)->m_StoredArguments->m_Bool = true;
    event->Invoke(5);
    EXPECT_EQ(s_Calls, (std::vector<std::string> { "int 42", "int 5", "float 0.500000", "string s", "bool true" }));
}

// Both records name Target as the argument's class. The first stores a Target and passes it; the
// second stores a live Other, which cannot be assigned to Target, so its method is still called
// but with null.
TEST_F(PersistentListenerTest, AnObjectArgumentThatDoesNotFitThePassesNull)
{
    Target* target = Live();
    auto* event = NewEvent<VorelEvent<>>();
    PersistentListener* fits = AddRecord(event, target, "TakeTarget", ListenerMode_ObjectArgument);
    fits->m_StoredArguments->m_ObjectTypeName = OrvaneNewString("EventTests.Target, Assembly-CSharp");
    fits->m_StoredArguments->m_Object = target;
    PersistentListener* misfit = AddRecord(event, target, "TakeTarget", ListenerMode_ObjectArgument);
    misfit->m_StoredArguments->m_ObjectTypeName = OrvaneNewString("EventTests.Target, Assembly-CSharp");
    misfit->m_StoredArguments->m_Object = Live<Other>();
    event->Invoke();
    EXPECT_EQ(s_Calls, (std::vector<std::string> { "target", "target null" }));
}

// Bare names are found in the core module, and a name with its assembly is found as written. A
// type that cannot be found, in an unknown assembly or at all, gives VorelEngine.Object and not
// null.
TEST_F(PersistentListenerTest, StoredTypeNamesResolveInTheCoreModuleAsWrittenOrFallBack)
{
    const struct
    {
        const char* name;
        OrvaneClass* expected;
    } cases[] = {
        { "VorelEngine.Object", OrvaneClassOf<VorelEngine::Object>() },
        { "VorelEngine.GameObject", OrvaneClassOf<VorelEngine::GameObject>() },
        { "EventTests.Target, Assembly-CSharp", OrvaneClassOf<Target>() },
        { "EventTests.Target, Some.Other.Assembly", OrvaneClassOf<VorelEngine::Object>() },
        { "No.Such.Type", OrvaneClassOf<VorelEngine::Object>() },
    };
    for (const auto& test : cases)
        EXPECT_EQ(ResolveStoredArgumentType(OrvaneNewString(test.name))->_impl->klass, test.expected) << test.name;
}

// The shortening is reached through OnBeforeSerialize, as it is when a record is stored. The empty
// name and the one already in the core module must come out unchanged, so storing a record
// repeatedly does not alter its name again.
TEST_F(PersistentListenerTest, ShortenTypeNameDropsVersionPartsAndRenamesTheFormerEngineAssembly)
{
    const struct
    {
        const char* stored;
        const char* shortened;
    } cases[] = {
        { "", "" },
        { "Game.Door, Assembly-CSharp", "Game.Door, Assembly-CSharp" },
        { "Game.Door, Assembly-CSharp, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null", "Game.Door, Assembly-CSharp" },
        { "VorelEngine.GameObject, VorelEngine, Version=0.0.0.0, Culture=neutral", "VorelEngine.GameObject, VorelEngine.CoreModule" },
        { "VorelEngine.GameObject, VorelEngine.CoreModule", "VorelEngine.GameObject, VorelEngine.CoreModule" },
    };
    for (const auto& test : cases)
    {
        auto* arguments = OrvaneNew<ListenerArguments>();
        arguments->m_ObjectTypeName = OrvaneNewString(test.stored);
        arguments->OnBeforeSerialize();
        EXPECT_EQ(OrvaneStringToUTF8(arguments->m_ObjectTypeName), test.shortened);
    }
}

// The first record binds, then the second raises for lack of stored arguments. One call stays in
// the list and the event stays dirty; the retry clears that call before binding, so Ping runs once
// and not twice.
TEST_F(PersistentListenerTest, APartWayBindFailureKeepsTheBuiltCallsAndTheRetryMakesThemOnce)
{
    Target* target = Live();
    auto* event = NewEvent<VorelEvent<>>();
    AddRecord(event, target, "Ping", ListenerMode_NoArguments);
    PersistentListener* broken = AddRecord(event, target, "TakeInt", ListenerMode_IntArgument);
    broken->m_StoredArguments = nullptr;
    EXPECT_EQ(DescribeRaised([&] { event->Invoke(); }).rfind("System.NullReferenceException", 0), 0u);
    EXPECT_EQ(event->m_CallList->m_Persistent->get_Count(), 1);
    EXPECT_TRUE(event->m_PersistentDirty);

    // The first Invoke never got as far as calling a listener, so s_Calls is still empty and needs
    // no clearing here.
    broken->m_StoredArguments = OrvaneNew<ListenerArguments>();
    broken->m_StoredArguments->m_Int = 3;
    event->Invoke();
    EXPECT_EQ(s_Calls, (std::vector<std::string> { "Ping", "int 3" }));

    // Read again from stored data: bound afresh on the next invocation.
    s_Calls.clear();
    // The call already built holds 3 as its own value; OnAfterDeserialize marks the event dirty,
    // so the next bind picks up 4.
    broken->m_StoredArguments->m_Int = 4;
    event->OnAfterDeserialize();
    event->Invoke();
    EXPECT_EQ(s_Calls, (std::vector<std::string> { "Ping", "int 4" }));
}
}

// Writes an event, renames the fields in its type tree and reads the bytes into a second event,
// which must end up with the same record and run it.
TEST_F(PersistentListenerTest, RecordsStoredUnderFormerFieldNamesReadBackAndBindOnTheFirstInvoke)
{
    ScopedFixtureMonoManager manager;
    // The record's receiver has to be found again after the round trip, so it is a real engine
    // object with a wrapper and not one made by Live.
    ScopedEngineObject receiver(SerializationTestClass<Target>());
    ASSERT_NE(receiver.wrapper, nullptr);
    auto* source = OrvaneNew<EventHolder>();
    source->changed = NewEvent<FloatChanged>();
    PersistentListener* record = AddRecord(source->changed, reinterpret_cast<Target*>(receiver.wrapper), "TakeInt", ListenerMode_IntArgument);
    record->m_StoredArguments->m_Int = 7;

    // Older data: the same layout with the event's and its records' fields under their former names.
    ManagedFieldsValue written = MakeManagedFieldsValue(source);
    // The bytes are written once and stay as they are; only the tree that describes them is
    // renamed below, which gives data of the same layout under older names.
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(written);
    TypeTree tree;
    BuildTypeTree(written, tree);
    const struct
    {
        const char* current;
        const char* former;
    } renames[] = {
        { "m_Persistent", "m_PersistentListeners" }, { "m_Records", "m_Listeners" }, { "m_Receiver", "instance" },
        { "m_Method", "methodName" }, { "m_CallMode", "mode" }, { "m_StoredArguments", "arguments" },
        { "m_State", "enabled" }, { "m_Int", "intArgument" },
    };
    for (const auto& rename : renames)
    {
        TypeTreeIterator node = FindTypeTreeNode(tree, rename.current);
        // Stops the test if a current name is no longer in the tree, since that field would
        // otherwise go through without being tried under its former name.
        ASSERT_FALSE(node.IsNull()) << rename.current;
        tree.SetName(node, rename.former);
    }

    auto* target = OrvaneNew<EventHolder>();
    // The receiving holder starts with an empty event, so the one record counted after the read
    // can only come from the data.
    target->changed = NewEvent<FloatChanged>();
    ManagedFieldsValue read = MakeManagedFieldsValue(target);
    ASSERT_TRUE(ReadConvertingBytes(read, bytes, tree));
    ASSERT_EQ(target->changed->m_Persistent->m_Records->get_Count(), 1);
    // The event passes 2.5, but the record was stored in ListenerMode_IntArgument, so TakeInt gets
    // the 7 that was read back. This also shows that mode, receiver and method name arrived.
    target->changed->Invoke(2.5f);
    EXPECT_EQ(s_Calls, (std::vector<std::string> { "int 7" }));

    // Read again from stored data: bound afresh on the next invocation.
    s_Calls.clear();
    // Changing the record alone would still give 7, because the bound call keeps its value until
    // OnAfterDeserialize makes the event bind again.
    target->changed->m_Persistent->m_Records->get_Item(0)->m_StoredArguments->m_Int = 8;
    target->changed->OnAfterDeserialize();
    target->changed->Invoke(2.5f);
    EXPECT_EQ(s_Calls, (std::vector<std::string> { "int 8" }));
}
