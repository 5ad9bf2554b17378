/*
 * Turns a plain description into controller constants and steps the resulting state machine
 * without a full controller around it. TestControllerBuilder copies the nested records into one
 * allocator, so a test can discard its description once the build is done. StateMachineRunner
 * builds in its constructor, derives memory, input and workspace from the constant, and hands them
 * to EvaluateStateMachine on each Step. Those records carry the state from step to step: a test
 * writes parameters with Set or fills Request, calls Step, then reads Memory, Output or the
 * messages its player recorded.
 */
#pragma once

#include <vector>

#include "Runtime/Animation/Blobs/ChainedAllocator.h"
#include "Runtime/Animation/Blobs/ControllerConstant.h"
#include "Runtime/Animation/Blobs/ControllerMemory.h"
#include "Runtime/Animation/Blobs/ValueArray.h"
#include "Runtime/Animation/StateMachine/ControllerWorkspace.h"
#include "Runtime/Animation/StateMachine/StateMachineEvaluation.h"

// Tests of the state machines: a one-layer controller described by plain records and built into
// a ControllerConstant in code, and a runner that drives its state machine frame by frame the way
// the controller does.

struct TestCondition
{
    // A kCondition mode, which must suit the parameter's type: EvaluateCondition answers false for
    // a mismatch, such as an equality test on a float.
    uint32_t mode = 1;
    uint32_t parameterID = 0;
    float threshold = 0.0f;
};

// A transition with neither conditions nor an exit time never starts, because EvaluateTransition
// demands at least one condition when there is no exit time. The defaults describe exactly that
// case, so a test has to supply one of the two.
struct TestTransition
{
    uint32_t destination = 0;   // a state, kSelectorStateDestination + a selector, or kControllerNoIndex
    std::vector<TestCondition> conditions;
    float duration = 0.0f;
    // Normalized time at which the destination starts; TryTransitions copies it into the goto
    // request as well as into the memory.
    float offset = 0.0f;
    // Read only when hasExitTime is set. Up to 1 it is a point within a loop and can be crossed
    // again in later loops; above 1 it is compared with the state's total normalized time, so 2.5
    // means halfway through the third loop.
    float exitTime = 0.0f;
    bool hasExitTime = false;
    bool fixedDuration = true;
    // Values 1 to 4 choose which states' transitions may interrupt this one and in what order, as
    // InterruptionSourceOrder ranks them; 0 admits neither the current nor the next state's.
    int32_t interruptionSource = 0;
    bool orderedInterruption = false;
    // When false, a transition whose destination is the current state is passed over, but only
    // while no other transition is running.
    bool canTransitionToSelf = false;
};

// The position in TestController::states is the index that transitions and defaultState refer to.
struct TestState
{
    // Two further ids are derived from this one, so keep the name ids of one controller from lying
    // exactly 1000 or 2000 apart, or FindStateIndex may match the wrong state.
    uint32_t nameID = 0;
    std::vector<TestTransition> transitions;
    float speed = 1.0f;
    uint32_t speedParameterID = 0;
    uint32_t clip = kControllerNoIndex;   // plays this clip index when set
};

// Without conditions this is taken unconditionally, unlike a TestTransition, so an empty one
// placed last serves as the selector's fallback. Selector transitions are tried in order and the
// first that holds wins.
struct TestSelectorTransition
{
    uint32_t destination = 0;
    std::vector<TestCondition> conditions;
};

struct TestSelector
{
    bool entry = false;
    uint32_t fullPathID = 0;
    std::vector<TestSelectorTransition> transitions;
};

// The value is a float for all types: an int drops its fraction (2.9 becomes 2), and a bool or
// trigger is set by anything other than 0.
struct TestParameter
{
    uint32_t id = 0;
    ValueType type = kFloatType;
    float value = 0.0f;
};

// Cross references are plain positions in these vectors, so inserting a state or selector in the
// middle shifts the destinations that point past it. The builder copies the indices unchecked.
struct TestController
{
    std::vector<TestParameter> parameters;
    std::vector<TestState> states;
    std::vector<TestTransition> anyState;
    std::vector<TestSelector> selectors;
    uint32_t defaultState = 0;
};

// Builds description into allocator: one layer over one state machine with one motion set.
class TestControllerBuilder
{
public:
    // The allocator is kept by reference and owns all that Build creates, so it has to outlive
    // both the builder and the returned constant.
    explicit TestControllerBuilder(RuntimeBaseAllocator& allocator) : m_Allocator(allocator) {}

    // Each call creates a fresh, independent set of records. The returned pointer is not to be
    // deleted by itself, since its memory belongs to the allocator.
    ControllerConstant* Build(const TestController& description)
    {
        ControllerConstant* controller = New<ControllerConstant>();
        LayerConstant* layer = New<LayerConstant>();
        layer->m_DefaultWeight = 1.0f;
        SetArray(controller->m_LayerCount, controller->m_LayerArray, std::vector<LayerConstant*> {layer});

        StateMachineConstant* machine = New<StateMachineConstant>();
        machine->m_DefaultState = description.defaultState;
        // The single layer is the only one that uses this machine.
        machine->m_SynchronizedLayerCount = 1;
        std::vector<StateConstant*> states;
        for (const TestState& source : description.states)
            states.push_back(State(source));
        SetArray(machine->m_StateConstantCount, machine->m_StateConstantArray, states);
        // Any-state transitions are built like a state's own; what sets them apart later is the
        // negative source index under which StateTransitions finds them.
        SetArray(machine->m_AnyStateTransitionConstantCount, machine->m_AnyStateTransitionConstantArray, Transitions(description.anyState));
        std::vector<SelectorStateConstant*> selectors;
        for (const TestSelector& source : description.selectors)
            selectors.push_back(Selector(source));
        SetArray(machine->m_SelectorStateConstantCount, machine->m_SelectorStateConstantArray, selectors);
        SetArray(controller->m_StateMachineCount, controller->m_StateMachineArray, std::vector<StateMachineConstant*> {machine});

        Parameters(*controller, description.parameters);
        return controller;
    }

private:
    template<class T>
    T* New() { return NewRuntimeRecord<T>(m_Allocator, alignof(T)); }

    // Copies a list of record pointers into an allocated array of offset pointers. An empty list
    // sets the count to 0 and leaves the array as its constructor made it, so readers must go by
    // the count.
    template<class T>
    void SetArray(uint32_t& count, OffsetPtr<OffsetPtr<T> >& array, const std::vector<T*>& records)
    {
        count = uint32_t(records.size());
        if (records.empty())
            return;
        // The slots are raw memory, so an OffsetPtr is constructed in each before Set is called on
        // it. They are filled in place, at the address they keep for the life of the constant.
        auto* slots = static_cast<OffsetPtr<T>*>(m_Allocator.Allocate(sizeof(OffsetPtr<T>) * records.size(), 8));
        for (size_t i = 0; i < records.size(); ++i)
            new (&slots[i]) OffsetPtr<T>();
        for (size_t i = 0; i < records.size(); ++i)
            slots[i].Set(records[i]);
        array.Set(slots);
    }

    // Keeps the order of the sources. The vector is only a temporary list of pointers; the records
    // themselves live in the allocator and remain when it goes.
    std::vector<ConditionConstant*> Conditions(const std::vector<TestCondition>& sources)
    {
        std::vector<ConditionConstant*> conditions;
        for (const TestCondition& source : sources)
        {
            ConditionConstant* condition = New<ConditionConstant>();
            condition->m_ConditionMode = source.mode;
            condition->m_EventID = source.parameterID;
            condition->m_EventThreshold = source.threshold;
            conditions.push_back(condition);
        }
        return conditions;
    }

    // Order matters here: TryTransitions takes the first transition that passes, and the running
    // one is remembered by its index in this list.
    std::vector<TransitionConstant*> Transitions(const std::vector<TestTransition>& sources)
    {
        std::vector<TransitionConstant*> transitions;
        for (const TestTransition& source : sources)
        {
            TransitionConstant* transition = New<TransitionConstant>();
            SetArray(transition->m_ConditionConstantCount, transition->m_ConditionConstantArray, Conditions(source.conditions));
            transition->m_DestinationState = source.destination;
            transition->m_TransitionDuration = source.duration;
            transition->m_TransitionOffset = source.offset;
            transition->m_ExitTime = source.exitTime;
            transition->m_HasExitTime = source.hasExitTime;
            transition->m_HasFixedDuration = source.fixedDuration;
            transition->m_InterruptionSource = source.interruptionSource;
            transition->m_OrderedInterruption = source.orderedInterruption;
            transition->m_CanTransitionToSelf = source.canTransitionToSelf;
            transitions.push_back(transition);
        }
        return transitions;
    }

    StateConstant* State(const TestState& source)
    {
        StateConstant* state = New<StateConstant>();
        state->m_NameID = source.nameID;
        // The three ids are kept distinct so that a test can tell which one was used: name id 5
        // gives path id 1005 and full path id 2005, and FindStateIndex accepts any of them.
        state->m_PathID = source.nameID + 1000;
        state->m_FullPathID = source.nameID + 2000;
        state->m_Speed = source.speed;
        state->m_SpeedParamID = source.speedParameterID;
        state->m_IKOnFeet = false;
        SetArray(state->m_TransitionConstantCount, state->m_TransitionConstantArray, Transitions(source.transitions));
        // A state with a clip gets the smallest possible tree, a single leaf. Without one the
        // blend tree fields keep their constructed values, which suits tests of the transition
        // logic alone.
        if (source.clip != kControllerNoIndex)
        {
            BlendTreeNodeConstant* leaf = New<BlendTreeNodeConstant>();
            leaf->m_ClipID = source.clip;
            leaf->m_Duration = 1.0f;
            BlendTreeConstant* tree = New<BlendTreeConstant>();
            SetArray(tree->m_NodeCount, tree->m_NodeArray, std::vector<BlendTreeNodeConstant*> {leaf});
            SetArray(state->m_BlendTreeCount, state->m_BlendTreeConstantArray, std::vector<BlendTreeConstant*> {tree});
            // One index for the one motion set; its value 0 selects the first and only blend tree
            // of the state.
            auto* index = static_cast<int32_t*>(m_Allocator.Allocate(sizeof(int32_t), 4));
            *index = 0;
            state->m_BlendTreeConstantIndexCount = 1;
            state->m_BlendTreeConstantIndexArray.Set(index);
        }
        return state;
    }

    // Selectors are addressed from transitions as kSelectorStateDestination plus their position,
    // so the second one is kSelectorStateDestination + 1. The full path id is what the behaviour
    // player receives in its messages.
    SelectorStateConstant* Selector(const TestSelector& source)
    {
        SelectorStateConstant* selector = New<SelectorStateConstant>();
        selector->m_IsEntry = source.entry;
        selector->m_FullPathID = source.fullPathID;
        std::vector<SelectorTransitionConstant*> transitions;
        for (const TestSelectorTransition& from : source.transitions)
        {
            SelectorTransitionConstant* transition = New<SelectorTransitionConstant>();
            transition->m_Destination = from.destination;
            SetArray(transition->m_ConditionConstantCount, transition->m_ConditionConstantArray, Conditions(from.conditions));
            transitions.push_back(transition);
        }
        SetArray(selector->m_TransitionConstantCount, selector->m_TransitionConstantArray, transitions);
        return selector;
    }

    // Lays out the parameters and then writes their starting values. The layout is created even
    // with no parameters, so the controller still has a valid, empty table to look ids up in.
    void Parameters(ControllerConstant& controller, const std::vector<TestParameter>& parameters)
    {
        ValueArrayConstant* layout = New<ValueArrayConstant>();
        if (!parameters.empty())
        {
            auto* entries = static_cast<ValueConstant*>(m_Allocator.Allocate(sizeof(ValueConstant) * parameters.size(), 4));
            // Next free slot in each type's value array. The index counts within the storage type,
            // not over the whole list: float, bool, trigger, int get 0, 0, 1, 0. Giving triggers a
            // counter of their own would make them overlap the bools.
            uint32_t perType[kLastType] = {};
            for (size_t i = 0; i < parameters.size(); ++i)
            {
                // Bools and triggers share the bool array.
                const uint32_t storage = parameters[i].type == kTriggerType ? uint32_t(kBoolType) : uint32_t(parameters[i].type);
                entries[i] = ValueConstant {parameters[i].id, parameters[i].type, perType[storage]++};
            }
            layout->m_Count = uint32_t(parameters.size());
            layout->m_ValueArray.Set(entries);
        }
        controller.m_Values.Set(layout);
        // Has to follow the filling of the layout, which is all that CreateValueArray learns about
        // the parameters.
        ValueArray* defaults = CreateValueArray(layout, m_Allocator);
        controller.m_DefaultValues.Set(defaults);
        for (size_t i = 0; i < parameters.size(); ++i)
        {
            const ValueConstant& entry = layout->m_ValueArray[i];
            // Whatever is neither float nor int goes to the bool array, which is where trigger
            // slots were assigned above.
            if (entry.m_Type == kFloatType)
                defaults->m_FloatValues[entry.m_Index] = parameters[i].value;
            else if (entry.m_Type == kIntType)
                defaults->m_IntValues[entry.m_Index] = int32_t(parameters[i].value);
            else
                defaults->m_BoolValues[entry.m_Index] = parameters[i].value != 0.0f ? 1 : 0;
        }
    }

    RuntimeBaseAllocator& m_Allocator;
};

// Counts what passes through it to the heap, so a test sees what its records cost.
class CountingAllocator final : public RuntimeBaseAllocator
{
public:
    void* Allocate(size_t size, size_t alignment) override
    {
        ++allocations;
        return m_Heap.Allocate(size, alignment);
    }
    void Deallocate(void* pointer) override
    {
        // Null is passed on but not counted, so allocations and frees match once each counted
        // block has been released.
        if (pointer != nullptr)
            ++frees;
        m_Heap.Deallocate(pointer);
    }

    int allocations = 0;
    int frees = 0;

private:
    anvora::memory::HeapAllocator m_Heap {kMemAnimation};
};

// Records the selector messages and can stop the evaluation after a number of them.
class TestBehaviourPlayer final : public StateMachineBehaviourPlayer
{
public:
    // The count covers the player's whole life, not one step. With stopAfterMessages at 1 it
    // agrees until the first message arrives and refuses from then on, until the test clears
    // messages or raises the limit; 0 refuses from the start.
    bool CanContinue() const override { return stopAfterMessages < 0 || int(messages.size()) < stopAfterMessages; }
    bool WantsStateMachineMessages() const override { return wantsMessages; }
    void SendStateMachineMessage(uint32_t fullPathID, int32_t, uint32_t message) override { messages.push_back({fullPathID, message}); }

    struct Message
    {
        uint32_t fullPathID;
        uint32_t message;
    };
    std::vector<Message> messages;
    bool wantsMessages = true;
    int stopAfterMessages = -1;   // stop once this many were sent; -1 never
};

// A controller's per-instance records around one state machine, stepped as the controller steps
// it: trigger flags cleared, the machine evaluated, consumed triggers reset.
class StateMachineRunner
{
public:
    // The order is fixed: memory, input and workspace are all created from the finished constant.
    // The constant comes from m_Constants, so the counters of allocator show only the per-instance
    // records.
    explicit StateMachineRunner(const TestController& description)
    {
        constant = TestControllerBuilder(m_Constants).Build(description);
        memory = CreateControllerMemory(*constant, allocator);
        input = CreateControllerInput(*constant, allocator);
        workspace = CreateControllerWorkspace(*constant, allocator);
    }
    // Runs before any member is destroyed, so the allocator and the constant still exist while the
    // records are released.
    ~StateMachineRunner()
    {
        DestroyControllerWorkspace(workspace, allocator);
        DestroyControllerInput(input, allocator);
        DestroyControllerMemory(memory, allocator);
    }

    // Evaluates with the controller's clips and their constants when given.
    void Step(float deltaTime, bool withPlayer = true)
    {
        // m_FirstEval goes from 0 to 1 on the first step with a nonzero delta and to 2 after it.
        // Steps of 0, 0.1 and 0.1 seconds are therefore evaluated with 0, 1 and 2; steps of zero
        // length leave it waiting at 0.
        if (deltaTime != 0.0f && memory->m_FirstEval == 0)
            memory->m_FirstEval = 1;
        // ConsumeTriggers only ever raises flags. Without clearing them first, a trigger consumed
        // in an earlier step would be reset again now, even if the test had just set it anew.
        ClearTriggerResetFlags(*workspace);
        StateMachineInput frame;
        frame.m_DeltaTime = deltaTime;
        frame.m_Speed = input->m_Speed;
        frame.m_Values = memory->m_Values.Get();
        frame.m_MotionSetTimingWeights = workspace->m_MotionSetTimingWeights;
        // The sole motion set carries the full timing weight, which must be in place before the
        // evaluation.
        workspace->m_MotionSetTimingWeights[0] = 1.0f;
        // Passed by address, so a started transition overwrites the request and the test can
        // inspect it through Request after the step.
        frame.m_GotoStateRequest = &input->m_GotoStateRequests[0];
        frame.m_FirstEval = memory->m_FirstEval;
        // With no player the selectors are still resolved, but no messages are sent and nothing
        // can stop the evaluation.
        frame.m_BehaviourPlayer = withPlayer ? &player : nullptr;
        frame.m_Clips = clips;
        frame.m_ClipConstants = clipConstants;
        EvaluateStateMachine(Machine(), frame, Output(), Memory(), *workspace->m_StateMachineWorkspaces[0]);
        // Resetting waits until the evaluation is over, so conditions checked later in the same
        // step still see a consumed trigger as set.
        ResetConsumedTriggers(*workspace, *memory->m_Values);
        if (memory->m_FirstEval == 1)
            memory->m_FirstEval = 2;
    }

    const StateMachineConstant& Machine() const { return *constant->m_StateMachineArray[0]; }
    StateMachineMemory& Memory() { return *memory->m_StateMachineMemory[0]; }
    StateMachineOutput& Output() { return *workspace->m_StateMachineOutputs[0]; }
    GotoStateRequest& Request() { return input->m_GotoStateRequests[0]; }

    // Writes a parameter of any kind (ints and bools from the float).
    void Set(uint32_t id, float value)
    {
        // The id must belong to a described parameter, as the index found is used directly. The
        // value goes to the instance's memory and leaves the constant's defaults alone.
        const ValueArrayConstant& layout = *constant->m_Values;
        const ValueConstant& entry = layout.m_ValueArray[FindValueIndex(&layout, id)];
        ValueArray& values = *memory->m_Values;
        if (entry.m_Type == kFloatType)
            values.m_FloatValues[entry.m_Index] = value;
        else if (entry.m_Type == kIntType)
            values.m_IntValues[entry.m_Index] = int32_t(value);
        else
            values.m_BoolValues[entry.m_Index] = value != 0.0f ? 1 : 0;
    }
    // For bools and triggers only, since the index is applied to the bool array whatever the type.
    // After a Step it tells whether a trigger was consumed.
    bool GetBool(uint32_t id) const
    {
        const ValueArrayConstant& layout = *constant->m_Values;
        return memory->m_Values->m_BoolValues[layout.m_ValueArray[FindValueIndex(&layout, id)].m_Index] != 0;
    }

    CountingAllocator allocator;
    TestBehaviourPlayer player;
    // Borrowed from the test, which keeps both tables alive across the steps; Step reads the
    // pointers anew each time, so they can be set or changed between steps.
    const AnimationClipTable* clips = nullptr;
    const BlendTreeClipTable* clipConstants = nullptr;
    ControllerConstant* constant = nullptr;
    ControllerMemory* memory = nullptr;
    ControllerInput* input = nullptr;
    ControllerWorkspace* workspace = nullptr;

private:
    // Holds the constant and all it points to, so the runner has no separate call to destroy them.
    anvora::memory::ChainedAllocator m_Constants {4096, kMemAnimation};
};
