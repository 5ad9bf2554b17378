#pragma once

#include "Runtime/Animation/Director/AnimationPlayable.h"

// Replays a pose captured once: the controller asks for a capture, the next RefreshBindings that
// hands down a buffer (a layer's last result) copies it, and both passes write it from then on.
// Until then the pose is a fresh buffer with nothing marked written.
class AnimationPosePlayable final : public AnimationPlayable
{
public:
    explicit AnimationPosePlayable(int32_t outputKind = 0) : AnimationPlayable(outputKind) {}
    ~AnimationPosePlayable() override { FreeMemory(); }

    void EvaluateMotionPass(const EvaluationContext& context, const EvaluationParams& params, EvaluationTarget& target) override;
    void EvaluatePosePass(const EvaluationContext& context, const EvaluationParams& params, EvaluationTarget& target) override;
    void RefreshBindings(const EvaluationContext& context, EvaluationBuffer* buffer) override;
    void AllocateMemory(const EvaluationContext& context) override;
    void FreeMemory() override;

    EvaluationBuffer* m_Pose = nullptr;   // made by AllocateMemory
    bool m_CapturePending = false;
    uint8_t m_ReportFlags = 0;            // handed to the target's flags by the pose pass
};

AnimationPosePlayable* CreatePosePlayable(PlayableGraph& graph, int32_t outputKind = 0);
