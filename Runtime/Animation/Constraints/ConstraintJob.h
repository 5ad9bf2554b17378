#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Jobs/WorkRanges.h"
#include "Runtime/Math/Float4.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Transform/TransformHierarchy.h"

// What a constraint drives. 5 is reserved: records of it, or of any other value, write nothing.
enum ConstraintKind : int32_t
{
    kConstraintPosition = 1,
    kConstraintRotation = 2,
    kConstraintScale = 3,
    kConstraintParent = 4,
    kConstraintAim = 6,   // aim and look-at constraints
};

// Where an aim constraint takes its world up direction from; other values act as kUpReferenceScene.
enum UpReferenceMode : int32_t
{
    kUpReferenceScene = 0,          // (0, 1, 0)
    kUpReferenceTowardObject = 1,   // from the target towards the up object (or the origin)
    kUpReferenceObjectAxis = 2,     // upReferenceVector turned by the up object
    kUpReferenceVector = 3,         // upReferenceVector
    kUpReferenceNone = 4,           // no twist correction
};

// Bits of a record's flags: which channels its result holds.
enum ConstraintResultFlags : int32_t
{
    kConstraintWrotePosition = 1,
    kConstraintWroteRotation = 2,
    kConstraintWroteScale = 4,
};

// Everything the evaluation job reads of one constraint, captured on the main thread so the job
// touches only plain data and transform hierarchies. Euler rotations are degrees; axes masks
// have bit 1 for x, 2 for y, 4 for z.
struct alignas(16) ConstraintJobRecord
{
    int32_t kind = 0;
    Vector3f restT = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f restR = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f restS = Vector3f(1.0f, 1.0f, 1.0f);
    Vector3f offsetT = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f offsetR = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f offsetS = Vector3f(1.0f, 1.0f, 1.0f);
    float weight = 0.0f;
    int32_t axesT = 0;
    int32_t axesR = 0;
    int32_t axesS = 0;
    Float4 aimAxis = {0.0f, 0.0f, 0.0f, 0.0f};              // aim kind only, w 0
    Float4 upAxis = {0.0f, 0.0f, 0.0f, 0.0f};
    Float4 upReferenceVector = {0.0f, 0.0f, 0.0f, 0.0f};
    TransformAccess upReferenceObject;                       // null hierarchy: none
    int32_t upReferenceMode = kUpReferenceScene;
    dynamic_array<TransformAccess> sources { kMemDynamicArray };   // the sources that resolved, in order
    dynamic_array<float> sourceWeights { kMemDynamicArray };       // one per source, as given
    dynamic_array<Vector3f> sourceTranslationOffsets { kMemDynamicArray };   // parent kind; zeros otherwise
    dynamic_array<Vector3f> sourceRotationOffsets { kMemDynamicArray };
    TransformAccess target;
};

// New local values of the constrained transform; only the channels its flags name are used.
struct ConstraintResult
{
    Float4 position = {0.0f, 0.0f, 0.0f, 0.0f};
    Float4 rotation = {0.0f, 0.0f, 0.0f, 1.0f};
    Float4 scale = {1.0f, 1.0f, 1.0f, 1.0f};
};

// One group's records and what the job writes for them; the job's user data.
struct ConstraintJobBatch
{
    WorkRange ranges[kMaxJobsPerWorkload];
    dynamic_array<ConstraintJobRecord> records { kMemDynamicArray };
    dynamic_array<ConstraintResult> results { kMemDynamicArray };
    dynamic_array<int32_t> flags { kMemDynamicArray };   // ConstraintResultFlags, 0 before the job
};

// The settings the position kind reads, from a record or straight from a constraint as it is
// captured; EvaluatePositionConstraint (ConstraintMath.h) gives, with the sources, the result and
// flags of a record of these values.
struct PositionConstraintInputs
{
    Float4 restT;     // w 0
    Float4 offsetT;   // w 0
    float weight;
    int32_t axesT;
    TransformAccess target;
};

// Evaluates the records of one work range, writing only their results and flags. Worker threads;
// nothing may write the hierarchies the records name meanwhile.
void EvaluateConstraintsJob(void* batch, uint32_t jobIndex);
// One record: its result and the flags of the channels written.
int32_t EvaluateConstraintRecord(const ConstraintJobRecord& record, ConstraintResult& result);

