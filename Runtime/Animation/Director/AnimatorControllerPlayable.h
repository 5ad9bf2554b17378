#pragma once

#include <cstdint>

#include "Runtime/Animation/Director/AnimationBlendTreePlayable.h"
#include "Runtime/Animation/Director/AnimationPlayable.h"
#include "Runtime/Animation/Director/StateMachineBehaviourMessages.h"
#include "Runtime/Animation/BlendTreeWeights.h"

class AnimationLayerMixerPlayable;
class AnimationStateMachineMixerPlayable;
class RuntimeAnimatorController;
struct ControllerConstant;
struct ControllerInput;
struct ControllerMemory;
struct ControllerWorkspace;
struct StateMachineConstant;
struct StateMachineMemory;

// Answers of the parameter operations (bits).
enum ControllerParameterResult : int32_t
{
    kParameterDone = 1,
    kParameterTypeMismatch = 2,
    kParameterNotFound = 4,
    kParameterNotBound = 8,
    kParameterControlledByCurve = 16,
};

// Runs an animator controller inside a playable graph. It owns the controller's per-instance
// records and builds below itself a private sub-graph: a layer mixer, one state-machine mixer per
// layer, and under each two blend trees and a pose playable. Each frame its state machines choose
// what those play; it also answers the parameter and layer queries and sends behaviour messages.
class AnimatorControllerPlayable : public AnimationPlayable, public IStateMachineBehaviourSender
{
public:
    struct Memory
    {
        virtual ~Memory() {}
        ControllerConstant* m_Constant = nullptr;
        ControllerInput* m_Input = nullptr;
        ControllerMemory* m_ControllerMemory = nullptr;
        ControllerWorkspace* m_Workspace = nullptr;
        uint64_t m_BlockSize = 0;   // nonzero when the memory is one block of this size
    };

    struct StateMachineMixers
    {
        AnimationStateMachineMixerPlayable** m_Mixers = nullptr;
        uint32_t m_Count = 0;
    };

    // State info of GetLayerStateInfo: 0 current, 1 next (in a transition), 2 exit, 3 interrupted.
    enum StateInfoSlot : int32_t
    {
        kCurrentStateInfo = 0,
        kNextStateInfo = 1,
        kExitStateInfo = 2,
        kInterruptedStateInfo = 3,
    };

    explicit AnimatorControllerPlayable(int32_t outputKind = 0);
    ~AnimatorControllerPlayable() override;

    bool CanRunInJob() const override { return m_MultiThreaded; }
    void PrepareFrame(PlayableVisitContext& context) override;
    ScriptingClassPtr GetManagedClass() const override;
    bool IsOfType(ScriptingClassPtr klass) const override;
    void Destroy() override;

    void EvaluateMotionPass(const EvaluationContext& context, const EvaluationParams& params, EvaluationTarget& target) override;
    void EvaluatePosePass(const EvaluationContext& context, const EvaluationParams& params, EvaluationTarget& target) override;
    void CollectClips(dynamic_array<AnimationClip*>& clips) override;
    void RefreshBindings(const EvaluationContext& context, EvaluationBuffer* buffer) override;
    void CollectEvents(AnimationClipEventList& events, float weight) override;
    void CollectControllerPlayables(dynamic_array<AnimationPlayable*>& playables) override;
    void RegisterUsers(UserList& users) override;
    void AllocateMemory(const EvaluationContext& context) override;
    void FreeMemory() override;
    Object* GetSourceAsset() override;

    // Nothing when unchanged; else binds the new controller and builds the sub-graph anew.
    void SetController(RuntimeAnimatorController* controller);
    RuntimeAnimatorController* GetController() const { return m_Controller; }
    // The controller's content changed: bind and build again.
    void Rebind();

    // The frame hook's work: runs the state machines unless the memory plays a recording.
    void UpdateFrame(float deltaTime, Playable* traversed, bool force);
    void UpdateStateMachines(float deltaTime);
    void UpdateLayerWeights();
    void AdvanceFirstEval();

    // Parameters by name id; each answers ControllerParameterResult bits.
    virtual int32_t GetFloat(uint32_t id, float& value) const;
    virtual int32_t SetFloat(uint32_t id, const float* value);
    virtual int32_t GetInteger(uint32_t id, int32_t& value) const;
    virtual int32_t SetInteger(uint32_t id, const int32_t* value);
    virtual int32_t GetBool(uint32_t id, uint8_t& value) const;
    virtual int32_t SetBool(uint32_t id, const uint8_t* value);
    virtual int32_t ResetTrigger(uint32_t id);
    virtual int32_t SetTrigger(uint32_t id);

    bool CheckLayerIndex(int32_t index) const;
    int32_t GetLayerCount() const;
    bool IsInTransition(int32_t layer) const;
    const StateMachineConstant* GetLayerStateMachineConstant(int32_t layer) const;
    StateMachineMemory* GetLayerStateMachineMemory(int32_t layer) const;
    bool GetLayerStateInfo(int32_t layer, int32_t which, AnimationClipStateInfo& info) const;

    // Behaviours: per-instance clones of the controller's, shared ones by their own id.
    virtual bool RebuildBehaviours();
    virtual void DestroyBehaviours();
    bool HasBehaviours() const override { return !m_Behaviours.empty(); }
    const dynamic_array<InstanceID>& GetBehaviours() const override { return m_Behaviours; }
    const StateMachineBehaviourVectorDescription* GetBehaviourRanges() const override;
    bool IsBound() const override { return m_Memory.m_ControllerMemory != nullptr; }

    // Restores the state of a recorded frame, in place when it fits the current block.
    void RestoreControllerMemory(const ControllerMemory& source);
    // Makes the memory one block.
    void CompactControllerMemory();
    // Hands the playing states' trees their clips again after the controller's clips changed.
    void RebindStateClips();

    const Memory& GetMemory() const { return m_Memory; }
    ControllerInput* GetControllerInput() const { return m_Memory.m_Input; }
    StateMachineMessageDispatcher& GetBehaviourPlayer() { return m_BehaviourPlayer; }
    AnimationLayerMixerPlayable* GetLayerMixer() const { return m_LayerMixer; }
    AnimationStateMachineMixerPlayable* GetStateMachineMixer(uint32_t stateMachine, uint32_t motionSet) const;
    const int32_t* GetCurveControlledParameters() const { return m_CurveControlledParameters; }

private:
    void BindController();
    void BuildGraph();
    void DestroyGraph();
    void FreeControllerMemory();
    void BuildClipTables();
    void FillTimingWeights(uint32_t stateMachine, GotoStateRequest*& request, int32_t& layerIndex) const;
    void BuildStateMachineInput(uint32_t stateMachine, float deltaTime, StateMachineInput& input);
    // The parameter's entry, or null with the answer set.
    const struct ValueConstant* FindParameter(uint32_t id, int32_t& result) const;
    int32_t GetParameter(uint32_t id, int32_t type, void* value) const;
    int32_t SetParameter(uint32_t id, int32_t type, const void* value);

    RuntimeAnimatorController* m_Controller = nullptr;
    Memory m_Memory;
    dynamic_array<InstanceID> m_Behaviours { kMemDynamicArray };
    StateMachineMessageDispatcher m_BehaviourPlayer;
    int32_t* m_CurveControlledParameters = nullptr;   // per parameter: its float binding's entry, -1
    ValueArray* m_Values = nullptr;
    AnimationLayerMixerPlayable* m_LayerMixer = nullptr;
    StateMachineMixers* m_StateMachineMixers = nullptr;
    uint32_t m_StateMachineCount = 0;
    bool m_MultiThreaded = true;

    // The controller's clips and their constants by clip index, for the state machines.
    dynamic_array<AnimationClip*> m_ClipPointers { kMemAnimation };
    dynamic_array<const ClipMuscleConstant*> m_ClipConstantPointers { kMemAnimation };
    AnimationClipTable m_ClipTable;
    BlendTreeClipTable m_ClipConstantTable;
};

AnimatorControllerPlayable* CreateAnimatorControllerPlayable(PlayableGraph& graph, int32_t outputKind = 0);

// The animator's delivery of the behaviour messages its controllers' state machines recorded in
// the last update: mask 7 (enter, exit, update) after the state pass, 8 (move) in the root-motion
// step, 16 (IK) in each IK step. hasBehaviours is the animator's flag: without behaviours nothing
// is looked at. A callback that destroys a playable or its graph ends that playable's loop at the
// next handle test. True when a behaviour method ran. Inline: most animators have no behaviours.
bool SendStateMachineMessagesToBehaviours(const dynamic_array<AnimatorControllerPlayable*>& playables, uint32_t mask);
inline bool SendStateMachineMessages(const dynamic_array<AnimatorControllerPlayable*>& playables, bool hasBehaviours, uint32_t mask)
{
    return hasBehaviours && SendStateMachineMessagesToBehaviours(playables, mask);
}
