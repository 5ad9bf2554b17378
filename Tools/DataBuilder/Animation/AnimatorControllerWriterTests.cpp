/*
 * Compiles small controller texts and checks the resulting constant field by field: parameters,
 * states, transitions, a shared machine and the exit selector. Another test feeds in faulty texts
 * and compares whole error messages, and the last one builds a controller object, writes it to
 * bytes and reads it back. A fixture holds the allocator and the compiled result, so references
 * taken in a test stay valid until that test ends.
 */
#include "Tools/DataBuilder/Animation/AnimatorControllerWriter.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Animation/Controllers/AnimatorController.h"
#include "Runtime/Animation/Blobs/ChainedAllocator.h"
#include "Runtime/Animation/Blobs/ControllerConstant.h"
#include "Runtime/Animation/Blobs/ValueArray.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"
#include "Runtime/Utilities/Crc32.h"

namespace
{
// Idle and Walk by speed, and a wave on a trigger from any state that returns to Idle at its end.
const char* const kLocomotion = R"(
# locomotion with one action
parameter Speed float
parameter Wave trigger
parameter Lives int 3
layer "Base Layer"
state Idle clip=Idle default
state Walk clip=Walk speed=1.5 tag=Moving
state Waving clip=Wave
transition Idle Walk duration=0.25 when Speed > 0.5
transition Walk Idle duration=0.25 when Speed < 0.5
transition any Waving duration=0.1 fixed interrupt=source-destination when Wave and Lives != 0
transition Waving Idle exit=1.0 duration=0.25
)";

// Takes the same CRC-32 steps as NameID in the source header, so expected ids can be written as
// readable names.
uint32_t ID(const char* name)
{
    return Crc32End(Crc32Update(Crc32Begin(), name, std::strlen(name)));
}

// GoogleTest makes a new fixture for each test, so each one starts with its own allocator and
// result.
class AnimatorControllerWriterTest : public ::testing::Test
{
protected:
    const ControllerConstant& Compile(const std::string& text)
    {
        std::string error;
        EXPECT_TRUE(CompileAnimatorController(text, m_Blob, m_Compiled, error)) << error;
        return *m_Compiled.constant;
    }

    std::string CompileError(const std::string& text)
    {
        std::string error;
        EXPECT_FALSE(CompileAnimatorController(text, m_Blob, m_Compiled, error));
        return error;
    }

    static const StateConstant& State(const ControllerConstant& constant, uint32_t machine, uint32_t state)
    {
        return *constant.m_StateMachineArray[machine]->m_StateConstantArray[state];
    }

    // The clip the state plays in a motion set, -1 for none.
    static int32_t ClipOf(const StateConstant& state, uint32_t motionSet)
    {
        // Two steps: the motion set picks a blend tree index, negative for none, and the first
        // node of that tree holds the clip index.
        const int32_t tree = state.m_BlendTreeConstantIndexArray[motionSet];
        return tree < 0 ? -1 : static_cast<int32_t>(state.m_BlendTreeConstantArray[tree]->m_NodeArray[0]->m_ClipID);
    }

    anvora::memory::ChainedAllocator m_Blob { 4096, kMemAnimation };
    CompiledAnimatorController m_Compiled;
};
}

TEST_F(AnimatorControllerWriterTest, ParametersStatesAndTransitionsCompile)
{
    const ControllerConstant& constant = Compile(kLocomotion);
    ASSERT_TRUE(IsControllerConstantValid(constant));
    // Clip indices follow first use, so Walk is clip 1 in the checks below.
    EXPECT_EQ((std::vector<std::string> { "Idle", "Walk", "Wave" }), m_Compiled.clipNames);

    const ValueArrayConstant& values = *constant.m_Values;
    // ASSERT ends the test here if the count differs, as the reads below would run past a shorter
    // array.
    ASSERT_EQ(3u, values.m_Count);
    EXPECT_EQ(ID("Speed"), values.m_ValueArray[0].m_ID);
    EXPECT_EQ(uint32_t(kTriggerType), values.m_ValueArray[1].m_Type);
    EXPECT_EQ(uint32_t(kIntType), values.m_ValueArray[2].m_Type);
    // Lives is the only int, so it takes slot 0 of the int values though it is the third
    // parameter. The trigger is the one entry counted among the bools.
    EXPECT_EQ(3, constant.m_DefaultValues->m_IntValues[0]);
    EXPECT_EQ(1u, constant.m_DefaultValues->m_BoolCount);

    ASSERT_EQ(1u, constant.m_LayerCount);
    EXPECT_EQ(ID("Base Layer"), constant.m_LayerArray[0]->m_Binding);
    EXPECT_EQ(1.0f, constant.m_LayerArray[0]->m_DefaultWeight);
    const StateMachineConstant& machine = *constant.m_StateMachineArray[0];
    ASSERT_EQ(3u, machine.m_StateConstantCount);
    EXPECT_EQ(0u, machine.m_DefaultState);

    const StateConstant& walk = State(constant, 0, 1);
    EXPECT_EQ(ID("Walk"), walk.m_NameID);
    EXPECT_EQ(ID("Base Layer.Walk"), walk.m_FullPathID);
    EXPECT_EQ(ID("Moving"), walk.m_TagID);
    EXPECT_EQ(1.5f, walk.m_Speed);
    EXPECT_EQ(1, ClipOf(walk, 0));
    EXPECT_EQ(1.0f, walk.m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_Duration);

    const TransitionConstant& toWalk = *State(constant, 0, 0).m_TransitionConstantArray[0];
    EXPECT_EQ(1u, toWalk.m_DestinationState);
    EXPECT_FALSE(toWalk.m_HasExitTime);
    EXPECT_EQ(0.25f, toWalk.m_TransitionDuration);
    const ConditionConstant& faster = *toWalk.m_ConditionConstantArray[0];
    // Mode 3 is greater-than. The id may lose digits as a float, but both sides are rounded alike,
    // so the vectors still compare equal.
    EXPECT_EQ((std::vector<float> { 3.0f, float(ID("Speed")), 0.5f }), (std::vector<float> { float(faster.m_ConditionMode), float(faster.m_EventID), faster.m_EventThreshold }));

    ASSERT_EQ(1u, machine.m_AnyStateTransitionConstantCount);
    const TransitionConstant& wave = *machine.m_AnyStateTransitionConstantArray[0];
    EXPECT_EQ(2u, wave.m_DestinationState);
    EXPECT_TRUE(wave.m_HasFixedDuration);
    // 3 is the position of source-destination in the parser's table, counted from none as 0.
    EXPECT_EQ(3, wave.m_InterruptionSource);
    ASSERT_EQ(2u, wave.m_ConditionConstantCount);
    EXPECT_EQ(1u, wave.m_ConditionConstantArray[0]->m_ConditionMode);
    EXPECT_EQ(7u, wave.m_ConditionConstantArray[1]->m_ConditionMode);

    const TransitionConstant& back = *State(constant, 0, 2).m_TransitionConstantArray[0];
    // The exit option sets both the flag and the time, and without "when" the transition has no
    // conditions at all.
    EXPECT_TRUE(back.m_HasExitTime);
    EXPECT_EQ(1.0f, back.m_ExitTime);
    EXPECT_EQ(0u, back.m_ConditionConstantCount);
    EXPECT_EQ(0u, back.m_DestinationState);

    // The any-state transition is named without a layer, while the path form of an ordinary
    // transition carries the layer at both ends.
    for (const char* name : { "Speed", "Base Layer", "Base Layer.Waving", "Moving", "AnyState -> Waving", "Base Layer.Waving -> Base Layer.Idle" })
        EXPECT_STREQ(name, m_Compiled.names.at(ID(name)).c_str());
}

TEST_F(AnimatorControllerWriterTest, ASynchronisedLayerGivesTheSharedMachineASecondMotionSet)
{
    const ControllerConstant& constant = Compile(std::string(kLocomotion) + R"(
layer Arms sync="Base Layer" weight=0.5 additive timing
motion Walk clip=SwingArms
)");
    ASSERT_TRUE(IsControllerConstantValid(constant));
    ASSERT_EQ(2u, constant.m_LayerCount);
    // Two layers but one machine: the second layer adds a motion set, not a machine of its own.
    ASSERT_EQ(1u, constant.m_StateMachineCount);
    const LayerConstant& arms = *constant.m_LayerArray[1];
    EXPECT_EQ(0u, arms.m_StateMachineIndex);
    EXPECT_EQ(1u, arms.m_StateMachineSynchronizedLayerIndex);
    EXPECT_EQ(1, arms.m_LayerBlendingMode);
    EXPECT_EQ(0.5f, arms.m_DefaultWeight);
    EXPECT_TRUE(arms.m_SyncedLayerAffectsTiming);
    EXPECT_EQ(2u, constant.m_StateMachineArray[0]->m_SynchronizedLayerCount);
    // SwingArms is the fourth clip to be named, index 3, and sits in Walk's second slot. Idle has
    // no motion line, so its second slot stays -1 while its first keeps clip 0.
    EXPECT_EQ(3, ClipOf(State(constant, 0, 1), 1));
    EXPECT_EQ(-1, ClipOf(State(constant, 0, 0), 1));
    EXPECT_EQ(0, ClipOf(State(constant, 0, 0), 0));
}

TEST_F(AnimatorControllerWriterTest, AnExitLeadsThroughTheRoutesThenTheDefaultState)
{
    const ControllerConstant& constant = Compile(R"(
parameter Run bool
layer Base
state Start clip=A
state Home clip=B default
state Track clip=C
transition Start exit exit=0.9
entry Track when Run
)");
    ASSERT_TRUE(IsControllerConstantValid(constant));
    const StateMachineConstant& machine = *constant.m_StateMachineArray[0];
    // A transition to exit carries the selector value here instead of the index of a state.
    EXPECT_EQ(uint32_t(kSelectorStateDestination), State(constant, 0, 0).m_TransitionConstantArray[0]->m_DestinationState);
    ASSERT_EQ(1u, machine.m_SelectorStateConstantCount);
    const SelectorStateConstant& exit = *machine.m_SelectorStateConstantArray[0];
    EXPECT_FALSE(exit.m_IsEntry);
    // One declared route plus one the compiler adds for the default state, which comes last and
    // has no condition, so the selector still leads somewhere when Run is false. Track is state 2,
    // and Home, marked default, is state 1.
    ASSERT_EQ(2u, exit.m_TransitionConstantCount);
    EXPECT_EQ(2u, exit.m_TransitionConstantArray[0]->m_Destination);
    EXPECT_EQ(1u, exit.m_TransitionConstantArray[0]->m_ConditionConstantCount);
    EXPECT_EQ(1u, exit.m_TransitionConstantArray[1]->m_Destination);
    EXPECT_EQ(0u, exit.m_TransitionConstantArray[1]->m_ConditionConstantCount);
}

TEST_F(AnimatorControllerWriterTest, MistakesNameTheirLine)
{
    // The expected text is the whole message. The cases reach both stages: a bad number stops the
    // parser, while the unknown state B parses and is found only when names are resolved. The last
    // two concern the text as a whole and so carry no line.
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        { "state Idle clip=A", "line 1: a layer must come first" },
        { "layer L\nstate A\nfly A", "line 3: unknown statement \"fly\"" },
        { "parameter P float\nlayer L\nstate A\ntransition A A when P == 1", "line 4: parameter \"P\" cannot be tested so" },
        { "parameter P bool\nlayer L\nstate A\ntransition A A when !P and", "line 4: conditions are joined by \"and\"" },
        { "layer L\nstate A\ntransition A B", "line 3: unknown state" },
        { "layer L\nstate A\ntransition A A when Q", "line 3: unknown parameter \"Q\"" },
        { "layer L\nstate A\ntransition A A duration=soon", "line 3: \"duration\" needs a number" },
        { "parameter P colour", "line 1: unknown parameter type \"colour\"" },
        { "layer L\nstate A\nstate A", "line 3: state \"A\" is declared twice" },
        { "layer L\nstate exit", "line 2: \"exit\" names no state: it is a transition's end" },
        { "layer L sync=M", "line 1: layer \"M\" to synchronise with is not declared before" },
        { "layer L", "layer \"L\" has no state" },
        { "", "a controller needs a layer" },
    };
    for (const auto& item : cases)
        EXPECT_EQ(item.error, CompileError(item.text)) << item.text;
    // The blob is shared by every case above, so a block taken by any one failing text would show
    // here; names must be resolved before anything is built.
    EXPECT_EQ(nullptr, m_Blob.GetFirstBlock());
}

// The controller object carries the constant, its names and its clips, and writes and reads back.
TEST_F(AnimatorControllerWriterTest, TheControllerObjectHoldsTheCompiledTextAndItsClips)
{
    const std::map<std::string, PPtr<AnimationClip> > clips = {
        { "Idle", PPtr<AnimationClip>(InstanceID(501)) }, { "Walk", PPtr<AnimationClip>(InstanceID(502)) }, { "Wave", PPtr<AnimationClip>(InstanceID(503)) } };
    std::string error;
    // Only Idle is supplied, so the second clip name, Walk, is the first one missing and the one
    // reported.
    EXPECT_EQ(nullptr, CreateAnimatorController("Broken", kLocomotion, { { "Idle", clips.at("Idle") } }, error));
    EXPECT_EQ("no clip \"Walk\"", error);

    AnimatorController* controller = CreateAnimatorController("Hero", kLocomotion, clips, error);
    ASSERT_NE(nullptr, controller);
    EXPECT_STREQ("Hero", controller->GetName());
    ASSERT_EQ(3u, controller->GetAnimationClips().size());
    // The object's list is in clip index order: Walk is index 1 and was given id 502.
    EXPECT_EQ(502, controller->GetAnimationClips()[1].GetInstanceID());
    EXPECT_STREQ("Base Layer.Walk", controller->StringFromID(ID("Base Layer.Walk")).c_str());

    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(*controller);
    // A second, new object takes the bytes, so the constant checked next can only come from what
    // was written.
    AnimatorController* read = static_cast<AnimatorController*>(
        Object::Produce(&AnimatorController::s_TypeRecord, &AnimatorController::s_TypeRecord, 0, kMemAnimation, kCreateObjectDefault));
    EXPECT_TRUE(ReadBinaryBytes(*read, bytes));
    const ControllerConstant* constant = read->GetControllerConstant(1);
    ASSERT_NE(nullptr, constant);
    EXPECT_TRUE(IsControllerConstantValid(*constant));
    EXPECT_EQ(ID("Base Layer.Waving"), constant->m_StateMachineArray[0]->m_StateConstantArray[2]->m_FullPathID);
    // The recorded size is enough for the read constant to fit in one block.
    EXPECT_EQ(nullptr, read->GetAllocator().GetFirstBlock()->next);
    // The test made both objects and so has to destroy both.
    Object::DestroySingleObject(read);
    Object::DestroySingleObject(controller);
}
