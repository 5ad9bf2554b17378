#pragma once

#include <cstdint>

class AnimationClipPlayable;
struct ClipBindingIndices;
struct ClipEvalInput;
struct ClipMuscleConstant;
struct ClipOutput;
struct EvaluationContext;
struct EvaluationParams;
struct EvaluationTarget;
struct StreamedClipCache;
struct ValueArray;
struct ValueArrayMask;

// How a clip playable turns its clip into the target buffer: the curves sampled at the playable's
// time, written into the bound slots (defaults or underlying values where the clip has no curve),
// root transform and motion record, additive and loop-pose corrections, and the human pose.

// The time record of a pass: normalised current and previous times, the playable's speed, mirror
// and cycle offset, and the pass-wide byte of the settings.
ClipEvalInput BuildClipTimeRecord(const AnimationClipPlayable& playable, const EvaluationParams& params);
// Samples the clip at normalised time t into output through cache; answers the wrapped time.
float EvaluateClipAtTime(const ClipMuscleConstant& constant, const ClipEvalInput& time, StreamedClipCache& cache, ClipOutput& output, float t);

void EvaluateClipMotion(AnimationClipPlayable& playable, const EvaluationContext& context, const EvaluationParams& params, EvaluationTarget& target);
// The motion record's auxiliary transform: the root-motion node's reference pose at the settings'
// reference time, relative to the motion.
void EvaluateRootNodeReference(AnimationClipPlayable& playable, const EvaluationContext& context, const EvaluationParams& params, EvaluationTarget& target);
void EvaluateClipFullPose(AnimationClipPlayable& playable, const EvaluationContext& context, const EvaluationParams& params, EvaluationTarget& target);
void EvaluateClipHumanPose(AnimationClipPlayable& playable, const EvaluationContext& context, const EvaluationParams& params, EvaluationTarget& target);

// Writes every slot the requested mask selects (null: all; ints always) from the sampled curves:
// slots without a curve take the default's value and unanimatedMark, slots with one are flagged 1.
// A discrete int reads the entry of the binding's object table whose index the curve carries in its
// bits, entries stride bytes apart; an index outside the table (or a stride below 1) reads 0.
void BindClipValues(const ValueArray& defaults, const float* curves, uint32_t curveCount, const ClipBindingIndices& binding, int32_t stride,
    ValueArray& values, ValueArrayMask& mask, uint8_t unanimatedMark, const ValueArrayMask* requested);
// The float part of BindClipValues alone.
void BindClipFloats(const ValueArray& defaults, const float* curves, uint32_t curveCount, const ClipBindingIndices& binding,
    ValueArray& values, ValueArrayMask& mask, uint8_t unanimatedMark, const ValueArrayMask* requested);
