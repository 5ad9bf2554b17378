#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"

class VertexData;
struct BlendShapeData;
struct BoneWeights4;
struct Matrix4x4f;
struct MinMaxAABB;
struct Vector3f;

// The blend weights and indices of every vertex as four-bone records, whatever their stored
// formats and dimensions; missing components are 0, and indices without weights get weight 1 on
// the first bone. out is resized to the vertex count; empty without the blend-index channel.
void ExtractBoneWeights4(const VertexData& vertices, dynamic_array<BoneWeights4>& out);

// One box per bind pose: every vertex that a bone influences with a weight above 0, in that
// bone's bind-pose space. A vertex moved by blend shapes adds the two corners of the box of its
// base position and every displaced one. Bones that move nothing keep an empty box (minimum
// +inf, maximum -inf). Indices must have been verified against the bind poses.
void ComputeBoneBounds(const VertexData& vertices, const BlendShapeData& shapes, const dynamic_array<Matrix4x4f>& bindPose, dynamic_array<MinMaxAABB>& out);

// Whether a box holds nothing: a minimum at +inf or a maximum at -inf.
bool IsEmptyBoneBox(const MinMaxAABB& box);

// What ApplyBlendShapes deforms: vertexCount vertices of stride bytes with the position at byte 0,
// the normal at 12 and the tangent at 24 when present.
struct BlendShapeTarget
{
    const void* source;
    void* destination;
    uint32_t stride;
    uint32_t vertexCount;
    bool hasNormals;
    bool hasTangents;
};

// Copies the source to the destination, then adds channel c's frames at weights[c] for the
// first count channels: weights between two frames' full weights blend the two frames, weights
// below the first frame's scale it; deltas never apply beyond their full weight. Blend-shape
// vertices naming a vertex past the count are skipped. Reads only; safe in jobs.
void ApplyBlendShapes(const BlendShapeTarget& target, const BlendShapeData& shapes, const float* weights, int32_t count);

// The blend shapes at the weights, as ApplyBlendShapes applies them, for four vertices only:
// positions (and normals, when given) hold those vertices' base values and receive their deltas.
// Reads only; safe in jobs.
void ApplyBlendShapesToPoints(const BlendShapeData& shapes, const float* weights, int32_t count, const uint32_t vertices[4], Vector3f positions[4], Vector3f* normals);
