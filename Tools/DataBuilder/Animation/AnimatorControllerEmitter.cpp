/*
 * Turns a ControllerSource into the linked records of an animator controller, all made through one
 * blob allocator. EmitController first has the source checked, so a bad name fails with a message
 * before any memory is taken, and then has the records built from the root down: values, layers,
 * machines, and within a machine its states and transitions. The building steps look names up
 * again without testing the result, so they may only run after a successful check. Names turned
 * into ids on the way are collected in the compiled result, next to the root record and the clip
 * names.
 */
#include "Tools/DataBuilder/Animation/AnimatorControllerEmitter.h"

#include <algorithm>
#include <new>
#include <sstream>

#include "Runtime/Animation/Blobs/ControllerConstant.h"
#include "Runtime/Animation/Blobs/RuntimeBaseAllocator.h"
#include "Tools/DataBuilder/Animation/AnimatorControllerWriter.h"

namespace ControllerText
{
namespace
{
// Builds the records through the allocator; every name is resolved before anything is made.
class Emitter
{
public:
    // Only references are kept, so source, allocator and compiled must outlive the emitter.
    Emitter(const ControllerSource& source, RuntimeBaseAllocator& allocator, CompiledAnimatorController& compiled)
        : m_Source(source), m_Allocator(allocator), m_Compiled(compiled) {}

    // Resolves every state and parameter name; false, with the error, when one is unknown or
    // used with the wrong type.
    bool Check(std::string& error)
    {
        for (const MachineSource& machine : m_Source.machines)
        {
            if (machine.states.empty())
                return Fail(error, 0, "layer \"" + machine.layer + "\" has no state");
            for (const TransitionSource& transition : machine.transitions)
            {
                // An empty from stands for any state and an empty to for the exit, so only names
                // that are given are looked up.
                if ((!transition.from.empty() && FindState(machine, transition.from) < 0) || (!transition.to.empty() && FindState(machine, transition.to) < 0))
                    return Fail(error, transition.line, "unknown state");
                if (!CheckConditions(transition.conditions, error))
                    return false;
            }
            for (const TransitionSource& route : machine.entries)
            {
                // An entry route has to lead to a state: its target is looked up even when empty,
                // unlike a transition's.
                if (FindState(machine, route.to) < 0)
                    return Fail(error, route.line, "unknown state \"" + route.to + "\"");
                if (!CheckConditions(route.conditions, error))
                    return false;
            }
        }
        // Tested last, so a mistake inside a machine is reported ahead of a missing layer.
        return m_Source.layers.empty() ? Fail(error, 0, "a controller needs a layer") : true;
    }

    // Returns false when the root record cannot be made; compiled is still untouched then.
    bool Emit()
    {
        ControllerConstant* constant = NewRuntimeRecord<ControllerConstant>(m_Allocator, 8);
        if (constant == nullptr)
            return false;
        m_Compiled.constant = constant;
        EmitValues(*constant);
        OffsetPtr<LayerConstant>* layers = NewSlots<LayerConstant>(m_Source.layers.size());
        constant->m_LayerCount = static_cast<uint32_t>(m_Source.layers.size());
        constant->m_LayerArray.Set(layers);
        for (size_t i = 0; i < m_Source.layers.size(); ++i)
            layers[i].Set(EmitLayer(m_Source.layers[i]));
        OffsetPtr<StateMachineConstant>* machines = NewSlots<StateMachineConstant>(m_Source.machines.size());
        constant->m_StateMachineCount = static_cast<uint32_t>(m_Source.machines.size());
        constant->m_StateMachineArray.Set(machines);
        for (size_t i = 0; i < m_Source.machines.size(); ++i)
            machines[i].Set(EmitMachine(m_Source.machines[i]));
        // The names keep the source's order, and EmitClipTree stores the source's clip numbers
        // unchanged.
        m_Compiled.clipNames = m_Source.clips;
        return true;
    }

private:
    static bool Fail(std::string& error, int line, const std::string& what)
    {
        std::ostringstream text;
        if (line != 0)
            text << "line " << line << ": ";
        text << what;
        error = text.str();
        return false;
    }

    // The index counts within this machine only and is negative for an unknown name. EmitMachine
    // emits states in the same order, so it is also the state's place in the blob.
    static int32_t FindState(const MachineSource& machine, const std::string& name) { return IndexByName(machine.states, name); }

    // The pointer leads into the source's own list, or is null when the name is unknown.
    const ParameterSource* FindParameter(const std::string& name) const
    {
        const int32_t index = IndexByName(m_Source.parameters, name);
        return index < 0 ? nullptr : &m_Source.parameters[index];
    }

    bool CheckConditions(const std::vector<ConditionSource>& conditions, std::string& error) const
    {
        for (const ConditionSource& condition : conditions)
        {
            const ParameterSource* parameter = FindParameter(condition.parameter);
            if (parameter == nullptr)
                return Fail(error, condition.line, "unknown parameter \"" + condition.parameter + "\"");
            const ValueType type = parameter->type;
            bool fits = false;
            // A trigger can only be tested for being set, a bool for both values. Greater and less
            // take floats and ints; the remaining modes take ints alone, so a float that passes
            // with greater is refused there.
            switch (condition.mode)
            {
                case kConditionIf: fits = type == kBoolType || type == kTriggerType; break;
                case kConditionIfNot: fits = type == kBoolType; break;
                case kConditionGreater:
                case kConditionLess: fits = type == kFloatType || type == kIntType; break;
                default: fits = type == kIntType; break;
            }
            if (!fits)
                return Fail(error, condition.line, "parameter \"" + condition.parameter + "\" cannot be tested so");
        }
        return true;
    }

    // Gives the id of a name and records its text, so an id in the blob can be turned back into
    // words. A name met again changes nothing, because emplace keeps the entry already there.
    uint32_t Name(const std::string& name)
    {
        const uint32_t id = NameID(name);
        m_Compiled.names.emplace(id, core::string(name.c_str()));
        return id;
    }

    // An array of count empty pointers for the caller to fill, or null when count is zero or the
    // allocator has no room.
    template<class T>
    OffsetPtr<T>* NewSlots(size_t count)
    {
        if (count == 0)
            return nullptr;
        OffsetPtr<T>* slots = static_cast<OffsetPtr<T>*>(m_Allocator.Allocate(sizeof(OffsetPtr<T>) * count, 8));
        // The allocator returns raw memory, so each slot is constructed in place before anyone
        // calls Set on it.
        for (size_t i = 0; slots != nullptr && i < count; ++i)
            new (&slots[i]) OffsetPtr<T>();
        return slots;
    }

    void EmitValues(ControllerConstant& constant)
    {
        const uint32_t count = static_cast<uint32_t>(m_Source.parameters.size());
        // The float type is only a start for all entries; the loop below overwrites each with its
        // parameter's own type.
        ValueArrayConstant* values = CreateValueArrayConstant(kFloatType, count, m_Allocator);
        if (values == nullptr)
            return;
        uint32_t floats = 0, ints = 0, bools = 0;
        for (uint32_t i = 0; i < values->m_Count; ++i)
        {
            const ParameterSource& parameter = m_Source.parameters[i];
            // Each kind counts its own indices, and triggers share the count of the bools.
            // Parameters of the types float, trigger, float, bool, int get the indices 0, 0, 1, 1,
            // 0. The reference matters, since next++ must advance the chosen counter.
            uint32_t& next = parameter.type == kFloatType ? floats : parameter.type == kIntType ? ints : bools;
            values->m_ValueArray[i] = ValueConstant { Name(parameter.name), parameter.type, next++ };
        }
        constant.m_Values.Set(values);
        // Has to follow the loop above, because the arrays are made from the finished types and
        // indices.
        ValueArray* defaults = CreateValueArray(values, m_Allocator);
        if (defaults == nullptr)
            return;
        // The source holds each default as a float. For an int 2.9 becomes 2, and for a bool or
        // trigger anything but zero becomes 1.
        for (uint32_t i = 0; i < values->m_Count; ++i)
        {
            const ValueConstant& entry = values->m_ValueArray[i];
            const float value = m_Source.parameters[i].value;
            if (entry.m_Type == kFloatType)
                defaults->m_FloatValues[entry.m_Index] = value;
            else if (entry.m_Type == kIntType)
                defaults->m_IntValues[entry.m_Index] = static_cast<int32_t>(value);
            else
                defaults->m_BoolValues[entry.m_Index] = value != 0.0f ? 1 : 0;
        }
        constant.m_DefaultValues.Set(defaults);
    }

    LayerConstant* EmitLayer(const LayerSource& source)
    {
        LayerConstant* layer = NewRuntimeRecord<LayerConstant>(m_Allocator, 8);
        if (layer == nullptr)
            return nullptr;
        // Emit writes the machines in source order, so the source's machine number holds in the
        // blob as well.
        layer->m_StateMachineIndex = source.machine;
        layer->m_StateMachineSynchronizedLayerIndex = source.motionSet;
        layer->m_Binding = Name(source.name);
        layer->m_LayerBlendingMode = source.additive ? 1 : 0;
        layer->m_DefaultWeight = source.weight;
        layer->m_IKPass = source.ikPass;
        layer->m_SyncedLayerAffectsTiming = source.timing;
        // The mask record is made but nothing is put into it here.
        layer->m_SkeletonMask.Set(NewRuntimeRecord<SkeletonMask>(m_Allocator, 8));
        return layer;
    }

    StateMachineConstant* EmitMachine(const MachineSource& source)
    {
        StateMachineConstant* machine = NewRuntimeRecord<StateMachineConstant>(m_Allocator, 8);
        if (machine == nullptr)
            return nullptr;
        machine->m_DefaultState = static_cast<uint32_t>(source.defaultState);
        machine->m_SynchronizedLayerCount = source.motionSets;
        OffsetPtr<StateConstant>* states = NewSlots<StateConstant>(source.states.size());
        machine->m_StateConstantCount = static_cast<uint32_t>(source.states.size());
        machine->m_StateConstantArray.Set(states);
        for (size_t i = 0; i < source.states.size(); ++i)
            states[i].Set(EmitState(source, source.states[i]));
        // Transitions without a from belong to the machine itself; EmitState picks up those that
        // name a state. Both lists keep the source's order and point into the source rather than
        // copying.
        std::vector<const TransitionSource*> any;
        for (const TransitionSource& transition : source.transitions)
        {
            if (transition.from.empty())
                any.push_back(&transition);
        }
        machine->m_AnyStateTransitionConstantCount = static_cast<uint32_t>(any.size());
        machine->m_AnyStateTransitionConstantArray.Set(EmitTransitions(source, any));
        // A transition with an empty target gets kSelectorStateDestination instead of a state
        // index, so usesExit must be set whenever the machine has such a transition.
        if (source.usesExit)
        {
            OffsetPtr<SelectorStateConstant>* selectors = NewSlots<SelectorStateConstant>(1);
            machine->m_SelectorStateConstantCount = 1;
            machine->m_SelectorStateConstantArray.Set(selectors);
            selectors[0].Set(EmitExitSelector(source));
        }
        return machine;
    }

    StateConstant* EmitState(const MachineSource& machine, const StateSource& source)
    {
        StateConstant* state = NewRuntimeRecord<StateConstant>(m_Allocator, 8);
        if (state == nullptr)
            return nullptr;
        // State Idle on layer Base gets the path "Base.Idle". The path and the full path are the
        // same here, so they share one id.
        const std::string path = machine.layer + "." + source.name;
        state->m_NameID = Name(source.name);
        state->m_PathID = Name(path);
        state->m_FullPathID = state->m_PathID;
        // A state without a tag gets 0, and no empty name enters the table.
        state->m_TagID = source.tag.empty() ? 0 : Name(source.tag);
        state->m_Speed = source.speed;
        state->m_CycleOffset = source.cycleOffset;
        state->m_Mirror = source.mirror;
        state->m_Loop = source.loop;

        std::vector<const TransitionSource*> leaving;
        for (const TransitionSource& transition : machine.transitions)
        {
            if (transition.from == source.name)
                leaving.push_back(&transition);
        }
        state->m_TransitionConstantCount = static_cast<uint32_t>(leaving.size());
        state->m_TransitionConstantArray.Set(EmitTransitions(machine, leaving));

        // A negative clip means that the motion set plays nothing in this state, so only the
        // others need a tree. With three motion sets and the clips 2, -1, 0 two trees are made,
        // and the index array ends up as 0, -1, 1.
        uint32_t treeCount = 0;
        for (int32_t clip : source.clips)
            treeCount += clip >= 0 ? 1 : 0;
        // One index for each motion set, all -1 until a tree is assigned below.
        int32_t* treeIndices = NewRuntimeArray<int32_t>(m_Allocator, machine.motionSets, 4, -1);
        OffsetPtr<BlendTreeConstant>* trees = NewSlots<BlendTreeConstant>(treeCount);
        // A count is stored only if its array exists, so neither count can promise entries behind
        // a null pointer.
        state->m_BlendTreeConstantIndexCount = treeIndices != nullptr ? machine.motionSets : 0;
        state->m_BlendTreeConstantIndexArray.Set(treeIndices);
        state->m_BlendTreeCount = trees != nullptr ? treeCount : 0;
        state->m_BlendTreeConstantArray.Set(trees);
        uint32_t tree = 0;
        // The source must list a clip number for each of the machine's motion sets, since clips is
        // read at every set. A state without any clip has no trees array; the loop is skipped and
        // its indices stay -1.
        for (uint32_t set = 0; set < machine.motionSets && treeIndices != nullptr && trees != nullptr; ++set)
        {
            if (source.clips[set] < 0)
                continue;
            treeIndices[set] = static_cast<int32_t>(tree);
            trees[tree++].Set(EmitClipTree(static_cast<uint32_t>(source.clips[set])));
        }
        return state;
    }

    // A tree of one leaf playing the clip at its own pace. Its empty blend data are made too, as
    // a read makes them, so that the blob's size is that of the read constant.
    BlendTreeConstant* EmitClipTree(uint32_t clip)
    {
        BlendTreeConstant* tree = NewRuntimeRecord<BlendTreeConstant>(m_Allocator, 8);
        OffsetPtr<BlendTreeNodeConstant>* nodes = NewSlots<BlendTreeNodeConstant>(1);
        BlendTreeNodeConstant* leaf = NewRuntimeRecord<BlendTreeNodeConstant>(m_Allocator, 8);
        if (tree == nullptr || leaf == nullptr || nodes == nullptr)
            return tree;
        leaf->m_ClipID = clip;
        leaf->m_Duration = 1.0f;
        leaf->m_Blend1dData.Set(NewRuntimeRecord<Blend1dDataConstant>(m_Allocator, 8));
        leaf->m_Blend2dData.Set(NewRuntimeRecord<Blend2dDataConstant>(m_Allocator, 8));
        leaf->m_BlendDirectData.Set(NewRuntimeRecord<BlendDirectDataConstant>(m_Allocator, 8));
        nodes[0].Set(leaf);
        tree->m_NodeCount = 1;
        tree->m_NodeArray.Set(nodes);
        return tree;
    }

    // Fills array and returns the number of conditions for the caller to store beside it. Without
    // conditions it returns 0 and leaves array as it was.
    uint32_t EmitConditions(const std::vector<ConditionSource>& sources, OffsetPtr<OffsetPtr<ConditionConstant> >& array)
    {
        OffsetPtr<ConditionConstant>* conditions = NewSlots<ConditionConstant>(sources.size());
        if (conditions == nullptr)
            return 0;
        for (size_t i = 0; i < sources.size(); ++i)
        {
            ConditionConstant* condition = NewRuntimeRecord<ConditionConstant>(m_Allocator, 4);
            if (condition == nullptr)
                continue;
            condition->m_ConditionMode = sources[i].mode;
            // A condition finds its parameter by id: Name gives the same id here as it gave the
            // parameter's entry in EmitValues.
            condition->m_EventID = Name(sources[i].parameter);
            condition->m_EventThreshold = sources[i].threshold;
            conditions[i].Set(condition);
        }
        array.Set(conditions);
        return static_cast<uint32_t>(sources.size());
    }

    // The place of the named state, or kSelectorStateDestination for an empty name. It relies on
    // Check: an unknown name would give -1, which the cast turns into 4294967295.
    uint32_t Destination(const MachineSource& machine, const std::string& name) const
    {
        return name.empty() ? kSelectorStateDestination : static_cast<uint32_t>(FindState(machine, name));
    }

    // The sources must come from this machine, because targets are looked up among its states and
    // its layer name goes into the paths.
    OffsetPtr<TransitionConstant>* EmitTransitions(const MachineSource& machine, const std::vector<const TransitionSource*>& sources)
    {
        OffsetPtr<TransitionConstant>* slots = NewSlots<TransitionConstant>(sources.size());
        for (size_t i = 0; slots != nullptr && i < sources.size(); ++i)
        {
            const TransitionSource& source = *sources[i];
            TransitionConstant* transition = NewRuntimeRecord<TransitionConstant>(m_Allocator, 8);
            if (transition == nullptr)
                continue;
            // These words only complete the names; the target itself is resolved from the source's
            // own text. From Idle to the exit on layer Base the ids are made from "Idle -> Exit"
            // and "Base.Idle -> Base.Exit".
            const std::string from = source.from.empty() ? std::string("AnyState") : source.from;
            const std::string to = source.to.empty() ? std::string("Exit") : source.to;
            transition->m_ConditionConstantCount = EmitConditions(source.conditions, transition->m_ConditionConstantArray);
            transition->m_DestinationState = Destination(machine, source.to);
            transition->m_ID = Name(from + " -> " + to);
            transition->m_FullPathID = Name(machine.layer + "." + from + " -> " + machine.layer + "." + to);
            transition->m_TransitionDuration = source.duration;
            transition->m_TransitionOffset = source.offset;
            transition->m_ExitTime = source.exitTime;
            transition->m_HasExitTime = source.hasExitTime;
            transition->m_HasFixedDuration = source.fixed;
            transition->m_InterruptionSource = source.interruption;
            transition->m_OrderedInterruption = source.ordered;
            transition->m_CanTransitionToSelf = source.self;
            slots[i].Set(transition);
        }
        return slots;
    }

    // The routes back into the machine, then its default state.
    SelectorStateConstant* EmitExitSelector(const MachineSource& machine)
    {
        SelectorStateConstant* selector = NewRuntimeRecord<SelectorStateConstant>(m_Allocator, 8);
        if (selector == nullptr)
            return nullptr;
        selector->m_FullPathID = Name(machine.layer);
        // One more than the entries, for the default state. Two entries make three routes, and the
        // last one, at index 2, gets no conditions, so it stands behind those that have to be met.
        const size_t count = machine.entries.size() + 1;
        OffsetPtr<SelectorTransitionConstant>* slots = NewSlots<SelectorTransitionConstant>(count);
        if (slots == nullptr)
            return selector;
        for (size_t i = 0; i < count; ++i)
        {
            SelectorTransitionConstant* route = NewRuntimeRecord<SelectorTransitionConstant>(m_Allocator, 8);
            if (route == nullptr)
                continue;
            if (i < machine.entries.size())
            {
                // Check has made sure that the target names a state, so no route leads back to the
                // selector.
                route->m_Destination = Destination(machine, machine.entries[i].to);
                route->m_ConditionConstantCount = EmitConditions(machine.entries[i].conditions, route->m_ConditionConstantArray);
            }
            else
                route->m_Destination = static_cast<uint32_t>(machine.defaultState);
            slots[i].Set(route);
        }
        selector->m_TransitionConstantCount = static_cast<uint32_t>(count);
        selector->m_TransitionConstantArray.Set(slots);
        return selector;
    }

    const ControllerSource& m_Source;
    RuntimeBaseAllocator& m_Allocator;
    CompiledAnimatorController& m_Compiled;
};
}

// On success the compiled constant lies in the allocator's memory, so the allocator must be kept
// as long as the constant is used. On failure error says why, and compiled has not been changed.
bool EmitController(const ControllerSource& source, RuntimeBaseAllocator& allocator, CompiledAnimatorController& compiled, std::string& error)
{
    Emitter emitter(source, allocator, compiled);
    if (!emitter.Check(error))
        return false;
    if (!emitter.Emit())
    {
        error = "out of blob memory";
        return false;
    }
    return true;
}
}
