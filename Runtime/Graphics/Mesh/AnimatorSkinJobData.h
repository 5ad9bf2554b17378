#pragma once

#include <cstdint>

#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Transform/TransformHierarchy.h"

class Animator;
class SharedMeshData;
struct Matrix4x4f;

// What a skinned mesh hands the animation module's skin-pose job: which avatar-skeleton node each
// bone follows and where the matrices go. Records the job owns (release set) are allocated under
// "TempJobAlloc" and freed by the job together with one reference of the mesh data.
struct AnimatorSkinJobData
{
    Animator* animator = nullptr;
    const uint16_t* boneNodes = nullptr;   // one avatar-skeleton node per bone
    int32_t rootNode = 0;                  // node of the renderer's root bone
    int32_t boneCount = 0;
    SharedMeshData* meshData = nullptr;    // its bind poses multiply the result; may be null
    uint8_t direct = 0;                    // 1: the nodes' global matrices as they are
    TransformAccess transforms;            // the animator's own transform
    uint8_t release = 0;                   // 1: the job frees the record and drops the mesh reference
    Matrix4x4f* output = nullptr;          // boneCount matrices, 16-byte aligned
};

// The job that fills an AnimatorSkinJobData (its user data); null while the animation module is
// not running. Skinned meshes schedule it after the animator's pose fence.
inline JobFunction SkinPoseJobHook = nullptr;
