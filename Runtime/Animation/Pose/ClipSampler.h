#pragma once

#include <cstdint>
#include <limits>

#include "Runtime/Animation/Pose/Xform.h"

class RuntimeBaseAllocator;
struct Clip;
struct ClipMuscleConstant;
struct ConstantClip;
struct ValueArray;
struct ValueArrayMask;

// Sampling a compiled clip at one time into one float per curve: the streamed curves (cubic keys),
// then the dense curves (uniform frames), then the constant curves. The streamed data is a run of
// frames {time, key count, keys {curve index, c0, c1, c2, c3}}; a key holds its curve from the
// frame's time until the curve's next key.

// The last key read per streamed curve, in groups of four curves so that one group evaluates in
// one set of lanes.
struct StreamedCacheGroup
{
    Float4 m_Time;
    Float4 m_Coefficients[4];   // c0 c1 c2 c3: value c0 d³ + c1 d² + c2 d + c3 at d = time - m_Time
};

// One playable's position in one clip's streamed data; moving forward reads only the frames passed.
struct StreamedClipCache
{
    uint32_t m_CurveCount = 0;
    StreamedCacheGroup* m_Groups = nullptr;   // (m_CurveCount + 3) / 4 groups
    float m_Time = -std::numeric_limits<float>::infinity();   // before the first sample
    uint32_t m_ReadPosition = 0;      // the word of the next frame to read
    uint32_t m_ConstantCount = 0;
};

// One float per curve of a clip.
struct ClipOutput
{
    uint32_t m_Count = 0;
    float* m_Values = nullptr;   // null when m_Count is 0
};

// Made once per playable and reused every frame; a destroy accepts null.
StreamedClipCache* CreateStreamedClipCache(const Clip& clip, RuntimeBaseAllocator& allocator);
// The same for a clip known by its total curve count: the constant count is what remains after
// the streamed and dense curves.
StreamedClipCache* CreateStreamedClipCache(const Clip& clip, uint32_t totalCurveCount, RuntimeBaseAllocator& allocator);
// A fresh cache with the counts of cache.
StreamedClipCache* CloneStreamedClipCache(const StreamedClipCache& cache, RuntimeBaseAllocator& allocator);
void DestroyStreamedClipCache(StreamedClipCache* cache, RuntimeBaseAllocator& allocator);
ClipOutput* CreateClipOutput(const Clip& clip, RuntimeBaseAllocator& allocator);
void DestroyClipOutput(ClipOutput* output, RuntimeBaseAllocator& allocator);

// A clip with all three parts empty and no binding.
Clip* CreateEmptyClip(RuntimeBaseAllocator& allocator);
// count zeroed constant values for record.
void InitConstantClip(ConstantClip& record, uint32_t count, RuntimeBaseAllocator& allocator);

// Writes the clip's values at time into output (at most output.m_Count of them) and moves the
// cache to time. Streamed data that ends early or names a curve outside the clip is read no
// further than it holds.
void SampleClip(const Clip& clip, float time, StreamedClipCache& cache, ClipOutput& output);

// Where the curves of each animated value start in the sampled values, -1 for none; indexed by
// position, rotation or scale value index. These are the 16-bit maps of a clip's binding record.
struct ClipCurveIndexMap
{
    const int16_t* m_Position = nullptr;        // x y z
    const int16_t* m_Quaternion = nullptr;      // x y z w
    const int16_t* m_Euler = nullptr;           // x y z in degrees
    const int16_t* m_RotationOrder = nullptr;   // the Euler curves' order, 0-5
    const int16_t* m_Scale = nullptr;           // x y z
};

// The root position, rotation and scale values (each skipped when its index is -1) from sampled
// curves, flagged in mask; a value without curves copies its default and takes defaultFlag.
void SampleRootMotionValues(int32_t positionIndex, int32_t rotationIndex, int32_t scaleIndex, const ValueArray& defaults, const float* curves,
    const ClipCurveIndexMap& map, ValueArray& values, ValueArrayMask& mask, bool defaultFlag);

// The root transform at the clip's start and stop and in its reference pose (the start when it
// has none), from the value deltas. A part that is not animated, not flagged in mask or has no
// index is zero (rotation identity, scale one) in all three.
void ComputeRootMotionStartStop(int32_t positionIndex, int32_t rotationIndex, int32_t scaleIndex, const ClipMuscleConstant& clip, const ClipCurveIndexMap& map,
    const ValueArrayMask& mask, xform& start, xform& stop, xform& reference);

// Euler angles in degrees (lanes 0-2) as a quaternion, with the polynomial sine and cosine.
Float4 EulerDegreesToQuaternion(Float4 degrees, int32_t order);
