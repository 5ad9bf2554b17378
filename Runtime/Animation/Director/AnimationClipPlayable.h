#pragma once

#include "Runtime/Animation/Director/AnimationPlayable.h"

struct ClipBindingIndices;
struct ClipMotionReference;
struct ClipMotionResult;
struct ClipMuscleConstant;
struct ClipOutput;
struct StreamedClipCache;

// Where the state a clip plays in ends: its normalised end, and the offset after it, in seconds or
// in clip lengths. Kept by the state machine.
struct ClipStatePlayback
{
    float m_NormalizedEnd = 1.0f;
    float m_EndOffset = 0.0f;
    bool m_EndOffsetInSeconds = false;
};

// Plays one clip: keeps its sampling memory and its local and previous time, writes the sampled
// values, root motion and human pose into the target in the two passes, and reports the clip's
// events for the range played since the previous frame.
class AnimationClipPlayable final : public AnimationPlayable
{
public:
    // The evaluation memory of the clip; all null until AllocateMemory finds the clip bound.
    struct Memory
    {
        virtual ~Memory() {}

        const ClipMuscleConstant* m_Constant = nullptr;
        const ClipBindingIndices* m_Binding = nullptr;   // the clip's entry in the context
        StreamedClipCache* m_ClipMemory = nullptr;
        ClipOutput* m_ClipOutput = nullptr;               // one sampled value per curve
        ClipMotionResult* m_OwnMotion = nullptr;          // the motion pass's, reused by the pose pass
        ClipMotionReference* m_RootNodeX = nullptr;       // current, stop and start of the root-motion bone
    };

    explicit AnimationClipPlayable(int32_t outputKind = 0) : AnimationPlayable(outputKind) {}
    ~AnimationClipPlayable() override { FreeMemory(); }

    ScriptingClassPtr GetManagedClass() const override;
    bool IsOfType(ScriptingClassPtr klass) const override;
    void SetTime(double time) override;
    void AdvanceTime(double delta) override;

    void EvaluateMotionPass(const EvaluationContext& context, const EvaluationParams& params, EvaluationTarget& target) override;
    void EvaluatePosePass(const EvaluationContext& context, const EvaluationParams& params, EvaluationTarget& target) override;
    void CollectClips(dynamic_array<AnimationClip*>& clips) override;
    void CollectEvents(AnimationClipEventList& events, float weight) override;
    void CollectClipPlayables(dynamic_array<AnimationClipPlayable*>& playables) override;
    void AllocateMemory(const EvaluationContext& context) override;
    void FreeMemory() override;
    Object* GetSourceAsset() override;
    void SetEventWeight(float weight) override { m_EventWeight = weight; }

    // The clip's length in seconds from its constant; 1 for a clip without length.
    float ClipLength() const;

    Memory m_Memory;
    float m_LastNormalizedTime = 0.0f;
    bool m_MotionPassDone = false;
    float m_PreviousTime = 0.0f;        // local time at the previous frame, seconds
    float m_EventWeight = 0.0f;         // weight of the previous CollectEvents
    float m_Speed = 1.0f;
    bool m_Mirror = false;
    float m_CycleOffset = 0.0f;         // added to the clip's own
    bool m_WriteDefaults = true;        // unanimated values take defaults, else the underlying values
    float m_EventTimes[2] = {-1.0f, -1.0f};  // explicit (newer, previous) event times when [0] >= 0
    const ClipStatePlayback* m_StateRecord = nullptr;   // the playing state's; null outside a controller
    AnimationClipStateInfo m_State;
    AnimationClip* m_Clip = nullptr;
    bool m_IKOnFeet = true;
    bool m_HasMuscleCurves = false;
    bool m_HasRootCurves = false;
};

AnimationClipPlayable* CreateClipPlayable(PlayableGraph& graph, int32_t outputKind = 0);
