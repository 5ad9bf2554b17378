/*
 * Plays animator controllers compiled from a small text language and checks what their playables
 * answer to parameter, layer, memory, event and behaviour message calls. The fixture makes three
 * clips, compiles a text that refers to them by name, hangs a controller playable under a graph
 * output and steps the graph by hand. Parameters are written between frames, and the state
 * machines react when the next frame is prepared. Tests that evaluate poses or collect events
 * first allocate animation memory below the playable. Every controller goes into one list, which
 * is destroyed at the end of each test.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/Blobs/ControllerConstant.h"
#include "Runtime/Animation/Blobs/ControllerMemory.h"
#include "Runtime/Animation/Clips/AnimationEvent.h"
#include "Runtime/Animation/Controllers/AnimatorController.h"
#include "Runtime/Animation/Controllers/AnimatorOverrideController.h"
#include "Runtime/Animation/Director/AnimationLayerMixerPlayable.h"
#include "Runtime/Animation/Director/AnimationPlayableTestFixture.h"
#include "Runtime/Animation/Director/AnimationStateMachineMixerPlayable.h"
#include "Runtime/Animation/Director/AnimatorControllerPlayable.h"
#include "Runtime/Director/Core/DirectorTestPlayables.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Tools/DataBuilder/Animation/AnimatorControllerWriter.h"

namespace
{
// The order of the states matters: the restore tests pick them by index, with Idle 0, Walk 1 and
// Action 2. A Speed of exactly 0.5 meets neither Walk condition, so the current state stays.
const char* const kLocomotion = R"(
parameter Speed float
parameter Act trigger
parameter Lives int 3
parameter Crouch bool
layer Base
state Idle clip=Idle default
state Walk clip=Walk loop
state Action clip=Action
transition Idle Walk when Speed > 0.5
transition Walk Idle when Speed < 0.5
transition any Action when Act
transition Action Idle exit=1.0
)";

// Controllers compiled from text, played by a controller playable that is the source of a graph
// output and stepped the way the director steps a graph.
class AnimatorControllerPlayableTest : public AnimationPlayableGraphTest
{
protected:
    // The value ranges of the three clips do not overlap (0 to 1, 2 to 3, 5 to 6), so a sampled
    // value tells which clip it came from.
    void SetUp() override
    {
        AnimationPlayableGraphTest::SetUp();
        idle = FloatClip("Value", 0.0f, 1.0f);
        walk = FloatClip("Value", 2.0f, 3.0f);
        action = FloatClip("Value", 5.0f, 6.0f);
        Bind({idle, walk, action});
    }

    // The controllers go last, after the base teardown, because a playable keeps only a plain
    // pointer to its controller.
    void TearDown() override
    {
        AnimationPlayableGraphTest::TearDown();
        for (Object* controller : m_Controllers)
            Object::DestroySingleObject(controller);
    }

    // A text can name only the clips Idle, Walk and Action, since the map holds no others. The
    // result belongs to the fixture, so a test must not destroy it. The check is an EXPECT because
    // gtest's ASSERT macros cannot be used in a function that returns a value.
    AnimatorController* Compile(const char* text)
    {
        std::string error;
        const std::map<std::string, PPtr<AnimationClip> > clips = {
            {"Idle", PPtr<AnimationClip>(idle->GetInstanceID())},
            {"Walk", PPtr<AnimationClip>(walk->GetInstanceID())},
            {"Action", PPtr<AnimationClip>(action->GetInstanceID())},
        };
        AnimatorController* controller = CreateAnimatorController("Hero", text, clips, error);
        EXPECT_NE(nullptr, controller) << error;
        m_Controllers.push_back(controller);
        return controller;
    }

    // The playable is made the source of an output so that preparing the graph reaches it.
    // SetController binds and builds at once, which is why tests can query the layers and
    // parameters before the first frame.
    AnimatorControllerPlayable* Play(RuntimeAnimatorController* controller)
    {
        AnimatorControllerPlayable* playable = CreateAnimatorControllerPlayable(*graph);
        RecordingOutput* output = graph->CreateOutput<RecordingOutput>();
        output->SetSourcePlayable(playable);
        playable->SetController(controller);
        return playable;
    }

    // Each call carries a new frame id and only prepares the graph. Nothing is evaluated here, so
    // a test that needs curve values has to run the evaluation pass itself.
    void Frame(float deltaTime)
    {
        ++graph->m_FrameId;
        graph->PrepareFrame(kFrameUpdate, 0, 0, false, deltaTime);
    }

    // Gives the hash of the short state name on layer 0, such as "Idle" and not "Base.Idle", or 0
    // when the layer has no state info.
    static uint32_t CurrentState(const AnimatorControllerPlayable& playable)
    {
        AnimationClipStateInfo info;
        return playable.GetLayerStateInfo(0, AnimatorControllerPlayable::kCurrentStateInfo, info) ? info.m_NameID : 0;
    }

    AnimationClip* idle = nullptr;
    AnimationClip* walk = nullptr;
    AnimationClip* action = nullptr;
    // Held as plain objects because the list takes override controllers as well as compiled ones.
    std::vector<Object*> m_Controllers;
};

TEST_F(AnimatorControllerPlayableTest, InvalidControllerLogsOnceAndAnswersNotBound)
{
    // This controller does not come from Compile, so the test has to add it to the list by hand
    // for TearDown to destroy it.
    auto* invalid = static_cast<AnimatorOverrideController*>(
        Object::Produce(&AnimatorOverrideController::s_TypeRecord, &AnimatorOverrideController::s_TypeRecord, 0, kMemAnimation, kCreateObjectDefault));
    invalid->SetName("Broken");
    m_Controllers.push_back(invalid);
    ConsoleCapture console;
    AnimatorControllerPlayable* playable = Play(invalid);
    EXPECT_TRUE(console.Contains("The Animator Controller (Broken) you have used is not valid. Animations will not play"));
    console.Clear();
    playable->SetController(invalid);
    EXPECT_TRUE(console.Text().empty()) << "the same controller again does nothing";

    EXPECT_FALSE(playable->IsBound());
    // Starts at 1 so that the zero below proves the getter writes its output even when it fails.
    float value = 1.0f;
    EXPECT_EQ(kParameterNotBound, playable->GetFloat(Crc32Of("Speed"), value));
    EXPECT_EQ(0.0f, value);
    EXPECT_EQ(kParameterNotBound, playable->SetTrigger(Crc32Of("Act")));
    EXPECT_EQ(0, playable->GetLayerCount());
    EXPECT_FALSE(playable->CheckLayerIndex(0));
    EXPECT_EQ(nullptr, playable->GetLayerMixer());
    Frame(0.1f);
    // The console was last cleared before the second SetController, so this covers the parameter
    // and layer calls above as well as the frame. With no layers, even the refused index 0 logs
    // nothing.
    EXPECT_TRUE(console.Text().empty()) << "an unbound playable is silent";
}

TEST_F(AnimatorControllerPlayableTest, ParametersAnswerTheirCodes)
{
    AnimatorControllerPlayable* playable = Play(Compile(kLocomotion));
    ASSERT_TRUE(playable->IsBound());
    const uint32_t speed = Crc32Of("Speed"), act = Crc32Of("Act");
    const uint32_t lives = Crc32Of("Lives"), crouch = Crc32Of("Crouch");

    int32_t count = 0;
    EXPECT_EQ(kParameterDone, playable->GetInteger(lives, count));
    EXPECT_EQ(3, count);
    // Trigger writes are accepted by trigger and bool parameters but refused by an int, whose
    // default of 3 must survive the attempt.
    EXPECT_EQ(kParameterTypeMismatch, playable->SetTrigger(lives)) << "a trigger write to an int";
    EXPECT_EQ(kParameterDone, playable->GetInteger(lives, count));
    EXPECT_EQ(3, count) << "unchanged";
    EXPECT_EQ(kParameterDone, playable->SetTrigger(crouch));
    uint8_t flag = 0;
    EXPECT_EQ(kParameterDone, playable->GetBool(crouch, flag));
    EXPECT_EQ(1, flag);
    EXPECT_EQ(kParameterDone, playable->ResetTrigger(act));

    // Starts at 7 so that a getter leaving its output untouched on a type mismatch would be
    // noticed.
    float value = 7.0f;
    EXPECT_EQ(kParameterTypeMismatch, playable->GetFloat(lives, value));
    EXPECT_EQ(0.0f, value);
    EXPECT_EQ(kParameterNotFound, playable->GetFloat(Crc32Of("Missing"), value));
    const float half = 0.5f;
    EXPECT_EQ(kParameterDone, playable->SetFloat(speed, &half));
    EXPECT_EQ(kParameterDone, playable->GetFloat(speed, value));
    EXPECT_EQ(0.5f, value);
}

// No frame is run here: the default state can be queried as soon as the controller is bound.
TEST_F(AnimatorControllerPlayableTest, LayerQueries)
{
    AnimatorControllerPlayable* playable = Play(Compile(kLocomotion));
    EXPECT_EQ(1, playable->GetLayerCount());
    AnimationClipStateInfo info;
    EXPECT_TRUE(playable->GetLayerStateInfo(0, AnimatorControllerPlayable::kCurrentStateInfo, info));
    EXPECT_EQ(Crc32Of("Idle"), info.m_NameID);
    EXPECT_EQ(Crc32Of("Base.Idle"), info.m_FullPathID);
    EXPECT_FALSE(playable->GetLayerStateInfo(0, AnimatorControllerPlayable::kNextStateInfo, info)) << "no transition runs";
    // Slot 4 is one past kInterruptedStateInfo, the last valid slot, and is answered with false.
    EXPECT_FALSE(playable->GetLayerStateInfo(0, 4, info));
    EXPECT_FALSE(playable->IsInTransition(0));

    ConsoleCapture console;
    EXPECT_FALSE(playable->CheckLayerIndex(-1));
    EXPECT_TRUE(console.Contains("Invalid Layer Index '-1'"));
    console.Clear();
    // With a single layer, 1 is the first index out of range. The state query reports it with the
    // same message as CheckLayerIndex.
    EXPECT_FALSE(playable->GetLayerStateInfo(1, AnimatorControllerPlayable::kCurrentStateInfo, info));
    EXPECT_TRUE(console.Contains("Invalid Layer Index '1'"));
}

// A synchronized layer has no state machine of its own. It adds a second motion set to the one it
// follows, so the mixers are found at (0, 0) for Base and (0, 1) for Upper.
TEST_F(AnimatorControllerPlayableTest, SynchronizedLayerSharesTheStateMachine)
{
    AnimatorControllerPlayable* playable = Play(Compile(R"(
parameter Speed float
layer Base
state Idle clip=Idle default
state Walk clip=Walk
layer Upper weight=0.25 sync=Base
motion Idle clip=Action
motion Walk clip=Action
)"));
    ASSERT_TRUE(playable->IsBound());
    EXPECT_EQ(1u, playable->GetMemory().m_Constant->m_StateMachineCount);
    AnimationStateMachineMixerPlayable* base = playable->GetStateMachineMixer(0, 0);
    AnimationStateMachineMixerPlayable* upper = playable->GetStateMachineMixer(0, 1);
    ASSERT_NE(nullptr, base);
    ASSERT_NE(nullptr, upper);
    EXPECT_NE(base, upper);
    AnimationLayerMixerPlayable* layers = playable->GetLayerMixer();
    ASSERT_EQ(2, layers->GetInputCount());
    EXPECT_EQ(base, layers->GetInput(0).source);
    EXPECT_EQ(upper, layers->GetInput(1).source);
    // The text gives Base no weight, and it gets 1. The weights already stand on the mixer before
    // any frame has run.
    EXPECT_FLOAT_EQ(1.0f, layers->GetInputWeight(0));
    EXPECT_FLOAT_EQ(0.25f, layers->GetInputWeight(1)) << "the memory's layer weight";
    EXPECT_FLOAT_EQ(0.25f, layers->GetLayerWeight(1));
    EXPECT_EQ(playable, layers->GetOutput(0));
}

TEST_F(AnimatorControllerPlayableTest, LocomotionWalksActsOnceAndReturnsToIdle)
{
    AnimatorControllerPlayable* playable = Play(Compile(kLocomotion));
    TraverseAnimationMemory(*playable, context, kAllocateAnimationMemory);
    const uint32_t speed = Crc32Of("Speed"), act = Crc32Of("Act");
    Frame(0.1f);
    EXPECT_EQ(Crc32Of("Idle"), CurrentState(*playable));

    const float fast = 1.0f;
    playable->SetFloat(speed, &fast);
    // Two frames give the transition room to start and to finish before the state is read.
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_EQ(Crc32Of("Walk"), CurrentState(*playable));

    // Counted only once Walk is playing, so that allocations made while starting up or changing
    // state do not enter the comparison.
    const uint64_t threadRequests = GetThreadAllocationRequestCount();
    for (int i = 0; i < 5; ++i)
        Frame(0.1f);
    EXPECT_EQ(threadRequests, GetThreadAllocationRequestCount()) << "frames allocate nothing";

    playable->SetTrigger(act);
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_EQ(Crc32Of("Action"), CurrentState(*playable));
    // Starts at 1 so that the zero must come from the getter, which reads a trigger as a bool.
    uint8_t pending = 1;
    playable->GetBool(act, pending);
    EXPECT_EQ(0, pending) << "the transition consumed the trigger";
    // Speed has to drop before Action ends; at 1 the machine would leave Idle for Walk again and
    // the final checks would fail.
    const float slow = 0.0f;
    playable->SetFloat(speed, &slow);
    // The clip lasts 1 s and exit=1.0 means one full play. The two frames above and these six
    // reach at most 0.8 s, so Action still plays; the next six go up to 1.4 s, past its end.
    for (int i = 0; i < 6; ++i)
    {
        Frame(0.1f);
        EXPECT_EQ(Crc32Of("Action"), CurrentState(*playable)) << "played once, frame " << i;
    }
    for (int i = 0; i < 6; ++i)
        Frame(0.1f);
    EXPECT_EQ(Crc32Of("Idle"), CurrentState(*playable)) << "the action's end returns to Idle";
    // Two more seconds show that Idle is stable: the trigger is spent and Speed is 0, so no
    // transition can fire.
    for (int i = 0; i < 20; ++i)
        Frame(0.1f);
    EXPECT_EQ(Crc32Of("Idle"), CurrentState(*playable));
}

TEST_F(AnimatorControllerPlayableTest, CurveDrivenParameterFollowsTheCurveAndRefusesWrites)
{
    // The clips animate the animator's own "Value" attribute, which this controller has as a parameter.
    AnimatorControllerPlayable* playable = Play(Compile(R"(
parameter Value float
layer Base
state Idle clip=Idle default
)"));
    TraverseAnimationMemory(*playable, context, kAllocateAnimationMemory);
    ASSERT_NE(nullptr, playable->GetCurveControlledParameters());
    // An entry of 0 or more is the float binding that drives the parameter, while -1 would mean
    // that scripts may write it.
    EXPECT_GE(playable->GetCurveControlledParameters()[0], 0);
    // Lies outside the Idle clip's range of 0 to 1, so a write that slipped through could not be
    // mistaken for a curve value.
    const float outside = 9.0f;
    EXPECT_EQ(kParameterControlledByCurve, playable->SetFloat(Crc32Of("Value"), &outside));

    // The Idle curve rises from 0 to 1 in one second, so a step of 0.25 s should give 0.25. The
    // motion pass has to run before the parameter is read.
    Frame(0.25f);
    EvaluationParams params;
    AnimatorPassSettings settings;
    params.m_Settings = &settings;
    EvaluationTarget target {NewBuffer()};
    playable->EvaluateMotionPass(context, params, target);
    float value = 0.0f;
    EXPECT_EQ(kParameterDone, playable->GetFloat(Crc32Of("Value"), value));
    EXPECT_NEAR(0.25f, value, 1e-4f) << "the Idle curve at 0.25 s";
}

TEST_F(AnimatorControllerPlayableTest, RestoringAMemoryThatFitsReusesItsBlock)
{
    AnimatorControllerPlayable* playable = Play(Compile(kLocomotion));
    // Compacting comes before the pointer is taken, because it may move the memory, and in-place
    // restoring needs a single block.
    playable->CompactControllerMemory();
    const ControllerMemory* block = playable->GetMemory().m_ControllerMemory;
    ASSERT_NE(0u, playable->GetMemory().m_BlockSize);

    anvora::memory::HeapAllocator heap(kMemAnimation);
    uint64_t size = 0;
    ControllerMemory* recorded = CloneControllerMemory(*block, heap, size);
    ASSERT_NE(nullptr, recorded);
    // Index 2 is Action, a state the playable has not entered, so seeing it later proves that the
    // recording was taken over.
    recorded->m_StateMachineMemory[0]->m_CurrentStateIndex = 2;

    const uint64_t blockSize = playable->GetMemory().m_BlockSize;
    const uint64_t threadRequests = GetThreadAllocationRequestCount();
    playable->RestoreControllerMemory(*recorded);
    EXPECT_EQ(threadRequests, GetThreadAllocationRequestCount()) << "nothing is allocated";
    EXPECT_EQ(blockSize, playable->GetMemory().m_BlockSize);
    EXPECT_EQ(block, playable->GetMemory().m_ControllerMemory) << "restored in place";
    // The test never sets this flag; restoring does. While it is set, frame updates do not run the
    // state machines.
    EXPECT_TRUE(playable->GetMemory().m_ControllerMemory->m_InPlayback);
    EXPECT_EQ(Crc32Of("Action"), CurrentState(*playable));

    // Changing the recording to Walk after the restore must have no effect, since the playable
    // works on its own copy. Restoring a memory onto itself must leave it intact.
    recorded->m_StateMachineMemory[0]->m_CurrentStateIndex = 1;
    playable->RestoreControllerMemory(*playable->GetMemory().m_ControllerMemory);
    EXPECT_EQ(Crc32Of("Action"), CurrentState(*playable)) << "its own memory restores to itself";
    heap.Deallocate(recorded);
}

// A freshly bound controller has its records allocated one by one, shown by a block size of 0.
// Restoring replaces them with one block as large as the clone, and the recording remains the
// test's to free.
TEST_F(AnimatorControllerPlayableTest, RestoringIntoAMemoryMadeRecordByRecordMakesItOneBlock)
{
    AnimatorControllerPlayable* playable = Play(Compile(kLocomotion));
    ASSERT_EQ(0u, playable->GetMemory().m_BlockSize);
    anvora::memory::HeapAllocator heap(kMemAnimation);
    uint64_t size = 0;
    ControllerMemory* recorded = CloneControllerMemory(*playable->GetMemory().m_ControllerMemory, heap, size);
    ASSERT_NE(nullptr, recorded);
    recorded->m_StateMachineMemory[0]->m_CurrentStateIndex = 1;

    playable->RestoreControllerMemory(*recorded);
    EXPECT_EQ(size, playable->GetMemory().m_BlockSize);
    EXPECT_EQ(Crc32Of("Walk"), CurrentState(*playable));
    heap.Deallocate(recorded);
}

TEST_F(AnimatorControllerPlayableTest, EventsOfWeightlessLayersAndLeftStates)
{
    AnimationEvent event;
    // At 0.05 s the event falls inside the first frame of 0.1 s. Walk carries it too, so the
    // Silent layer passes it as well and only its zero weight keeps it out of the list.
    event.time = 0.05f;
    event.functionName = "Step";
    idle->m_Events.push_back(event);
    walk->m_Events.push_back(event);
    AnimatorControllerPlayable* playable = Play(Compile(R"(
parameter Go bool
layer Base
state Idle clip=Idle default
state Walk clip=Walk
transition Idle Walk duration=0.25 fixed when Go
layer Silent weight=0
state Still clip=Walk default
)"));
    TraverseAnimationMemory(*playable, context, kAllocateAnimationMemory);
    Frame(0.1f);
    AnimationClipEventList events(kMemAnimation);
    playable->CollectEvents(events, 1.0f);
    ASSERT_EQ(1u, events.size()) << "the weightless layer reports nothing";
    EXPECT_EQ(idle, events[0].m_Clip);

    const uint8_t go = 1;
    playable->SetBool(Crc32Of("Go"), &go);
    Frame(0.1f);
    ASSERT_TRUE(playable->IsInTransition(0));
    // The transition lasts 0.25 s, about three frames. The limit of five makes one that never ends
    // fail the test instead of hanging it. Clearing the list each time leaves only the events of
    // the frame in which the transition ended.
    for (int i = 0; i < 5 && playable->IsInTransition(0); ++i)
    {
        Frame(0.1f);
        events.clear();
        playable->CollectEvents(events, 1.0f);
    }
    ASSERT_FALSE(playable->IsInTransition(0));
    // Without this flag the loop would pass even if Idle were missing from the list. The state
    // just left must still be reported once, with weight 0.
    bool idleSeen = false;
    for (const AnimationClipEventInfo& info : events)
        if (info.m_Clip == idle)
        {
            idleSeen = true;
            EXPECT_EQ(0.0f, info.m_Weight) << "the state left closes its range";
        }
    EXPECT_TRUE(idleSeen);
}
}

namespace
{
// Each message is one bit, and its slot is 20 plus the bit's position: 1 gives 20 and 64 gives 26.
// Registration must come first, or the slots would have no names to compare.
TEST(StateMachineBehaviourMessagesTest, MessagesTakeSlotsTwentyToTwentySix)
{
    RegisterStateMachineBehaviourMessages();
    const char* const names[] = {"OnStateEnter", "OnStateExit", "OnStateUpdate", "OnStateMove", "OnStateIK", "OnStateMachineEnter", "OnStateMachineExit"};
    for (uint32_t bit = 0; bit < 7; ++bit)
    {
        EXPECT_EQ(20 + int32_t(bit), StateMachineMessageSlot(1u << bit));
        EXPECT_STREQ(names[bit], GetScriptMessageName(20 + int32_t(bit)));
    }
    // These are not single known messages: 0 has no bit, 3 has two, and 128 lies just past the
    // last one, 64.
    for (uint32_t message : {0u, 3u, 128u})
        EXPECT_EQ(-1, StateMachineMessageSlot(message)) << message;
}

// Covers both ways to get false. With the animator's flag off, the inline wrapper returns before
// the list is touched; with it on, the playables are examined but none has a behaviour to call.
TEST_F(AnimatorControllerPlayableTest, MessagesWithoutBehavioursLookAtNothing)
{
    AnimatorControllerPlayable* playable = Play(Compile(kLocomotion));
    Frame(0.1f);
    EXPECT_FALSE(playable->HasBehaviours());
    dynamic_array<AnimatorControllerPlayable*> playables(kMemAnimation);
    playables.push_back(playable);
    const uint64_t threadRequests = GetThreadAllocationRequestCount();
    EXPECT_FALSE(SendStateMachineMessages(playables, false, 7));
    EXPECT_EQ(threadRequests, GetThreadAllocationRequestCount()) << "the list is not copied";
    EXPECT_FALSE(SendStateMachineMessages(playables, true, 7)) << "no state has behaviours";
}
}
