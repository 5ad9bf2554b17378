/*
 * Runs an animator controller as a single node of a playable graph. Binding creates the controller
 * memory, which holds state machines, parameters and layer weights. A private sub-graph is then
 * built from it: a layer mixer, a state machine mixer for a layer, and blend trees with clip and
 * pose nodes below. A frame update runs the state machines, then sets layer weights and raises
 * flags for the later memory and binding walks; the two passes evaluate the sub-graph and exchange
 * curve-driven parameters. Behaviour callbacks can free this state, so code that runs them checks
 * again before going on.
 */
#include "Runtime/Animation/Director/AnimatorControllerPlayable.h"

#include <cstring>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Bindings/ControllerBindingSet.h"
#include "Runtime/Animation/Blobs/ControllerConstant.h"
#include "Runtime/Animation/Blobs/ControllerMemory.h"
#include "Runtime/Animation/Blobs/ValueArray.h"
#include "Runtime/Animation/Blobs/ValueArrayKernels.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Controllers/RuntimeAnimatorController.h"
#include "Runtime/Animation/Controllers/StateMachineBehaviourVectorDescription.h"
#include "Runtime/Animation/Director/AnimationClipPlayable.h"
#include "Runtime/Animation/Director/AnimationLayerMixerPlayable.h"
#include "Runtime/Animation/Director/AnimationPosePlayable.h"
#include "Runtime/Animation/Director/AnimationStateMachineMixerPlayable.h"
#include "Runtime/Animation/Director/EvaluationBuffer.h"
#include "Runtime/Animation/StateMachine/StateMachineEvaluation.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/ClassHandles/ModuleScriptingClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace
{
// Hide flags of the per-instance behaviour clones: hidden everywhere and never saved.
constexpr uint32_t kBehaviourCloneHideFlags = 61;

// A missing script cache, script class or attribute class counts as not shared. RebuildBehaviours
// uses the answer to choose between cloning and keeping the original, and DestroyBehaviours uses
// it to decide what to destroy, so both must get the same result for a given behaviour, or an
// original could be destroyed as if it were a clone.
bool IsSharedBetweenAnimators(const MonoBehaviour& behaviour)
{
    const MonoScriptCache* cache = behaviour.GetScriptCache();
    ScriptingClassPtr attribute = AnimationManagedClass(kSharedBetweenAnimatorsAttributeSlot);
    return cache != nullptr && cache->klass != nullptr && attribute != nullptr && ScriptingClassHasAttribute(cache->klass, attribute);
}

// Looks the object up by ID at every call instead of keeping a pointer, so a behaviour destroyed
// in the meantime gives null. An object of another type, or one whose script class is not loaded,
// gives null too.
MonoBehaviour* ScriptedBehaviour(InstanceID id)
{
    Object* object = Object::IDToPointer(id);
    MonoBehaviour* behaviour = object != nullptr && object->IsDerivedFrom(&MonoBehaviour::s_TypeRecord) ? static_cast<MonoBehaviour*>(object) : nullptr;
    if (behaviour == nullptr || behaviour->GetScriptCache() == nullptr || behaviour->GetScriptCache()->klass == nullptr)
        return nullptr;
    return behaviour;
}

// Triggers live in the bool value array, so the bool accessors serve both types.
bool IsBoolLike(uint32_t type) { return type == kBoolType || type == kTriggerType; }
}

AnimatorControllerPlayable* CreateAnimatorControllerPlayable(PlayableGraph& graph, int32_t outputKind)
{
    return graph.CreatePlayable<AnimatorControllerPlayable>(outputKind);
}

AnimatorControllerPlayable::AnimatorControllerPlayable(int32_t outputKind)
    : AnimationPlayable(outputKind), m_BehaviourPlayer(this)
{
    m_BehaviourPlayer.SetPlayable(this);
}

// Frees the evaluation arrays, the controller memory and the sub-graph. The cloned behaviours are
// not handled here but in Destroy.
AnimatorControllerPlayable::~AnimatorControllerPlayable()
{
    FreeMemory();
    FreeControllerMemory();
    DestroyGraph();
}

ScriptingClassPtr AnimatorControllerPlayable::GetManagedClass() const
{
    return AnimationManagedClass(kAnimatorControllerPlayableSlot);
}

bool AnimatorControllerPlayable::IsOfType(ScriptingClassPtr klass) const
{
    return (klass != nullptr && klass == AnimationManagedClass(kAnimatorControllerPlayableSlot)) || AnimationPlayable::IsOfType(klass);
}

void AnimatorControllerPlayable::Destroy()
{
    // DestroyGraph asks this node for its graph, so it has to run before the base class destroys
    // the node.
    DestroyGraph();
    DestroyBehaviours();
    FreeControllerMemory();
    AnimationPlayable::Destroy();
}

Object* AnimatorControllerPlayable::GetSourceAsset()
{
    return m_Controller;
}

// ---------------------------------------------------------------------------------------------
// Binding and the sub-graph

void AnimatorControllerPlayable::SetController(RuntimeAnimatorController* controller)
{
    // Setting the same controller again does nothing, which also keeps its state and parameters.
    // Rebind is the call that starts the same controller afresh.
    if (controller == m_Controller)
        return;
    // The old controller's clones, sub-graph and memory go before m_Controller changes.
    DestroyBehaviours();
    DestroyGraph();
    FreeControllerMemory();
    m_Controller = controller;
    // The three steps depend on each other: BuildGraph returns at once without the constant and
    // memory made here, and RebuildBehaviours does nothing while the node is unbound.
    BindController();
    BuildGraph();
    RebuildBehaviours();
    // The evaluation arrays were laid out for the previous controller. Marking them stale leaves
    // the reallocation to the next memory walk.
    MarkMemoryStale(*this);
    const bool multiThreaded = controller != nullptr && controller->GetMultiThreadedStateMachine();
    // The graph recomputes its jobs only when the threading choice really changes, since most
    // controller swaps leave it the same.
    if (multiThreaded != m_MultiThreaded)
    {
        m_MultiThreaded = multiThreaded;
        if (GetGraph() != nullptr)
            GetGraph()->RequestJobRecompute();
    }
}

// Does the same teardown and rebuild as SetController but keeps the controller, so state machines
// and parameters start again from new memory. The threading choice needs no second look because
// the controller is unchanged.
void AnimatorControllerPlayable::Rebind()
{
    DestroyBehaviours();
    DestroyGraph();
    FreeControllerMemory();
    BindController();
    BuildGraph();
    RebuildBehaviours();
    MarkMemoryStale(*this);
}

// Fills two parallel arrays, clips and their muscle clips, in the controller's clip order. Clip
// IDs in the blend trees are positions in these arrays, so a missing clip must keep its place as a
// null entry: dropping entry 1 of three would make ID 2 point past the end.
void AnimatorControllerPlayable::BuildClipTables()
{
    m_ClipPointers.clear();
    m_ClipConstantPointers.clear();
    if (m_Controller != nullptr)
    {
        const AnimationClipVector& clips = m_Controller->GetAnimationClips();
        m_ClipPointers.reserve(clips.size());
        m_ClipConstantPointers.reserve(clips.size());
        for (const PPtr<AnimationClip>& reference : clips)
        {
            AnimationClip* clip = reference;
            m_ClipPointers.push_back(clip);
            m_ClipConstantPointers.push_back(clip != nullptr ? clip->GetMuscleClip() : nullptr);
        }
    }
    // The tables borrow the vectors' storage. Anything that changes the vectors has to refresh the
    // tables too, or the state machines would read freed memory.
    m_ClipTable = AnimationClipTable {m_ClipPointers.data(), uint32_t(m_ClipPointers.size())};
    m_ClipConstantTable = BlendTreeClipTable {m_ClipConstantPointers.data(), uint32_t(m_ClipConstantPointers.size())};
}

// Creates the input, memory and workspace that make the node bound. On an invalid controller or a
// failed allocation the node is left without them, and the other methods then return early or
// report that nothing is bound.
void AnimatorControllerPlayable::BindController()
{
    if (m_Controller == nullptr)
        return;
    m_Memory.m_Constant = m_Controller->GetControllerConstant(1);
    if (m_Memory.m_Constant == nullptr)
    {
        LogFormatted(kLogModeError, m_Controller->GetInstanceID(), __LINE__,
            "The Animator Controller (%s) you have used is not valid. Animations will not play", m_Controller->GetName());
        return;
    }
    const ControllerConstant& constant = *m_Memory.m_Constant;
    m_Memory.m_Input = CreateControllerInput(constant, m_Allocator);
    m_Memory.m_ControllerMemory = CreateControllerMemory(constant, m_Allocator);
    m_Memory.m_Workspace = CreateControllerWorkspace(constant, m_Allocator);
    // Zero records that the memory was built from separate allocations. FreeControllerMemory reads
    // this to pick the matching way to free it.
    m_Memory.m_BlockSize = 0;
    if (m_Memory.m_Input == nullptr || m_Memory.m_ControllerMemory == nullptr || m_Memory.m_Workspace == nullptr)
    {
        FreeControllerMemory();
        return;
    }
    BuildClipTables();
}

// The controller memory exists in two forms. A block size of zero means separate allocations that
// need DestroyControllerMemory; any other size means one block, made by cloning, that a single
// Deallocate releases. Using the wrong call would leak or corrupt the heap.
void AnimatorControllerPlayable::FreeControllerMemory()
{
    DestroyControllerInput(m_Memory.m_Input, m_Allocator);
    if (m_Memory.m_ControllerMemory != nullptr)
    {
        if (m_Memory.m_BlockSize != 0)
            m_Allocator.Deallocate(m_Memory.m_ControllerMemory);
        else
            DestroyControllerMemory(m_Memory.m_ControllerMemory, m_Allocator);
    }
    DestroyControllerWorkspace(m_Memory.m_Workspace, m_Allocator);
    // Everything is reset because this runs more than once on the same node, for example in
    // Destroy and again in the destructor.
    m_Memory.m_Constant = nullptr;
    m_Memory.m_Input = nullptr;
    m_Memory.m_ControllerMemory = nullptr;
    m_Memory.m_Workspace = nullptr;
    m_Memory.m_BlockSize = 0;
}

void AnimatorControllerPlayable::FillTimingWeights(uint32_t stateMachine, GotoStateRequest*& request, int32_t& layerIndex) const
{
    const ControllerConstant& constant = *m_Memory.m_Constant;
    const ControllerMemory& memory = *m_Memory.m_ControllerMemory;
    float* weights = m_Memory.m_Workspace->m_MotionSetTimingWeights;
    for (uint32_t layer = 0; layer < constant.m_LayerCount; ++layer)
    {
        const LayerConstant& entry = *constant.m_LayerArray[layer];
        if (entry.m_StateMachineIndex != stateMachine)
            continue;
        const uint32_t motionSet = entry.m_StateMachineSynchronizedLayerIndex;
        // The weights array has one entry per motion set, so an index past that count must not be
        // written.
        if (motionSet >= m_Memory.m_Workspace->m_MotionSetCount)
            continue;
        if (motionSet == 0)
        {
            weights[0] = 1.0f;
            request = &m_Memory.m_Input->m_GotoStateRequests[layer];
            layerIndex = int32_t(layer);
        }
        else
        {
            weights[motionSet] = entry.m_SyncedLayerAffectsTiming ? memory.m_LayerWeights[layer] : 0.0f;
        }
    }
}

// Prepares one state machine's input, and as a side effect points its output at the mixers it
// should drive. The timing weights are written to a workspace array shared by all machines, so an
// input has to be used before the next machine's input is built. The pointers in it are borrowed
// from this node.
void AnimatorControllerPlayable::BuildStateMachineInput(uint32_t stateMachine, float deltaTime, StateMachineInput& input)
{
    ControllerMemory& memory = *m_Memory.m_ControllerMemory;
    input.m_DeltaTime = deltaTime;
    input.m_Clips = &m_ClipTable;
    input.m_ClipConstants = &m_ClipConstantTable;
    input.m_Speed = m_Memory.m_Input->m_Speed;
    input.m_Values = memory.m_Values.Get();
    input.m_MotionSetTimingWeights = m_Memory.m_Workspace->m_MotionSetTimingWeights;
    input.m_FirstEval = memory.m_FirstEval;
    input.m_BehaviourPlayer = &m_BehaviourPlayer;
    FillTimingWeights(stateMachine, input.m_GotoStateRequest, input.m_LayerIndex);
    StateMachineOutput& output = *m_Memory.m_Workspace->m_StateMachineOutputs[stateMachine];
    // Without a sub-graph the output gets no mixers, instead of pointers left from one that was
    // destroyed.
    const bool hasMixers = m_StateMachineMixers != nullptr && stateMachine < m_StateMachineCount;
    output.m_Mixers = hasMixers ? m_StateMachineMixers[stateMachine].m_Mixers : nullptr;
    output.m_MixerCount = hasMixers ? m_StateMachineMixers[stateMachine].m_Count : 0;
}

// Builds the nodes below this one. Each layer with a valid machine and motion set gets a mixer
// with three inputs: two blend trees for the current and next state, and a pose node. The node
// must be bound and belong to a graph, otherwise the old sub-graph is just removed.
void AnimatorControllerPlayable::BuildGraph()
{
    DestroyGraph();
    if (m_Controller == nullptr || m_Memory.m_Constant == nullptr || !IsBound() || GetGraph() == nullptr)
        return;
    PlayableGraph& graph = *GetGraph();
    const ControllerConstant& constant = *m_Memory.m_Constant;
    ControllerMemory& memory = *m_Memory.m_ControllerMemory;

    m_LayerMixer = CreateLayerMixerPlayable(graph);
    // The first build appends a port, and a rebuild reuses port 0. UpdateFrame and
    // UpdateLayerWeights look for the layer mixer at that port.
    ConnectInternal(m_LayerMixer, this, -1, GetInputCount() == 0 ? -1 : 0);

    m_StateMachineCount = constant.m_StateMachineCount;
    m_StateMachineMixers = static_cast<StateMachineMixers*>(m_Allocator.Allocate(sizeof(StateMachineMixers) * m_StateMachineCount, alignof(StateMachineMixers)));
    // The array comes from the allocator as raw memory, so every field is set by hand. Mixer
    // entries start as null because a motion set without a layer never gets one, and the readers
    // of this table test for that.
    for (uint32_t i = 0; i < m_StateMachineCount; ++i)
    {
        const uint32_t count = constant.m_StateMachineArray[i]->m_SynchronizedLayerCount;
        m_StateMachineMixers[i].m_Count = count;
        m_StateMachineMixers[i].m_Mixers = count != 0 ? static_cast<AnimationStateMachineMixerPlayable**>(m_Allocator.Allocate(sizeof(void*) * count, alignof(void*))) : nullptr;
        for (uint32_t m = 0; m < count; ++m)
            m_StateMachineMixers[i].m_Mixers[m] = nullptr;
    }

    for (uint32_t layer = 0; layer < constant.m_LayerCount; ++layer)
    {
        const LayerConstant& entry = *constant.m_LayerArray[layer];
        const uint32_t machineIndex = entry.m_StateMachineIndex;
        const uint32_t motionSet = entry.m_StateMachineSynchronizedLayerIndex;
        if (machineIndex >= m_StateMachineCount || motionSet >= m_StateMachineMixers[machineIndex].m_Count)
            continue;
        // The new mixers start with no pose held, so a machine remembering an interrupted
        // transition from the previous graph has to forget it.
        memory.m_StateMachineMemory[machineIndex]->m_InInterruptedTransition = false;
        AnimationStateMachineMixerPlayable* mixer = CreateStateMachineMixerPlayable(graph);
        ConnectInternal(mixer, m_LayerMixer, -1, -1);
        // The mixer was appended, so its port is the last one.
        const int32_t port = m_LayerMixer->GetInputCount() - 1;
        m_LayerMixer->SetInputWeight(port, layer == 0 ? 1.0f : memory.m_LayerWeights[layer]);

        // The ports must exist first, since the trees and the pose node are connected to fixed
        // positions 0, 1 and 2.
        mixer->SetInputCount(3);
        // Both trees are sized for the largest leaf count of this motion set, so changing state
        // can swap clips without creating nodes. With a maximum of 5, a tree has clip inputs 0 to
        // 4 and a pose node at input 5, which makes 6 inputs.
        const int32_t clipInputs = int32_t(GetMaxMotionSetLeafCount(*constant.m_StateMachineArray[machineIndex], motionSet));
        AnimationBlendTreePlayable* trees[2];
        for (int32_t slot = 0; slot < 2; ++slot)
        {
            trees[slot] = CreateBlendTreePlayable(graph);
            ConnectInternal(trees[slot], mixer, -1, slot);
        }
        ConnectInternal(CreatePosePlayable(graph), mixer, -1, 2);
        SetPoseSlot(*mixer, 2);
        // Just the current state contributes at first. The next state and the pose gain weight
        // later, when a transition or an interruption needs them.
        mixer->SetInputWeight(0, 1.0f);
        mixer->SetInputWeight(1, 0.0f);
        mixer->SetInputWeight(2, 0.0f);
        for (AnimationBlendTreePlayable* tree : trees)
        {
            CreateBlendTreeChildren(*tree, graph, clipInputs);
            tree->SetInputCount(clipInputs + 1);
            ConnectInternal(CreatePosePlayable(graph), tree, -1, clipInputs);
            tree->SetInputWeight(clipInputs, 0.0f);
        }
        // All this wiring is the node's own work and must not be taken for a change made from
        // outside.
        mixer->m_TopologyChanged = false;
        m_StateMachineMixers[machineIndex].m_Mixers[motionSet] = mixer;
    }

    ControllerWorkspace& workspace = *m_Memory.m_Workspace;
    // Evaluates the current state once per machine with a zero time step, so the machine meets its
    // new mixers before the first real frame. The speed is forced to 1 in place of the one stored
    // in the controller input.
    for (uint32_t i = 0; i < m_StateMachineCount; ++i)
    {
        StateMachineInput input;
        BuildStateMachineInput(i, 0.0f, input);
        input.m_Speed = 1.0f;
        EvaluateStateMachineCurrentState(*constant.m_StateMachineArray[i], input, *workspace.m_StateMachineOutputs[i], *memory.m_StateMachineMemory[i],
            *workspace.m_StateMachineWorkspaces[i]);
    }
    // Replaces the provisional weights given while connecting with ones that include the automatic
    // weights of synchronized layers.
    UpdateLayerWeights();
}

// Can be called at any time, including when nothing was built. The layer mixer may already have
// been destroyed with its graph, so the subgraph is destroyed only if both still exist, while the
// mixer tables are freed either way.
void AnimatorControllerPlayable::DestroyGraph()
{
    if (m_LayerMixer != nullptr)
    {
        if (GetGraph() != nullptr && !m_LayerMixer->IsDestroyed())
            GetGraph()->DestroySubgraph(m_LayerMixer->GetHandle());
        m_LayerMixer = nullptr;
    }
    if (m_StateMachineMixers != nullptr)
    {
        // The inner arrays are found through m_StateMachineCount, so the count may be reset only
        // after this loop.
        for (uint32_t i = 0; i < m_StateMachineCount; ++i)
            m_Allocator.Deallocate(m_StateMachineMixers[i].m_Mixers);
        m_Allocator.Deallocate(m_StateMachineMixers);
    }
    m_StateMachineMixers = nullptr;
    // The count has to drop to zero together with the pointer, because loops elsewhere index the
    // table for every i below the count without testing the pointer.
    m_StateMachineCount = 0;
}

// Gives null when there is no sub-graph, when an index is out of range, and when no layer uses the
// motion set, so callers need a single test.
AnimationStateMachineMixerPlayable* AnimatorControllerPlayable::GetStateMachineMixer(uint32_t stateMachine, uint32_t motionSet) const
{
    if (m_StateMachineMixers == nullptr || stateMachine >= m_StateMachineCount || motionSet >= m_StateMachineMixers[stateMachine].m_Count)
        return nullptr;
    return m_StateMachineMixers[stateMachine].m_Mixers[motionSet];
}

// ---------------------------------------------------------------------------------------------
// Evaluation memory and passes

void AnimatorControllerPlayable::AllocateMemory(const EvaluationContext& context)
{
    // Makes the arrays that depend on the animator's binding layout, which is known only from the
    // context. This override does not call the base version, so it sets the allocation flags
    // itself at the end.
    if (m_MemoryAllocated || m_Controller == nullptr || !IsBound())
        return;
    const ControllerConstant& constant = *m_Memory.m_Constant;
    const ValueArrayConstant* parameters = constant.m_Values.Get();
    const uint32_t parameterCount = parameters != nullptr ? parameters->m_Count : 0;
    // At least one element is allocated, so the pointer is non-null even for a controller without
    // parameters. The passes and SetParameter take a non-null pointer to mean that the map is
    // ready.
    m_CurveControlledParameters = static_cast<int32_t*>(m_Allocator.Allocate(sizeof(int32_t) * (parameterCount != 0 ? parameterCount : 1), alignof(int32_t)));
    for (uint32_t p = 0; p < parameterCount; ++p)
        m_CurveControlledParameters[p] = -1;
    const ControllerBindingSet* set = context.m_BindingSet;
    const ValueArrayConstant* layout = context.m_ValueLayout;
    // Finds the parameters driven by animation curves. A float entry whose binding targets the
    // Animator at path 0 is matched by attribute to a float parameter. If layout entry 7 matches
    // parameter 2, the map holds 7 at position 2, and unmatched parameters keep -1.
    if (set != nullptr && layout != nullptr && parameterCount != 0)
    {
        for (uint32_t entry = 0; entry < layout->m_Count; ++entry)
        {
            const ValueConstant& value = layout->m_ValueArray[entry];
            // Two numberings meet here: entry is the position in the layout, while value.m_Index
            // is the position among the floats and is the one that selects the binding.
            if (value.m_Type != kFloatType || value.m_Index >= set->floatBindingCount)
                continue;
            const GenericBinding& binding = set->floatBindings[value.m_Index];
            if (binding.typeID != Animator::s_TypeRecord.persistentTypeID || binding.path != 0)
                continue;
            const int32_t parameter = FindValueIndex(parameters, binding.attribute);
            // The first matching entry wins, and later ones do not replace it.
            if (parameter >= 0 && parameters->m_ValueArray[parameter].m_Type == kFloatType && m_CurveControlledParameters[parameter] < 0)
                m_CurveControlledParameters[parameter] = int32_t(entry);
        }
    }
    // Behaviour callbacks need the animator, and this context is where the node learns of it.
    m_BehaviourPlayer.SetAnimator(context.m_Animator);
    for (uint32_t layer = 0; layer < constant.m_LayerCount && m_LayerMixer != nullptr; ++layer)
    {
        const LayerConstant& entry = *constant.m_LayerArray[layer];
        // The layer masks come from the controller and are handed to the mixer here, since a
        // rebuilt mixer starts without them.
        m_LayerMixer->SetLayerMasks(int32_t(layer), entry.m_BodyMask, entry.m_SkeletonMask.Get());
    }
    if (layout != nullptr)
    {
        // Holds the defaults that both passes hand down. They start as the animator's defaults,
        // and the curve-driven slots are then overwritten with the current parameter values, so
        // the order of the two copies matters.
        m_Values = CreateValueArray(layout, m_Allocator);
        if (m_Values != nullptr && context.m_DefaultValues != nullptr)
            ValueArrayCopy(*context.m_DefaultValues, *m_Values);
        if (m_Values != nullptr && parameters != nullptr)
            ValueArrayReverseCopyByMap(*parameters, *m_Memory.m_ControllerMemory->m_Values, *layout, *m_Values, m_CurveControlledParameters);
    }
    m_MemoryAllocated = true;
    m_MemoryStale = false;
}

// Releases just the evaluation arrays. State machines and parameter values live in the controller
// memory and survive, so a reallocation does not restart the controller.
void AnimatorControllerPlayable::FreeMemory()
{
    if (!m_MemoryAllocated)
        return;
    m_Allocator.Deallocate(m_CurveControlledParameters);
    DestroyValueArray(m_Values, m_Allocator);
    m_CurveControlledParameters = nullptr;
    m_Values = nullptr;
    m_MemoryAllocated = false;
    // The animator that allocated the memory may be going away.
    m_BehaviourPlayer.SetAnimator(nullptr);
}

// Works in three steps around the base evaluation. First it requests the float slots of
// curve-driven parameters and seeds them with the parameter defaults. Then the sub-graph is
// evaluated with extra values switched on. Finally the resulting slots are copied back to the
// parameters, where the state machines read them at their next update.
void AnimatorControllerPlayable::EvaluateMotionPass(const EvaluationContext& context, const EvaluationParams& params, EvaluationTarget& target)
{
    const ValueArrayConstant* parameters = m_Memory.m_Constant != nullptr ? m_Memory.m_Constant->m_Values.Get() : nullptr;
    const bool mapped = m_CurveControlledParameters != nullptr && parameters != nullptr && context.m_ValueLayout != nullptr && IsBound();
    if (mapped)
    {
        // The animator owns the request mask; curve-driven parameters need their float slots.
        ValueArrayMask* requested = const_cast<ValueArrayMask*>(params.m_RequestedMask);
        for (uint32_t p = 0; p < parameters->m_Count; ++p)
        {
            const int32_t entry = m_CurveControlledParameters[p];
            if (entry >= 0 && requested != nullptr)
                requested->m_FloatValues[context.m_ValueLayout->m_ValueArray[entry].m_Index] = 1;
        }
        // Seeding the slots means that a parameter whose curve is not written this time copies
        // back its default, not whatever the buffer held before.
        if (target.m_Buffer != nullptr && target.m_Buffer->m_Values != nullptr && m_Memory.m_Constant->m_DefaultValues.Get() != nullptr)
            ValueArrayReverseCopyByMap(*parameters, *m_Memory.m_Constant->m_DefaultValues, *context.m_ValueLayout, *target.m_Buffer->m_Values, m_CurveControlledParameters);
    }
    // The caller's parameters are const, so the changes go into a copy that just the nodes below
    // see.
    EvaluationParams forwarded = params;
    if (mapped)
        forwarded.m_ExtraValues = true;
    forwarded.m_DefaultOverride = m_Values;
    AnimationPlayable::EvaluateMotionPass(context, forwarded, target);
    // The inputs are evaluated even when the node is unbound. What follows needs the controller
    // memory.
    if (!IsBound())
        return;
    ControllerMemory& memory = *m_Memory.m_ControllerMemory;
    // Just the first state machine is consulted. The write goes through the const_cast into the
    // caller's own settings, so it outlasts this pass.
    if (memory.m_StateMachineCount != 0 && memory.m_StateMachineMemory[0]->m_CleanAfterTransition && params.m_Settings != nullptr)
        const_cast<AnimatorPassSettings*>(params.m_Settings)->m_RootMotionNodeIndex = -1;
    // Has to come last, since the buffer holds the curve results only after the base evaluation.
    if (mapped && target.m_Buffer != nullptr && target.m_Buffer->m_Values != nullptr)
        ValueArrayCopyByMap(*context.m_ValueLayout, *target.m_Buffer->m_Values, *parameters, *memory.m_Values, m_CurveControlledParameters);
}

// Takes back the requests that the motion pass made for curve-driven floats by clearing the same
// mask entries, then evaluates the sub-graph. Nothing is copied to the parameters here, as the
// motion pass has already done that.
void AnimatorControllerPlayable::EvaluatePosePass(const EvaluationContext& context, const EvaluationParams& params, EvaluationTarget& target)
{
    const ValueArrayConstant* parameters = m_Memory.m_Constant != nullptr ? m_Memory.m_Constant->m_Values.Get() : nullptr;
    EvaluationParams forwarded = params;
    if (m_CurveControlledParameters != nullptr && parameters != nullptr && context.m_ValueLayout != nullptr && IsBound())
    {
        ValueArrayMask* requested = const_cast<ValueArrayMask*>(params.m_RequestedMask);
        for (uint32_t p = 0; p < parameters->m_Count; ++p)
        {
            const int32_t entry = m_CurveControlledParameters[p];
            if (entry >= 0 && requested != nullptr)
                requested->m_FloatValues[context.m_ValueLayout->m_ValueArray[entry].m_Index] = 0;
        }
        forwarded.m_ExtraValues = true;
    }
    forwarded.m_DefaultOverride = m_Values;
    AnimationPlayable::EvaluatePosePass(context, forwarded, target);
}

void AnimatorControllerPlayable::CollectClips(dynamic_array<AnimationClip*>& clips)
{
    if (IsBound())
    {
        // Reports the clips the controller refers to, including those not assigned to a clip node
        // at the moment. Missing clips are skipped, unlike in BuildClipTables, because positions
        // do not matter here.
        for (const PPtr<AnimationClip>& reference : m_Controller->GetAnimationClips())
        {
            AnimationClip* clip = reference;
            if (clip != nullptr)
                clips.push_back(clip);
        }
    }
    AnimationPlayable::CollectClips(clips);
}

void AnimatorControllerPlayable::RegisterUsers(UserList& users)
{
    if (m_Controller != nullptr)
        users.AddUser(m_Controller->GetUserList());
    AnimationPlayable::RegisterUsers(users);
}

// Adds this node and stops; its inputs are not searched.
void AnimatorControllerPlayable::CollectControllerPlayables(dynamic_array<AnimationPlayable*>& playables)
{
    playables.push_back(this);
}

// Hands every layer its own result buffer, not the buffer passed in, so that a pose node waiting
// to capture gets the last result of the layer it belongs to.
void AnimatorControllerPlayable::RefreshBindings(const EvaluationContext& context, EvaluationBuffer*)
{
    if (!IsBound() || GetInputCount() == 0 || m_LayerMixer == nullptr)
        return;
    for (int32_t i = 0; i < m_LayerMixer->GetInputCount(); ++i)
    {
        AnimationPlayable* mixer = ResolveAnimationInput(m_LayerMixer, i);
        // The mixer may have more inputs than buffers, for example before its memory exists. Such
        // a layer gets null, and a pending capture waits for a later call.
        EvaluationBuffer* buffer = size_t(i) < m_LayerMixer->m_LayerBuffers.size() ? m_LayerMixer->m_LayerBuffers[i] : nullptr;
        if (mixer != nullptr)
            mixer->RefreshBindings(context, buffer);
    }
    m_RefreshBindings = false;
}

// Replaces the controller memory with a copy of source and puts the node into playback. It first
// tries to reuse the present block, then allocates a new one. If both fail, the old memory is kept
// when it is still intact and freed when the failed copy has spoilt it, which leaves the node
// unbound.
void AnimatorControllerPlayable::RestoreControllerMemory(const ControllerMemory& source)
{
    if (!IsBound())
        return;
    ControllerMemory* restored = m_Memory.m_ControllerMemory;
    uint64_t size = m_Memory.m_BlockSize;
    // When the source is already the node's own memory there is nothing to copy, and the call just
    // enters playback and aligns the mixers.
    if (&source != m_Memory.m_ControllerMemory)
    {
        restored = nullptr;
        bool blockOverwritten = false;
        // Only memory held as one block can be copied over. Memory built from separate allocations
        // has no such space, so a new block is made and the old parts are destroyed.
        if (m_Memory.m_BlockSize != 0)
        {
            restored = CloneControllerMemoryInto(source, m_Memory.m_ControllerMemory, m_Memory.m_BlockSize, size);
            blockOverwritten = restored == nullptr;
            // The copy call may have changed size. The block itself is the same, so its real
            // capacity is put back for the next attempt.
            size = m_Memory.m_BlockSize;
        }
        if (restored == nullptr)
        {
            restored = CloneControllerMemory(source, m_Allocator, size);
            if (restored == nullptr)
            {
                // The current memory cannot be kept once a copy that did not fit overwrote it.
                if (blockOverwritten)
                    FreeControllerMemory();
                return;
            }
            // The old memory goes only after the new copy exists, and is freed according to its
            // form, as in FreeControllerMemory.
            if (m_Memory.m_BlockSize != 0)
                m_Allocator.Deallocate(m_Memory.m_ControllerMemory);
            else
                DestroyControllerMemory(m_Memory.m_ControllerMemory, m_Allocator);
        }
    }
    m_Memory.m_ControllerMemory = restored;
    m_Memory.m_BlockSize = size;
    // From now on UpdateFrame ignores unforced calls, so ordinary graph updates do not move the
    // restored state.
    restored->m_InPlayback = true;
    // The mixers still show the state before the restore. Each one gains or gives up its held pose
    // to match the restored machine. Both counts limit the loop, since the source may have a
    // different number of machines.
    for (uint32_t i = 0; i < m_StateMachineCount && i < restored->m_StateMachineCount; ++i)
    {
        const StateMachineOutput& output = *m_Memory.m_Workspace->m_StateMachineOutputs[i];
        for (uint32_t m = 0; m < m_StateMachineMixers[i].m_Count; ++m)
            if (m_StateMachineMixers[i].m_Mixers[m] != nullptr)
                UpdateInterruption(*m_StateMachineMixers[i].m_Mixers[m], restored->m_StateMachineMemory[i]->m_InInterruptedTransition, output.m_IKOnFeet ? 1 : 0);
    }
}

// Turns memory made of separate allocations into a single block, which RestoreControllerMemory can
// later overwrite in place. Memory that is already one block is left alone. If cloning fails, the
// present memory stays in use.
void AnimatorControllerPlayable::CompactControllerMemory()
{
    if (m_Memory.m_ControllerMemory == nullptr || m_Memory.m_BlockSize != 0)
        return;
    uint64_t size = 0;
    ControllerMemory* clone = CloneControllerMemory(*m_Memory.m_ControllerMemory, m_Allocator, size);
    if (clone == nullptr)
        return;
    // Destroyed after the clone has succeeded, because the clone is made from it. Pointers into
    // the old memory are invalid from here on.
    DestroyControllerMemory(m_Memory.m_ControllerMemory, m_Allocator);
    m_Memory.m_ControllerMemory = clone;
    m_Memory.m_BlockSize = size;
}

// Refreshes the clips in the existing nodes from the controller's present clip list, without
// rebuilding the graph or restarting any state.
void AnimatorControllerPlayable::RebindStateClips()
{
    if (!IsBound())
        return;
    BuildClipTables();
    const ControllerConstant& constant = *m_Memory.m_Constant;
    for (uint32_t i = 0; i < m_StateMachineCount; ++i)
    {
        const StateMachineConstant& machine = *constant.m_StateMachineArray[i];
        const StateMachineMemory& memory = *m_Memory.m_ControllerMemory->m_StateMachineMemory[i];
        for (uint32_t m = 0; m < m_StateMachineMixers[i].m_Count; ++m)
        {
            AnimationStateMachineMixerPlayable* mixer = m_StateMachineMixers[i].m_Mixers[m];
            if (mixer == nullptr)
                continue;
            for (int32_t slot = 1; slot >= 0; --slot)
            {
                // While a pose is held, input 0 carries the pose node and not the current state's
                // tree, so the cast below would be wrong for it.
                if (slot == 0 && mixer->m_PoseSlot == 0)
                    continue;
                const uint32_t stateIndex = slot == 1 ? memory.m_NextStateIndex : memory.m_CurrentStateIndex;
                // An index past the last state means that the slot has no state, as when no
                // transition has a next state.
                if (stateIndex >= machine.m_StateConstantCount)
                    continue;
                const BlendTreeConstant* tree = GetStateBlendTree(*machine.m_StateConstantArray[stateIndex], m);
                auto* treePlayable = static_cast<AnimationBlendTreePlayable*>(ResolveAnimationInput(mixer, slot));
                if (tree == nullptr || treePlayable == nullptr)
                    continue;
                // Tree inputs are numbered by the nodes that have a clip, not by node. With clip
                // IDs none, 4, none, 7 the clips 4 and 7 go to inputs 0 and 1, so the counter
                // moves on even when an input has no clip node.
                int32_t input = 0;
                for (uint32_t node = 0; node < tree->m_NodeCount; ++node)
                {
                    const uint32_t clipIndex = tree->m_NodeArray[node]->m_ClipID;
                    if (clipIndex == kControllerNoIndex)
                        continue;
                    auto* clipPlayable = static_cast<AnimationClipPlayable*>(ResolveAnimationInput(treePlayable, input++));
                    // A clip ID beyond the table clears the input instead of reading past the end.
                    if (clipPlayable != nullptr)
                        SetClip(*clipPlayable, clipIndex < m_ClipTable.m_Count ? m_ClipTable.m_Clips[clipIndex] : nullptr);
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Frame update

void AnimatorControllerPlayable::PrepareFrame(PlayableVisitContext& context)
{
    // The state machines move first, so the base class then prepares inputs whose weights already
    // belong to this frame.
    UpdateFrame(float(context.delta), context.playable, false);
    AnimationPlayable::PrepareFrame(context);
}

// Advances the controller and then passes its pending work up to the node that starts the later
// walks. It does nothing without controller memory or a connected sub-graph.
void AnimatorControllerPlayable::UpdateFrame(float deltaTime, Playable* traversed, bool force)
{
    if (!IsBound() || GetInputCount() == 0 || GetInput(0).source == nullptr)
        return;
    // Restored memory is being played back. It moves only when the caller forces the update.
    if (!force && m_Memory.m_ControllerMemory->m_InPlayback)
        return;
    // Goes from 0 to 1 at the first update in which time passes. Updates with a zero step leave it
    // at 0, and behaviours get no messages until it has changed.
    if (deltaTime != 0.0f && m_Memory.m_ControllerMemory->m_FirstEval == 0)
        m_Memory.m_ControllerMemory->m_FirstEval = 1;
    UpdateStateMachines(deltaTime);
    // The flags are read after the state machines have run, because that update recomputes
    // m_RefreshBindings. Without a single chain root the flags simply stay on this node.
    Playable* root = FindMixChainRoot(traversed, 0);
    if (root == nullptr)
        return;
    auto* animationRoot = static_cast<AnimationPlayable*>(root);
    // The memory walk is decided at the root, which would not notice that this node below it is
    // stale or has never been allocated.
    if (m_MemoryStale || !m_MemoryAllocated || m_SubtreeNeedsReallocation)
        animationRoot->m_SubtreeNeedsReallocation = true;
    if (m_RefreshBindings)
        animationRoot->m_RefreshBindings = true;
}

// Runs every state machine once, then clears used triggers and sets the layer weights. It stops at
// once if a behaviour callback has ended the evaluation or unbound the node, skipping those last
// steps because the memory they use may be gone.
void AnimatorControllerPlayable::UpdateStateMachines(float deltaTime)
{
    // Collected anew in each update: one machine in an interrupted transition is enough to raise
    // it.
    m_RefreshBindings = false;
    if (!IsBound())
        return;
    ControllerWorkspace& workspace = *m_Memory.m_Workspace;
    // Must come before the loop, since the machines note in the workspace which triggers they use
    // up.
    ClearTriggerResetFlags(workspace);
    const ControllerConstant& constant = *m_Memory.m_Constant;
    for (uint32_t i = 0; i < constant.m_StateMachineCount; ++i)
    {
        StateMachineInput input;
        BuildStateMachineInput(i, deltaTime, input);
        // Behaviour callbacks may free the memory; the records are read again after each machine.
        ControllerMemory& memory = *m_Memory.m_ControllerMemory;
        StateMachineOutput& output = *workspace.m_StateMachineOutputs[i];
        StateMachineMemory& machineMemory = *memory.m_StateMachineMemory[i];
        EvaluateStateMachine(*constant.m_StateMachineArray[i], input, output, machineMemory, *workspace.m_StateMachineWorkspaces[i]);
        if (StateMachineShouldStop(input) || !IsBound())
            return;
        // An interruption needs RefreshBindings to run, because that is what hands the layer's
        // last result to the pose node for capture.
        m_RefreshBindings = m_RefreshBindings || machineMemory.m_InInterruptedTransition || output.m_Interrupted;
        machineMemory.m_ResetPlayableGraph = false;
    }
    // Used triggers are cleared after the last machine, so one trigger can start transitions in
    // several machines during the same update.
    ResetConsumedTriggers(workspace, *m_Memory.m_ControllerMemory->m_Values);
    UpdateLayerWeights();
}

// Passes the layer settings to the mixer. The input weight includes the automatic weight of a
// synchronized layer while the layer weight does not: with layer weight 0.5 and automatic weight
// 0.8 the input gets 0.4 and the layer stays at 0.5. Layer 0 gets 1 for both, whatever weight is
// stored for it.
void AnimatorControllerPlayable::UpdateLayerWeights()
{
    if (!IsBound() || m_LayerMixer == nullptr || GetInputCount() == 0 || GetInput(0).source == nullptr)
        return;
    const ControllerConstant& constant = *m_Memory.m_Constant;
    const ControllerMemory& memory = *m_Memory.m_ControllerMemory;
    // Layer numbers are used directly as mixer ports, so the loop also stops at the mixer's last
    // input.
    for (uint32_t layer = 0; layer < constant.m_LayerCount && int32_t(layer) < m_LayerMixer->GetInputCount(); ++layer)
    {
        const LayerConstant& entry = *constant.m_LayerArray[layer];
        const float weight = memory.m_LayerWeights[layer];
        float inputWeight = 1.0f;
        if (layer != 0)
        {
            const StateMachineMemory& machine = *memory.m_StateMachineMemory[entry.m_StateMachineIndex];
            // A motion set outside the machine's array has no automatic weight, and 1 leaves the
            // layer weight as it is.
            const float autoWeight = entry.m_StateMachineSynchronizedLayerIndex < machine.m_SynchronizedLayerCount
                ? machine.m_SynchronizedLayerAutoWeightArray[entry.m_StateMachineSynchronizedLayerIndex] : 1.0f;
            inputWeight = weight * autoWeight;
        }
        m_LayerMixer->SetInputWeight(int32_t(layer), inputWeight);
        m_LayerMixer->SetLayerWeight(int32_t(layer), layer == 0 ? 1.0f : weight);
        m_LayerMixer->SetLayerAdditive(int32_t(layer), entry.m_LayerBlendingMode == 1);
    }
}

void AnimatorControllerPlayable::AdvanceFirstEval()
{
    // Moves from 1 to 2 and no further. A value of 0 stays, so the first update with a real time
    // step is still recognised.
    if (IsBound() && m_Memory.m_ControllerMemory->m_FirstEval == 1)
        m_Memory.m_ControllerMemory->m_FirstEval = 2;
}

// ---------------------------------------------------------------------------------------------
// Parameters

const ValueConstant* AnimatorControllerPlayable::FindParameter(uint32_t id, int32_t& result) const
{
    // Writes result on every path, so a null return comes with its reason: no controller memory,
    // or no such parameter. The returned entry points into the controller's constant and is not a
    // copy.
    if (!IsBound())
    {
        result = kParameterNotBound;
        return nullptr;
    }
    const ValueArrayConstant* parameters = m_Memory.m_Constant->m_Values.Get();
    const int32_t index = parameters != nullptr ? FindValueIndex(parameters, id) : -1;
    if (index < 0)
    {
        result = kParameterNotFound;
        return nullptr;
    }
    result = kParameterDone;
    return &parameters->m_ValueArray[index];
}

// Reads a parameter through an untyped pointer, so value must point to storage of the requested
// type. Types have to match exactly, except that a trigger can be read as a bool. On a mismatch
// value is left untouched.
int32_t AnimatorControllerPlayable::GetParameter(uint32_t id, int32_t type, void* value) const
{
    int32_t result = 0;
    const ValueConstant* entry = FindParameter(id, result);
    if (entry == nullptr)
        return result;
    const ValueArray& values = *m_Memory.m_ControllerMemory->m_Values;
    if (type == kFloatType && entry->m_Type == kFloatType)
        *static_cast<float*>(value) = values.m_FloatValues[entry->m_Index];
    else if (type == kIntType && entry->m_Type == kIntType)
        *static_cast<int32_t*>(value) = values.m_IntValues[entry->m_Index];
    else if (type == kBoolType && IsBoolLike(entry->m_Type))
        *static_cast<uint8_t*>(value) = values.m_BoolValues[entry->m_Index];
    else
        return kParameterTypeMismatch;
    return kParameterDone;
}

int32_t AnimatorControllerPlayable::GetFloat(uint32_t id, float& value) const
{
    // Cleared first, so the caller gets 0 along with the error code when the lookup fails or the
    // type is wrong.
    value = 0.0f;
    return GetParameter(id, kFloatType, &value);
}

int32_t AnimatorControllerPlayable::GetInteger(uint32_t id, int32_t& value) const
{
    value = 0;
    return GetParameter(id, kIntType, &value);
}

int32_t AnimatorControllerPlayable::GetBool(uint32_t id, uint8_t& value) const
{
    value = 0;
    return GetParameter(id, kBoolType, &value);
}

// Writes a parameter unless a curve drives it, because the next motion pass would overwrite the
// value. That test comes before the type test, so a driven parameter reports the curve even for a
// wrong type. Before the evaluation memory exists there is no curve map and the write goes
// through.
int32_t AnimatorControllerPlayable::SetParameter(uint32_t id, int32_t type, const void* value)
{
    int32_t result = 0;
    const ValueConstant* entry = FindParameter(id, result);
    if (entry == nullptr)
        return result;
    const ValueArrayConstant& parameters = *m_Memory.m_Constant->m_Values;
    // The curve map is indexed by place in the parameter list, which the distance from the first
    // entry gives back.
    const ptrdiff_t index = entry - parameters.m_ValueArray.Get();
    if (m_CurveControlledParameters != nullptr && m_CurveControlledParameters[index] >= 0)
        return kParameterControlledByCurve;
    ValueArray& values = *m_Memory.m_ControllerMemory->m_Values;
    if (type == kFloatType && entry->m_Type == kFloatType)
        values.m_FloatValues[entry->m_Index] = *static_cast<const float*>(value);
    else if (type == kIntType && entry->m_Type == kIntType)
        values.m_IntValues[entry->m_Index] = *static_cast<const int32_t*>(value);
    else if (type == kBoolType && IsBoolLike(entry->m_Type))
        values.m_BoolValues[entry->m_Index] = *static_cast<const uint8_t*>(value);
    else
        return kParameterTypeMismatch;
    return kParameterDone;
}

int32_t AnimatorControllerPlayable::SetFloat(uint32_t id, const float* value) { return SetParameter(id, kFloatType, value); }
int32_t AnimatorControllerPlayable::SetInteger(uint32_t id, const int32_t* value) { return SetParameter(id, kIntType, value); }
int32_t AnimatorControllerPlayable::SetBool(uint32_t id, const uint8_t* value) { return SetParameter(id, kBoolType, value); }

// Clears a trigger by storing 0 in its bool slot. A plain bool parameter is accepted as well.
int32_t AnimatorControllerPlayable::ResetTrigger(uint32_t id)
{
    const uint8_t value = 0;
    return SetBool(id, &value);
}

// Stores 1 in the trigger's bool slot. It stays set until a transition uses it up and
// ResetConsumedTriggers clears it, or until ResetTrigger is called.
int32_t AnimatorControllerPlayable::SetTrigger(uint32_t id)
{
    const uint8_t value = 1;
    return SetBool(id, &value);
}

// ---------------------------------------------------------------------------------------------
// Layers

bool AnimatorControllerPlayable::CheckLayerIndex(int32_t index) const
{
    // An unbound node fails quietly, while a bad index on a bound node is logged as an error.
    if (!IsBound())
        return false;
    if (index >= 0 && uint32_t(index) < m_Memory.m_Constant->m_LayerCount)
        return true;
    LogFormatted(kLogModeError, m_Controller != nullptr ? m_Controller->GetInstanceID() : 0, __LINE__, "Invalid Layer Index '%d'", index);
    return false;
}

int32_t AnimatorControllerPlayable::GetLayerCount() const
{
    return IsBound() ? int32_t(m_Memory.m_Constant->m_LayerCount) : 0;
}

// Goes through the layer to its state machine. Synchronized layers name the same machine, so
// several layers can return the same constant. A bad index gives null without a log entry.
const StateMachineConstant* AnimatorControllerPlayable::GetLayerStateMachineConstant(int32_t layer) const
{
    if (!IsBound() || layer < 0 || uint32_t(layer) >= m_Memory.m_Constant->m_LayerCount)
        return nullptr;
    return m_Memory.m_Constant->m_StateMachineArray[m_Memory.m_Constant->m_LayerArray[layer]->m_StateMachineIndex].Get();
}

// Returns the live record, not a copy. It becomes invalid when the controller memory is freed,
// compacted or replaced by a restore.
StateMachineMemory* AnimatorControllerPlayable::GetLayerStateMachineMemory(int32_t layer) const
{
    if (!IsBound() || layer < 0 || uint32_t(layer) >= m_Memory.m_Constant->m_LayerCount)
        return nullptr;
    return m_Memory.m_ControllerMemory->m_StateMachineMemory[m_Memory.m_Constant->m_LayerArray[layer]->m_StateMachineIndex].Get();
}

bool AnimatorControllerPlayable::IsInTransition(int32_t layer) const
{
    const StateMachineMemory* memory = GetLayerStateMachineMemory(layer);
    return memory != nullptr && memory->m_InTransition;
}

// Describes one of a layer's four state slots by joining the state's constants with its running
// values. It returns false and leaves info unwritten when the layer is invalid or the slot holds
// no state.
bool AnimatorControllerPlayable::GetLayerStateInfo(int32_t layer, int32_t which, AnimationClipStateInfo& info) const
{
    if (!CheckLayerIndex(layer))
        return false;
    const StateMachineConstant& machine = *GetLayerStateMachineConstant(layer);
    const StateMachineMemory& memory = *GetLayerStateMachineMemory(layer);
    // Per slot: the state index, its previous time, duration and speed modifier in the memory.
    struct SlotFields
    {
        uint32_t StateMachineMemory::*state;
        float StateMachineMemory::*time;
        float StateMachineMemory::*length;
        float StateMachineMemory::*multiplier;
    };
    // The rows are selected directly by which, so their order has to follow the state-info values:
    // current, next, exit, interrupted.
    static const SlotFields kSlots[] = {
        {&StateMachineMemory::m_CurrentStateIndex, &StateMachineMemory::m_CurrentStatePreviousTime, &StateMachineMemory::m_CurrentStateDuration, &StateMachineMemory::m_CurrentStateSpeedModifier},
        {&StateMachineMemory::m_NextStateIndex, &StateMachineMemory::m_NextStatePreviousTime, &StateMachineMemory::m_NextStateDuration, &StateMachineMemory::m_NextStateSpeedModifier},
        {&StateMachineMemory::m_ExitStateIndex, &StateMachineMemory::m_ExitStatePreviousTime, &StateMachineMemory::m_ExitStateDuration, &StateMachineMemory::m_ExitStateSpeedModifier},
        {&StateMachineMemory::m_InterruptedStateIndex, &StateMachineMemory::m_InterruptedStatePreviousTime, &StateMachineMemory::m_InterruptedStateDuration, &StateMachineMemory::m_InterruptedStateSpeedModifier},
    };
    // The next-state slot counts only during a transition; outside one its fields are not taken as
    // meaningful.
    if (which < kCurrentStateInfo || which > kInterruptedStateInfo || (which == kNextStateInfo && !memory.m_InTransition))
        return false;
    const SlotFields& slot = kSlots[which];
    const uint32_t state = memory.*slot.state;
    const float time = memory.*slot.time, length = memory.*slot.length, multiplier = memory.*slot.multiplier;
    // An index past the last state marks an empty slot, which is the usual way for the exit and
    // interrupted slots to fail here.
    if (state >= machine.m_StateConstantCount)
        return false;
    const StateConstant& constant = *machine.m_StateConstantArray[state];
    info.m_NameID = constant.m_NameID;
    info.m_PathID = constant.m_PathID;
    info.m_FullPathID = constant.m_FullPathID;
    info.m_TagID = constant.m_TagID;
    info.m_Speed = constant.m_Speed;
    info.m_Loop = constant.m_Loop ? 1 : 0;
    info.m_NormalizedTime = time;
    info.m_DurationScale = length;
    info.m_SpeedMultiplier = multiplier;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Events

void AnimatorControllerPlayable::CollectEvents(AnimationClipEventList& events, float weight)
{
    // Gathers the clip events of all layers, weighting each by the product of layer, incoming,
    // state and clip weight. With 0.5, 1, 0.5 and 0.4, t is 0.25 and the clip's events get 0.1.
    if (m_Memory.m_Constant == nullptr || m_LayerMixer == nullptr || !IsBound())
        return;
    const ControllerConstant& constant = *m_Memory.m_Constant;
    for (uint32_t layer = 0; layer < constant.m_LayerCount; ++layer)
    {
        const LayerConstant& entry = *constant.m_LayerArray[layer];
        AnimationStateMachineMixerPlayable* mixer = GetStateMachineMixer(entry.m_StateMachineIndex, entry.m_StateMachineSynchronizedLayerIndex);
        // This is the layer weight without the automatic weight of a synchronized layer. A layer
        // at zero sends no events at all.
        const float layerWeight = m_LayerMixer->GetLayerWeight(int32_t(layer));
        if (mixer == nullptr || layerWeight == 0.0f)
            continue;
        const StateMachineOutput& output = *m_Memory.m_Workspace->m_StateMachineOutputs[entry.m_StateMachineIndex];
        for (int32_t slot = 0; slot < 2; ++slot)
        {
            // Input 0 holds the frozen pose now, which has no clips of its own to report.
            if (slot == 0 && mixer->m_PoseSlot == 0)
                continue;
            auto* tree = static_cast<AnimationBlendTreePlayable*>(ResolveAnimationInput(mixer, slot));
            // The last input of a tree is its pose node, so a tree with one input has no clips.
            if (tree == nullptr || tree->GetInputCount() <= 1)
                continue;
            // Both ports resolved above, so they are in range.
            const float stateWeight = mixer->GetInput(slot).weight;
            const uint32_t code = slot == 0 ? output.m_CurrentStateEvent : output.m_NextStateEvent;
            const float t = layerWeight * weight * stateWeight;
            for (int32_t k = 0; k + 1 < tree->GetInputCount(); ++k)
            {
                AnimationPlayable* clip = ResolveAnimationInput(tree, k);
                if (clip == nullptr)
                    continue;
                const float u = tree->GetInput(k).weight;
                if (u == 0.0f)
                {
                    // A clip with no share in the blend collects nothing. If its state is active,
                    // the clip is still told the weight of that state.
                    if (t > 0.0f)
                        clip->SetEventWeight(t);
                    continue;
                }
                const float v = t * u;
                // Either of the two low bits of the state's code lets events through even when the
                // weight comes to zero. The second bit also reports them with weight 0 instead of
                // v.
                if ((code & 3) != 0 || v != 0.0f)
                    clip->CollectEvents(events, (code & 2) != 0 ? 0.0f : v);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Behaviours

const StateMachineBehaviourVectorDescription* AnimatorControllerPlayable::GetBehaviourRanges() const
{
    return m_Controller != nullptr ? m_Controller->GetStateMachineBehaviourVectorDescription() : nullptr;
}

bool AnimatorControllerPlayable::RebuildBehaviours()
{
    // Fills m_Behaviours with one entry for every entry of the controller's list, in the same
    // order. An unbound node or an existing list counts as success. False means that there are no
    // behaviours or that the list was lost on the way.
    if (!IsBound() || !m_Behaviours.empty())
        return true;
    const StateMachineBehaviourVector* source = m_Controller->GetStateMachineBehaviours();
    if (source == nullptr)
        return false;
    m_Behaviours.reserve(source->size());
    core::string className;
    // The controller's list is read again at every step: a behaviour's Awake may change it.
    for (size_t i = 0; (source = m_Controller->GetStateMachineBehaviours()) != nullptr && i < source->size(); ++i)
    {
        const InstanceID id = (*source)[i].GetInstanceID();
        MonoBehaviour* behaviour = ScriptedBehaviour(id);
        if (behaviour == nullptr)
        {
            // An entry that cannot be used still takes its place, so later behaviours keep the
            // positions they have in the controller's list.
            m_Behaviours.push_back(id);
            continue;
        }
        // Saved before cloning, because the clone's Awake may change or remove the behaviour and
        // the error message below needs the name.
        className = behaviour->GetScriptClassName();
        if (IsSharedBetweenAnimators(*behaviour))
        {
            // A shared behaviour is used as it is, so every animator works with the same object
            // and its fields.
            m_Behaviours.push_back(id);
            continue;
        }
        Object* clone = CloneObject(behaviour);
        const bool valid = clone != nullptr && clone->IsDerivedFrom(&MonoBehaviour::s_TypeRecord);
        // A failed clone is stored as 0, which again keeps the positions aligned.
        m_Behaviours.push_back(valid ? clone->GetInstanceID() : 0);
        if (clone != nullptr)
            clone->SetHideFlags(kBehaviourCloneHideFlags);
    }
    source = m_Controller->GetStateMachineBehaviours();
    if ((source == nullptr || source->empty()) && !m_Behaviours.empty())
    {
        // A behaviour's Awake reset the animator: the clones made so far would be hidden
        // objects nobody destroys, so they go with the list.
        DestroyBehaviours();
        // Leaves the node unbound, so the update and the passes stop using a controller that was
        // reset under them.
        FreeControllerMemory();
        LogFormatted(kLogModeError, m_Controller->GetInstanceID(), __LINE__,
            "An animator Reset was caused during %s::Awake. This will lead to undefined behaviour", className.c_str());
    }
    return !m_Behaviours.empty();
}

// Destroys the clones made for this node. Shared behaviours belong to the controller and are left
// alone, and IDs whose objects are already gone are skipped because the lookup gives null.
void AnimatorControllerPlayable::DestroyBehaviours()
{
    for (InstanceID id : m_Behaviours)
    {
        MonoBehaviour* behaviour = ScriptedBehaviour(id);
        if (behaviour != nullptr && !IsSharedBetweenAnimators(*behaviour))
            DestroyObjectImmediate(behaviour);
    }
    m_Behaviours.clear();
}

// ---------------------------------------------------------------------------------------------
// Behaviour messages

namespace
{
// A controller playable being sent messages, with the handles taken before the first callback.
struct MessageTarget
{
    // The reference alone cannot show whether the node still exists, which is why the handles are
    // stored next to it.
    AnimatorControllerPlayable& playable;
    HPlayable handle;
    HPlayableGraph graph;

    // The playable and its graph still exist, the playable is bound and has its animation
    // memory, and its animator (when it has one) still has its bindings: a callback may have
    // destroyed, unbound or reset any of them.
    bool IsLive() const
    {
        // The handles are tested first, and the order is essential: reading the playable after a
        // callback destroyed it would touch freed memory.
        if (!handle.IsValid() || !graph.IsValid() || !playable.IsBound() || !playable.m_MemoryAllocated)
            return false;
        const Animator* animator = playable.GetBehaviourPlayer().GetAnimator();
        return animator == nullptr || animator->IsInitializedWithBindings();
    }
};

// Sends each bit of mask to the behaviours of the state in the given state-info slot.
bool SendStateMessages(const MessageTarget& target, int32_t layer, int32_t slot, uint32_t mask)
{
    // The state is read once, before the first message, so all messages of this call describe the
    // same state even if a callback changes the machine.
    AnimationClipStateInfo info;
    if (!target.IsLive() || !target.playable.GetLayerStateInfo(layer, slot, info))
        return false;
    bool ran = false;
    // Messages go out from the lowest bit to kStateIKMessage. The target is tested before each
    // one, as any callback may end its life.
    for (uint32_t bit = 1; bit <= kStateIKMessage; bit <<= 1)
        if ((mask & bit) != 0 && target.IsLive())
            ran = target.playable.GetBehaviourPlayer().SendStateMessage(info, layer, bit) || ran;
    return ran;
}
}

// Sends the messages selected by mask for the events recorded in the last state machine update,
// and returns whether any behaviour ran.
bool SendStateMachineMessagesToBehaviours(const dynamic_array<AnimatorControllerPlayable*>& playables, uint32_t mask)
{
    // Callbacks may change the animator's list; the loop walks a copy.
    dynamic_array<AnimatorControllerPlayable*> copy(kMemTempAlloc);
    copy.reserve(playables.size());
    for (AnimatorControllerPlayable* playable : playables)
        copy.push_back(playable);
    bool ran = false;
    for (AnimatorControllerPlayable* playable : copy)
    {
        if (playable == nullptr || playable->GetGraph() == nullptr)
            continue;
        // The handles are taken before any callback of this playable runs, so IsLive can later
        // notice that it was destroyed.
        const MessageTarget target { *playable, playable->GetHandle(), playable->GetGraph()->GetHandle() };
        if (!target.IsLive() || playable->GetMemory().m_Constant == nullptr)
            continue;
        // No time has passed for this controller yet, so there are no state events worth sending.
        if (playable->GetMemory().m_ControllerMemory->m_FirstEval == 0)
            continue;
        const ControllerConstant& constant = *playable->GetMemory().m_Constant;
        // Goes machine by machine and sends to every layer that uses the machine, so layers
        // sharing one are served together. IsLive is tested first in both loops, before the
        // constants are read again.
        for (uint32_t machine = 0; machine < constant.m_StateMachineCount && target.IsLive(); ++machine)
        {
            for (uint32_t layer = 0; layer < constant.m_LayerCount && target.IsLive(); ++layer)
            {
                if (constant.m_LayerArray[layer]->m_StateMachineIndex != machine)
                    continue;
                const StateMachineOutput& output = *playable->GetMemory().m_Workspace->m_StateMachineOutputs[machine];
                // All event bits are copied before the first message, since a callback can free or
                // change the output they come from.
                const uint32_t current = output.m_CurrentStateEvent & mask;
                const uint32_t next = output.m_NextStateEvent & mask;
                const uint32_t transition = output.m_TransitionEvent & mask;
                const bool ended = output.m_TransitionEnded;
                // If the transition ended in this update, the machine has already moved on: the
                // state being left is in the exit slot and the one entered is current. Otherwise
                // they are still the current and next states.
                if (current != 0)
                    ran = SendStateMessages(target, int32_t(layer), ended ? AnimatorControllerPlayable::kExitStateInfo : AnimatorControllerPlayable::kCurrentStateInfo, current) || ran;
                if (transition != 0)
                    ran = SendStateMessages(target, int32_t(layer), AnimatorControllerPlayable::kInterruptedStateInfo, transition) || ran;
                if (next != 0)
                    ran = SendStateMessages(target, int32_t(layer), ended ? AnimatorControllerPlayable::kCurrentStateInfo : AnimatorControllerPlayable::kNextStateInfo, next) || ran;
            }
        }
    }
    return ran;
}
