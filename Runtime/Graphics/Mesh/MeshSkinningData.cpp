/*
 * Turns a mesh's vertex channels into skinning inputs: per-vertex bone records, one bounding box
 * per bind pose, and vertices deformed by blend shapes. ExtractBoneWeights4 normalises the stored
 * weight and index formats, and both ComputeBoneBounds and SharedMeshData::GetBoneInfluences build
 * on its output. Both blend-shape entry points share one routine that turns channel weights into
 * frame weights, so whole meshes and single points follow the same rules. Influence arrays are
 * cached in m_Influences by record size and live until FreeBoneInfluenceCaches.
 */
#include "Runtime/Graphics/Mesh/MeshSkinningData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Graphics/Mesh/BlendShapeData.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Math/VertexTransformKernels.h"

namespace
{
// Also compared for equality with a stream's channelMask, to prove that the stream holds nothing
// but skin data.
const uint32_t kBoneChannelsMask = (1u << kVertexChannelBlendWeights) | (1u << kVertexChannelBlendIndices);

// The slot order must match kRecordSizes and m_Influences in GetBoneInfluences, where slot 2
// doubles as the four-bone source for the other two. Counts other than 1, 2 and 4 give -1.
int32_t InfluenceCacheSlot(int32_t bonesPerVertex)
{
    return bonesPerVertex == 1 ? 0 : bonesPerVertex == 2 ? 1 : bonesPerVertex == 4 ? 2 : -1;
}

// Stream data that already is one BoneWeights4 per vertex, read in place; else null.
const BoneWeights4* InPlaceBoneWeights(const VertexData& vertices)
{
    const ChannelInfo& weights = vertices.channels.channels[kVertexChannelBlendWeights];
    const ChannelInfo& indices = vertices.channels.channels[kVertexChannelBlendIndices];
    // Only the low three bits of dimension are the component count here, hence the mask before
    // comparing with 4.
    if (weights.format != kChannelFormatFloat32 || (weights.dimension & 7) != 4 || indices.format != kChannelFormatUInt32 || (indices.dimension & 7) != 4)
        return nullptr;
    const StreamInfo& stream = vertices.streams[weights.stream];
    // Offset 16 is the size of four float weights. With the stride equal to the record size, the
    // stream can be indexed as a plain BoneWeights4 array.
    if (indices.stream != weights.stream || stream.channelMask != kBoneChannelsMask || weights.offset != 0 || indices.offset != 16 || stream.stride != sizeof(BoneWeights4))
        return nullptr;
    const uint8_t* data = vertices.GetDataPtr();
    // The result points into the vertex bytes, so it is valid only as long as they are neither
    // moved nor freed.
    return data != nullptr ? reinterpret_cast<const BoneWeights4*>(data + stream.offset) : nullptr;
}

// An inverted box from +infinity to -infinity is the empty state: the first point grown into it
// replaces both corners without a special case.
const float kBoneBoxInfinity = std::numeric_limits<float>::infinity();
// Weights at or below this, negative ones included, have no effect.
const float kBlendShapeMinWeight = 0.0001f;

// std::fmin and std::fmax return the other operand when one is NaN, so a NaN coordinate leaves
// that side of the box unchanged.
void GrowBoneBox(MinMaxAABB& box, const Vector3f& p)
{
    box.m_Min = Vector3f(std::fmin(box.m_Min.x, p.x), std::fmin(box.m_Min.y, p.y), std::fmin(box.m_Min.z, p.z));
    box.m_Max = Vector3f(std::fmax(box.m_Max.x, p.x), std::fmax(box.m_Max.y, p.y), std::fmax(box.m_Max.z, p.z));
}

// Goes through memcpy because the vertex is raw bytes with no promised float alignment. It adds to
// what is there, so deltas from several frames and channels sum up.
void AddBlendDelta(uint8_t* vertex, uint32_t offset, const Vector3f& delta, float weight)
{
    float value[3];
    std::memcpy(value, vertex + offset, sizeof(value));
    value[0] += delta.x * weight;
    value[1] += delta.y * weight;
    value[2] += delta.z * weight;
    std::memcpy(vertex + offset, value, sizeof(value));
}

// Adds one frame at the weight (capped at 1).
void ApplyBlendShapeFrame(const BlendShapeTarget& target, const BlendShapeData& shapes, int32_t frame, float weight)
{
    // Also drops the zero half of a blend, for example when a weight equals a later frame's full
    // weight and the earlier frame gets 1 - 1 = 0.
    if (weight <= kBlendShapeMinWeight || frame < 0 || static_cast<size_t>(frame) >= shapes.shapes.size())
        return;
    weight = std::fmin(weight, 1.0f);
    const MeshBlendShape& shape = shapes.shapes[frame];
    // The sum is formed in size_t and clamped to the stored deltas; a firstVertex past the end
    // makes the loop run zero times.
    const size_t end = std::min<size_t>(size_t(shape.firstVertex) + shape.vertexCount, shapes.vertices.size());
    const bool normals = target.hasNormals && shape.hasNormals;
    // Tangents are moved only together with normals, which matches the fixed layout where byte 24
    // follows a normal at byte 12.
    const bool tangents = normals && target.hasTangents && shape.hasTangents;
    uint8_t* destination = static_cast<uint8_t*>(target.destination);
    for (size_t i = shape.firstVertex; i < end; ++i)
    {
        const BlendShapeVertex& delta = shapes.vertices[i];
        if (delta.index >= target.vertexCount)
            continue;
        uint8_t* vertex = destination + size_t(delta.index) * target.stride;
        AddBlendDelta(vertex, 0, delta.vertex, weight);
        if (normals)
            AddBlendDelta(vertex, 12, delta.normal, weight);
        if (tangents)
            AddBlendDelta(vertex, 24, delta.tangent, weight);
    }
}

// Frames without a stored full weight count as reaching their whole delta at 100.
float BlendShapeFullWeight(const BlendShapeData& shapes, int32_t frame)
{
    return frame >= 0 && static_cast<size_t>(frame) < shapes.fullWeights.size() ? shapes.fullWeights[frame] : 100.0f;
}
}

bool IsEmptyBoneBox(const MinMaxAABB& box)
{
    // One fully infinite corner is enough, but all three of its components must be infinite.
    return (box.m_Min.x == kBoneBoxInfinity && box.m_Min.y == kBoneBoxInfinity && box.m_Min.z == kBoneBoxInfinity)
        || (box.m_Max.x == -kBoneBoxInfinity && box.m_Max.y == -kBoneBoxInfinity && box.m_Max.z == -kBoneBoxInfinity);
}

void ComputeBoneBounds(const VertexData& vertices, const BlendShapeData& shapes, const dynamic_array<Matrix4x4f>& bindPose, dynamic_array<MinMaxAABB>& out)
{
    // Sizing and emptying the boxes comes first, so the early return below still leaves one valid
    // empty box per bind pose.
    out.resize_uninitialized(bindPose.size());
    for (MinMaxAABB& box : out)
        box = MinMaxAABB(Vector3f(kBoneBoxInfinity, kBoneBoxInfinity, kBoneBoxInfinity), Vector3f(-kBoneBoxInfinity, -kBoneBoxInfinity, -kBoneBoxInfinity));
    dynamic_array<BoneWeights4> skin(kMemTempAlloc);
    ExtractBoneWeights4(vertices, skin);
    uint32_t stride = 0;
    const uint8_t* positions = vertices.GetChannelPointer(kVertexChannelPosition, 0, stride);
    if (skin.empty() || positions == nullptr)
        return;
    // The box of each vertex over its base position and every blend-shape displacement.
    dynamic_array<MinMaxAABB> corners(kMemTempAlloc);
    corners.resize_uninitialized(vertices.vertexCount);
    for (uint32_t v = 0; v < vertices.vertexCount; ++v)
    {
        Vector3f p;
        // Copies three floats as they stand, so positions must be stored as 32-bit floats.
        std::memcpy(&p, positions + size_t(v) * stride, sizeof(p));
        corners[v] = MinMaxAABB(p, p);
    }
    // Weights play no part here: each frame of each channel counts at its whole delta.
    for (const BlendShapeVertex& delta : shapes.vertices)
    {
        if (delta.index >= vertices.vertexCount)
            continue;
        Vector3f base;
        std::memcpy(&base, positions + size_t(delta.index) * stride, sizeof(base));
        // The base is read again from the vertex data because the corners may already have grown
        // from an earlier delta.
        GrowBoneBox(corners[delta.index], base + delta.vertex);
    }
    // Without deltas both corners equal the base position, so transforming one of them is enough.
    const bool shaped = !shapes.vertices.empty();
    for (uint32_t v = 0; v < vertices.vertexCount; ++v)
    {
        for (int32_t k = 0; k < 4; ++k)
        {
            const int32_t bone = skin[v].boneIndex[k];
            if (skin[v].weight[k] <= 0.0f || bone < 0 || static_cast<size_t>(bone) >= bindPose.size())
                continue;
            GrowBoneBox(out[bone], MultiplyPoint3(bindPose[bone], corners[v].m_Min));
            if (shaped)
                GrowBoneBox(out[bone], MultiplyPoint3(bindPose[bone], corners[v].m_Max));
        }
    }
}

namespace
{
// Calls apply(frame, weight) for the frames every channel's weight selects: weights between two
// frames' full weights blend the two, weights below the first frame's scale it, weights past the
// last frame's apply that frame whole.
template<class Apply>
void ForEachWeightedBlendShapeFrame(const BlendShapeData& shapes, const float* weights, int32_t count, Apply apply)
{
    // Neither weights past the last channel nor channels past the last weight are touched.
    const int32_t channelCount = std::min<int32_t>(count, static_cast<int32_t>(shapes.channels.size()));
    for (int32_t c = 0; c < channelCount; ++c)
    {
        const float weight = weights[c];
        if (weight <= kBlendShapeMinWeight)
            continue;
        const MeshBlendShapeChannel& channel = shapes.channels[c];
        const int32_t first = channel.frameIndex;
        if (channel.frameCount < 1)
            continue;
        const float firstFull = BlendShapeFullWeight(shapes, first);
        if (channel.frameCount == 1 || weight < firstFull)
        {
            // With a first full weight of 50, weight 25 applies the frame at 0.5. A lone frame can
            // exceed 1 here; the callbacks cap it. A full weight of 0 would divide by zero, so the
            // frame applies whole.
            apply(first, firstFull != 0.0f ? weight / firstFull : 1.0f);
            continue;
        }
        int32_t k = 0;
        // Stops at the first frame whose successor reaches the weight, which relies on full
        // weights ascending within a channel. For 50 and 100, weight 75 stops at k = 0 and weight
        // 150 at k = 1, the last frame.
        while (k < channel.frameCount - 1 && BlendShapeFullWeight(shapes, first + k + 1) < weight)
            ++k;
        if (k == channel.frameCount - 1)
        {
            // Beyond the last frame: that frame at its whole delta.
            apply(first + k, 1.0f);
            continue;
        }
        const float low = BlendShapeFullWeight(shapes, first + k), high = BlendShapeFullWeight(shapes, first + k + 1);
        // For full weights 50 and 100, weight 75 gives t = 25 / 50 = 0.5. Two equal full weights
        // select the later frame instead of dividing by zero.
        const float t = high != low ? (weight - low) / (high - low) : 1.0f;
        apply(first + k, 1.0f - t);
        apply(first + k + 1, t);
    }
}
}

void ApplyBlendShapes(const BlendShapeTarget& target, const BlendShapeData& shapes, const float* weights, int32_t count)
{
    // Starting from a fresh copy keeps repeated calls from accumulating deltas. Source and
    // destination must not overlap, as memcpy requires.
    std::memcpy(target.destination, target.source, size_t(target.stride) * target.vertexCount);
    ForEachWeightedBlendShapeFrame(shapes, weights, count, [&](int32_t frame, float weight) { ApplyBlendShapeFrame(target, shapes, frame, weight); });
}

void ApplyBlendShapesToPoints(const BlendShapeData& shapes, const float* weights, int32_t count, const uint32_t vertices[4], Vector3f positions[4], Vector3f* normals)
{
    ForEachWeightedBlendShapeFrame(shapes, weights, count, [&](int32_t frame, float weight) {
        if (weight <= kBlendShapeMinWeight || frame < 0 || static_cast<size_t>(frame) >= shapes.shapes.size())
            return;
        weight = std::fmin(weight, 1.0f);
        const MeshBlendShape& shape = shapes.shapes[frame];
        // Both ends are clamped, so a frame starting past the stored deltas becomes an empty range
        // rather than an invalid pointer.
        const BlendShapeVertex* begin = shapes.vertices.data() + std::min<size_t>(shape.firstVertex, shapes.vertices.size());
        const BlendShapeVertex* end = shapes.vertices.data() + std::min<size_t>(size_t(shape.firstVertex) + shape.vertexCount, shapes.vertices.size());
        for (int32_t p = 0; p < 4; ++p)
        {
            // A frame's vertices are sorted by the vertex they move.
            const BlendShapeVertex* found = std::lower_bound(begin, end, vertices[p], [](const BlendShapeVertex& delta, uint32_t index) { return delta.index < index; });
            // lower_bound gives the first delta not below the vertex, which may belong to another
            // vertex. Only one delta per vertex is used, so a frame must not list a vertex twice
            // if the result is to match ApplyBlendShapes.
            if (found == end || found->index != vertices[p])
                continue;
            positions[p] += found->vertex * weight;
            if (normals != nullptr && shape.hasNormals)
                normals[p] += found->normal * weight;
        }
    });
}

void ExtractBoneWeights4(const VertexData& vertices, dynamic_array<BoneWeights4>& out)
{
    const ChannelInfo& weights = vertices.channels.channels[kVertexChannelBlendWeights];
    const ChannelInfo& indices = vertices.channels.channels[kVertexChannelBlendIndices];
    if (!indices.IsValid() || vertices.GetDataPtr() == nullptr)
    {
        out.resize_uninitialized(0);
        return;
    }
    out.resize_uninitialized(vertices.vertexCount);
    // The conversion writes only the stored components, so the uninitialized records must be
    // zeroed first.
    std::memset(out.data(), 0, out.size() * sizeof(BoneWeights4));
    // A stream of exactly one BoneWeights4 record: weights at 0, indices at 16, each in the
    // stored dimension so that absent components stay 0.
    VertexChannelsInfo target = {};
    target.channels[kVertexChannelBlendWeights] = ChannelInfo{0, 0, kChannelFormatFloat32, static_cast<uint8_t>(weights.dimension & 7)};
    target.channels[kVertexChannelBlendIndices] = ChannelInfo{0, 16, kChannelFormatUInt32, static_cast<uint8_t>(indices.dimension & 7)};
    StreamInfo targetStreams[kMaxVertexStreams] = {};
    targetStreams[0] = StreamInfo{kBoneChannelsMask, 0, sizeof(BoneWeights4)};
    ConvertVertexChannels(vertices.vertexCount, kBoneChannelsMask, vertices.streams, vertices.channels, vertices.GetDataPtr(), targetStreams, target,
        reinterpret_cast<uint8_t*>(out.data()));
    // Indices alone mean rigid binding: the first bone takes the vertex whole.
    if (!weights.IsValid())
    {
        for (BoneWeights4& vertex : out)
            vertex.weight[0] = 1.0f;
    }
}

// Returns records for 1, 2 or 4 bones per vertex, or null for other counts or without blend
// indices. The pointer refers to the vertex bytes or to a cache, so callers don't own it.
const void* SharedMeshData::GetBoneInfluences(int32_t bonesPerVertex)
{
    const int32_t slot = InfluenceCacheSlot(bonesPerVertex);
    if (slot < 0 || !vertexData.channels.channels[kVertexChannelBlendIndices].IsValid())
        return nullptr;
    const uint32_t count = vertexData.vertexCount;
    static const size_t kRecordSizes[3] = {sizeof(int32_t), sizeof(BoneInfluence2), sizeof(BoneInfluence4)};
    dynamic_array<uint8_t>& cache = m_Influences[slot];
    // The byte size is the only test of freshness. After editing weights without changing the
    // vertex count, FreeBoneInfluenceCaches must run or the old records are returned.
    if (count != 0 && cache.size() == count * kRecordSizes[slot])
        return cache.data();

    const BoneWeights4* source = InPlaceBoneWeights(vertexData);
    if (source == nullptr)
    {
        // The extracted four-bone records are kept in slot 2 even for a request of 1 or 2, so
        // later requests of another size skip the extraction. For slot 2 this is the same array as
        // cache.
        dynamic_array<uint8_t>& four = m_Influences[2];
        if (four.size() != count * sizeof(BoneWeights4))
        {
            dynamic_array<BoneWeights4> extracted(kMemTempAlloc);
            ExtractBoneWeights4(vertexData, extracted);
            four.resize_uninitialized(extracted.size() * sizeof(BoneWeights4));
            if (!extracted.empty())
                std::memcpy(four.data(), extracted.data(), four.size());
        }
        source = reinterpret_cast<const BoneWeights4*>(four.data());
    }
    // Four-bone records are the source itself and need no reduction.
    if (slot == 2 || count == 0)
        return source;

    cache.resize_uninitialized(count * kRecordSizes[slot]);
    if (slot == 0)
    {
        int32_t* bones = reinterpret_cast<int32_t*>(cache.data());
        // One bone per vertex stores just an index; its weight is taken as 1 and not kept.
        for (uint32_t v = 0; v < count; ++v)
            bones[v] = source[v].boneIndex[0];
        return bones;
    }
    BoneInfluence2* pairs = reinterpret_cast<BoneInfluence2*>(cache.data());
    for (uint32_t v = 0; v < count; ++v)
    {
        const float sum = source[v].weight[0] + source[v].weight[1];
        // Dropping two bones loses weight, so the rest is rescaled to sum to 1: 0.5 and 0.25
        // become 2/3 and 1/3. A sum of 0 leaves both at 0.
        const float scale = sum > 0.0f ? 1.0f / sum : 0.0f;
        pairs[v] = BoneInfluence2{{source[v].weight[0] * scale, source[v].weight[1] * scale}, {source[v].boneIndex[0], source[v].boneIndex[1]}};
    }
    return pairs;
}

// Emptied caches fail the size test in GetBoneInfluences, so the next request rebuilds them.
// Pointers returned from a cache earlier become invalid.
void SharedMeshData::FreeBoneInfluenceCaches()
{
    for (dynamic_array<uint8_t>& cache : m_Influences)
        cache.clear_dealloc();
}
