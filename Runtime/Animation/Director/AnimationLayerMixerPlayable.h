#pragma once

#include "Runtime/Animation/Director/AnimationPlayable.h"
#include "Runtime/Animation/Pose/HumanPose.h"

struct SkeletonMask;

// Stacks its inputs as layers: input 0 at the bottom, each further input blended over the result
// below it by its weight, overriding or adding. A layer's skeleton mask limits the transform and
// int values it writes, its human pose mask the humanoid parts. Masks are baked into the
// evaluation memory; weights and the additive choice apply at the next pass.
class AnimationLayerMixerPlayable : public AnimationPlayable
{
public:
    struct Layer
    {
        SkeletonMask* m_SkeletonMask = nullptr;   // owned copy; null for no mask
        HumanPoseMask m_HumanMask = FullHumanPoseMask();
        float m_Weight = 0.0f;
        bool m_Additive = false;
    };

    explicit AnimationLayerMixerPlayable(int32_t outputKind = 0) : AnimationPlayable(outputKind) {}
    ~AnimationLayerMixerPlayable() override;

    ScriptingClassPtr GetManagedClass() const override;
    bool IsOfType(ScriptingClassPtr klass) const override;
    void SetInputCount(int32_t count) override;
    void SetInputWeight(int32_t index, float weight) override;
    void Destroy() override;
    bool SetInput(Playable* source, int32_t inputIndex, int32_t sourcePort) override;

    void EvaluateMotionPass(const EvaluationContext& context, const EvaluationParams& params, EvaluationTarget& target) override;
    void EvaluatePosePass(const EvaluationContext& context, const EvaluationParams& params, EvaluationTarget& target) override;
    void CollectEvents(AnimationClipEventList& events, float weight) override;
    void AllocateMemory(const EvaluationContext& context) override;
    void FreeMemory() override;

    // Each does nothing for an index past the layers.
    void SetLayerWeight(int32_t index, float weight);
    void SetLayerAdditive(int32_t index, bool additive);
    // Copies both masks (skeleton may be null) and marks the memory stale.
    void SetLayerMasks(int32_t index, const HumanPoseMask& humanMask, const SkeletonMask* skeletonMask);
    float GetLayerWeight(int32_t index) const;
    // index must be below the layer count.
    const Layer& GetLayer(int32_t index) const { return m_Layers[index]; }
    uint32_t GetLayerCount() const { return uint32_t(m_Layers.size()); }

    // Per layer, made by AllocateMemory: the layer's last result, the slots it may write (null
    // before allocation) and whether it contributes root motion.
    dynamic_array<EvaluationBuffer*> m_LayerBuffers { kMemDynamicArray };
    ValueArrayMask** m_LayerValueMasks = nullptr;
    uint32_t m_LayerMaskCount = 0;   // entries of the two arrays here
    uint8_t* m_LayerRootFlags = nullptr;
    bool m_AnySkeletonMaskBaked = false;   // otherwise every layer mask lets every value through

private:
    // Keeps one layer record per input; a change marks the memory stale. Every weight and layer
    // setter asks, so the usual answer (nothing to do) is inline.
    void ResizeLayers()
    {
        if (m_Layers.size() != size_t(GetInputCount()))
            ResizeLayersToInputs();
    }
    void ResizeLayersToInputs();
    void FreeSkeletonMasks(size_t from);
    const ValueArrayMask* LayerValueMask(uint32_t layer) const;
    template<class Steps>
    void MixLayers(const EvaluationContext& context, const EvaluationParams& params, EvaluationTarget& target);

    dynamic_array<Layer> m_Layers { kMemDynamicArray };
};

AnimationLayerMixerPlayable* CreateLayerMixerPlayable(PlayableGraph& graph, int32_t outputKind = 0);
