/*
 * Exercises an AnimatorController from outside: what its stored form keeps, how behaviour ranges
 * resolve, when the binding set is built and what cleanup leaves behind. The tests fill tables
 * through the mutable getters, then serialize, awake or clean up the controller and look at the
 * result. Describe flattens a controller into one line of text, so the serializer and cleanup
 * tests can cover the whole state at once. Where clip links or binding sets matter, AwakeFromLoad
 * has to run first, since the tests expect the links and the set only after it.
 */
#include "Runtime/Animation/Controllers/AnimatorController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>

#include "Runtime/Animation/Controllers/AnimatorControllerTestFixture.h"
#include "Runtime/Animation/Bindings/ControllerBindingSet.h"
#include "Runtime/Testing/Serialization/ObjectRoundTrip.h"

namespace
{
class AnimatorControllerAssetTest : public AnimatorControllerTest
{
protected:
    AnimatorController* MakeEmpty() { return Make<AnimatorController>(); }

    // Everything the stored form carries, as text.
    static std::string Describe(AnimatorController& controller)
    {
        // Sections are separated by '|' in a fixed order: name, names by id, clips, ranges with
        // indices, behaviours, threading flag, layer count. The cleanup test compares against a
        // literal in this layout, so a new section has to be added there too.
        std::ostringstream text;
        text << controller.GetName() << '|';
        for (const auto& [id, name] : controller.GetTOS())
            text << id << '=' << name.c_str() << ',';
        text << '|';
        for (InstanceID id : IDs(controller.GetAnimationClips()))
            text << id << ',';
        text << '|';
        // Ranges and the index list share one section. The data of the serializer test gives
        // "3/0:0+2,9/1:2+1," followed by "1,0,1,".
        for (const StateBehaviourRange& range : controller.GetStateMachineBehaviourVectorDescription()->m_StateMachineBehaviourRanges)
            text << range.first.m_StateID << '/' << range.first.m_LayerIndex << ':' << range.second.m_StartIndex << '+' << range.second.m_Count << ',';
        for (uint32_t index : controller.GetStateMachineBehaviourVectorDescription()->m_StateMachineBehaviourIndices)
            text << index << ',';
        text << '|';
        // Behaviours are written by id and not resolved, so ids without a live object can be
        // compared as well.
        for (const PPtr<MonoBehaviour>& behaviour : *controller.GetStateMachineBehaviours())
            text << behaviour.GetInstanceID() << ',';
        const ControllerConstant* constant = controller.GetControllerConstant(1);
        // A missing constant prints -1 and an empty one prints 0, which keeps the two states apart
        // in the text.
        text << '|' << controller.GetMultiThreadedStateMachine() << '|' << (constant != nullptr ? int(constant->m_LayerCount) : -1);
        return text.str();
    }

    static void AddRange(StateMachineBehaviourVectorDescription& description, uint32_t state, int32_t layer, uint32_t start, uint32_t count)
    {
        StateBehaviourRange range;
        range.first.m_StateID = state;
        range.first.m_LayerIndex = layer;
        range.second.m_StartIndex = start;
        range.second.m_Count = count;
        description.m_StateMachineBehaviourRanges.push_back(range);
    }

    static bool InAllocator(const anvora::memory::ChainedAllocator& allocator, const void* pointer)
    {
        const uint8_t* address = static_cast<const uint8_t*>(pointer);
        // Walks the chain of blocks and tests the address against the full capacity of each, not
        // just the part in use. The end is exclusive, so an address right behind one block does
        // not count as inside it.
        for (const anvora::memory::ChainedAllocator::Block* block = allocator.GetFirstBlock(); block != nullptr; block = block->next)
        {
            if (address >= block->dataStart && address < block->dataStart + block->capacity)
                return true;
        }
        return false;
    }
};
}

TEST_F(AnimatorControllerAssetTest, EveryTableSurvivesEverySerializer)
{
    AnimatorController* controller = MakeController({ MakeClip(), MakeClip() });
    controller->SetName("Locomotion");
    // The keys go in as 7, then 3, so the test does not depend on names being added in ascending
    // order.
    controller->GetMutableTOS()[7] = "Speed";
    controller->GetMutableTOS()[3] = "Base Layer.Idle";
    StateMachineBehaviourVectorDescription& description = controller->GetMutableStateMachineBehaviourVectorDescription();
    // The first range takes index entries 0 and 1, which name behaviours 1 and 0; the second takes
    // entry 2, which names behaviour 1 again. Order and repeats in the index list therefore both
    // have to survive.
    AddRange(description, 3, 0, 0, 2);
    AddRange(description, 9, 1, 2, 1);
    description.m_StateMachineBehaviourIndices.push_back(1);
    description.m_StateMachineBehaviourIndices.push_back(0);
    description.m_StateMachineBehaviourIndices.push_back(1);
    controller->GetMutableStateMachineBehaviours().push_back(PPtr<MonoBehaviour>(InstanceID(4242)));
    controller->GetMutableStateMachineBehaviours().push_back(PPtr<MonoBehaviour>(InstanceID(4244)));
    // A freshly read controller answers true by default, as the next test shows, so only false can
    // reveal a flag that was not stored.
    controller->SetMultiThreadedStateMachine(false);

    CheckObjectThroughEverySerializer(*controller, [] { return Produce<AnimatorController>(); }, Describe);
}

// A controller without a constant (size 0) writes an empty one and reads one back.
TEST_F(AnimatorControllerAssetTest, AControllerWithoutConstantReadsAnEmptyOne)
{
    AnimatorController* empty = MakeEmpty();
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(*empty);
    // Asked after the write, so this checks the state in which writing leaves the source
    // controller.
    ASSERT_NE(nullptr, empty->GetControllerConstant(0));

    AnimatorController* read = MakeEmpty();
    ASSERT_TRUE(ReadBinaryBytes(*read, bytes));
    const ControllerConstant* constant = read->GetControllerConstant(1);
    ASSERT_NE(nullptr, constant);
    EXPECT_EQ(0u, constant->m_LayerCount);
    EXPECT_EQ(0u, constant->m_StateMachineCount);
    EXPECT_TRUE(read->GetMultiThreadedStateMachine());
}

// Edits the written bytes by hand to get a repeated key, because the map behind GetTOS cannot hold
// one. The pairs 5=A and 7=B become 5=A and 5=B, and reading must keep A.
TEST_F(AnimatorControllerAssetTest, ARepeatedStoredNameKeepsTheFirstText)
{
    AnimatorController* controller = MakeEmpty();
    controller->GetMutableTOS()[5] = "A";
    controller->GetMutableTOS()[7] = "B";
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(*controller);
    // Turn the stored key 7 (followed by the one-character "B") into a second 5.
    const uint8_t second[] = { 7, 0, 0, 0, 1, 0, 0, 0, 'B' };
    // The pattern is a four-byte little-endian key, a four-byte length of 1 and the character.
    // Matching all nine bytes avoids hitting a stray 7 elsewhere in the data.
    uint8_t* found = std::search(bytes.begin(), bytes.end(), std::begin(second), std::end(second));
    // Must stop the test here, since the next line writes through the pointer and the end of the
    // buffer is not writable.
    ASSERT_NE(bytes.end(), found);
    *found = 5;

    AnimatorController* read = MakeEmpty();
    ASSERT_TRUE(ReadBinaryBytes(*read, bytes));
    EXPECT_EQ(1u, read->GetTOS().size());
    // Id 5 keeps its first text, 6 was never stored, and 7 vanished when its key was overwritten.
    // Unknown ids answer an empty string.
    EXPECT_STREQ("A", read->StringFromID(5).c_str());
    EXPECT_STREQ("", read->StringFromID(6).c_str());
    EXPECT_STREQ("", read->StringFromID(7).c_str());
}

TEST_F(AnimatorControllerAssetTest, BehaviourEntriesPastTheListNameNone)
{
    StateMachineBehaviourVectorDescription description;
    AddRange(description, 3, 0, 0, 3);
    AddRange(description, 3, 1, 3, 1);
    AddRange(description, 8, -1, 3, 2);   // runs past the index list
    for (uint32_t index : { 0u, 5u, 1u, 2u })
        description.m_StateMachineBehaviourIndices.push_back(index);

    // Collects the behaviour positions reported for one state and layer. The 2 is the number of
    // behaviours, so the valid positions are 0 and 1.
    const auto behavioursOf = [&](uint32_t state, int32_t layer) {
        std::vector<uint32_t> positions;
        description.ForEachBehaviour(state, layer, 2, [&](uint32_t position) { positions.push_back(position); });
        return positions;
    };
    // Entries 0 to 2 of the index list hold 0, 5 and 1. The 5 is skipped without ending the walk,
    // so the 1 behind it is still reported.
    EXPECT_EQ((std::vector<uint32_t> { 0, 1 }), behavioursOf(3, 0));
    EXPECT_EQ((std::vector<uint32_t> {}), behavioursOf(3, 1));   // 2 is the behaviour count
    // The range asks for entries 3 and 4 of a list of four. Entry 3 holds 2, which is past the
    // behaviours too, so nothing is reported.
    EXPECT_EQ((std::vector<uint32_t> {}), behavioursOf(8, -1));
    // State 3 has ranges for layers 0 and 1 only; state and layer must both match.
    EXPECT_EQ((std::vector<uint32_t> {}), behavioursOf(3, 2));
    EXPECT_EQ(nullptr, description.FindRange(4, 0));
}

TEST_F(AnimatorControllerAssetTest, AwakeBuildsTheBindingSetInTheBlobOnceAndOnlyWithAConstant)
{
    AnimatorController* withoutConstant = MakeController({ MakeClip() }, false);
    withoutConstant->AwakeFromLoad(0);
    EXPECT_EQ(nullptr, withoutConstant->GetBindingSet());

    AnimationClip* walk = MakeClip();
    // The null clip checks that an empty slot keeps its place in the binding table, so that clip
    // indices do not shift.
    AnimatorController* controller = MakeController({ walk, nullptr });
    controller->AwakeFromLoad(0);
    const ControllerBindingSet* set = controller->GetBindingSet();
    ASSERT_NE(nullptr, set);
    // The set must lie in the controller's own allocator, and cleanup is later expected to leave
    // that allocator without blocks.
    EXPECT_TRUE(InAllocator(controller->GetAllocator(), set));
    ASSERT_EQ(2u, set->table->clipCount);
    EXPECT_EQ(walk, set->table->clips[0].clip);
    EXPECT_EQ(nullptr, set->table->clips[1].clip);
    EXPECT_EQ(1u, walk->GetUserList().GetSize());

    // A second awake must return the same set and must not link the clip twice, or one clip change
    // would reach the controller two times.
    controller->AwakeFromLoad(0);
    EXPECT_EQ(set, controller->GetBindingSet());
    EXPECT_EQ(1u, walk->GetUserList().GetSize());
}

TEST_F(AnimatorControllerAssetTest, AChangedOrDeletedClipReachesTheUsers)
{
    AnimationClip* walk = MakeClip();
    AnimatorController* controller = MakeController({ walk });
    controller->AwakeFromLoad(0);
    // Watching starts after the awake, so the counts below come from the clip alone.
    ControllerChangeCounter* user = Watch(*controller);

    walk->NotifyUsers(kDidModifyMotion);
    EXPECT_EQ(1, user->received);
    // Cleaning up the clip sends its own message while the clip object still exists, which raises
    // the count from 1 to 2.
    walk->CleanupBeforeDestroy();
    EXPECT_EQ(2, user->received);
}

TEST_F(AnimatorControllerAssetTest, CleanupEmptiesEveryTableAndKeepsTheName)
{
    AnimatorController* controller = MakeController({ MakeClip() });
    controller->SetName("Doomed");
    controller->GetMutableTOS()[1] = "Idle";
    AddRange(controller->GetMutableStateMachineBehaviourVectorDescription(), 1, 0, 0, 1);
    controller->GetMutableStateMachineBehaviourVectorDescription().m_StateMachineBehaviourIndices.push_back(0);
    controller->GetMutableStateMachineBehaviours().push_back(PPtr<MonoBehaviour>(InstanceID(77)));
    controller->SetMultiThreadedStateMachine(false);
    controller->AwakeFromLoad(0);
    ControllerChangeCounter* user = Watch(*controller);

    // Runs the cleanup without freeing the object, so the emptied tables can still be queried
    // below.
    controller->CleanupBeforeDestroy();
    EXPECT_EQ(1, user->received);
    EXPECT_FALSE(user->node.IsConnected());
    EXPECT_EQ(nullptr, controller->GetControllerConstant(1));
    EXPECT_EQ(nullptr, controller->GetBindingSet());
    EXPECT_EQ(nullptr, controller->GetAllocator().GetFirstBlock());
    // The five bars in a row stand for four empty sections. The flag is back at its default of 1
    // although it was set to false, and -1 shows that the constant is gone.
    EXPECT_EQ("Doomed|||||1|-1", Describe(*controller));
    EXPECT_EQ(0u, controller->GetDependencies().GetSize());
}
