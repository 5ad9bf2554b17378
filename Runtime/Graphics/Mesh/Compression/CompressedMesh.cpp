/*
 * Packs a mesh's vertex channels, index buffer and skin weights into quantised bit streams and
 * rebuilds the mesh from them. Compress picks bit widths by level, keeps only x and y of normals
 * and tangents plus sign bits, and writes skin weights as a variable number of items per vertex.
 * Decompress runs IsValid first and then indexes the unpacked streams without further bounds
 * checks, so a new stream or a changed layout needs a matching check there. Vertices are assembled
 * in a local buffer and swapped into the mesh once the streams are decoded.
 */
#include "Runtime/Graphics/Mesh/Compression/CompressedMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshSkinningData.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
// Bit widths of positions, normals and tangents, texture coordinates and colours per level.
struct MeshCompressionBits
{
    int vertex, normal, uv, color;
};
// The level is the row index. From row 1 to row 3 every width shrinks, positions for example from
// 20 to 16 to 10 bits.
const MeshCompressionBits kMeshCompressionBits[4] = {{-1, -1, -1, -1}, {20, 10, 16, 8}, {16, 8, 10, 6}, {10, 6, 8, 4}};

// Skin weights are stored in 31ths; a vertex's weights sum to 31.
const uint32_t kSkinWeightSteps = 31;
// Streams whose items all equal store no bytes, so their counts are not bounded by the data;
// counts past these (far beyond any mesh a device draws) are taken as corrupt rather than
// allowed to claim unbounded memory.
const uint64_t kMaxCompressedMeshVertices = 1u << 21;
const uint64_t kMaxCompressedMeshIndexItems = 1u << 25;

// Each set owns four bits of the info word: bit 2 says it is present and the low two bits hold its
// dimension minus one. Two floats in set 0 and three in set 1 give 5 | 6 << 4 = 0x65.
bool CompressedUVPresent(uint32_t uvInfo, int32_t set)
{
    return ((uvInfo >> (4 * set)) & 4u) != 0;
}

int32_t CompressedUVDimension(uint32_t uvInfo, int32_t set)
{
    return static_cast<int32_t>((uvInfo >> (4 * set)) & 3u) + 1;
}

// The dimension of every texture-coordinate set the streams hold (0 when absent). Without set
// information, one stream of 2n items is set 0 and one of 4n items sets 0 and 1, two floats each.
void CompressedUVDimensions(uint32_t uvInfo, uint32_t uvItems, uint32_t vertexCount, int32_t dimensions[8])
{
    for (int32_t set = 0; set < 8; ++set)
        dimensions[set] = uvInfo != 0 && CompressedUVPresent(uvInfo, set) ? CompressedUVDimension(uvInfo, set) : 0;
    if (uvInfo == 0 && uvItems != 0)
    {
        // With 100 vertices, 200 items mean set 0 alone and 400 items mean sets 0 and 1. Another
        // count also leaves set 0 only, and IsValid then rejects it because the totals differ.
        dimensions[0] = 2;
        if (uint64_t(uvItems) == uint64_t(vertexCount) * 4)
            dimensions[1] = 2;
    }
}

// Texture coordinates get extra bits for ranges wider than 1, so their precision stays per unit.
int AdjustedUVBits(const dynamic_array<float>& values, int bits)
{
    if (values.empty())
        return bits;
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    const float range = *high - *low;
    // A range of 5 has a base-2 logarithm of about 2.32, rounded up to 3, so 16 bits become 19.
    // Ranges of 1 or less add nothing.
    if (range > 0.0f)
        bits += std::max(0, static_cast<int>(std::ceil(std::log2(range))));
    return bits;
}

// Every vertex's channel as floats of the dimension; empty when the channel is missing.
void ExtractCompressibleChannel(const Mesh& mesh, int32_t channel, int32_t dimension, dynamic_array<float>& out)
{
    const VertexData& vertices = mesh.GetVertexData();
    // Emptied first because callers reuse one buffer for several channels and take an empty result
    // to mean that the channel is missing.
    out.resize_uninitialized(0);
    if (vertices.GetDataPtr() == nullptr || !vertices.channels.channels[channel].IsValid())
        return;
    out.resize_uninitialized(size_t(vertices.vertexCount) * size_t(dimension));
    mesh.ExtractChannel(channel, {kChannelFormatFloat32, uint8_t(dimension)}, out.data());
}

// Writes dimension floats per vertex into a float channel.
void WriteDecompressedChannel(VertexData& vertices, int32_t channel, const float* values, int32_t dimension)
{
    uint32_t stride = 0;
    uint8_t* at = vertices.GetChannelPointer(channel, 0, stride);
    // The values are tightly packed while the channel may be interleaved with others, so the
    // target advances by the stream's stride. A null channel pointer writes nothing.
    for (uint32_t i = 0; at != nullptr && i < vertices.vertexCount; ++i, at += stride)
        std::memcpy(at, values + size_t(i) * size_t(dimension), sizeof(float) * size_t(dimension));
}

// A unit direction from its quantised x and y and the sign of z.
void DecompressDirection(float x, float y, bool positiveZ, float* out)
{
    // Quantised x and y can end up slightly outside the unit circle, which makes this negative.
    // Then z is 0 and x and y are scaled back to length 1: (0.8, 0.62) has length 1.012 and
    // becomes (0.790, 0.613). The division cannot be by zero, since the length is above 1 in that
    // case.
    const float zz = 1.0f - x * x - y * y;
    float z = 0.0f;
    if (zz >= 0.0f)
        z = std::sqrt(zz);
    else
    {
        const float length = std::sqrt(x * x + y * y);
        x /= length;
        y /= length;
    }
    out[0] = x;
    out[1] = y;
    out[2] = positiveZ ? z : -z;
}

// Walks the weight and bone-index streams as the decoder does; false when either runs out, has
// items left over after vertexCount vertices or holds a weight above a whole. Fills skin when given.
bool WalkCompressedSkin(const dynamic_array<uint32_t>& weights, const dynamic_array<uint32_t>& bones, uint32_t vertexCount, BoneWeights4* skin)
{
    // Separate cursors, because a vertex can use one more bone index than weights. The streams
    // have no per-vertex counts; the running sum alone marks where a vertex ends, so one wrong
    // weight shifts everything after it.
    size_t w = 0, b = 0;
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        BoneWeights4 vertex = {{0, 0, 0, 0}, {0, 0, 0, 0}};
        uint32_t sum = 0;
        for (int32_t slot = 0; slot < 3; ++slot)
        {
            if (w >= weights.size() || b >= bones.size())
                return false;
            const uint32_t step = weights[w++];
            // The encoder never writes more than a whole.
            if (step > kSkinWeightSteps)
                return false;
            sum += step;
            vertex.weight[slot] = float(step) / float(kSkinWeightSteps);
            vertex.boneIndex[slot] = static_cast<int32_t>(bones[b++]);
            // A whole ends the vertex, so one bound to a single bone takes just the weight 31 and
            // one index.
            if (sum >= kSkinWeightSteps)
                break;
            // Three weights short of a whole imply a fourth, for which only the bone is stored.
            // Steps 12, 9 and 6 sum to 27, so the fourth weight is 4/31.
            if (slot == 2)
            {
                if (b >= bones.size())
                    return false;
                vertex.weight[3] = float(kSkinWeightSteps - sum) / float(kSkinWeightSteps);
                vertex.boneIndex[3] = static_cast<int32_t>(bones[b++]);
            }
        }
        if (skin != nullptr)
            skin[v] = vertex;
    }
    // Both streams must be used up exactly; leftovers mean that the weights and the vertex count
    // do not belong together.
    return w == weights.size() && b == bones.size();
}

// Sizes the buffer straight from the stored item count, so IsValid bounds a stream's count before
// it is unpacked.
template<class Packed>
void UnpackAll(const Packed& packed, dynamic_array<uint32_t>& out)
{
    out.resize_uninitialized(packed.m_NumItems);
    packed.Unpack(out.data());
}

void UnpackAll(const PackedBitVectorOfFloats& packed, dynamic_array<float>& out)
{
    out.resize_uninitialized(packed.m_NumItems);
    packed.Unpack(out.data());
}
}

// Compares the counts first and unpacks only what passed, so a corrupt count cannot cause a huge
// allocation. The index format comes from the target mesh because the streams do not record it.
bool CompressedMesh::IsValid(uint32_t indexFormat) const
{
    if (m_Vertices.m_NumItems % 3 != 0)
        return false;
    const uint64_t n = m_Vertices.m_NumItems / 3;
    if (n > kMaxCompressedMeshVertices || m_Triangles.m_NumItems > kMaxCompressedMeshIndexItems)
        return false;
    // A zero-bit index list holds only vertex 0, so past one triangle it names nothing new.
    const bool wide = indexFormat == kIndexFormat32;
    if (m_Triangles.m_BitSize == 0 && m_Triangles.m_NumItems > (wide ? 6u : 3u))
        return false;
    // At most three weights and four bone indices per vertex.
    if (m_Weights.m_NumItems > 3 * n || m_BoneIndices.m_NumItems > 4 * n)
        return false;
    // Each normal needs two values and one sign. Each tangent needs two values and two signs, one
    // for z and one for handedness.
    if ((m_Normals.m_NumItems != 0 && (m_Normals.m_NumItems != 2 * n || m_NormalSigns.m_NumItems != n))
        || (m_Tangents.m_NumItems != 0 && (m_Tangents.m_NumItems != 2 * n || m_TangentSigns.m_NumItems != 2 * n))
        || (m_FloatColors.m_NumItems != 0 && m_FloatColors.m_NumItems != 4 * n))
        return false;
    for (const PackedBitVectorOfFloats* floats : {&m_Vertices, &m_UV, &m_Normals, &m_Tangents, &m_FloatColors})
    {
        if (!floats->HoldsItems())
            return false;
    }
    for (const PackedBitVectorOfInts* ints : {&m_Weights, &m_NormalSigns, &m_TangentSigns, &m_BoneIndices, &m_Triangles})
    {
        if (!ints->HoldsItems())
            return false;
    }

    int32_t dimensions[8];
    CompressedUVDimensions(m_UVInfo, m_UV.m_NumItems, static_cast<uint32_t>(n), dimensions);
    // The sets lie one after another in a single stream, so their sizes must add up exactly. An
    // info word of 0x65 with 10 vertices needs 20 + 30 = 50 items.
    uint64_t uvItems = 0;
    for (int32_t dimension : dimensions)
        uvItems += n * uint64_t(dimension);
    if (uvItems != m_UV.m_NumItems)
        return false;

    // The index buffer is rebuilt from 16-bit items: two per index of a 32-bit buffer.
    dynamic_array<uint32_t> items(kMemTempAlloc);
    UnpackAll(m_Triangles, items);
    if (wide && items.size() % 2 != 0)
        return false;
    for (size_t i = 0; i < items.size(); i += wide ? 2 : 1)
    {
        // Decompress narrows each item to 16 bits, so a larger one would turn into a different
        // index without notice.
        if (items[i] > 0xFFFF || (wide && items[i + 1] > 0xFFFF))
            return false;
        // The low half comes first: 70000 is stored as 4464 and 1, since 1 << 16 | 4464 = 70000.
        const uint64_t index = wide ? (uint64_t(items[i + 1]) << 16 | items[i]) : items[i];
        if (index >= n)
            return false;
    }

    // Without weights the mesh is unskinned, and bone indices would have nothing to belong to.
    if (m_Weights.m_NumItems == 0)
        return m_BoneIndices.m_NumItems == 0;
    dynamic_array<uint32_t> weights(kMemTempAlloc), bones(kMemTempAlloc);
    UnpackAll(m_Weights, weights);
    UnpackAll(m_BoneIndices, bones);
    return WalkCompressedSkin(weights, bones, static_cast<uint32_t>(n), nullptr);
}

void CompressedMesh::Compress(const Mesh& mesh, int32_t level)
{
    *this = CompressedMesh();
    // The reset above has already happened, so a value that is no compression level leaves every
    // stream empty.
    if (!IsCompressionLevel(level))
        return;
    const MeshCompressionBits& bits = kMeshCompressionBits[level];
    const VertexData& vertices = mesh.GetVertexData();
    const uint32_t vertexCount = vertices.GetDataPtr() != nullptr ? vertices.vertexCount : 0;
    dynamic_array<float> values(kMemTempAlloc);

    ExtractCompressibleChannel(mesh, kVertexChannelPosition, 3, values);
    m_Vertices.Pack(values.data(), static_cast<uint32_t>(values.size()), bits.vertex);

    const dynamic_array<uint8_t>& indexBytes = mesh.GetIndexBuffer();
    dynamic_array<uint32_t> items(kMemTempAlloc);
    // The buffer is read as 16-bit halves whatever its index format. Decompress writes the same
    // halves back, so neither method has to tell the two formats apart when copying.
    items.resize_uninitialized(indexBytes.size() / 2);
    for (size_t i = 0; i < items.size(); ++i)
    {
        uint16_t item;
        std::memcpy(&item, indexBytes.data() + i * 2, 2);
        items[i] = item;
    }
    m_Triangles.Pack(items.data(), static_cast<uint32_t>(items.size()));

    dynamic_array<float> uvs(kMemTempAlloc);
    for (int32_t set = 0; set < 8; ++set)
    {
        const ChannelInfo& channel = vertices.channels.channels[kVertexChannelTexCoord0 + set];
        if (!channel.IsValid() || vertexCount == 0)
            continue;
        // The info word has two bits for the dimension minus one, so the packed form can describe
        // 1 to 4 components.
        const int32_t dimension = channel.dimension & 7;
        m_UVInfo |= (4u | uint32_t(dimension - 1)) << (4 * set);
        ExtractCompressibleChannel(mesh, kVertexChannelTexCoord0 + set, dimension, values);
        const size_t start = uvs.size();
        uvs.resize_uninitialized(start + values.size());
        std::memcpy(uvs.data() + start, values.data(), values.size() * sizeof(float));
    }
    // All sets share one start and range, so a single set with wide coordinates sets the step for
    // the others too. The extra bits make up for that.
    m_UV.Pack(uvs.data(), static_cast<uint32_t>(uvs.size()), AdjustedUVBits(uvs, bits.uv));

    // Normals and tangents keep x and y; z (and the tangent's handedness) come back from signs.
    dynamic_array<float> planar(kMemTempAlloc);
    dynamic_array<uint32_t> signs(kMemTempAlloc);
    ExtractCompressibleChannel(mesh, kVertexChannelNormal, 3, values);
    if (!values.empty())
    {
        planar.resize_uninitialized(0);
        signs.resize_uninitialized(0);
        for (size_t v = 0; v < vertexCount; ++v)
        {
            planar.push_back(values[v * 3]);
            planar.push_back(values[v * 3 + 1]);
            // A z of exactly 0 counts as negative here, which makes no difference since its
            // magnitude is 0.
            signs.push_back(values[v * 3 + 2] > 0.0f ? 1 : 0);
        }
        m_Normals.Pack(planar.data(), static_cast<uint32_t>(planar.size()), bits.normal);
        m_NormalSigns.Pack(signs.data(), static_cast<uint32_t>(signs.size()));
    }
    ExtractCompressibleChannel(mesh, kVertexChannelTangent, 4, values);
    if (!values.empty())
    {
        planar.resize_uninitialized(0);
        signs.resize_uninitialized(0);
        for (size_t v = 0; v < vertexCount; ++v)
        {
            planar.push_back(values[v * 4]);
            planar.push_back(values[v * 4 + 1]);
            // Two signs per vertex, interleaved as z then w; Decompress reads them at v * 2 and v
            // * 2 + 1.
            signs.push_back(values[v * 4 + 2] > 0.0f ? 1 : 0);
            signs.push_back(values[v * 4 + 3] > 0.0f ? 1 : 0);
        }
        m_Tangents.Pack(planar.data(), static_cast<uint32_t>(planar.size()), bits.normal);
        m_TangentSigns.Pack(signs.data(), static_cast<uint32_t>(signs.size()));
    }

    ExtractCompressibleChannel(mesh, kVertexChannelColor, 4, values);
    m_FloatColors.Pack(values.data(), static_cast<uint32_t>(values.size()), bits.color);

    dynamic_array<BoneWeights4> skin(kMemTempAlloc);
    ExtractBoneWeights4(vertices, skin);
    dynamic_array<uint32_t> weights(kMemTempAlloc), bones(kMemTempAlloc);
    for (const BoneWeights4& vertex : skin)
    {
        // Finds the last weight that is not zero. Zeros before it keep their slots, and a vertex
        // without any weight still writes one entry, which is raised to a whole below.
        int32_t count = 1;
        for (int32_t k = 3; k > 0; --k)
        {
            if (vertex.weight[k] != 0.0f)
            {
                count = k + 1;
                break;
            }
        }
        uint32_t sum = 0;
        for (int32_t k = 0; k < std::min(count, 3); ++k)
        {
            // Rounds down, so the steps tend to fall short of 31 and the remainder is settled
            // after the loop.
            const uint32_t step = static_cast<uint32_t>(std::clamp(vertex.weight[k], 0.0f, 1.0f) * float(kSkinWeightSteps));
            weights.push_back(step);
            bones.push_back(static_cast<uint32_t>(vertex.boneIndex[k]));
            sum += step;
            if (sum >= kSkinWeightSteps)
                break;
        }
        // Weights 0.5 and 0.5 both become 15, and the last is raised to 16 to reach 31. Without
        // this the decoder would read on into the next vertex's weights. The raised step cannot
        // exceed 31, because it is itself part of the sum.
        if (sum < kSkinWeightSteps)
        {
            // Four weights leave the last implied; fewer raise the last written to a whole.
            if (count == 4)
                bones.push_back(static_cast<uint32_t>(vertex.boneIndex[3]));
            else
                weights[weights.size() - 1] += kSkinWeightSteps - sum;
        }
    }
    m_Weights.Pack(weights.data(), static_cast<uint32_t>(weights.size()));
    m_BoneIndices.Pack(bones.data(), static_cast<uint32_t>(bones.size()));
}

bool CompressedMesh::Decompress(Mesh& mesh) const
{
    // Nothing in the mesh has been touched yet, so a failure leaves it as it was. The mesh must
    // already have its index format, since the check reads it.
    if (!IsValid(mesh.GetIndexFormat()))
    {
        LogFormatted(kLogModeError, mesh.GetInstanceID(), __LINE__, "Corrupt compressed mesh");
        return false;
    }
    const uint32_t n = m_Vertices.m_NumItems / 3;
    ChannelFormatDimension formats[kShaderChannelCount];
    // A local copy, so that the colour and texture-coordinate entries can be overridden for this
    // mesh.
    std::copy(DefaultChannelFormats, DefaultChannelFormats + kShaderChannelCount, formats);
    uint32_t channels = 0;
    if (n != 0)
        channels |= 1u << kVertexChannelPosition;
    if (m_Normals.m_NumItems != 0)
        channels |= 1u << kVertexChannelNormal;
    if (m_Tangents.m_NumItems != 0)
        channels |= 1u << kVertexChannelTangent;
    // Colours are decoded as floats; only those inside [0, 1] become bytes afterwards.
    const bool byteColors = !(m_FloatColors.m_Start < 0.0f || m_FloatColors.m_Start + m_FloatColors.m_Range > 1.0f);
    if (m_FloatColors.m_NumItems != 0)
    {
        channels |= 1u << kVertexChannelColor;
        formats[kVertexChannelColor] = {kChannelFormatFloat32, 4};
    }
    // Uses the same derivation as IsValid, so the offsets into the texture-coordinate stream stay
    // inside the count checked there.
    int32_t dimensions[8];
    CompressedUVDimensions(m_UVInfo, m_UV.m_NumItems, n, dimensions);
    for (int32_t set = 0; set < 8; ++set)
    {
        if (dimensions[set] == 0)
            continue;
        channels |= 1u << (kVertexChannelTexCoord0 + set);
        formats[kVertexChannelTexCoord0 + set] = {kChannelFormatFloat32, uint8_t(dimensions[set])};
    }

    VertexData vertices;
    vertices.Resize(n, channels, 0, mesh.GetStreamLayoutForChannels(channels), formats);
    dynamic_array<float> values(kMemTempAlloc);
    UnpackAll(m_Vertices, values);
    WriteDecompressedChannel(vertices, kVertexChannelPosition, values.data(), 3);
    UnpackAll(m_UV, values);
    // Moves past vertex count times dimension floats for each present set, following the order in
    // which Compress appended them.
    size_t uvStart = 0;
    for (int32_t set = 0; set < 8; ++set)
    {
        if (dimensions[set] == 0)
            continue;
        WriteDecompressedChannel(vertices, kVertexChannelTexCoord0 + set, values.data() + uvStart, dimensions[set]);
        uvStart += size_t(n) * size_t(dimensions[set]);
    }

    dynamic_array<uint32_t> signs(kMemTempAlloc);
    dynamic_array<float> directions(kMemTempAlloc);
    if (m_Normals.m_NumItems != 0)
    {
        UnpackAll(m_Normals, values);
        UnpackAll(m_NormalSigns, signs);
        directions.resize_uninitialized(size_t(n) * 3);
        for (size_t v = 0; v < n; ++v)
            DecompressDirection(values[v * 2], values[v * 2 + 1], signs[v] != 0, directions.data() + v * 3);
        WriteDecompressedChannel(vertices, kVertexChannelNormal, directions.data(), 3);
    }
    if (m_Tangents.m_NumItems != 0)
    {
        UnpackAll(m_Tangents, values);
        UnpackAll(m_TangentSigns, signs);
        directions.resize_uninitialized(size_t(n) * 4);
        for (size_t v = 0; v < n; ++v)
        {
            // Fills the first three of four floats; the handedness goes into the fourth as 1 or
            // -1.
            DecompressDirection(values[v * 2], values[v * 2 + 1], signs[v * 2] != 0, directions.data() + v * 4);
            directions[v * 4 + 3] = signs[v * 2 + 1] != 0 ? 1.0f : -1.0f;
        }
        WriteDecompressedChannel(vertices, kVertexChannelTangent, directions.data(), 4);
    }
    if (m_FloatColors.m_NumItems != 0)
    {
        UnpackAll(m_FloatColors, values);
        WriteDecompressedChannel(vertices, kVertexChannelColor, values.data(), 4);
    }

    dynamic_array<uint32_t> items(kMemTempAlloc);
    UnpackAll(m_Triangles, items);
    // Must come before GetSharedData, otherwise the writes below would also change other meshes
    // that use the same data.
    mesh.UnshareMeshData();
    SharedMeshData& data = mesh.GetSharedData();
    data.vertexData.Swap(vertices);
    // Two bytes per item, so a 32-bit index takes two items and its halves land next to each other
    // again.
    data.indexBuffer.resize_uninitialized(items.size() * 2);
    for (size_t i = 0; i < items.size(); ++i)
    {
        const uint16_t item = static_cast<uint16_t>(items[i]);
        std::memcpy(data.indexBuffer.data() + i * 2, &item, 2);
    }
    // Has to follow the swap, because the conversion works on the mesh's own vertex data. Only the
    // colour entry goes back to its default; the texture-coordinate formats chosen above stay in
    // the list.
    if (m_FloatColors.m_NumItems != 0 && byteColors)
    {
        formats[kVertexChannelColor] = DefaultChannelFormats[kVertexChannelColor];
        mesh.ResizeVertexData(n, 1u << kVertexChannelColor, 0, formats);
    }
    if (m_Weights.m_NumItems != 0)
    {
        dynamic_array<uint32_t> weights(kMemTempAlloc), bones(kMemTempAlloc);
        UnpackAll(m_Weights, weights);
        UnpackAll(m_BoneIndices, bones);
        dynamic_array<BoneWeights4> skin(kMemTempAlloc);
        skin.resize_uninitialized(n);
        // The result needs no test, since IsValid made the same walk over the same streams. A
        // successful walk also writes every entry of the uninitialised skin array.
        WalkCompressedSkin(weights, bones, n, skin.data());
        mesh.SetBoneWeights(skin.data(), n);
    }
    return true;
}
