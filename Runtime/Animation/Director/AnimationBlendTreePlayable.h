#pragma once

#include "Runtime/Animation/Director/AnimationMixerPlayable.h"

class AnimationClipPlayable;
struct BlendTreeClipTable;
struct BlendTreeConstant;
struct BlendTreeMemory;
struct BlendTreeOutput;
struct BlendTreeWorkspace;
struct ClipStatePlayback;
struct StateConstant;

// One state of a controller layer: a clip input per clip slot of the layer's widest motion, then
// a trailing pose playable that holds the state's pose while no clip weighs anything. Mixes as
// the plain mixer does; the state machine fills in clips, times and weights.
class AnimationBlendTreePlayable final : public AnimationMixerPlayable
{
public:
    explicit AnimationBlendTreePlayable(int32_t outputKind = 0) : AnimationMixerPlayable(outputKind) {}

    bool IsOfType(ScriptingClassPtr klass) const override;

    bool m_IKOnFeet = false;
    bool m_WriteDefaults = false;
    float m_Speed = 1.0f;
    int32_t m_ActiveChildren = 0;                   // leading clip inputs given a clip at the last binding
    const ClipStatePlayback* m_StateRecord = nullptr;   // the playing state's; handed to the clips
};

// The clips of a controller by clip index; entries may be null.
struct AnimationClipTable
{
    AnimationClip* const* m_Clips = nullptr;
    uint32_t m_Count = 0;
};

// The clip indices of a state's leaves in node order; kControllerNoIndex for a leaf without one.
struct BlendTreeLeafClips
{
    const uint32_t* m_ClipIndices = nullptr;
    uint32_t m_Count = 0;
};

// What ApplyBlendTreeWeights evaluates a tree with, made once per motion set.
struct BlendTreeScratch
{
    const BlendTreeMemory* m_Memory = nullptr;
    BlendTreeOutput* m_Output = nullptr;
    BlendTreeWorkspace* m_Workspace = nullptr;
    const BlendTreeClipTable* m_Clips = nullptr;
};

AnimationBlendTreePlayable* CreateBlendTreePlayable(PlayableGraph& graph, int32_t outputKind = 0);
// count clip playables, made internally and wired to the first count inputs at weight 0.
void CreateBlendTreeChildren(AnimationBlendTreePlayable& tree, PlayableGraph& graph, int32_t count);
// Hands the leaves' clips to the clip inputs in order (a leaf without a clip takes no input) with
// the state's identifiers; the clip inputs past them lose their clips. Nothing without leaves or
// state; a clip index past the table gives no clip.
void BindBlendTreeClips(AnimationBlendTreePlayable& tree, const BlendTreeLeafClips* leaves, const StateConstant* state, const AnimationClipTable& clips);
// Stores the clip; a different one marks the playable's memory stale.
void SetClip(AnimationClipPlayable& playable, AnimationClip* clip);
// Sets the time of every weighted clip input from normalised times; true when one weighs above 0.
bool SetupChildTimes(AnimationBlendTreePlayable& tree, const float* durationScale, const float* timeScale, bool timeParameter, float normalizedTime,
    float normalizedTimeValue, float previousNormalizedTime);
// Holding puts the trailing pose playable at full weight and asks it to capture.
void SetPoseHold(AnimationBlendTreePlayable& tree, bool hold);
// Weighs the clip inputs by the tree's leaf weights and sets their speed, mirror and cycle offset.
void ApplyBlendTreeWeights(AnimationBlendTreePlayable& tree, const BlendTreeConstant& constant, const BlendTreeScratch& scratch, bool mirror, float cycleOffset);
