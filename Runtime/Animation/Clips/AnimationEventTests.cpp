/*
 * Fires animation events at two test scripts registered with the managed runtime, and checks the
 * stored form of an event. The dispatch tests share a fixture that puts First and Second, in that
 * order, on one game object, fires through its transform and compares what the scripts appended to
 * s_Calls. That log and s_Steps are globals, so SetUp resets them, and a test that compares the
 * log more than once clears it in between. The serialization tests need no game object and work on
 * the event value alone.
 */
#include "Runtime/Animation/Clips/AnimationEvent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "Platform/ManagedRuntime/OrvaneCoroutine.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/SerializedData/Remapping/RemapPPtr.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"
#include "Runtime/Transform/Transform.h"

namespace EventScripts
{
// The values run from 0, so the intParameter of 2 set by MakeEvent arrives as Sad.
enum class Mood : int32_t { Calm, Angry, Sad };

std::vector<std::string> s_Calls;
int32_t s_Steps = 0;

// Counts once before the yield and once after it, so s_Steps tells how far the coroutine has run:
// 1 means it is waiting at the yield.
OrvaneCoroutine CountSteps()
{
    ++s_Steps;
    co_yield nullptr;
    ++s_Steps;
}

// Carries one method for each kind of parameter, plus signatures and actions the dispatcher must
// refuse or restrict. Each method that runs to completion normally logs a distinct text, so a test
// can tell both who was called and with what value.
struct First : VorelEngine::MonoBehaviour
{
    void OnStep() { s_Calls.push_back("first"); }
    void TakeInt(int32_t value) { s_Calls.push_back("int " + std::to_string(value)); }
    void TakeFloat(float value) { s_Calls.push_back("float " + std::to_string(value)); }
    void TakeString(OrvaneString* value)
    {
        s_Calls.push_back("string " + std::string(ScriptingStringToUTF8(reinterpret_cast<ScriptingStringPtr>(value)).c_str()));
    }
    void TakeMood(Mood value) { s_Calls.push_back("mood " + std::to_string(int32_t(value))); }
    void TakeTransform(VorelEngine::Transform* value) { s_Calls.push_back(value == nullptr ? "transform null" : "transform"); }
    // Two parameters are more than an event can fill, so this text must not show up in the log.
    void TwoArgs(int32_t, int32_t) { s_Calls.push_back("two"); }
    // Tries to destroy the game object whose components are being walked at that moment. The
    // leading :: names the engine's own Component and not the scripting class.
    void DestroyOwner() { DestroyObjectImmediate(&static_cast<::Component*>(m_CachedPtr)->GetGameObject()); }
    // Logs the restriction word as seen from inside the call, the only place where the
    // dispatcher's temporary value can be observed.
    void Restricted() { s_Calls.push_back("restrictions " + std::to_string(GetCallbackRestrictions())); }
    // Returns an enumerator, which the dispatcher should turn into a running coroutine on the
    // behaviour.
    System::Collections::IEnumerator* Walk() { return CountSteps(); }
};
// Shares only OnStep and TwoArgs with First, so events with other names reach First alone. Its
// TwoArgs takes a single int and is valid, in contrast to First's.
struct Second : VorelEngine::MonoBehaviour
{
    void OnStep() { s_Calls.push_back("second"); }
    void TwoArgs(int32_t) { s_Calls.push_back("second two"); }
};
}

// The System::Enum base is what marks the type as an enum, so a Mood parameter takes the enum
// branch of the argument choice.
ORVANE_CLASS(EventScripts::Mood, "EventScripts", "Mood", kTestScriptImage, System::Enum) {}
ORVANE_CLASS(EventScripts::First, "EventScripts", "First", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    using EventScripts::First;
    // Events find a method by this string, so it has to match the name a test gives to MakeEvent.
    ORVANE_METHOD("OnStep", &First::OnStep, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("TakeInt", &First::TakeInt, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("TakeFloat", &First::TakeFloat, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("TakeString", &First::TakeString, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("TakeMood", &First::TakeMood, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("TakeTransform", &First::TakeTransform, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("TwoArgs", &First::TwoArgs, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("DestroyOwner", &First::DestroyOwner, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Restricted", &First::Restricted, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Walk", &First::Walk, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(EventScripts::Second, "EventScripts", "Second", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    using EventScripts::Second;
    ORVANE_METHOD("OnStep", &Second::OnStep, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("TwoArgs", &Second::TwoArgs, kOrvaneInstance, kOrvaneNotVirtual);
}

namespace
{
using EventScripts::s_Calls;

// Gives every parameter a distinct non-default value, so a wrong pick shows in the log. The object
// reference stays null unless the test sets it.
AnimationEvent MakeEvent(const char* name)
{
    AnimationEvent event;
    event.time = 0.25f;
    event.functionName = name;
    event.data = "payload";
    event.floatParameter = 1.5f;
    event.intParameter = 2;
    event.messageOptions = 1;
    return event;
}

// Installs its own delayed-call manager for the length of a test and puts the previous one back
// afterwards.
class AnimationEventDispatchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Calls.clear();
        EventScripts::s_Steps = 0;
        // Coroutines schedule their next step through the delayed-call manager.
        m_PreviousCalls = GetManagerFromContext(kDelayedCallManagerSlot);
        // Must be installed before any event fires, since a method that returns an enumerator
        // starts a coroutine during the dispatch.
        m_Calls = static_cast<DelayedCallManager*>(Object::Produce(&DelayedCallManager::s_TypeRecord, &DelayedCallManager::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerInContext(kDelayedCallManagerSlot, m_Calls);
        m_GameObject = CreateGameObject("Animated", "Transform", nullptr);
        // Kept apart from the pointer, so that the object's survival can be checked without
        // touching memory that may be gone.
        m_GameObjectID = m_GameObject->GetInstanceID();
        // The order of these two lines is the component order that the dispatch test expects.
        m_First = AddScript("First");
        m_Second = AddScript("Second");
    }
    void TearDown() override
    {
        // A test may have destroyed the object, so the raw pointer is used only if its id still
        // resolves. This comes first, while the test's delayed-call manager is still installed.
        if (Object::IDToPointer(m_GameObjectID) != nullptr)
            DestroyObjectImmediate(m_GameObject);
        // The context gets its old manager back before the test's one is destroyed, so it does not
        // point at a dead object.
        SetManagerInContext(kDelayedCallManagerSlot, m_PreviousCalls);
        Object::DestroySingleObject(m_Calls);
    }

    // The script class is passed along with the MonoBehaviour type record, because both scripts
    // share that one engine type and differ only in their class.
    MonoBehaviour* AddScript(const char* className)
    {
        ScriptingClassPtr klass = FindScriptingClass(kTestScriptImage, "EventScripts", className);
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(AddComponentByType(*m_GameObject, &MonoBehaviour::s_TypeRecord, klass, nullptr));
        EXPECT_NE(behaviour, nullptr);
        return behaviour;
    }
    // Fires with all dispatch records null. The transform serves only to reach the game object.
    bool Fire(AnimationEvent& event) { return FireAnimationEvents(event, *m_GameObject->QueryTransform(), nullptr, nullptr, nullptr); }

    // As a fixture member it is constructed before SetUp and destroyed after TearDown, so it
    // outlives the scripts made in between.
    ScopedFixtureMonoManager m_Manager;
    Object* m_PreviousCalls = nullptr;
    DelayedCallManager* m_Calls = nullptr;
    GameObject* m_GameObject = nullptr;
    InstanceID m_GameObjectID = 0;
    MonoBehaviour* m_First = nullptr;
    MonoBehaviour* m_Second = nullptr;
};

// Only First has these methods, so one entry in the log is expected for each. The float 1.5 reads
// 1.500000 because std::to_string prints six decimals, and the unset object reference arrives as a
// null transform.
TEST_F(AnimationEventDispatchTest, OneParameterReceivesTheEventValueOfItsType)
{
    struct Case
    {
        const char* method;
        const char* expected;
    };
    const Case cases[] = {
        { "TakeInt", "int 2" },
        { "TakeFloat", "float 1.500000" },
        { "TakeString", "string payload" },
        { "TakeMood", "mood 2" },
        { "TakeTransform", "transform null" },
    };
    for (const Case& entry : cases)
    {
        s_Calls.clear();
        AnimationEvent event = MakeEvent(entry.method);
        EXPECT_TRUE(Fire(event));
        EXPECT_EQ(s_Calls, std::vector<std::string> { entry.expected }) << entry.method;
    }
}

// The first shot passes the object's own transform, which fits the parameter. The second names the
// script First, which is not a Transform, so the call is refused with an error. Fire still returns
// true, as a refused signature does not change its result.
TEST_F(AnimationEventDispatchTest, ObjectParameterGetsTheReferencedObjectOnlyWhenItFitsTheParameter)
{
    AnimationEvent event = MakeEvent("TakeTransform");
    event.objectReferenceParameter = PPtr<Object>(m_GameObject->QueryTransform());
    EXPECT_TRUE(Fire(event));
    EXPECT_EQ(s_Calls, std::vector<std::string> { "transform" });

    s_Calls.clear();
    ConsoleCapture console;
    event.objectReferenceParameter = PPtr<Object>(m_First);
    EXPECT_TRUE(Fire(event));
    EXPECT_TRUE(s_Calls.empty());
    EXPECT_TRUE(console.Contains("Failed to call AnimationEvent TakeTransform of class First."));
}

// First's two-parameter TwoArgs is logged as an error, while Second's one-parameter version still
// runs after it.
TEST_F(AnimationEventDispatchTest, EveryScriptIsCalledInComponentOrderAndABadSignatureSkipsOnlyItsOwn)
{
    AnimationEvent step = MakeEvent("OnStep");
    EXPECT_TRUE(Fire(step));
    EXPECT_EQ(s_Calls, (std::vector<std::string> { "first", "second" }));

    s_Calls.clear();
    ConsoleCapture console;
    AnimationEvent two = MakeEvent("TwoArgs");
    EXPECT_TRUE(Fire(two));
    EXPECT_EQ(s_Calls, std::vector<std::string> { "second two" });
    EXPECT_TRUE(console.Contains("Failed to call AnimationEvent TwoArgs of class First.\nThe function must have either 0 or 1 parameters and the "
                                 "parameter can only be: string, float, int, enum, Object and AnimationEvent."));
    // The records were passed as null here, so this checks that the event ends with no sender.
    EXPECT_EQ(two.stateSender, nullptr);
}

// The script sees the word 1 during the call, and the earlier value is back once Fire returns.
TEST_F(AnimationEventDispatchTest, CallRunsUnderTheRestrictionWordAndAnEnumeratorBecomesACoroutine)
{
    const uint32_t before = GetCallbackRestrictions();
    AnimationEvent restricted = MakeEvent("Restricted");
    EXPECT_TRUE(Fire(restricted));
    EXPECT_EQ(s_Calls, std::vector<std::string> { "restrictions 1" });
    EXPECT_EQ(GetCallbackRestrictions(), before);

    AnimationEvent walk = MakeEvent("Walk");
    EXPECT_TRUE(Fire(walk));
    // The first step runs within the dispatch itself. The second waits at the yield, which is why
    // the behaviour's coroutine list is not empty.
    EXPECT_EQ(EventScripts::s_Steps, 1);
    EXPECT_FALSE(m_First->GetCoroutineList().IsEmptyHead());
}

// Both scripts have OnStep, so an empty log can only come from the check on the game object.
TEST_F(AnimationEventDispatchTest, InactiveGameObjectReceivesNothing)
{
    m_GameObject->SetActive(false);
    AnimationEvent step = MakeEvent("OnStep");
    EXPECT_FALSE(Fire(step));
    EXPECT_TRUE(s_Calls.empty());
}

// The destroy request comes from inside the callback and must leave the object alive with an error
// in the console. The dispatch itself still reports true.
TEST_F(AnimationEventDispatchTest, ReceiverCannotDestroyItsGameObjectImmediately)
{
    ConsoleCapture console;
    AnimationEvent event = MakeEvent("DestroyOwner");
    // Fired through Second although the method is on First: the component passed in only leads to
    // the game object, and all of its scripts are tried.
    EXPECT_TRUE(FireAnimationEvents(event, *m_Second, nullptr, nullptr, nullptr));
    EXPECT_NE(Object::IDToPointer(m_GameObjectID), nullptr);
    EXPECT_TRUE(console.Contains("Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event callbacks"));
}

// Checks that the class found through the slot table is the same one a lookup by assembly,
// namespace and name gives, and that it is large enough for the fields.
TEST_F(AnimationEventDispatchTest, ManagedEventIsMadeOfTheEngineApisClass)
{
    // The engine API's AnimationEvent holds every field the engine writes.
    ConsoleCapture console;
    ScriptingObjectPtr made = CreateManagedAnimationEvent(MakeEvent("OnStep"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(FindScriptingClass("VorelEngine.AnimationModule.dll", "VorelEngine", "AnimationEvent"), GetScriptingObjectClass(made));
    EXPECT_FALSE(console.Contains("The managed AnimationEvent class is missing")) << console.Text();
}

// Runs the event through the serializers, then pins the binary size and the type tree, so a change
// to the stored format fails here.
TEST(AnimationEventSerialization, RoundTripsThroughTheReadersAndDeclaresItsStoredLayout)
{
    AnimationEvent event = MakeEvent("OnFootstep");
    event.data = "left";  // a length that needs padding
    // An arbitrary id is enough: only the id is compared, and the object is not looked up.
    event.objectReferenceParameter = PPtr<Object>(-40);
    CheckThroughEverySerializer(event, [](const AnimationEvent& expected, const AnimationEvent& actual) {
        EXPECT_EQ(actual.time, expected.time);
        EXPECT_EQ(actual.functionName, expected.functionName);
        EXPECT_EQ(actual.data, expected.data);
        EXPECT_EQ(actual.objectReferenceParameter.GetInstanceID(), expected.objectReferenceParameter.GetInstanceID());
        EXPECT_EQ(actual.floatParameter, expected.floatParameter);
        EXPECT_EQ(actual.intParameter, expected.intParameter);
        EXPECT_EQ(actual.messageOptions, expected.messageOptions);
    });

    // time, "OnFootstep" (4 + 10 + 2 padding), "left" (4 + 4), file id and path id, three numbers.
    EXPECT_EQ(WriteBinaryBytes(event).size(), size_t(4 + 16 + 8 + 12 + 12));

    // Names and types are compared in order, which pins the sequence of calls in
    // AnimationEvent::Transfer.
    TypeTree tree;
    BuildTypeTree(event, tree);
    const std::vector<std::pair<std::string, std::string> > expected = {
        { "time", "float" }, { "functionName", "string" }, { "data", "string" }, { "objectReferenceParameter", "PPtr<Object>" },
        { "floatParameter", "float" }, { "intParameter", "int" }, { "messageOptions", "int" },
    };
    // Only the direct children of the root are gathered, so the inner nodes of strings and of the
    // reference are not part of the comparison.
    std::vector<std::pair<std::string, std::string> > fields;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        fields.emplace_back(child.Name(), child.Type());
    EXPECT_EQ(fields, expected);
}

// Records each id it is asked about and hands it back unchanged, so the remap leaves the event as
// it was.
class CountingRemap : public GenerateIDFunctor
{
public:
    InstanceID GenerateInstanceID(InstanceID id, int32_t) override
    {
        visits.push_back(id);
        return id;
    }
    std::vector<InstanceID> visits;
};

// The int and float parameters must not be taken for object ids: exactly one visit is expected,
// with the id -40.
TEST(AnimationEventSerialization, RemapVisitsOnlyTheObjectReference)
{
    AnimationEvent event = MakeEvent("OnFootstep");
    event.objectReferenceParameter = PPtr<Object>(-40);
    CountingRemap functor;
    RemapPPtr remap(0, false, functor);
    remap.Transfer(event, "Base");
    EXPECT_EQ(functor.visits, std::vector<InstanceID> { -40 });
}
}
