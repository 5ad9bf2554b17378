/*
 * Round-trips meshes through the quantised form and checks what comes back. A source mesh is built
 * and compressed, then decoded into a second mesh, whose channels, skin and index bytes are
 * compared with the source, exactly or within a step of the bit width. Decompress keeps the
 * target's index format and the compressed form holds no submeshes, so tests that depend on either
 * set them on the target before decoding. The corruption test instead damages copies of one valid
 * stream and compares the target before and after the refused decode. Meshes are raw objects that
 * each test destroys itself.
 */
#include "Runtime/Graphics/Mesh/Compression/CompressedMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshSkinningData.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Math/Color/PackedColorRGBA.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Testing/LogRecorder.h"

namespace
{
const int32_t kVertexCount = 4;

// Gives an empty mesh that the caller owns and must release with Object::DestroySingleObject.
Mesh* NewCompressionTestMesh()
{
    return static_cast<Mesh*>(Object::Produce(&Mesh::s_TypeRecord, &Mesh::s_TypeRecord, 0, kMemGeometry, kCreateObjectDefault));
}

// Four vertices with every compressible channel: positions over [-3, 5], unit normals and
// tangents on both sides, texture coordinates of two and three floats, byte colours and a skin.
Mesh* CreateRichMesh()
{
    Mesh* mesh = NewCompressionTestMesh();
    // x runs from -3 to 5, the widest of the three axes; the range of 8 in the position tolerance
    // comes from it.
    const Vector3f positions[kVertexCount] = {Vector3f(-3, 0, 1), Vector3f(5, 2, 0), Vector3f(0.25f, -1, 4), Vector3f(1, 1, 1)};
    const Vector3f normals[kVertexCount] = {Vector3f(0, 0, 1), Vector3f(0.6f, 0, -0.8f), Vector3f(0, 1, 0), Vector3f(0.48f, 0.6f, 0.64f)};
    const Vector4f tangents[kVertexCount] = {Vector4f(1, 0, 0, 1), Vector4f(0, 0.8f, -0.6f, -1), Vector4f(0, 0, 1, 1), Vector4f(0.6f, 0, 0.8f, -1)};
    const float uv0[kVertexCount * 2] = {0, 0, 1, 0, 1, 1, 0.5f, 0.25f};
    // The values run from -2 to 10, which gives the range of 12 that the texture coordinate
    // tolerances use.
    const float uv2[kVertexCount * 3] = {0, 10, -2, 3, 4, 5, 6, 7, 8, 9, 0, 1};
    const PackedColorRGBA colors[kVertexCount] = {PackedColorRGBA(255, 0, 0, 255), PackedColorRGBA(0, 128, 0, 255), PackedColorRGBA(0, 0, 255, 0),
        PackedColorRGBA(10, 20, 30, 40)};
    // Each vertex's weights add up to 1 but split differently: one whole, two halves, four falling
    // parts, and three parts with the largest last. The third vertex's bones count down from 3 to
    // 0, so a swapped influence shows up as a wrong index.
    const BoneWeights4 skin[kVertexCount] = {{{1, 0, 0, 0}, {2, 0, 0, 0}}, {{0.5f, 0.5f, 0, 0}, {0, 1, 0, 0}},
        {{0.4f, 0.3f, 0.2f, 0.1f}, {3, 2, 1, 0}}, {{0.25f, 0.25f, 0.5f, 0}, {1, 2, 3, 0}}};
    mesh->SetVertices(positions, kVertexCount);
    mesh->SetNormals(normals, kVertexCount);
    mesh->SetTangents(tangents, kVertexCount);
    mesh->SetUV(0, uv0, 2, kVertexCount);
    // Set 1 is left out on purpose of coverage: the set numbers have to survive a gap, not just
    // the order of the sets.
    mesh->SetUV(2, uv2, 3, kVertexCount);
    mesh->SetColors32(colors, kVertexCount);
    mesh->SetBoneWeights(skin, kVertexCount);
    // The two triangles share the edge between vertices 1 and 2 and together use all four
    // vertices, so the highest valid index, 3, occurs.
    const uint32_t triangles[6] = {0, 1, 2, 2, 1, 3};
    mesh->SetTriangles(triangles, 6, 0, kPrimitiveTriangles, false, 0);
    return mesh;
}

// Reads a channel as tightly packed floats, dimension values per vertex, whatever format the mesh
// stores it in. Value c of vertex v is at v * dimension + c.
std::vector<float> Channel(const Mesh& mesh, int32_t channel, int32_t dimension)
{
    std::vector<float> values(size_t(mesh.GetVertexCount()) * size_t(dimension));
    mesh.ExtractChannel(channel, {kChannelFormatFloat32, uint8_t(dimension)}, values.data());
    return values;
}

// The largest error a value of the range can get at the width (half a step, with slack).
float QuantisationStep(float range, int bits)
{
    // A width of b bits has 2^b levels and so 2^b - 1 steps between them. A range of 8 at 10 bits
    // gives 8 / 1023, about 0.0078. The shift needs bits below 32.
    return range / float((1u << bits) - 1);
}

// The size check comes first because the loop indexes both vectors by the length of actual. A
// failed ASSERT leaves only this helper; the calling test carries on.
void ExpectNear(const std::vector<float>& actual, const std::vector<float>& expected, float tolerance, const std::string& what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " item " << i;
}

// Flattens the vertex count, channel mask, index count and each vertex byte into one string, so a
// before-and-after check is a single comparison and a failure prints both states.
std::string DescribeCompressionTarget(const Mesh& mesh)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 reports a false overlap when a literal is joined to a temporary string
    std::string text = "v" + std::to_string(mesh.GetVertexCount()) + " m" + std::to_string(mesh.GetVertexData().channelMask) + " i"
        + std::to_string(mesh.GetTotalIndexCount());
#pragma GCC diagnostic pop
    const VertexBytes& bytes = mesh.GetVertexData().bytes;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 reports a false overlap when a literal is joined to a temporary string
    for (uint64_t i = 0; i < bytes.size(); ++i)
        text += " " + std::to_string(bytes[i]);
#pragma GCC diagnostic pop
    return text;
}
}

// Takes one source mesh through the three levels, with a tolerance for each channel derived from
// that level's bit width.
TEST(CompressedMesh, EveryLevelDecodesWithinEachChannelsStep)
{
    struct Level
    {
        int32_t level;
        // uvBits is the width before the extra bits for the range are added; the checks below add
        // 4 and cap the sum at 24.
        int vertexBits, normalBits, uvBits;
    };
    Mesh* source = CreateRichMesh();
    for (const Level& test : {Level{1, 20, 10, 16}, Level{2, 16, 8, 10}, Level{3, 10, 6, 8}})
    {
        const std::string name = "level " + std::to_string(test.level);
        CompressedMesh compressed;
        compressed.Compress(*source, test.level);
        // Set 0 has two floats: present bit 4 plus dimension - 1 = 1 gives 5. Set 2 has three: 4
        // plus 2 gives 6, shifted to bits 8 to 11. The whole is 0x605, with the four bits of set 1
        // left at zero.
        EXPECT_EQ(compressed.m_UVInfo, (4u | 1u) | ((4u | 2u) << 8)) << name;
        Mesh* decoded = NewCompressionTestMesh();
        ASSERT_TRUE(compressed.Decompress(*decoded)) << name;
        EXPECT_EQ(decoded->GetVertexData().channelMask, source->GetVertexData().channelMask) << name;

        ExpectNear(Channel(*decoded, kVertexChannelPosition, 3), Channel(*source, kVertexChannelPosition, 3), QuantisationStep(8, test.vertexBits), name + " positions");
        // Texture coordinates get a bit more per doubling of their range (12 here: 4 more bits).
        ExpectNear(Channel(*decoded, kVertexChannelTexCoord0 + 2, 3), Channel(*source, kVertexChannelTexCoord0 + 2, 3),
            QuantisationStep(12, std::min(test.uvBits + 4, 24)), name + " uv3");
        // Set 0 itself only spans 0 to 1, but both sets share the one m_UV stream, so it is held
        // to the step of the joint range of 12. At level 3 that is 12 bits: 12 / 4095, about
        // 0.003.
        ExpectNear(Channel(*decoded, kVertexChannelTexCoord0, 2), Channel(*source, kVertexChannelTexCoord0, 2), QuantisationStep(12, std::min(test.uvBits + 4, 24)),
            name + " uv");
        // Normals and tangents: z comes back from x, y and its sign; the tangent's w exactly.
        const float normalStep = QuantisationStep(2, test.normalBits) * 8;
        // x and y lie in -1 to 1, a range of 2. Since z is the root of 1 - x² - y², a small error
        // in x or y grows when z is near 0, hence the factor of 8. At level 3 the tolerance is 2 /
        // 63 * 8, about 0.25.
        ExpectNear(Channel(*decoded, kVertexChannelNormal, 3), Channel(*source, kVertexChannelNormal, 3), normalStep, name + " normals");
        const std::vector<float> tangents = Channel(*decoded, kVertexChannelTangent, 4);
        ExpectNear(tangents, Channel(*source, kVertexChannelTangent, 4), normalStep, name + " tangents");
        // Item 7 is the w of vertex 1 (1 * 4 + 3). The wide tolerance above would accept a w
        // slightly off, while a sign bit must give exactly -1.
        EXPECT_EQ(tangents[7], -1.0f) << name;

        // Byte colours stay bytes.
        EXPECT_EQ(decoded->GetVertexData().channels.channels[kVertexChannelColor].format, kChannelFormatColor32) << name;
        dynamic_array<BoneWeights4> skin(kMemTempAlloc);
        ExtractBoneWeights4(decoded->GetVertexData(), skin);
        ASSERT_EQ(skin.size(), 4u) << name;
        // Half of 31 is 15.5, so two equal halves cannot both be stored: they come back as 15 and
        // 16, which still add up to 31.
        EXPECT_FLOAT_EQ(skin[1].weight[0], 15.0f / 31.0f) << name;
        EXPECT_FLOAT_EQ(skin[1].weight[1], 16.0f / 31.0f) << name;
        EXPECT_EQ(skin[2].boneIndex[3], 0) << name;
        EXPECT_EQ(skin[2].boneIndex[2], 1) << name;
        // 0.1 is 3.1 parts of 31 and has no exact form; two parts either way are allowed, as the
        // rounding of the other three weights can also end up here.
        EXPECT_NEAR(skin[2].weight[3], 0.1f, 2.0f / 31.0f) << name;
        // A full weight is 31 of 31 and has to come back as exactly 1.
        EXPECT_EQ(skin[0].weight[0], 1.0f) << name;
        EXPECT_EQ(skin[0].boneIndex[0], 2) << name;

        // Submeshes travel beside the compressed form; the index bytes come back exactly.
        const dynamic_array<uint8_t>& indices = decoded->GetIndexBuffer();
        EXPECT_EQ(std::vector<uint8_t>(indices.begin(), indices.end()), std::vector<uint8_t>(source->GetIndexBuffer().begin(), source->GetIndexBuffer().end())) << name;
        Object::DestroySingleObject(decoded);
    }
    Object::DestroySingleObject(source);
}

// Checks that the decoded colour format follows the values themselves: bytes for 0 to 1, floats
// once one end lies outside.
TEST(CompressedMesh, ColoursOutsideTheUnitRangeStayFloats)
{
    struct Case
    {
        // Vertex 0 gets low and vertex 1 gets high in all four components. The cases cross the
        // lower and the upper bound separately, so neither check can stand in for the other.
        float low, high;
        uint8_t format;
    };
    for (const Case& test : {Case{0.0f, 1.0f, kChannelFormatColor32}, Case{-0.5f, 1.0f, kChannelFormatFloat32}, Case{0.5f, 2.0f, kChannelFormatFloat32}})
    {
        Mesh* source = NewCompressionTestMesh();
        const Vector3f positions[2] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0)};
        const ColorRGBAf colors[2] = {ColorRGBAf(test.low, test.low, test.low, test.low), ColorRGBAf(test.high, test.high, test.high, test.high)};
        // No triangles are set, so this also decodes a mesh whose index stream is empty.
        source->SetVertices(positions, 2);
        source->SetColors(colors, 2);
        CompressedMesh compressed;
        compressed.Compress(*source, 1);
        Mesh* decoded = NewCompressionTestMesh();
        ASSERT_TRUE(compressed.Decompress(*decoded));
        EXPECT_EQ(decoded->GetVertexData().channels.channels[kVertexChannelColor].format, test.format) << test.low << " to " << test.high;
        dynamic_array<ColorRGBAf> decodedColors(kMemTempAlloc);
        decoded->ExtractColors(decodedColors);
        ASSERT_EQ(decodedColors.size(), 2u);
        // One byte step is allowed, since in the first case the colours pass through 8 bits.
        EXPECT_NEAR(decodedColors[1].g, test.high, 1.0f / 255.0f);
        Object::DestroySingleObject(decoded);
        Object::DestroySingleObject(source);
    }
}

TEST(CompressedMesh, ThirtyTwoBitIndicesTravelAsPairsOfItems)
{
    Mesh* source = NewCompressionTestMesh();
    // 70000 vertices exceed what 16-bit indices can name. All but the last sit at the origin; the
    // last gives the positions a range above zero.
    std::vector<Vector3f> positions(70000, Vector3f(0, 0, 0));
    positions[69999] = Vector3f(1, 1, 1);
    source->SetVertices(positions.data(), static_cast<uint32_t>(positions.size()));
    // Both large indices need their upper half: 69999 is 65536 + 4463, so its 16-bit halves are
    // 4463 and 1, and those of 65536 are 0 and 1. Losing the upper halves would turn them into
    // 4463 and 0.
    const uint32_t triangles[3] = {0, 69999, 65536};
    ASSERT_TRUE(source->SetTriangles(triangles, 3, 0, kPrimitiveTriangles, false, 0));
    ASSERT_EQ(source->GetIndexFormat(), uint32_t(kIndexFormat32));
    CompressedMesh compressed;
    compressed.Compress(*source, 2);
    EXPECT_EQ(compressed.m_Triangles.m_NumItems, 6u);

    Mesh* decoded = NewCompressionTestMesh();
    SubMesh part;
    part.indexCount = 3;
    // With a count of 0 this sets the 32-bit format and the submesh but supplies no indices; the
    // 12 bytes checked below must therefore come from Decompress.
    decoded->SetIndexData(kIndexFormat32, triangles, 0, &part, 1);
    ASSERT_TRUE(compressed.Decompress(*decoded));
    EXPECT_EQ(decoded->GetIndexBuffer().size(), 12u);
    EXPECT_EQ(std::memcmp(decoded->GetIndexBuffer().data(), triangles, 12), 0);
    // Read as 16-bit indices the same items would name vertices past the count of a small mesh.
    compressed.m_Vertices.m_NumItems = 3 * 3;
    // Nine position items stand for three vertices, so indices 69999 and 65536 now lie far past
    // the end.
    EXPECT_FALSE(compressed.IsValid(kIndexFormat32));
    Object::DestroySingleObject(decoded);
    Object::DestroySingleObject(source);
}

// Damages a valid stream in one way per case and expects a refusal, a single log line and an
// untouched target.
TEST(CompressedMesh, CorruptStreamsLogAndLeaveTheMeshUnchanged)
{
    Mesh* source = CreateRichMesh();
    CompressedMesh valid;
    valid.Compress(*source, 2);
    // Makes sure the starting point is accepted, so that a refusal below comes from the damage of
    // its case.
    ASSERT_TRUE(valid.IsValid(kIndexFormat16));
    struct Case
    {
        const char* name;
        // Edits the copy it is handed; the shared valid stream stays intact for the next case.
        std::function<void(CompressedMesh&)> corrupt;
    };
    // The counts follow from four vertices. Normals hold 2 items each, so 8 - 2 covers three
    // vertices; float colours hold 4 each. Index 4 is the first past 0 to 3. Texture coordinates
    // need 4 * 2 + 4 * 3 = 20 items, one more than is left. 4u << 12 marks set 3 as present with
    // one float, which would need 4 further items.
    const Case cases[] = {
        {"ten vertex items", [](CompressedMesh& c) { c.m_Vertices.m_NumItems = 10; }},
        {"normals for fewer vertices", [](CompressedMesh& c) { c.m_Normals.m_NumItems -= 2; }},
        {"a normal sign missing", [](CompressedMesh& c) { c.m_NormalSigns.m_NumItems -= 1; }},
        {"tangent signs for fewer vertices", [](CompressedMesh& c) { c.m_TangentSigns.m_NumItems -= 2; }},
        {"colours for fewer vertices", [](CompressedMesh& c) { c.m_FloatColors.m_NumItems -= 4; }},
        {"an index past the vertices", [](CompressedMesh& c) { c.m_Triangles.Pack(std::vector<uint32_t>{0, 1, 4}.data(), 3); }},
        {"texture coordinates short of their sets", [](CompressedMesh& c) { c.m_UV.m_NumItems -= 1; }},
        {"a set the streams do not hold", [](CompressedMesh& c) { c.m_UVInfo |= 4u << 12; }},
        {"a bone index missing", [](CompressedMesh& c) { c.m_BoneIndices.m_NumItems -= 1; }},
        {"a bone index left over", [](CompressedMesh& c) {
             // The list is packed anew, instead of only raising m_NumItems, so count and data
             // agree and the surplus index is what has to be noticed.
             std::vector<uint32_t> bones(c.m_BoneIndices.m_NumItems + 1, 0);
             c.m_BoneIndices.Pack(bones.data(), static_cast<uint32_t>(bones.size()));
         }},
        {"a weight above a whole", [](CompressedMesh& c) {
             // Weights are 31ths, so 40 is more than a whole. Packing the list again keeps the
             // stream well formed around the bad value.
             std::vector<uint32_t> weights(c.m_Weights.m_NumItems);
             c.m_Weights.Unpack(weights.data());
             weights[0] = 40;
             c.m_Weights.Pack(weights.data(), static_cast<uint32_t>(weights.size()));
         }},
        // Streams of equal items carry no bytes: only the decoder's own bounds stop these counts.
        {"positions alone claiming a billion vertices", [](CompressedMesh& c) {
             // 3u << 30 still fits 32 bits and is divisible by 3, so it reads as 2^30 vertices. At
             // three floats each, decoding would ask for 12 GiB from a stream without data.
             c = CompressedMesh();
             c.m_Vertices.m_NumItems = 3u << 30;
         }},
        {"a billion indices of one vertex", [](CompressedMesh& c) {
             // As 16-bit indices these would fill 2^31 bytes, and each zero index does name the
             // one existing vertex, so the index range check alone lets them through.
             c = CompressedMesh();
             c.m_Vertices.m_NumItems = 3;
             c.m_Triangles.m_NumItems = 1u << 30;
         }},
        {"2^25 zero-bit indices of one vertex", [](CompressedMesh& c) {
             // A smaller count, 64 MiB of 16-bit indices, shows that the limit is tied to the
             // zero-bit list and not just to huge sizes.
             c = CompressedMesh();
             c.m_Vertices.m_NumItems = 3;
             c.m_Triangles.m_NumItems = 1u << 25;
         }},
        {"two triangles of zero-bit indices", [](CompressedMesh& c) { c.m_Triangles.Pack(std::vector<uint32_t>(6, 0).data(), 6); }},
        {"a bit size above 32", [](CompressedMesh& c) { c.m_Triangles.m_BitSize = 33; }},
        {"float data shorter than its items", [](CompressedMesh& c) { c.m_Vertices.m_Data.resize_uninitialized(c.m_Vertices.m_Data.size() - 1); }},
        {"integer data shorter than its items", [](CompressedMesh& c) { c.m_Weights.m_Data.resize_uninitialized(0); }},
    };
    for (const Case& test : cases)
    {
        CompressedMesh corrupt = valid;
        test.corrupt(corrupt);
        // The target starts out full, so that a partial write or a cleared channel would change
        // its description.
        Mesh* target = CreateRichMesh();
        const std::string before = DescribeCompressionTarget(*target);
        // Created before Decompress so it can catch the message, and anew in each round so the
        // expected count stays 1.
        LogRecorder log;
        EXPECT_FALSE(corrupt.Decompress(*target)) << test.name;
        EXPECT_EQ(log.WithPrefix("Corrupt compressed mesh").size(), 1u) << test.name;
        EXPECT_EQ(DescribeCompressionTarget(*target), before) << test.name;
        Object::DestroySingleObject(target);
    }
    Object::DestroySingleObject(source);
}

// Guards the other side of the index limits: lists that real meshes use must still decode, byte
// for byte.
TEST(CompressedMesh, IndexListsOfEveryLengthAMeshUsesDecode)
{
    struct Case
    {
        const char* name;
        uint32_t vertexCount;
        MeshIndexFormat format;
        std::vector<uint32_t> indices;
    };
    // The cube's corners are shared: more indices than three per vertex.
    const std::vector<uint32_t> cube = {0, 2, 1, 1, 2, 3, 4, 5, 6, 6, 5, 7, 0, 1, 4, 4, 1, 5, 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 5, 3, 7};
    // The cube has 36 indices for 8 vertices, 4.5 per vertex. The last case packs three 32-bit
    // zeros as six zero items and must pass, although the same six items are refused above for a
    // 16-bit buffer, where they mean two triangles.
    const Case cases[] = {
        {"a closed cube of eight corners", 8, kIndexFormat16, cube},
        {"the cube in 32-bit indices", 8, kIndexFormat32, cube},
        {"one triangle of vertex 0 (zero-bit items)", 1, kIndexFormat16, {0, 0, 0}},
        {"the same in 32-bit indices", 1, kIndexFormat32, {0, 0, 0}},
    };
    for (const Case& test : cases)
    {
        std::vector<uint8_t> bytes;
        // Copies the low 2 or 4 bytes of each index, which relies on a little-endian machine: 5
        // becomes 05 00 or 05 00 00 00.
        for (uint32_t index : test.indices)
            bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&index), reinterpret_cast<const uint8_t*>(&index) + (test.format == kIndexFormat32 ? 4 : 2));
        SubMesh part;
        part.indexCount = uint32_t(test.indices.size());
        Mesh* source = NewCompressionTestMesh();
        std::vector<Vector3f> positions;
        // The bits of i pick the corner: bit 0 is x, bit 1 is y and the rest is z, so 6 becomes
        // (0, 1, 1). A single vertex lands on the origin, which leaves the positions without any
        // extent.
        for (uint32_t i = 0; i < test.vertexCount; ++i)
            positions.push_back(Vector3f(float(i & 1), float((i >> 1) & 1), float(i >> 2)));
        source->SetVertices(positions.data(), test.vertexCount);
        source->SetIndexData(test.format, bytes.data(), part.indexCount, &part, 1);
        CompressedMesh compressed;
        compressed.Compress(*source, 2);

        Mesh* decoded = NewCompressionTestMesh();
        // The null pointer goes with a count of 0: only the format and the submesh are set. The
        // format has to be in place first, as it decides whether one or two items form an index.
        decoded->SetIndexData(test.format, nullptr, 0, &part, 1);
        ASSERT_TRUE(compressed.Decompress(*decoded)) << test.name;
        const dynamic_array<uint8_t>& decodedBytes = decoded->GetIndexBuffer();
        EXPECT_EQ(std::vector<uint8_t>(decodedBytes.begin(), decodedBytes.end()), bytes) << test.name;
        Object::DestroySingleObject(decoded);
        Object::DestroySingleObject(source);
    }
}
