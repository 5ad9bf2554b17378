#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Float4.h"

struct Rand4;
struct ShapePrimitive;
struct ShapePrimitiveLookupEntry;
struct ShapeSkinningSnapshot;
struct ShapeTextureSampler;

// One vertex channel: the first vertex's element and the bytes between vertices. A stride of 0
// repeats one value for every vertex.
struct ShapeMeshChannel
{
    const uint8_t* data;
    uint32_t stride;
};

// What the samplers read of one emission's mesh and surface table.
struct ShapeMeshSource
{
    ShapeMeshChannel position;
    ShapeMeshChannel normal;
    ShapeMeshChannel uv;
    ShapeMeshChannel color;  // stride 0: the material colour of the primitive's slot instead
    bool floatColors;        // four floats per colour, else packed bytes
    const ShapePrimitive* primitives;
    size_t primitiveCount;
    const ShapePrimitiveLookupEntry* lookup;
    size_t lookupCount;
    float total;
    int32_t cornersPerPrimitive;
    const uint32_t* materialColors;
    float normalOffset;
    const ShapeSkinningSnapshot* skinning;  // null: the mesh as stored
};

// Four points of a mesh surface: a vertex (each primitive equally likely), a point on a
// primitive's perimeter or inside it (primitives weighted by size), with its interpolated normal
// and colour, tinted by the texture when the sampler has pixels, and pushed along the normal.
struct ShapeMeshSample
{
    Float4 position[3];
    Float4 normal[3];
    uint32_t color[4];
};
void SampleMeshSurface4(int32_t placementMode, const ShapeMeshSource& source, const ShapeTextureSampler& texture, Rand4& random,
    ShapeMeshSample& sample);

// The primitive whose share of the summed weights holds `target`, searched from the lookup
// entry nearest to `u` (target = u times the total); primitive 0 when the walk finds none.
uint32_t FindWeightedPrimitive(const ShapeMeshSource& source, float u);

// Corner weights of a point once around a triangle's perimeter at s in [0, 1], an equal share
// per edge, and of a point inside it from two uniform values (folded back when a + b > 1).
void MeshPerimeterWeights(float s, float weights[3]);
void MeshTriangleWeights(float a, float b, float weights[3]);
// The corners' packed colours, each scaled by trunc(weight * 255), summed with saturation.
uint32_t BlendCornerColors(const uint32_t colors[3], const float weights[3]);

// A mesh texture coordinate brought into [0, 1) for the lookup: the fraction of 0.9999 x.
float WrapMeshTextureCoordinate(float x);

// Moves a vertex's position and normal by the blend shapes, then by the weighted bones of its
// influences; a bone past the snapshot counts as the identity, a vertex past it is not moved.
void SkinMeshVertex(const ShapeSkinningSnapshot& skinning, uint32_t vertex, float position[3], float normal[3]);

// The byte-wise sum of packed colours, saturating at 255.
uint32_t AddPackedColorsSaturated(uint32_t a, uint32_t b);
