/*
 * Checks how state messages reach script behaviours, first through a dispatcher fed from tables
 * the test fills, then through an animator stepped frame by frame. The recording classes pass
 * their calls to Note, which appends to the global s_Calls and then runs s_Hook, through which a
 * test interferes in the middle of a dispatch. BehaviourTables lays out ids and ranges in the form
 * that both the test sender and a compiled controller use. The list and the hook outlive a test,
 * so BehaviourTestBase resets them, and tests with a Recorder clear the list again once their
 * behaviours are made, since Awake is recorded too.
 */
#include "Runtime/Animation/Director/StateMachineBehaviourMessages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "Runtime/Animation/AnimatorSceneTestFixture.h"
#include "Runtime/Animation/Controllers/StateMachineBehaviourVectorDescription.h"
#include "Runtime/Animation/Director/AnimatorControllerPlayable.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "Runtime/Utilities/Crc32.h"
#include "managed/engine-api/animation/StateMachineBehaviour.h"

namespace StateScripts
{
using VorelEngine::Animator;
using VorelEngine::AnimatorStateInfo;
using VorelEngine::Animations::AnimatorControllerPlayable;

// One behaviour method call as the behaviour saw it.
struct Call
{
    // A literal chosen by the recording method, not the class of the object: a Shared behaviour is
    // listed as "Recorder.OnStateEnter", and Lifecycle passes bare words such as "Enter".
    std::string method;           // "<Class>.<Method>"
    // An id rather than a pointer, so that an entry can still be compared after its behaviour has
    // been destroyed.
    InstanceID behaviour = 0;     // the native object called
    bool withAnimator = false;
    int32_t layer = -1;
    // Stays 0 for calls that carry no state, such as Awake.
    uint32_t path = 0;            // the state's full path hash, or the state machine's
    void* playableNode = nullptr; // the controller playable's handle node, for four parameters
};

// Kept in the order of the calls; the tests read the indices as the dispatch order.
std::vector<Call> s_Calls;
// Runs after each recorded call and Awake, with the recording behaviour's id.
std::function<void(InstanceID)> s_Hook;

// Goes from the script object to the native one through the cached pointer and gives 0 when there
// is none. Unqualified Object is the native class here, VorelEngine::Object the managed one.
InstanceID NativeID(VorelEngine::Object* self)
{
    const Object* native = static_cast<const Object*>(self->m_CachedPtr);
    return native != nullptr ? native->GetInstanceID() : 0;
}

// The animator is reduced to present or absent, since the tests never need to know which one it
// was.
void Note(VorelEngine::Object* self, const char* method, Animator* animator, int32_t layer, uint32_t path, void* node = nullptr)
{
    // The call is recorded before the hook runs, so a hook that stops or destroys something cannot
    // keep its own trigger out of the list.
    s_Calls.push_back(Call { method, NativeID(self), animator != nullptr, layer, path, node });
    if (s_Hook)
        s_Hook(NativeID(self));
}

// The hash is read from the third word of the managed state info; the tests confirm the position
// by comparing it with the CRC-32 of "Base.Idle".
uint32_t FullPath(const AnimatorStateInfo& info) { return uint32_t(info.m_Words[2]); }

// Mixes an entry method with four parameters and an update method with three, so one object covers
// both call shapes. It has no OnStateExit of its own, which gives the exit message a state without
// a receiver.
struct FourParameters : VorelEngine::StateMachineBehaviour
{
    void OnStateEnter(Animator* animator, AnimatorStateInfo info, int32_t layer, AnimatorControllerPlayable playable)
    {
        // The playable arrives as a managed struct around a handle; its inner node pointer is what
        // the animator test compares with the native playable's handle.
        Note(this, "FourParameters.OnStateEnter", animator, layer, FullPath(info), playable.m_Handle.m_Handle);
    }
    void OnStateUpdate(Animator* animator, AnimatorStateInfo info, int32_t layer) { Note(this, "FourParameters.OnStateUpdate", animator, layer, FullPath(info)); }
    // State-machine messages carry no layer, hence the -1. The hash arrives as a signed integer
    // and is cast back, because a hash above 0x7FFFFFFF would otherwise be negative.
    void OnStateMachineEnter(Animator* animator, int32_t path) { Note(this, "FourParameters.OnStateMachineEnter", animator, -1, uint32_t(path)); }
    void OnStateMachineExit(Animator* animator, int32_t path) { Note(this, "FourParameters.OnStateMachineExit", animator, -1, uint32_t(path)); }
};

// Has the right number of parameters but the wrong types: an integer stands where the state info
// belongs. The method must be refused with an error and stay uncached.
struct WrongSignature : VorelEngine::StateMachineBehaviour
{
    void OnStateEnter(Animator* animator, int32_t layer, int32_t) { Note(this, "WrongSignature.OnStateEnter", animator, layer, 0); }
};

// A method without parameters is accepted as well and is called without arguments, so the record
// shows no animator and layer -1.
struct NoParameters : VorelEngine::StateMachineBehaviour
{
    void OnStateEnter() { Note(this, "NoParameters.OnStateEnter", nullptr, -1, 0); }
};

// Only the base class's methods, which never count.
struct Inherited : VorelEngine::StateMachineBehaviour
{
};

// Also records Awake, which gives the hook a way in while a controller's behaviours are being
// cloned.
struct Recorder : VorelEngine::StateMachineBehaviour
{
    void Awake() { Note(this, "Recorder.Awake", nullptr, -1, 0); }
    void OnStateEnter(Animator* animator, AnimatorStateInfo info, int32_t layer) { Note(this, "Recorder.OnStateEnter", animator, layer, FullPath(info)); }
};

// Adds no method, so its calls come from Recorder. This shows that methods inherited from a script
// class count, while those of StateMachineBehaviour itself do not.
struct Shared : Recorder
{
};

// Records the state's life: "Enter", "Update" and "Exit" with the state's path.
struct Lifecycle : VorelEngine::StateMachineBehaviour
{
    void OnStateEnter(Animator* animator, AnimatorStateInfo info, int32_t layer) { Note(this, "Enter", animator, layer, FullPath(info)); }
    void OnStateUpdate(Animator* animator, AnimatorStateInfo info, int32_t layer) { Note(this, "Update", animator, layer, FullPath(info)); }
    void OnStateExit(Animator* animator, AnimatorStateInfo info, int32_t layer) { Note(this, "Exit", animator, layer, FullPath(info)); }
};
}

// The namespace and class strings are the ones Make passes to FindScriptingClass, so they must
// match the names the tests use.
ORVANE_CLASS(StateScripts::FourParameters, "StateScripts", "FourParameters", kTestScriptImage, VorelEngine::StateMachineBehaviour)
{
    ORVANE_METHOD("OnStateEnter", &StateScripts::FourParameters::OnStateEnter, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnStateUpdate", &StateScripts::FourParameters::OnStateUpdate, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnStateMachineEnter", &StateScripts::FourParameters::OnStateMachineEnter, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnStateMachineExit", &StateScripts::FourParameters::OnStateMachineExit, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(StateScripts::WrongSignature, "StateScripts", "WrongSignature", kTestScriptImage, VorelEngine::StateMachineBehaviour)
{
    ORVANE_METHOD("OnStateEnter", &StateScripts::WrongSignature::OnStateEnter, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(StateScripts::NoParameters, "StateScripts", "NoParameters", kTestScriptImage, VorelEngine::StateMachineBehaviour)
{
    ORVANE_METHOD("OnStateEnter", &StateScripts::NoParameters::OnStateEnter, kOrvaneInstance, kOrvaneNotVirtual);
}
// Registers no methods, so a lookup finds nothing but what StateMachineBehaviour declares, and the
// test expects that to be ignored.
ORVANE_CLASS(StateScripts::Inherited, "StateScripts", "Inherited", kTestScriptImage, VorelEngine::StateMachineBehaviour) {}
ORVANE_CLASS(StateScripts::Recorder, "StateScripts", "Recorder", kTestScriptImage, VorelEngine::StateMachineBehaviour)
{
    ORVANE_METHOD("Awake", &StateScripts::Recorder::Awake, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnStateEnter", &StateScripts::Recorder::OnStateEnter, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(StateScripts::Lifecycle, "StateScripts", "Lifecycle", kTestScriptImage, VorelEngine::StateMachineBehaviour)
{
    ORVANE_METHOD("OnStateEnter", &StateScripts::Lifecycle::OnStateEnter, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnStateUpdate", &StateScripts::Lifecycle::OnStateUpdate, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnStateExit", &StateScripts::Lifecycle::OnStateExit, kOrvaneInstance, kOrvaneNotVirtual);
}
// The parent given is Recorder, which makes its methods reachable from this class; the attribute
// is what keeps an animator from cloning it.
ORVANE_CLASS(StateScripts::Shared, "StateScripts", "Shared", kTestScriptImage, StateScripts::Recorder)
{
    ORVANE_ATTRIBUTE(VorelEngine::SharedBetweenAnimatorsAttribute);
}

namespace
{
using StateScripts::s_Calls;

// Reduces the record to method names in call order, so a whole sequence can be compared in one
// assertion.
std::vector<std::string> Methods()
{
    std::vector<std::string> methods;
    for (const StateScripts::Call& call : s_Calls)
        methods.push_back(call.method);
    return methods;
}

// Behaviour objects of the test classes, and the tables a controller keeps of them.
struct BehaviourTables
{
    // The lookup has three levels: a range selects a slice of the index list, and each index in
    // that slice selects an entry here.
    dynamic_array<InstanceID> behaviours { kMemDynamicArray };
    StateMachineBehaviourVectorDescription ranges;

    // The ranges stay sorted by (state, layer), as the controller keeps them.
    void Attach(uint32_t state, int32_t layer, std::initializer_list<MonoBehaviour*> attached)
    {
        // The range covers the part of the index list about to be appended. Attaching two
        // behaviours and then one gives start 0, count 2 and then start 2, count 1.
        StateBehaviourRange range;
        range.first.m_StateID = state;
        range.first.m_LayerIndex = layer;
        range.second.m_StartIndex = uint32_t(ranges.m_StateMachineBehaviourIndices.size());
        range.second.m_Count = uint32_t(attached.size());
        dynamic_array<StateBehaviourRange>& sorted = ranges.m_StateMachineBehaviourRanges;
        // The order of the hashes is not the order in which a test attaches its states, so the
        // range goes in at its sorted place. Ranges attached earlier stay valid, because their
        // starts point into the index list, which only grows at its end.
        sorted.insert(std::lower_bound(sorted.begin(), sorted.end(), range,
                          [](const StateBehaviourRange& a, const StateBehaviourRange& b) { return a.first < b.first; }),
            range);
        for (MonoBehaviour* behaviour : attached)
        {
            // Taken before the push below, the size is the position the new id will get.
            ranges.m_StateMachineBehaviourIndices.push_back(uint32_t(behaviours.size()));
            // A null behaviour is stored as id 0, which lets a test leave a hole in the list.
            behaviours.push_back(behaviour != nullptr ? behaviour->GetInstanceID() : 0);
        }
    }
};

// Holds what the dispatcher tests and the animator tests share. It is not a gtest fixture itself,
// so it can be mixed in beside whichever fixture a suite needs.
class BehaviourTestBase
{
protected:
    BehaviourTestBase()
    {
        RegisterStateMachineBehaviourMessages();
        s_Calls.clear();
        StateScripts::s_Hook = nullptr;
    }

    // The hook goes before the objects do: it captures locals of the test body by reference, and
    // those no longer exist here.
    ~BehaviourTestBase()
    {
        StateScripts::s_Hook = nullptr;
        // Looked up by id because a test may already have destroyed some of them; those ids give
        // null and are passed over.
        for (InstanceID id : m_Made)
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectImmediate(object);
    }

    // A behaviour asset of the named test class, awoken as after loading.
    MonoBehaviour* Make(const char* className)
    {
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::Produce(&MonoBehaviour::s_TypeRecord, &MonoBehaviour::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        behaviour->CreateScriptInstance(FindScriptingClass(kTestScriptImage, "StateScripts", className), nullptr, nullptr);
        behaviour->AwakeFromLoad(0);
        m_Made.push_back(behaviour->GetInstanceID());
        return behaviour;
    }

    // As a member it exists before the constructor's body runs and outlives the destructor's body,
    // so the script manager is still there while the behaviours are destroyed.
    ScopedFixtureMonoManager m_Manager;
    std::vector<InstanceID> m_Made;
};

// A sender over tables the test fills; it stops being bound when the test says.
class TestSender final : public IStateMachineBehaviourSender
{
public:
    bool IsBound() const override { return bound; }
    bool HasBehaviours() const override { return !tables.behaviours.empty(); }
    const dynamic_array<InstanceID>& GetBehaviours() const override { return tables.behaviours; }
    const StateMachineBehaviourVectorDescription* GetBehaviourRanges() const override { return &tables.ranges; }

    // Cleared by a hook to imitate a sender that loses its bindings in the middle of a dispatch.
    bool bound = true;
    BehaviourTables tables;
};

// Drives the dispatcher directly, without an animator or a graph, so behaviours receive a null
// animator and the tables can hold entries that a compiled controller would not.
class StateMachineBehaviourDispatchTest : public ::testing::Test, protected BehaviourTestBase
{
protected:
    // Fills in just the full path; together with the layer it forms the key under which Attach
    // stored the range.
    bool Send(uint32_t state, int32_t layer, uint32_t message)
    {
        AnimationClipStateInfo info;
        info.m_FullPathID = state;
        return dispatcher.SendStateMessage(info, layer, message);
    }

    // Declared before the dispatcher, which is built with its address, and therefore destroyed
    // after it.
    TestSender sender;
    StateMachineMessageDispatcher dispatcher { &sender };
};

// Hashes the characters without the terminating zero. The results must equal the ids in a compiled
// controller, as the animator tests use them for state paths and for the parameter "Go".
uint32_t Crc32Of(const char* text) { return Crc32End(Crc32Update(Crc32Begin(), text, std::strlen(text))); }

// A state's full path is the layer's name, a dot and the state's name.
const uint32_t kIdle = Crc32Of("Base.Idle");
// These slots are passed to GetMethod to ask whether a behaviour has a method cached for the
// message.
constexpr int32_t kEnterSlot = 20;
constexpr int32_t kStateMachineEnterSlot = 25;
constexpr int32_t kStateMachineExitSlot = 26;
}

TEST_F(StateMachineBehaviourDispatchTest, SignaturesDecideWhichMethodsAreCachedAndCalled)
{
    const struct
    {
        const char* className;
        bool cached;
        const char* error;   // null when nothing is logged
    } cases[] = {
        { "FourParameters", true, nullptr },
        { "WrongSignature", false, "The function parameters have to be of type: Animator and AnimatorStateInfo and Int32" },
        { "NoParameters", true, nullptr },
        { "Inherited", false, nullptr },
    };
    std::vector<MonoBehaviour*> made;
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.className);
        // Opened anew for each case and before Make, because the signature is checked while the
        // behaviour is made; an error is thus tied to the class that caused it.
        ConsoleCapture console;
        MonoBehaviour* behaviour = Make(test.className);
        made.push_back(behaviour);
        EXPECT_EQ(test.cached, behaviour->GetMethod(kEnterSlot) != nullptr);
        if (test.error != nullptr)
            EXPECT_TRUE(console.Contains(test.error)) << console.Text();
        else
            EXPECT_EQ("", console.Text());
    }
    EXPECT_NE(nullptr, made[0]->GetMethod(kStateMachineEnterSlot)) << "state-machine messages are cached";
    EXPECT_NE(nullptr, made[0]->GetMethod(kStateMachineExitSlot));
    EXPECT_EQ(nullptr, made[3]->GetMethod(kStateMachineEnterSlot)) << "the base class's own methods never count";

    // All four are attached, including the two without a usable entry method. The dispatch must
    // pass over those and keep the order of the others.
    sender.tables.Attach(kIdle, 0, { made[0], made[1], made[2], made[3] });
    EXPECT_TRUE(Send(kIdle, 0, kStateEnterMessage));
    EXPECT_EQ(Methods(), (std::vector<std::string> { "FourParameters.OnStateEnter", "NoParameters.OnStateEnter" }));
    // The dispatcher has no animator to hand over here, yet the call is still made, with null in
    // its place.
    EXPECT_TRUE(s_Calls[0].withAnimator == false && s_Calls[0].layer == 0 && s_Calls[0].path == kIdle);

    s_Calls.clear();
    // The result tells whether a behaviour took the message: true for the update, which
    // FourParameters defines, and false for the exit, which none of the four does.
    EXPECT_TRUE(Send(kIdle, 0, kStateUpdateMessage));
    ASSERT_EQ(Methods(), (std::vector<std::string> { "FourParameters.OnStateUpdate" }));
    EXPECT_EQ(kIdle, s_Calls[0].path);
    EXPECT_FALSE(Send(kIdle, 0, kStateExitMessage)) << "no behaviour defines it";

    s_Calls.clear();
    // State-machine messages take the path hash itself instead of a state info, so they do not go
    // through Send.
    EXPECT_TRUE(dispatcher.DispatchStateMachineMessage(kIdle, 0, kStateMachineEnterMessage));
    ASSERT_EQ(Methods(), (std::vector<std::string> { "FourParameters.OnStateMachineEnter" }));
    EXPECT_EQ(kIdle, s_Calls[0].path);
}

// The second of three recorders unbinds the sender from within its own call. The third must not be
// called, and the message still counts as sent because two behaviours received it.
TEST_F(StateMachineBehaviourDispatchTest, ABehaviourThatStopsTheSenderEndsTheDispatch)
{
    MonoBehaviour* first = Make("Recorder");
    MonoBehaviour* second = Make("Recorder");
    MonoBehaviour* third = Make("Recorder");
    sender.tables.Attach(kIdle, 0, { first, second, third });
    StateScripts::s_Hook = [&](InstanceID id) {
        if (id == second->GetInstanceID())
            sender.bound = false;
    };
    // Drops the Awake calls recorded while the behaviours were made, so the indices below start at
    // the first entry message.
    s_Calls.clear();
    EXPECT_TRUE(Send(kIdle, 0, kStateEnterMessage));
    ASSERT_EQ(2u, s_Calls.size());
    EXPECT_EQ(first->GetInstanceID(), s_Calls[0].behaviour);
    EXPECT_EQ(second->GetInstanceID(), s_Calls[1].behaviour);
    EXPECT_FALSE(dispatcher.CanContinue()) << "the evaluation sees the stop";
}

// The range ends up with five entries, four of them unusable in different ways; the live one must
// still be reached, and nothing may be logged.
TEST_F(StateMachineBehaviourDispatchTest, DisabledDestroyedAndMissingBehavioursAreSkippedSilently)
{
    MonoBehaviour* disabled = Make("Recorder");
    MonoBehaviour* destroyed = Make("Recorder");
    MonoBehaviour* live = Make("Recorder");
    disabled->SetEnabled(false);
    sender.tables.Attach(kIdle, 0, { disabled, destroyed, nullptr, live });
    sender.tables.ranges.m_StateMachineBehaviourIndices.push_back(99);   // past the list
    // Raises the count from 4 to 5 so that the range takes in the index just added; otherwise the
    // dispatch would stop short of it.
    ++sender.tables.ranges.m_StateMachineBehaviourRanges[0].second.m_Count;
    // Destroyed after being attached, so its id stays in the tables but no longer leads to an
    // object.
    DestroyObjectImmediate(destroyed);
    s_Calls.clear();

    ConsoleCapture console;
    EXPECT_TRUE(Send(kIdle, 0, kStateEnterMessage));
    ASSERT_EQ(1u, s_Calls.size());
    EXPECT_EQ(live->GetInstanceID(), s_Calls[0].behaviour);
    EXPECT_EQ("", console.Text());
}

TEST_F(StateMachineBehaviourDispatchTest, UnknownMessagesWarnOncePerBehaviourAndOtherLayersFindNothing)
{
    sender.tables.Attach(kIdle, 0, { Make("Recorder"), Make("FourParameters") });
    s_Calls.clear();
    {
        ConsoleCapture console;
        // The warning prints the message in hexadecimal, so 128 appears as 80. Two behaviours are
        // attached, which makes two warnings from one dispatch.
        EXPECT_FALSE(Send(kIdle, 0, 128));
        const std::string& text = console.Text();
        const std::string warning = "Unknow Message ID: 80";
        size_t count = 0;
        for (size_t at = text.find(warning); at != std::string::npos; at = text.find(warning, at + 1))
            ++count;
        EXPECT_EQ(2u, count) << text;
    }
    // The range was stored under layer 0. The same state on layer 1 is a different key and finds
    // nothing, as does an unknown state on layer 0.
    EXPECT_FALSE(Send(kIdle, 1, kStateEnterMessage)) << "the key with another layer";
    EXPECT_FALSE(Send(Crc32Of("Base.Walk"), 0, kStateEnterMessage));
    EXPECT_TRUE(s_Calls.empty());
}

namespace
{
// Behaviours on a controller played by an animator, stepped through the director.
class StateMachineBehaviourAnimatorTest : public AnimatorSceneTest, protected BehaviourTestBase
{
protected:
    // A compiled controller with the behaviours attached to its states.
    AnimatorController* MakeController(const BehaviourTables& tables, const char* text = kIdleWalkController)
    {
        // The ranges, the indices and the behaviour list have to come from the same tables, since
        // each refers to positions in the next.
        AnimatorController* controller = Compile(text);
        controller->GetMutableStateMachineBehaviourVectorDescription().m_StateMachineBehaviourRanges = tables.ranges.m_StateMachineBehaviourRanges;
        controller->GetMutableStateMachineBehaviourVectorDescription().m_StateMachineBehaviourIndices = tables.ranges.m_StateMachineBehaviourIndices;
        for (InstanceID id : tables.behaviours)
            controller->GetMutableStateMachineBehaviours().push_back(PPtr<MonoBehaviour>(id));
        return controller;
    }
};
}

TEST_F(StateMachineBehaviourAnimatorTest, TheAnimatorSendsStateMessagesToPerAnimatorClonesWithItsPlayable)
{
    MonoBehaviour* four = Make("FourParameters");
    MonoBehaviour* shared = Make("Shared");
    BehaviourTables tables;
    // The order given here is the order of the playable's list: entry 0 belongs to the
    // FourParameters behaviour and entry 1 to the shared one.
    tables.Attach(kIdle, 0, { four, shared });
    AnimatorController* controller = MakeController(tables);
    Animator* animator = MakeHero(controller);
    AnimatorControllerPlayable* playable = animator->GetControllerPlayable();
    ASSERT_NE(nullptr, playable);

    const dynamic_array<InstanceID>& listed = playable->GetBehaviours();
    ASSERT_EQ(2u, listed.size());
    EXPECT_EQ(shared->GetInstanceID(), listed[1]) << "a shared class is listed by its own id";
    EXPECT_NE(four->GetInstanceID(), listed[0]);
    Object* clone = Object::IDToPointer(listed[0]);
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ(61u, clone->GetHideFlags());
    EXPECT_EQ(0u, shared->GetHideFlags());
    EXPECT_TRUE(shared->GetScriptCache()->isStateMachineBehaviour);
    EXPECT_TRUE(shared->GetScriptCache()->isSharedBetweenAnimators);
    EXPECT_FALSE(four->GetScriptCache()->isSharedBetweenAnimators);

    // Drops whatever Awake recorded while the behaviours were made and cloned.
    s_Calls.clear();
    Frame(0.1f);
    Frame(0.1f);
    // Two frames must bring at least both entries and one update. Further updates may follow, so
    // the number is a lower bound.
    ASSERT_GE(s_Calls.size(), 3u);
    EXPECT_EQ("FourParameters.OnStateEnter", s_Calls[0].method);
    EXPECT_EQ(listed[0], s_Calls[0].behaviour) << "the clone is called, not the asset";
    EXPECT_TRUE(s_Calls[0].withAnimator);
    EXPECT_EQ(0, s_Calls[0].layer);
    EXPECT_EQ(kIdle, s_Calls[0].path);
    EXPECT_EQ(playable->GetHandle().node, s_Calls[0].playableNode) << "four parameters receive the controller playable";
    EXPECT_EQ("Recorder.OnStateEnter", s_Calls[1].method);
    EXPECT_EQ(shared->GetInstanceID(), s_Calls[1].behaviour);
    EXPECT_EQ("FourParameters.OnStateUpdate", s_Calls[2].method);
    // FourParameters defines both state-machine methods, so a message of that kind would have
    // shown up in the record.
    for (const StateScripts::Call& call : s_Calls)
        EXPECT_EQ(std::string::npos, call.method.find("StateMachine")) << "the animator never sends state-machine messages";

    // Copied out first, because listed is a reference obtained from the playable, which goes away
    // with the animator.
    const InstanceID cloneID = listed[0];
    DestroyObjectImmediate(&animator->GetGameObject());
    // Pending director changes are processed before the ids are checked.
    GetDirectorManager().ProcessChanges();
    EXPECT_EQ(nullptr, Object::IDToPointer(cloneID)) << "clones go with their animator";
    EXPECT_NE(nullptr, Object::IDToPointer(shared->GetInstanceID())) << "shared ones stay";
}

// While a transition runs the current state hears its update and the next state its entry; the
// frame the transition ends, the state left hears its exit and the new current state its update.
TEST_F(StateMachineBehaviourAnimatorTest, ATransitionSendsEachStateItsOwnMessages)
{
    const uint32_t walk = Crc32Of("Base.Walk");
    BehaviourTables tables;
    tables.Attach(kIdle, 0, { Make("Lifecycle") });
    tables.Attach(walk, 0, { Make("Lifecycle") });
    Animator* animator = MakeHero(MakeController(tables, R"(
parameter Go bool
layer Base
state Idle clip=Idle default loop
state Walk clip=Walk loop
transition Idle Walk duration=0.25 fixed when Go
)"));
    // Two frames bring the animator into Idle, so that its entry is out of the way before
    // recording begins.
    Frame(0.1f);
    Frame(0.1f);
    s_Calls.clear();
    animator->SetBoolString(Crc32Of("Go"), 1);
    std::vector<std::string> lines;
    for (int frame = 0; frame < 5; ++frame)
    {
        Frame(0.1f);
        // Builds lines such as "0 Enter Walk" from the frame, the method and the state; a path
        // that is neither state shows as "?" and fails the comparison.
        for (const StateScripts::Call& call : s_Calls)
            lines.push_back(std::to_string(frame) + " " + call.method + " " + (call.path == kIdle ? "Idle" : call.path == walk ? "Walk" : "?"));
        s_Calls.clear();
    }
    // Frame 0 starts the transition. Three more steps of 0.1 make 0.3 seconds, past the duration
    // of 0.25, so Idle's exit comes in frame 3. Walk is entered in frame 0 and updated from frame
    // 1 on.
    EXPECT_EQ(lines, (std::vector<std::string> {
        "0 Update Idle", "0 Enter Walk",
        "1 Update Idle", "1 Update Walk",
        "2 Update Idle", "2 Update Walk",
        "3 Exit Idle", "3 Update Walk",
        "4 Update Walk",
    }));
}

// The animator's bindings and the playable's graph are tested between layers: a callback that
// clears the one or destroys the other leaves the rest of that state's behaviours running but
// sends the next layer nothing.
TEST_F(StateMachineBehaviourAnimatorTest, ACallbackThatClearsTheBindingsOrDestroysTheGraphEndsTheLoopAtTheNextLayer)
{
    for (bool destroyGraph : { false, true })
    {
        SCOPED_TRACE(destroyGraph);
        MonoBehaviour* stopping = Make("Recorder");
        MonoBehaviour* beside = Make("Recorder");
        MonoBehaviour* upper = Make("Recorder");
        BehaviourTables tables;
        tables.Attach(kIdle, 0, { stopping, beside });
        // On the second layer, so its entry message comes after both behaviours of the base layer
        // have been called.
        tables.Attach(Crc32Of("Upper.Still"), 1, { upper });
        Animator* animator = MakeHero(MakeController(tables, R"(
layer Base
state Idle clip=Idle default loop
layer Upper
state Still clip=Walk default loop
)"));
        const dynamic_array<InstanceID>& listed = animator->GetControllerPlayable()->GetBehaviours();
        ASSERT_EQ(3u, listed.size());
        // Ids are copied while the list exists, as the hook may destroy the graph behind it.
        const InstanceID stoppingClone = listed[0], besideClone = listed[1], upperClone = listed[2];
        bool stopped = false;
        StateScripts::s_Hook = [&](InstanceID id) {
            // Acts once, and just for the first behaviour of layer 0, so that another one is still
            // waiting in the same state when the stop happens.
            if (id != stoppingClone || stopped)
                return;
            stopped = true;
            if (destroyGraph)
                animator->GetControllerPlayable()->GetGraph()->Destroy();
            else
                animator->ClearBindings();
        };
        s_Calls.clear();
        // Stops after the first frame that delivers a call, three frames at most, so the count
        // below covers a single evaluation.
        for (int frame = 0; frame < 3 && s_Calls.empty(); ++frame)
            Frame(0.1f);
        StateScripts::s_Hook = nullptr;
        // Both behaviours of the base layer were called although the first one caused the stop;
        // the one on the upper layer was not.
        ASSERT_EQ(2u, s_Calls.size());
        EXPECT_EQ(stoppingClone, s_Calls[0].behaviour);
        EXPECT_EQ(besideClone, s_Calls[1].behaviour);
        for (const StateScripts::Call& call : s_Calls)
            EXPECT_NE(upperClone, call.behaviour);
    }
}

TEST_F(StateMachineBehaviourAnimatorTest, AResetDuringAwakeDestroysTheClonesAndFreesTheMemory)
{
    MonoBehaviour* first = Make("Recorder");
    MonoBehaviour* second = Make("Recorder");
    BehaviourTables tables;
    tables.Attach(kIdle, 0, { first, second });
    AnimatorController* controller = MakeController(tables);
    std::vector<InstanceID> awoken;
    // Set after the assets are made, so the ids collected here are those of the clones that
    // MakeHero brings to life.
    StateScripts::s_Hook = [&](InstanceID id) {
        awoken.push_back(id);
        // The second clone's Awake empties the controller's list, as a reset of the animator does.
        if (awoken.size() == 2)
            controller->GetMutableStateMachineBehaviours().clear();
    };
    s_Calls.clear();
    ConsoleCapture console;
    // The clones are created and awoken in here, so the hook empties the list before this call
    // returns.
    Animator* animator = MakeHero(controller);
    StateScripts::s_Hook = nullptr;

    EXPECT_TRUE(console.Contains("An animator Reset was caused during Recorder::Awake. This will lead to undefined behaviour")) << console.Text();
    ASSERT_EQ(2u, awoken.size());
    for (InstanceID clone : awoken)
        EXPECT_EQ(nullptr, Object::IDToPointer(clone)) << "no hidden clone is left behind";
    // The playable itself survives the reset, but unbound and without behaviours, so it has nobody
    // to send messages to.
    AnimatorControllerPlayable* playable = animator->GetControllerPlayable();
    ASSERT_NE(nullptr, playable);
    EXPECT_FALSE(playable->IsBound());
    EXPECT_FALSE(playable->HasBehaviours());
}
