/*
 * Turns random draws into four points on a mesh, each with a position, a normal and a packed
 * colour. SampleMeshSurface4 first chooses a primitive and either one corner or a set of corner
 * weights for each lane. It then reads the corners through ReadCorner, which applies blend offsets
 * and bones, and blends them with those weights. The texture is applied last, to the four lanes
 * together. The source must hold at least one primitive, because the chosen index is used without
 * a check.
 */
#include "Runtime/ParticleSystem/modules/Emission/ShapeMeshSampling.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Graphics/Images/PixelAccess.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Math/Random/Rand4.h"
#include "Runtime/Math/VertexTransformKernels.h"
#include "Runtime/ParticleSystem/modules/Emission/ShapeEmission.h"
#include "Runtime/ParticleSystem/modules/Emission/ShapeModule.h"
#include "Runtime/ParticleSystem/modules/Emission/ShapeTextureSampler.h"

namespace
{
struct Corner
{
    float position[3];
    float normal[3];
    float uv[2];
    uint32_t color;
};

// A stride of 0 makes each vertex read the same bytes, which is how constant channels work.
// Copying bytes puts no alignment demand on the vertex data.
void ReadFloats(const ShapeMeshChannel& channel, uint32_t vertex, float* out, int count)
{
    std::memcpy(out, channel.data + size_t(channel.stride) * vertex, sizeof(float) * size_t(count));
}

Corner ReadCorner(const ShapeMeshSource& source, const ShapePrimitive& primitive, int corner, bool readUV)
{
    const uint32_t vertex = primitive.index[corner];
    Corner c;
    ReadFloats(source.position, vertex, c.position, 3);
    ReadFloats(source.normal, vertex, c.normal, 3);
    if (source.skinning != nullptr)
        SkinMeshVertex(*source.skinning, vertex, c.position, c.normal);
    c.uv[0] = c.uv[1] = 0.0f;
    if (readUV)
        ReadFloats(source.uv, vertex, c.uv, 2);
    if (source.color.stride == 0)
        c.color = source.materialColors[primitive.slot];
    else if (source.floatColors)
    {
        ColorRGBAf color;
        ReadFloats(source.color, vertex, &color.r, 4);
        const PackedColorRGBA packed = ToColorRGBA32(color);
        std::memcpy(&c.color, &packed, sizeof(c.color));
    }
    else
        std::memcpy(&c.color, source.color.data + size_t(source.color.stride) * vertex, sizeof(c.color));
    return c;
}

// Each byte of the colour times trunc(weight * 255), rounded.
uint32_t ScaleColor(uint32_t color, float weight)
{
    const uint32_t factor = uint32_t(std::clamp(weight, 0.0f, 1.0f) * 255.0f);
    // The multiplication copies the factor into all four bytes: a weight of 0.5 gives 127, hence
    // 0x7F7F7F7F.
    return MultiplyPackedColors(color, factor * 0x01010101u);
}
}

// Moves the vertex in place: blend offsets come first, then the bones act on the shifted vertex. A
// vertex outside the snapshot is left unchanged, and the resulting normal is not renormalised.
void SkinMeshVertex(const ShapeSkinningSnapshot& skinning, uint32_t vertex, float position[3], float normal[3])
{
    if (vertex >= skinning.vertexCount)
        return;
    if (!skinning.blendOffsets.empty())
    {
        const float* offset = skinning.blendOffsets.data() + size_t(vertex) * 6;
        for (int axis = 0; axis < 3; ++axis)
        {
            position[axis] += offset[axis];
            normal[axis] += offset[3 + axis];
        }
    }
    if (skinning.bones.empty())
        return;
    int32_t bones[4] = {0, 0, 0, 0};
    float weights[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    int count = 1;
    if (skinning.bonesPerVertex == 1)
        bones[0] = static_cast<const int32_t*>(skinning.influences)[vertex];
    else if (skinning.bonesPerVertex == 2)
    {
        const BoneInfluence2& influence = static_cast<const BoneInfluence2*>(skinning.influences)[vertex];
        count = 2;
        for (int k = 0; k < 2; ++k)
        {
            bones[k] = influence.boneIndex[k];
            weights[k] = influence.weight[k];
        }
    }
    else
    {
        // Any count other than 1 or 2 is read as four influences, so the influence array must have
        // that layout.
        const BoneInfluence4& influence = static_cast<const BoneInfluence4*>(skinning.influences)[vertex];
        count = 4;
        for (int k = 0; k < 4; ++k)
        {
            bones[k] = influence.boneIndex[k];
            weights[k] = influence.weight[k];
        }
    }
    float matrix[16] = {};
    for (int k = 0; k < count; ++k)
    {
        // An index outside the bone list falls back to the identity, so that share of the weight
        // leaves the vertex where it was.
        const bool known = bones[k] >= 0 && size_t(bones[k]) < skinning.bones.size();
        const Matrix4x4f& bone = known ? skinning.bones[size_t(bones[k])] : Matrix4x4f::identity;
        for (int e = 0; e < 16; ++e)
            matrix[e] += weights[k] * bone.m_Data[e];
    }
    // Copies are needed because each row below overwrites a component that the next rows still
    // read. Elements 12 to 14 hold the translation, which normals leave out.
    const float p[3] = {position[0], position[1], position[2]};
    const float n[3] = {normal[0], normal[1], normal[2]};
    for (int row = 0; row < 3; ++row)
    {
        position[row] = matrix[row] * p[0] + matrix[4 + row] * p[1] + matrix[8 + row] * p[2] + matrix[12 + row];
        normal[row] = matrix[row] * n[0] + matrix[4 + row] * n[1] + matrix[8 + row] * n[2];
    }
}

// Adds byte by byte so that no carry reaches the next channel: 200 + 100 stops at 255.
uint32_t AddPackedColorsSaturated(uint32_t a, uint32_t b)
{
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8)
        result |= std::min(((a >> shift) & 0xFFu) + ((b >> shift) & 0xFFu), 255u) << shift;
    return result;
}

// Walks the outline from corner 0 to 1 to 2 and back as s goes from 0 to 1, giving each edge a
// third of the range whatever its length. For s = 0.5, t is 1.5 and the weights are 0, 0.5 and
// 0.5.
void MeshPerimeterWeights(float s, float weights[3])
{
    const float t = 3.0f * s;
    if (t <= 1.0f)
    {
        weights[0] = 1.0f - t;
        weights[1] = t;
        weights[2] = 0.0f;
    }
    else if (t <= 2.0f)
    {
        weights[0] = 0.0f;
        weights[1] = 2.0f - t;
        weights[2] = t - 1.0f;
    }
    else
    {
        weights[0] = t - 2.0f;
        weights[1] = 0.0f;
        weights[2] = 3.0f - t;
    }
}

void MeshTriangleWeights(float a, float b, float weights[3])
{
    // Pairs beyond the diagonal are folded back, which keeps the spread even and the third weight
    // from going negative: 0.8 and 0.6 become 0.2 and 0.4, leaving 0.4.
    if (a + b > 1.0f)
    {
        a = 1.0f - a;
        b = 1.0f - b;
    }
    weights[0] = a;
    weights[1] = b;
    weights[2] = 1.0f - a - b;
}

// Each weight is truncated to a byte separately, so the sum can fall slightly short: two weights
// of 0.5 make 254, not 255.
uint32_t BlendCornerColors(const uint32_t colors[3], const float weights[3])
{
    uint32_t sum = 0;
    for (int k = 0; k < 3; ++k)
        sum = AddPackedColorsSaturated(sum, ScaleColor(colors[k], weights[k]));
    return sum;
}

// The factor just under 1 keeps a coordinate of 1 at 0.9999 instead of wrapping to 0, and floor
// brings -0.25 to about 0.75.
float WrapMeshTextureCoordinate(float x)
{
    const float scaled = x * 0.9999f;
    return scaled - std::floor(scaled);
}

// Finds the primitive in whose share of the summed weights u * total falls. With weights 1, 2 and
// 3 and no lookup, u = 0.5 makes the target 3, and the running sum reaches it at primitive 1. The
// lookup only supplies a nearer starting point.
uint32_t FindWeightedPrimitive(const ShapeMeshSource& source, float u)
{
    const float target = u * source.total;
    uint32_t primitive = 0;
    float start = 0.0f;
    if (source.lookupCount > 0)
    {
        // Round half to even, as the default rounding mode does.
        const size_t entry = std::min(size_t(std::nearbyint(u * float(source.lookupCount))), source.lookupCount - 1);
        // Both searches below need `cumulative` to be the weight summed before this primitive. The
        // nearest entry can start past the target, hence the backward search, and the limit on
        // `entry` covers u = 1.
        primitive = source.lookup[entry].primitive;
        start = source.lookup[entry].cumulative;
    }
    if (!(start > target))
    {
        for (size_t j = primitive; j < source.primitiveCount; ++j)
        {
            start += source.primitives[j].weight;
            if (start >= target)
                return uint32_t(j);
        }
        return 0;
    }
    for (size_t j = primitive; j > 0; --j)
    {
        start -= source.primitives[j - 1].weight;
        if (start < target)
            return uint32_t(j - 1);
    }
    return 0;
}

void SampleMeshSurface4(int32_t placementMode, const ShapeMeshSource& source, const ShapeTextureSampler& texture, Rand4& random,
    ShapeMeshSample& sample)
{
    const bool readUV = texture.HasPixels();
    const size_t count = source.primitiveCount;
    uint32_t chosen[4] = {0, 0, 0, 0};
    int corner[4] = {0, 0, 0, 0};
    Float4 weights[3] = {};
    // Vertex placement ignores the primitive weights and picks the primitive and its corner by
    // remainder, so large and small triangles count alike.
    if (placementMode == kMeshPlacementVertex)
    {
        if (count > 0)
        {
            const UInt4 drawn = DrawRand4(random);
            for (int lane = 0; lane < 4; ++lane)
                chosen[lane] = uint32_t(drawn[lane] % count);
        }
        if (source.cornersPerPrimitive > 0)
        {
            const UInt4 drawn = DrawRand4(random);
            for (int lane = 0; lane < 4; ++lane)
                corner[lane] = int(drawn[lane] % uint32_t(source.cornersPerPrimitive));
        }
    }
    else
    {
        const Float4 u = DrawUniform4(random);
        for (int lane = 0; lane < 4; ++lane)
            chosen[lane] = FindWeightedPrimitive(source, u[lane]);
        const bool perimeter = placementMode == kMeshPlacementEdge;
        const Float4 a = DrawUniform4(random);
        const Float4 b = perimeter ? Float4{} : DrawUniform4(random);
        for (int lane = 0; lane < 4; ++lane)
        {
            float w[3];
            if (perimeter)
                MeshPerimeterWeights(a[lane], w);
            else
                MeshTriangleWeights(a[lane], b[lane], w);
            for (int k = 0; k < 3; ++k)
                weights[k][lane] = w[k];
        }
    }

    Float4 wrappedU = {}, wrappedV = {};
    for (int lane = 0; lane < 4; ++lane)
    {
        const ShapePrimitive& primitive = source.primitives[chosen[lane]];
        float position[3] = {}, normal[3] = {}, uv[2] = {};
        uint32_t color = 0;
        if (placementMode == kMeshPlacementVertex)
        {
            const Corner c = ReadCorner(source, primitive, corner[lane], readUV);
            std::memcpy(position, c.position, sizeof(position));
            std::memcpy(normal, c.normal, sizeof(normal));
            std::memcpy(uv, c.uv, sizeof(uv));
            color = c.color;
        }
        else
        {
            uint32_t colors[3];
            float w[3];
            for (int k = 0; k < 3; ++k)
            {
                const Corner c = ReadCorner(source, primitive, k, readUV);
                w[k] = weights[k][lane];
                for (int axis = 0; axis < 3; ++axis)
                {
                    position[axis] += c.position[axis] * w[k];
                    normal[axis] += c.normal[axis] * w[k];
                }
                uv[0] += c.uv[0] * w[k];
                uv[1] += c.uv[1] * w[k];
                colors[k] = c.color;
            }
            // Without vertex colours every corner carries the slot's material colour.
            color = source.color.stride == 0 ? colors[0] : BlendCornerColors(colors, w);
        }
        for (int axis = 0; axis < 3; ++axis)
        {
            // The offset follows the blended normal at its present length, so a normal shorter
            // than 1 shifts the point by less than normalOffset.
            sample.position[axis][lane] = position[axis] + source.normalOffset * normal[axis];
            sample.normal[axis][lane] = normal[axis];
        }
        sample.color[lane] = color;
        wrappedU[lane] = WrapMeshTextureCoordinate(uv[0]);
        wrappedV[lane] = WrapMeshTextureCoordinate(uv[1]);
    }
    if (readUV)
    {
        uint32_t texels[4];
        texture.Sample4(wrappedU, wrappedV, texels);
        for (int lane = 0; lane < 4; ++lane)
            sample.color[lane] = MultiplyPackedColors(sample.color[lane], texels[lane]);
    }
}
