#pragma once

#include "Runtime/Animation/Director/AnimationPlayable.h"

// Blends its inputs by their port weights. Keeps no memory: each pass evaluates every contributing
// input into one temporary buffer in turn and accumulates it into the target.
class AnimationMixerPlayable : public AnimationPlayable
{
public:
    explicit AnimationMixerPlayable(int32_t outputKind = 0) : AnimationPlayable(outputKind) {}

    ScriptingClassPtr GetManagedClass() const override;
    bool IsOfType(ScriptingClassPtr klass) const override;

    void EvaluateMotionPass(const EvaluationContext& context, const EvaluationParams& params, EvaluationTarget& target) override;
    void EvaluatePosePass(const EvaluationContext& context, const EvaluationParams& params, EvaluationTarget& target) override;
};

AnimationMixerPlayable* CreateMixerPlayable(PlayableGraph& graph, int32_t outputKind = 0);
