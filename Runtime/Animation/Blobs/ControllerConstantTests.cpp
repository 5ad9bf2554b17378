/*
 * Builds controller constants by hand and checks how they are stored, read, validated and freed.
 * MakeController fills a holder whose serialization goes through TransferControllerConstant; the
 * tests then compare the constant read back with the literals it was built from. For older
 * layouts, a second family of structs writes former field names and versions, and a converting
 * read turns those bytes into current records. The stored versions are file-wide variables, so a
 * test sets them before writing and puts them back afterwards. The validation tests damage a good
 * constant in one place and expect it to be refused; the last test checks teardown by counting
 * live blocks.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Animation/Blobs/ChainedAllocator.h"
#include "Runtime/Animation/Blobs/ControllerConstant.h"
#include "Runtime/Animation/Blobs/LiveBlockAllocator.h"
#include "Runtime/Animation/Blobs/ValueArray.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Serialization/SerializationTestUtilities.h"

using anvora::memory::ChainedAllocator;

namespace
{
// Holds a controller constant as a controller does: its blob allocator, size and constant.
struct ControllerHolder
{
    // The records that constant points to live in this allocator's memory, so the holder has no
    // teardown of its own and constant must not be used once the holder is gone.
    ChainedAllocator allocator { 4096, kMemAnimation };
    uint32_t size = 0;
    ControllerConstant* constant = nullptr;

    static const char* GetTypeString() { return "ControllerHolder"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TransferControllerConstant(transfer, size, constant, allocator); }
};

template<class R>
R* NewRecord(RuntimeBaseAllocator& allocator)
{
    return NewRuntimeRecord<R>(allocator, alignof(R));
}

// count slots, each pointing at a fresh record.
template<class R>
R** SetRecords(uint32_t& count, OffsetPtr<OffsetPtr<R> >& array, uint32_t records, RuntimeBaseAllocator& allocator)
{
    // There is one such array per record type, shared by all calls for that type: the next call
    // with the same R overwrites it. Callers take the pointers they need before that, and records
    // must not exceed 8.
    static R* made[8];
    OffsetPtr<R>* slots = static_cast<OffsetPtr<R>*>(allocator.Allocate(sizeof(OffsetPtr<R>) * records, 8));
    for (uint32_t i = 0; i < records; ++i)
    {
        // Allocate gives raw storage, so each slot is constructed at its final place before Set is
        // called on it.
        new (&slots[i]) OffsetPtr<R>();
        made[i] = NewRecord<R>(allocator);
        slots[i].Set(made[i]);
    }
    // Count and array are set together, because readers of these records rely on the count alone
    // to know how far the array goes.
    count = records;
    array.Set(slots);
    return made;
}

// Copies the values into a bare array in the allocator. The length is not stored with it, so the
// caller has to set the matching count field itself.
template<class T>
T* Values(std::initializer_list<T> values, RuntimeBaseAllocator& allocator)
{
    T* stored = static_cast<T*>(allocator.Allocate(sizeof(T) * values.size(), 4));
    std::copy(values.begin(), values.end(), stored);
    return stored;
}

// One layer over one state machine of two states; the first state has a transition with a
// condition to a selector and a blend tree of a 1D root over a clip leaf.
ControllerConstant* MakeController(ControllerHolder& holder)
{
    RuntimeBaseAllocator& a = holder.allocator;
    ControllerConstant* c = NewRecord<ControllerConstant>(a);
    LayerConstant* layer = SetRecords(c->m_LayerCount, c->m_LayerArray, 1, a)[0];
    // The values set from here on mostly differ from the defaults of their fields (additive
    // instead of 0, weight 0.5 instead of 0), so a field lost in a round trip shows up as its
    // default.
    layer->m_LayerBlendingMode = 1;
    layer->m_DefaultWeight = 0.5f;
    layer->m_BodyMask.word2 = 7;
    StateMachineConstant* machine = SetRecords(c->m_StateMachineCount, c->m_StateMachineArray, 1, a)[0];
    // With the two states made below, 1 is the highest valid default state; 2 would already be
    // refused.
    machine->m_DefaultState = 1;
    machine->m_SynchronizedLayerCount = 2;
    StateConstant** states = SetRecords(machine->m_StateConstantCount, machine->m_StateConstantArray, 2, a);
    StateConstant* first = states[0];
    StateConstant* second = states[1];
    first->m_PathID = 42;
    first->m_Speed = 2.0f;
    first->m_CycleOffset = 0.5f;
    first->m_Loop = true;
    second->m_IKOnFeet = false;
    TransitionConstant* transition = SetRecords(first->m_TransitionConstantCount, first->m_TransitionConstantArray, 1, a)[0];
    // Exactly 30000 means selector state 0, so the constant is valid only because one selector is
    // added to the same machine below. 30001 would name a second one.
    transition->m_DestinationState = kSelectorStateDestination;
    transition->m_HasFixedDuration = true;
    transition->m_InterruptionSource = 3;
    ConditionConstant* condition = SetRecords(transition->m_ConditionConstantCount, transition->m_ConditionConstantArray, 1, a)[0];
    condition->m_ConditionMode = 3;
    condition->m_EventThreshold = 0.25f;
    SelectorStateConstant* selector = SetRecords(machine->m_SelectorStateConstantCount, machine->m_SelectorStateConstantArray, 1, a)[0];
    selector->m_IsEntry = true;
    SelectorTransitionConstant* exit = SetRecords(selector->m_TransitionConstantCount, selector->m_TransitionConstantArray, 1, a)[0];
    // A selector's destination here is a plain state position: 1 is the second state.
    exit->m_Destination = 1;
    first->m_BlendTreeConstantIndexCount = 1;
    // The single entry 0 picks the first tree of this state's own blend-tree array, so that array
    // must hold at least one tree.
    first->m_BlendTreeConstantIndexArray.Set(Values<int32_t>({0}, a));
    BlendTreeConstant* tree = SetRecords(first->m_BlendTreeCount, first->m_BlendTreeConstantArray, 1, a)[0];
    BlendTreeNodeConstant** nodes = SetRecords(tree->m_NodeCount, tree->m_NodeArray, 2, a);
    nodes[0]->m_ChildCount = 1;
    // The root's one child is node 1 of the same tree. The index counts from the start of the node
    // array, not from the root.
    nodes[0]->m_ChildIndices.Set(Values<uint32_t>({1}, a));
    nodes[0]->m_Blend1dData.Set(NewRecord<Blend1dDataConstant>(a));
    // The root keeps blend type 0, which is one-dimensional, so its one child needs a threshold; a
    // count of 0 here makes the whole constant invalid.
    nodes[0]->m_Blend1dData->m_ChildCount = 1;
    nodes[0]->m_Blend1dData->m_ChildThresholdArray.Set(Values<float>({0.75f}, a));
    nodes[1]->m_ClipID = 3;
    // The leaf has no children and keeps blend type 0, yet carries 2D data, so the round trip also
    // covers position arrays. Validation accepts the unused data.
    nodes[1]->m_Blend2dData.Set(NewRecord<Blend2dDataConstant>(a));
    nodes[1]->m_Blend2dData->m_ChildPositionCount = 1;
    nodes[1]->m_Blend2dData->m_ChildPositionArray.Set(Values<Vector2f>({Vector2f(1.0f, -1.0f)}, a));
    // The description comes first because the default values are created from it: two floats
    // described here give two float slots, of which index 1 is the last.
    c->m_Values.Set(CreateValueArrayConstant(kFloatType, 2, a));
    c->m_Values->m_ValueArray[1].m_ID = 99;
    c->m_DefaultValues.Set(CreateValueArray(c->m_Values.Get(), a));
    c->m_DefaultValues->m_FloatValues[1] = 1.5f;
    holder.constant = c;
    return c;
}

// Looks only in the first state machine and checks neither pointers nor the index, so tests first
// assert that the constant was read properly.
const StateConstant& State(const ControllerConstant& c, uint32_t index)
{
    return *c.m_StateMachineArray[0]->m_StateConstantArray[index];
}

// Reaches into the first tree of state 0, the tree that both MakeController and the older layouts
// fill.
const BlendTreeNodeConstant& Node(const ControllerConstant& c, uint32_t index)
{
    return *State(c, 0).m_BlendTreeConstantArray[0]->m_NodeArray[index];
}
}

TEST(ControllerConstantStream, AnEmptyConstantStillCarriesItsValues)
{
    ControllerHolder holder;
    holder.constant = NewRecord<ControllerConstant>(holder.allocator);
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(holder);
    // Size, layer count, machine count, the value constant's count, the value array's six counts.
    EXPECT_EQ(4u + 4u + 4u + 4u + 24u, bytes.size());
    // The test never sets these two pointers. Finding them set after the write shows that writing
    // adds the missing records to the source constant itself, not just to the bytes.
    EXPECT_FALSE(holder.constant->m_Values.IsNull());
    EXPECT_FALSE(holder.constant->m_DefaultValues.IsNull());
    ControllerHolder read;
    ASSERT_TRUE(ReadBinaryBytes(read, bytes));
    EXPECT_EQ(0u, read.constant->m_LayerCount);
    EXPECT_FALSE(read.constant->m_DefaultValues.IsNull());
}

TEST(ControllerConstantStream, EveryRecordTravelsThroughEverySerializer)
{
    ControllerHolder source;
    MakeController(source);
    // The source is ignored: the constant read back is compared with the literals from
    // MakeController, so a change to the source made by writing cannot hide a loss.
    CheckThroughEverySerializer(source, [](const ControllerHolder&, const ControllerHolder& actual) {
        const ControllerConstant& c = *actual.constant;
        // The lines below follow nested pointers without checks. A constant refused on reading
        // would be empty, and this assertion leaves the lambda before they touch it.
        ASSERT_TRUE(IsControllerConstantValid(c));
        const LayerConstant& layer = *c.m_LayerArray[0];
        EXPECT_EQ(1, layer.m_LayerBlendingMode);
        EXPECT_EQ(0.5f, layer.m_DefaultWeight);
        EXPECT_EQ(7u, layer.m_BodyMask.word2);
        // MakeController does not set this flag, so its default of true has to survive the trip
        // too, as do the exit time of 0.9 and the missing Y event further down.
        EXPECT_TRUE(layer.m_IKPass);
        // A null skeleton mask is written as an empty one.
        ASSERT_FALSE(layer.m_SkeletonMask.IsNull());
        EXPECT_EQ(0u, layer.m_SkeletonMask->m_Count);
        const StateMachineConstant& machine = *c.m_StateMachineArray[0];
        EXPECT_EQ(1u, machine.m_DefaultState);
        EXPECT_EQ(2u, machine.m_SynchronizedLayerCount);
        EXPECT_EQ(42u, State(c, 0).m_PathID);
        EXPECT_EQ(0.5f, State(c, 0).m_CycleOffset);
        // One flag is raised on state 0 and another lowered on state 1, so two states in the wrong
        // order would fail here.
        EXPECT_TRUE(State(c, 0).m_Loop && !State(c, 1).m_IKOnFeet);
        const TransitionConstant& transition = *State(c, 0).m_TransitionConstantArray[0];
        EXPECT_EQ(uint32_t(kSelectorStateDestination), transition.m_DestinationState);
        EXPECT_EQ(0.9f, transition.m_ExitTime);
        EXPECT_TRUE(transition.m_HasFixedDuration && transition.m_OrderedInterruption);
        EXPECT_EQ(3, transition.m_InterruptionSource);
        EXPECT_EQ(0.25f, transition.m_ConditionConstantArray[0]->m_EventThreshold);
        EXPECT_EQ(1u, machine.m_SelectorStateConstantArray[0]->m_TransitionConstantArray[0]->m_Destination);
        EXPECT_TRUE(machine.m_SelectorStateConstantArray[0]->m_IsEntry);
        EXPECT_EQ(0.75f, Node(c, 0).m_Blend1dData->m_ChildThresholdArray[0]);
        EXPECT_EQ(1u, Node(c, 0).m_ChildIndices[0]);
        EXPECT_EQ(kControllerNoIndex, Node(c, 0).m_BlendEventYID);
        EXPECT_EQ(3u, Node(c, 1).m_ClipID);
        EXPECT_EQ(-1.0f, Node(c, 1).m_Blend2dData->m_ChildPositionArray[0].y);
        EXPECT_EQ(99u, c.m_Values->m_ValueArray[1].m_ID);
        EXPECT_EQ(1.5f, c.m_DefaultValues->m_FloatValues[1]);
    });

    // The type tree is checked apart from the data, since converting reads depend on the type
    // names and versions it records.
    TypeTree tree;
    BuildTypeTree(source, tree);
    EXPECT_STREQ("int", FindTypeTreeNode(tree, "(int&)m_LayerBlendingMode").Type());
    // The walk goes from the array field to its element, an offset pointer, and one level further
    // in to the record. The position array below stops one step earlier because its elements are
    // stored directly.
    EXPECT_EQ(3, FindTypeTreeNode(tree, "m_StateConstantArray").Children().Children().Next().Children().GetNode().m_Version);
    EXPECT_STREQ("StateConstant", FindTypeTreeNode(tree, "m_StateConstantArray").Children().Children().Next().Children().Type());
    EXPECT_EQ(2, FindTypeTreeNode(tree, "m_NodeArray").Children().Children().Next().Children().GetNode().m_Version);
    // The mask picks out a single flag, so other flags on the element may change without failing
    // the test.
    EXPECT_EQ(0x200000, FindTypeTreeNode(tree, "m_ChildPositionArray").Children().Children().Next().GetNode().m_MetaFlag & 0x200000);
}

namespace
{
// An older controller layout, written by the same serializers: the converting read finds its
// fields by name, under former names, and upgrades by version.
// Type trees describe a default element of each array, so the stored versions are set here.
int16_t s_OldStateVersion = 2;
// Both versions are looked up during Transfer, so they must stay unchanged from the write until
// the type tree is built. Their resting value is 2.
int16_t s_OldNodeVersion = 2;

// Gives a value the stored shape of an offset pointer: a node named OffsetPtr with one field,
// data. The value is held directly, so the arrays below own their records and copy them whole.
template<class T>
struct StoredPointer
{
    T data;
    static const char* GetTypeString() { return "OffsetPtr"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.Transfer(data, "data"); }
};

struct OldNode
{
    uint32_t m_ClipID = 0;
    // Thresholds sit directly on the node here, while the current record keeps them in its 1D
    // blend data; the version 1 test expects them to be moved there.
    dynamic_array<float> m_ChildThresholdArray { kMemTempAlloc };
    static const char* GetTypeString() { return "BlendTreeNodeConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(s_OldNodeVersion);
        transfer.Transfer(m_ClipID, "m_ClipID");
        transfer.Transfer(m_ChildThresholdArray, "m_ChildThresholdArray");
    }
};

struct OldTree
{
    dynamic_array<StoredPointer<OldNode> > m_NodeArray { kMemTempAlloc };
    static const char* GetTypeString() { return "BlendTreeConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.Transfer(m_NodeArray, "m_NodeArray"); }
};

// Unlike the other records, leaves are stored in the state's array directly, without the offset
// pointer wrapper.
struct OldLeaf
{
    dynamic_array<uint32_t> m_IDArray { kMemTempAlloc };
    uint32_t m_IndexOffset = 0;
    static const char* GetTypeString() { return "LeafInfoConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_IDArray, "m_IDArray");
        transfer.Transfer(m_IndexOffset, "m_IndexOffset");
    }
};

// Stores nothing but the destination, so the remaining fields of a transition read from it must
// come from the defaults of TransitionConstant.
struct OldTransition
{
    uint32_t m_DestinationState = kControllerNoIndex;
    static const char* GetTypeString() { return "TransitionConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.Transfer(m_DestinationState, "m_DestinationState"); }
};

struct OldState
{
    dynamic_array<StoredPointer<OldTransition> > m_TransitionConstantArray { kMemTempAlloc };
    dynamic_array<StoredPointer<OldTree> > m_BlendTreeConstantArray { kMemTempAlloc };
    // The former name of the path ID: a version 1 state storing 77 here is expected to read back
    // with m_PathID 77.
    uint32_t m_ID = 0;
    // Deliberately not zero. A version 1 state must read back with 0, while versions 2 and 3 keep
    // the stored 0.5, and a default of 0 could not tell the two apart.
    float m_CycleOffset = 0.5f;
    dynamic_array<OldLeaf> m_LeafInfoArray { kMemTempAlloc };
    static const char* GetTypeString() { return "StateConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(s_OldStateVersion);
        transfer.Transfer(m_TransitionConstantArray, "m_TransitionConstantArray");
        transfer.Transfer(m_BlendTreeConstantArray, "m_BlendTreeConstantArray");
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_CycleOffset, "m_CycleOffset");
        transfer.Transfer(m_LeafInfoArray, "m_LeafInfoArray");
    }
};

struct OldMachine
{
    dynamic_array<StoredPointer<OldState> > m_StateConstantArray { kMemTempAlloc };
    static const char* GetTypeString() { return "StateMachineConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.Transfer(m_StateConstantArray, "m_StateConstantArray"); }
};

struct OldLayer
{
    // Ends up in m_StateMachineSynchronizedLayerIndex. The current m_StateMachineIndex is not
    // stored at all and keeps its default 0, which fits because ReadOld makes exactly one state
    // machine.
    uint32_t m_StateMachineMotionSetIndex = 4;
    static const char* GetTypeString() { return "LayerConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.Transfer(m_StateMachineMotionSetIndex, "m_StateMachineMotionSetIndex"); }
};

struct OldController
{
    // The former name of the layer array; the converting read fills m_LayerArray from it.
    dynamic_array<StoredPointer<OldLayer> > m_HumanLayerArray { kMemTempAlloc };
    dynamic_array<StoredPointer<OldMachine> > m_StateMachineArray { kMemTempAlloc };
    static const char* GetTypeString() { return "ControllerConstant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_HumanLayerArray, "m_HumanLayerArray");
        transfer.Transfer(m_StateMachineArray, "m_StateMachineArray");
    }
};

// Uses the type name and the two field names of the current holder, so the differences the
// converting read meets all lie inside the constant.
struct OldHolder
{
    uint32_t m_ControllerSize = 0;
    OldController m_Controller;
    static const char* GetTypeString() { return "ControllerHolder"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ControllerSize, "m_ControllerSize");
        transfer.Transfer(m_Controller, "m_Controller");
    }
};

OldNode MakeOldNode(uint32_t clipID)
{
    OldNode node;
    node.m_ClipID = clipID;
    return node;
}

// A leaf gives the clip ID at position i of its list the number offset + i, so the order of ids
// matters.
OldLeaf MakeLeaf(std::initializer_list<uint32_t> ids, uint32_t offset)
{
    OldLeaf leaf;
    for (uint32_t id : ids)
        leaf.m_IDArray.push_back(id);
    leaf.m_IndexOffset = offset;
    return leaf;
}

// An old controller of one layer and one state machine holding state.
void ReadOld(const OldState& state, ControllerHolder& read)
{
    OldHolder old;
    old.m_Controller.m_HumanLayerArray.push_back(StoredPointer<OldLayer> {});
    StoredPointer<OldMachine> machine;
    machine.data.m_StateConstantArray.push_back(StoredPointer<OldState> { state });
    old.m_Controller.m_StateMachineArray.push_back(machine);
    // The bytes and the type tree describing them come from the same object under the same version
    // settings; if the two disagreed, the converting read would misread the data.
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(old);
    TypeTree tree;
    BuildTypeTree(old, tree);
    EXPECT_TRUE(ReadConvertingBytes(read, bytes, tree));
}

// Lists the clips in node order, so a comparison also notices nodes that changed places.
std::vector<uint32_t> ClipIDs(const ControllerConstant& c)
{
    std::vector<uint32_t> ids;
    const BlendTreeConstant& tree = *State(c, 0).m_BlendTreeConstantArray[0];
    for (uint32_t i = 0; i < tree.m_NodeCount; ++i)
        ids.push_back(tree.m_NodeArray[i]->m_ClipID);
    return ids;
}
}

TEST(ControllerConstantStream, ConvertingReadUpgradesOlderStatesAndNodes)
{
    struct Case
    {
        const char* name;
        int16_t stateVersion;
        std::vector<uint32_t> storedClips;
        std::vector<OldLeaf> leaves;
        std::vector<uint32_t> readClips;
    };
    // In the first row, 300 is at position 0 of the leaf with offset 2 and becomes 2, 200 is at
    // position 1 with offset 0 and becomes 1, and 999 is in no leaf and stays. In the second row
    // the leaves give 0 and then 5. The result 5 shows that the second lookup still uses the
    // stored 7, not the number already assigned.
    const Case cases[] = {
        { "leaf offsets renumber clips", 2, {300, 200, 999}, {MakeLeaf({100, 200}, 0), MakeLeaf({300}, 2)}, {2, 1, 999} },
        { "the last matching leaf wins", 2, {7}, {MakeLeaf({7}, 0), MakeLeaf({7}, 5)}, {5} },
        { "no leaves leave clips alone", 2, {7}, {}, {7} },
        { "version 3 ignores leaves", 3, {7}, {MakeLeaf({7}, 5)}, {7} },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        OldState state;
        // Set before ReadOld, because the version is taken when the state is written, not when it
        // is built.
        s_OldStateVersion = test.stateVersion;
        StoredPointer<OldTree> tree;
        for (uint32_t clip : test.storedClips)
            tree.data.m_NodeArray.push_back(StoredPointer<OldNode> { MakeOldNode(clip) });
        state.m_BlendTreeConstantArray.push_back(tree);
        for (const OldLeaf& leaf : test.leaves)
            state.m_LeafInfoArray.push_back(leaf);
        ControllerHolder read;
        ReadOld(state, read);
        ASSERT_NE(nullptr, read.constant);
        // A refused constant has no state machines, so this stops the test before ClipIDs and
        // State index into an empty array.
        ASSERT_EQ(1u, read.constant->m_StateMachineCount);
        EXPECT_EQ(test.readClips, ClipIDs(*read.constant));
        // The rows use versions 2 and 3, which keep the stored 0.5; the reset to 0 for version 1
        // is checked after the loop.
        EXPECT_EQ(test.stateVersion <= 1 ? 0.0f : 0.5f, State(*read.constant, 0).m_CycleOffset);
    }

    OldState versionOne;
    s_OldStateVersion = 1;
    s_OldNodeVersion = 1;
    versionOne.m_ID = 77;
    StoredPointer<OldTree> tree;
    OldNode node = MakeOldNode(0);
    // Two thresholds are stored without any blend data record, so the upgrade has to create that
    // record and take its count of 2 from the array.
    node.m_ChildThresholdArray.push_back(0.0f);
    node.m_ChildThresholdArray.push_back(1.0f);
    tree.data.m_NodeArray.push_back(StoredPointer<OldNode> { node });
    versionOne.m_BlendTreeConstantArray.push_back(tree);
    versionOne.m_TransitionConstantArray.push_back(StoredPointer<OldTransition> {});
    ControllerHolder read;
    ReadOld(versionOne, read);
    // Restored right after the read and before the first assertion, since a failed assertion
    // leaves the test and would pass version 1 on to later tests.
    s_OldStateVersion = 2;
    s_OldNodeVersion = 2;
    const ControllerConstant& c = *read.constant;
    ASSERT_EQ(1u, c.m_StateMachineCount);
    EXPECT_EQ(0.0f, State(c, 0).m_CycleOffset);
    EXPECT_EQ(77u, State(c, 0).m_PathID);
    EXPECT_EQ(4u, c.m_LayerArray[0]->m_StateMachineSynchronizedLayerIndex);
    ASSERT_FALSE(Node(c, 0).m_Blend1dData.IsNull());
    ASSERT_EQ(2u, Node(c, 0).m_Blend1dData->m_ChildCount);
    EXPECT_EQ(1.0f, Node(c, 0).m_Blend1dData->m_ChildThresholdArray[1]);
    EXPECT_EQ(kControllerNoIndex, Node(c, 0).m_BlendEventYID);
    const TransitionConstant& transition = *State(c, 0).m_TransitionConstantArray[0];
    // The value 0xFFFFFFFF is numerically above 30000, yet it means no destination and not a
    // selector state. The constant was accepted without any selector, so validation has to treat
    // it separately.
    EXPECT_EQ(kControllerNoIndex, transition.m_DestinationState);
    EXPECT_EQ(0.9f, transition.m_ExitTime);
    EXPECT_TRUE(transition.m_OrderedInterruption);
    // Fields the old data lacks keep their construction defaults.
    EXPECT_TRUE(c.m_Values.IsNull());
    EXPECT_TRUE(State(c, 0).m_WriteDefaultValues);
}

TEST(ControllerConstantValidation, ConstantsWithIndicesOutOfRangeLoadEmpty)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing; each
        // receives the constant to damage.
        void (*breakIt)(ControllerConstant&);
    };
    // Most rows use the first value out of range for what MakeController builds: 1 for the single
    // state machine or tree, 2 for the two states or nodes, 30001 for the single selector. The
    // last row leaves the indices alone and takes away the threshold a child needs.
    const Case cases[] = {
        { "a layer past the state machines", [](ControllerConstant& c) { c.m_LayerArray[0]->m_StateMachineIndex = 1; } },
        { "a default state past the states", [](ControllerConstant& c) { c.m_StateMachineArray[0]->m_DefaultState = 2; } },
        { "a destination past the states", [](ControllerConstant& c) { c.m_StateMachineArray[0]->m_StateConstantArray[0]->m_TransitionConstantArray[0]->m_DestinationState = 2; } },
        { "a destination past the selectors", [](ControllerConstant& c) { c.m_StateMachineArray[0]->m_StateConstantArray[0]->m_TransitionConstantArray[0]->m_DestinationState = kSelectorStateDestination + 1; } },
        { "a selector destination past the states", [](ControllerConstant& c) { c.m_StateMachineArray[0]->m_SelectorStateConstantArray[0]->m_TransitionConstantArray[0]->m_Destination = 9; } },
        { "a blend-tree index past the trees", [](ControllerConstant& c) { c.m_StateMachineArray[0]->m_StateConstantArray[0]->m_BlendTreeConstantIndexArray[0] = 1; } },
        { "a child past the nodes", [](ControllerConstant& c) { c.m_StateMachineArray[0]->m_StateConstantArray[0]->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_ChildIndices[0] = 2; } },
        { "a child without a threshold", [](ControllerConstant& c) { c.m_StateMachineArray[0]->m_StateConstantArray[0]->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_Blend1dData->m_ChildCount = 0; } },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        ControllerHolder source;
        MakeController(source);
        // Confirms that the constant is valid before the damage, so the refusal below can only
        // come from the one change made.
        EXPECT_TRUE(IsControllerConstantValid(*source.constant));
        test.breakIt(*source.constant);
        EXPECT_FALSE(IsControllerConstantValid(*source.constant));
        const dynamic_array<uint8_t> bytes = WriteBinaryBytes(source);
        // Created after the write, so the error expected below belongs to the read.
        LogRecorder log;
        ControllerHolder read;
        // The result is not checked: what counts is the state left behind, an error in the log and
        // a constant that exists but is empty.
        ReadBinaryBytes(read, bytes);
        EXPECT_FALSE(log.OfType(kLogTypeError).empty());
        ASSERT_NE(nullptr, read.constant);
        EXPECT_EQ(0u, read.constant->m_LayerCount);
    }
}

TEST(ControllerConstant, FreeformNodesNeedPairRecordsAndNeighboursAmongTheirChildren)
{
    ControllerHolder holder;
    ControllerConstant* c = MakeController(holder);
    RuntimeBaseAllocator& a = holder.allocator;
    BlendTreeNodeConstant& node = *c->m_StateMachineArray[0]->m_StateConstantArray[0]->m_BlendTreeConstantArray[0]->m_NodeArray[0];
    // Turns the 1D root into a two-dimensional node that still has its one child. Its old 1D data
    // stays attached but no longer satisfies validation.
    node.m_BlendType = 3;
    node.m_Blend2dData.Set(NewRecord<Blend2dDataConstant>(a));
    Blend2dDataConstant& data = *node.m_Blend2dData;
    data.m_ChildPositionCount = 1;
    data.m_ChildPositionArray.Set(Values<Vector2f>({Vector2f(0.0f, 0.0f)}, a));
    EXPECT_FALSE(IsControllerConstantValid(*c));   // no pair records

    // With a single child, one entry in each pair array and one neighbour list are enough.
    data.m_ChildPairVectorCount = 1;
    data.m_ChildPairVectorArray.Set(Values<Vector2f>({Vector2f(0.0f, 0.0f)}, a));
    data.m_ChildPairAvgMagInvCount = 1;
    data.m_ChildPairAvgMagInvArray.Set(Values<float>({0.0f}, a));
    data.m_ChildNeighborListCount = 1;
    // The fresh record serves as an array of one list. Its count is 0, and a child without
    // neighbours is accepted.
    data.m_ChildNeighborListArray.Set(NewRecord<MotionNeighborList>(a));
    EXPECT_TRUE(IsControllerConstantValid(*c));
    node.m_BlendType = 2;
    EXPECT_FALSE(IsControllerConstantValid(*c));   // directional: no magnitudes
    // Type 3 passed without magnitudes, so going back to it makes the neighbour the sole cause of
    // the next refusal.
    node.m_BlendType = 3;

    data.m_ChildNeighborListArray->m_Count = 1;
    // Neighbours are positions among the node's children. With one child only 0 is in range, so 1
    // is refused, and the 0 written below is accepted even though it is the child itself.
    data.m_ChildNeighborListArray->m_NeighborArray.Set(Values<uint32_t>({1}, a));
    EXPECT_FALSE(IsControllerConstantValid(*c));
    data.m_ChildNeighborListArray->m_NeighborArray[0] = 0;
    EXPECT_TRUE(IsControllerConstantValid(*c));
}

// The one-layer constant an animator makes to play a single motion, made piece by piece.
TEST(ControllerConstant, ARunTimeConstantIsFreedPieceByPiece)
{
    // The pieces are allocated separately here, and the live count shows whether teardown gave
    // each of them back.
    LiveBlockAllocator allocator;
    DestroyRuntimeControllerConstant(nullptr, allocator);

    ControllerConstant* constant = NewRecord<ControllerConstant>(allocator);
    SetRecords(constant->m_LayerCount, constant->m_LayerArray, 1, allocator);
    StateMachineConstant* machine = SetRecords(constant->m_StateMachineCount, constant->m_StateMachineArray, 1, allocator)[0];
    StateConstant* state = SetRecords(machine->m_StateConstantCount, machine->m_StateConstantArray, 1, allocator)[0];
    state->m_BlendTreeConstantIndexCount = 1;
    state->m_BlendTreeConstantIndexArray.Set(Values<int32_t>({ 0 }, allocator));
    BlendTreeConstant* tree = SetRecords(state->m_BlendTreeCount, state->m_BlendTreeConstantArray, 1, allocator)[0];
    // The second node gets neither children nor blend data, so teardown also meets a node whose
    // pointers are all unset.
    SetRecords(tree->m_NodeCount, tree->m_NodeArray, 2, allocator);
    BlendTreeNodeConstant& root = *tree->m_NodeArray[0];
    root.m_ChildCount = 1;
    root.m_ChildIndices.Set(Values<uint32_t>({ 1 }, allocator));
    Blend1dDataConstant* blend1d = NewRecord<Blend1dDataConstant>(allocator);
    blend1d->m_ChildCount = 1;
    blend1d->m_ChildThresholdArray.Set(Values<float>({ 0.0f }, allocator));
    root.m_Blend1dData.Set(blend1d);
    Blend2dDataConstant* blend2d = NewRecord<Blend2dDataConstant>(allocator);
    blend2d->m_ChildPositionCount = 1;
    blend2d->m_ChildPositionArray.Set(Values<Vector2f>({ Vector2f(0.0f, 1.0f) }, allocator));
    // Allocated as an array of one and constructed in place. The list owns a further array, which
    // has to be freed before the list array that holds the pointer to it.
    MotionNeighborList* lists = static_cast<MotionNeighborList*>(allocator.Allocate(sizeof(MotionNeighborList), 8));
    new (lists) MotionNeighborList();
    lists->m_Count = 1;
    lists->m_NeighborArray.Set(Values<uint32_t>({ 0 }, allocator));
    blend2d->m_ChildNeighborListCount = 1;
    blend2d->m_ChildNeighborListArray.Set(lists);
    // One node carries 1D, 2D and direct data at once while its blend type stays 0. The live count
    // can reach zero only if teardown follows the pointers and not the type.
    root.m_Blend2dData.Set(blend2d);
    BlendDirectDataConstant* direct = NewRecord<BlendDirectDataConstant>(allocator);
    direct->m_ChildCount = 1;
    direct->m_ChildBlendEventIDArray.Set(Values<uint32_t>({ 7 }, allocator));
    root.m_BlendDirectData.Set(direct);
    ValueArrayConstant* values = CreateValueArrayConstant(kFloatType, 2, allocator);
    constant->m_Values.Set(values);
    constant->m_DefaultValues.Set(CreateValueArray(values, allocator));

    DestroyRuntimeControllerConstant(constant, allocator);
    // Zero covers the records, their slot arrays and the bare value arrays alike; constant itself
    // is freed as well and must not be used from here on.
    EXPECT_EQ(0u, allocator.Live());

    // Missing pieces are skipped.
    ControllerConstant* shell = NewRecord<ControllerConstant>(allocator);
    // The machine has no states, and there are no layers or values. Teardown has to stop looking
    // for a state and a tree, yet still free the machine, its slot array and the shell.
    SetRecords(shell->m_StateMachineCount, shell->m_StateMachineArray, 1, allocator);
    DestroyRuntimeControllerConstant(shell, allocator);
    EXPECT_EQ(0u, allocator.Live());
}
