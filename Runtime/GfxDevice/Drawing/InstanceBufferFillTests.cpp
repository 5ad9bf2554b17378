/*
 * Runs the two instance fills on small hand-built inputs and compares the bytes they leave in
 * staging memory. A case builds layout records, puts values into nodes, batch entries or property
 * sheets, fills a marker-filled buffer and reads the results back at record offset plus instance
 * times stride. Nodes, args and the shared sheet sit in the fixtures, so what one fill sets up
 * stays in force for the next fill of the same case. Warnings count as results too: a log recorder
 * has to exist before the fill whose messages it checks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/Drawing/InstanceBufferFill.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Math/Half.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/LogRecorder.h"

namespace
{
using namespace Instancing;

// A non-zero marker, so that a fill that writes zeros can be told from one that writes nothing.
const uint8_t kUntouched = 0xAB;

InstancedProperty MakeRecord(int32_t nameId, uint8_t builtin, DataType type, PropertyKind kind, uint8_t components, uint16_t offset, uint16_t stride,
    uint8_t cb = 0)
{
    // The data type sits in the low four bits and the kind in the bits above them, so a type value
    // has to stay below 16 or it would run into the kind.
    return InstancedProperty { nameId, cb, builtin, static_cast<uint8_t>(type | (kind << 4)), components, offset, stride };
}

InstancedProperty MakeBuiltinRecord(Builtin builtin, DataType type, uint16_t offset, uint16_t stride)
{
    // Name and component count come from the built-in table, so a case picks just the data type
    // and the place in the buffer.
    const BuiltinProperty& entry = GetBuiltinProperty(builtin);
    // Sixteen components mean a matrix; everything else is recorded as a vector, whatever its
    // component count.
    const PropertyKind kind = entry.components == 16 ? kKindMatrix : kKindVector;
    return MakeRecord(entry.nameId, builtin, type, kind, entry.components, offset, stride);
}

// Staging memory of one buffer, filled with a marker so that untouched bytes show.
struct Staging
{
    // The pointer aims into the vector's own memory: bytes has to be declared first so that it
    // exists by then, and must not be resized afterwards.
    explicit Staging(size_t size) : bytes(size, kUntouched), pointer(bytes.data()) {}

    // Copying the bytes out avoids reading a byte buffer through a pointer of another type, and
    // sets no alignment rule for the offset.
    float Float(size_t offset) const { float value; memcpy(&value, &bytes[offset], 4); return value; }
    int32_t Int(size_t offset) const { int32_t value; memcpy(&value, &bytes[offset], 4); return value; }
    uint16_t Half(size_t offset) const { uint16_t value; memcpy(&value, &bytes[offset], 2); return value; }
    // True when the whole range still holds the marker. An empty range counts as untouched, and
    // the caller keeps the range inside the buffer.
    bool Untouched(size_t offset, size_t size) const
    {
        for (size_t i = offset; i < offset + size; ++i)
            if (bytes[i] != kUntouched)
                return false;
        return true;
    }

    std::vector<uint8_t> bytes;
    uint8_t* pointer;
};

class InstanceFillTest : public testing::Test
{
protected:
    // n nodes, one entry per instance (node i, sub-mesh 0), extra entries per instance as given.
    void MakeNodes(uint32_t count, uint32_t entryStride = 1)
    {
        // Replaces the nodes with fresh ones, so fades, matrices and sheets have to be set after
        // this call.
        nodes.assign(count, RenderNode());
        args.entryStride = entryStride;
        args.entries.resize_initialized(count * entryStride, InstanceEntry {});
        for (uint32_t i = 0; i < count; ++i)
            args.entries[i * entryStride].node.nodeIndex = i;
    }
    // Runs one fill over the fixture's nodes, entries and shared sheet. The records keep buffer
    // index 0, since a single staging pointer is passed.
    void FillFromNodes(std::initializer_list<InstancedProperty> records, uint8_t* buffer, uint32_t start, uint32_t count, uint32_t groupMask = 0)
    {
        // The queue lives for this call alone, which is why args gets its address here and loses
        // it again after the fill.
        RenderNodeQueue queue(nodes.data(), static_cast<uint32_t>(nodes.size()));
        args.nodeQueue = &queue;
        // Drops the records of an earlier fill, which would otherwise be written into the new
        // buffer as well.
        properties.resize_uninitialized(0);
        for (const InstancedProperty& record : records)
            properties.push_back(record);
        uint8_t* staging[1] = { buffer };
        FillRenderLoopInstances(properties, groupMask, staging, start, count, shared, args);
        args.nodeQueue = nullptr;
    }

    std::vector<RenderNode> nodes;
    RenderLoopArgs args;
    dynamic_array<InstancedProperty> properties { kMemTempAlloc };
    // Null means there is no fallback sheet, so values missing from a node's sheet become zeros.
    const ShaderPropertySheet* shared = nullptr;
};

TEST_F(InstanceFillTest, LODFadeGivesItsMagnitudeAndSixteenthSteps)
{
    // The first float is the fade without its sign, the second the same magnitude cut down to
    // sixteenths and capped at 15/16. For -0.3: 0.3 * 16 = 4.8, cut to 4, and 4 / 16 = 0.25. For
    // 1.0 the step is held at 15, giving 0.9375 instead of 1.
    const struct { float fade; float first; float second; } cases[] = { { -0.3f, 0.3f, 0.25f }, { 1.0f, 1.0f, 0.9375f }, { 0.0f, 0.0f, 0.0f } };
    MakeNodes(3);
    for (int i = 0; i < 3; ++i)
        nodes[i].lodFade = cases[i].fade;
    Staging staging(3 * 8);
    FillFromNodes({ MakeBuiltinRecord(kBuiltinLODFade, kDataFloat32, 0, 8) }, staging.pointer, 0, 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(staging.Float(i * 8), cases[i].first) << cases[i].fade;
        EXPECT_FLOAT_EQ(staging.Float(i * 8 + 4), cases[i].second) << cases[i].fade;
    }
}

TEST_F(InstanceFillTest, NodeMatricesAndEntryVectorsFillTheirGroups)
{
    // Entries: node, seven SH vectors, occlusion, two lightmap scale-offsets.
    MakeNodes(2, 11);
    // Offsets count from the instance's own first entry: 1 node + 7 SH vectors + 1 occlusion + 2
    // lightmap entries make the stride of 11.
    args.shOffset = 1;
    args.occlusionOffset = 8;
    args.lightmapOffset = 9;
    for (uint32_t i = 0; i < 2; ++i)
    {
        nodes[i].worldMatrix.SetIdentity();
        // A translation along x that differs per node, so that mixed-up instances or a matrix that
        // was not inverted show in the result.
        nodes[i].worldMatrix.Get(0, 3) = 10.0f * (i + 1);
        // The value spells out its origin as 100 * instance + 10 * entry + component: instance 1,
        // entry 7, component 3 gives 173.
        for (uint32_t e = 1; e < 11; ++e)
            for (int c = 0; c < 4; ++c)
                args.entries[i * 11 + e].vector[c] = float(100 * i + 10 * e + c);
    }
    // 288 bytes per instance. The four SHB and SHC vectors are stored as halves and take 8 bytes
    // each, so they end at 208 and leave a gap before the occlusion at 240.
    const uint16_t stride = 128 + 48 + 64 + 16 + 32;
    std::vector<InstancedProperty> records = {
        MakeBuiltinRecord(kBuiltinObjectToWorld, kDataFloat32, 0, stride),
        MakeBuiltinRecord(kBuiltinWorldToObject, kDataFloat32, 64, stride),
        MakeBuiltinRecord(kBuiltinSHAr, kDataFloat32, 128, stride),
        MakeBuiltinRecord(kBuiltinSHAg, kDataFloat32, 144, stride),
        MakeBuiltinRecord(kBuiltinSHAb, kDataFloat32, 160, stride),
        MakeBuiltinRecord(kBuiltinSHBr, kDataFloat16, 176, stride),
        MakeBuiltinRecord(kBuiltinSHBg, kDataFloat16, 184, stride),
        MakeBuiltinRecord(kBuiltinSHBb, kDataFloat16, 192, stride),
        MakeBuiltinRecord(kBuiltinSHC, kDataFloat16, 200, stride),
        MakeBuiltinRecord(kBuiltinProbesOcclusion, kDataFloat32, 240, stride),
        MakeBuiltinRecord(kBuiltinLightmapST, kDataFloat32, 256, stride),
        MakeBuiltinRecord(kBuiltinDynamicLightmapST, kDataFloat32, 272, stride),
    };
    // A group is named by the bit of its first member. Occlusion belongs to none of these groups
    // and is filled by its own record.
    const uint32_t groups = (1u << kBuiltinObjectToWorld) | (1u << kBuiltinSHAr) | (1u << kBuiltinSHBr) | (1u << kBuiltinLightmapST);
    // Runs the same records once with whole groups and once with each group split into its
    // members; the checks below must hold for both.
    for (uint32_t splitMask : { 0u, groups })
    {
        args.splitMask = splitMask;
        Staging staging(2u * stride);
        properties.resize_uninitialized(0);
        RenderNodeQueue queue(nodes.data(), 2);
        args.nodeQueue = &queue;
        for (const InstancedProperty& record : records)
            properties.push_back(record);
        uint8_t* pointers[1] = { staging.pointer };
        FillRenderLoopInstances(properties, groups, pointers, 0, 2, nullptr, args);
        for (uint32_t i = 0; i < 2; ++i)
        {
            const size_t base = i * stride;
            // Float 12 is the x translation, as the matrix is stored column by column. The inverse
            // 64 bytes further on has to hold its negative.
            EXPECT_FLOAT_EQ(staging.Float(base + 12 * 4), 10.0f * (i + 1)) << splitMask;
            EXPECT_FLOAT_EQ(staging.Float(base + 64 + 12 * 4), -10.0f * (i + 1)) << splitMask;
            EXPECT_FLOAT_EQ(staging.Float(base + 64), 1.0f);
            for (int v = 0; v < 3; ++v)
                EXPECT_FLOAT_EQ(staging.Float(base + 128 + 16 * v + 4), float(100 * i + 10 * (1 + v) + 1));
            // SHC is entry 7 and its fourth half lies 6 bytes in, so instance 1 expects the half
            // of 173.
            EXPECT_EQ(staging.Half(base + 200 + 6), FloatToHalf(float(100 * i + 70 + 3)));
            EXPECT_FLOAT_EQ(staging.Float(base + 240), float(100 * i + 80));
            EXPECT_FLOAT_EQ(staging.Float(base + 272 + 8), float(100 * i + 100 + 2));
        }
    }
}

TEST_F(InstanceFillTest, PlainValuesConvertToTheRecordsType)
{
    const int32_t name = GetPropertyNameID("_InstanceValue");
    // Halves past the largest finite value, 65504, become infinity with the sign kept, and 1e-8 is
    // too small even for a subnormal half and becomes zero. Integers are cut towards zero: -2.7
    // gives -2, where rounding down would give -3.
    const struct
    {
        DataType type;
        float value;
        uint32_t bits;
    } cases[] = {
        { kDataFloat16, 70000.0f, 0x7C00 },
        { kDataFloat16, -70000.0f, 0xFC00 },
        { kDataFloat16, 1e-8f, 0 },
        { kDataFloat16, 1.0f, 0x3C00 },
        { kDataInt32, -2.7f, static_cast<uint32_t>(-2) },
        { kDataInt32, 2.7f, 2 },
        { kDataFloat32, 0.25f, 0x3E800000 },
    };
    MakeNodes(1);
    for (const auto& c : cases)
    {
        ShaderPropertySheet sheet(kMemTempAlloc);
        sheet.SetFloat(name, c.value, 0);
        nodes[0].sheet = &sheet;
        Staging staging(8);
        FillFromNodes({ MakeRecord(name, kNotBuiltin, c.type, kKindScalar, 1, 0, 4) }, staging.pointer, 0, 1);
        // The sheet is destroyed at the end of this pass while the node lives on, so the pointer
        // is cleared first.
        nodes[0].sheet = nullptr;
        uint32_t bits = 0;
        // A half fills two bytes and the marker follows them, so just the bytes of the type are
        // read into the zeroed word.
        memcpy(&bits, staging.bytes.data(), c.type == kDataFloat16 ? 2 : 4);
        EXPECT_EQ(bits, c.bits) << c.value;
    }
}

TEST_F(InstanceFillTest, PlainMatricesCopyTheirLeadingFloatsAndUnsupportedShapesLeaveTheirBytes)
{
    const int32_t name = GetPropertyNameID("_InstanceBasis");
    float matrix[16];
    for (int i = 0; i < 16; ++i)
        matrix[i] = float(i + 1);
    ShaderPropertySheet sheet(kMemTempAlloc);
    sheet.SetMatrix(name, matrix, 0);
    MakeNodes(2);
    nodes[0].sheet = nodes[1].sheet = &sheet;

    // Six floats of 4 bytes give a stride of 24. The check reads the second instance, so a wrong
    // stride would show as well as a wrong component order.
    Staging six(2 * 24);
    FillFromNodes({ MakeRecord(name, kNotBuiltin, kDataFloat32, kKindMatrix, 6, 0, 24) }, six.pointer, 0, 2);
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(six.Float(24 + 4 * i), float(i + 1));

    // Shapes without a conversion for their data type. Two instances are filled but one warning is
    // expected: it is given per record, not per instance.
    const struct { DataType type; uint8_t components; } unsupported[] = { { kDataFloat32, 9 }, { kDataInt32, 8 }, { kDataFloat16, 5 } };
    for (const auto& u : unsupported)
    {
        LogRecorder log;
        Staging staging(2 * 64);
        FillFromNodes({ MakeRecord(name, kNotBuiltin, u.type, kKindMatrix, u.components, 0, 64) }, staging.pointer, 0, 2);
        EXPECT_EQ(log.WithPrefix("Instancing: Ignore property '_InstanceBasis' because the data type is not supported. Values are undefined.").size(), 1u);
        EXPECT_TRUE(staging.Untouched(0, staging.bytes.size())) << int(u.components);
    }
}

TEST_F(InstanceFillTest, PlainValuesComeFromEachNodesSheetThenTheSharedSheetThenZeros)
{
    const int32_t color = GetPropertyNameID("_InstanceColor");
    ShaderPropertySheet red(kMemTempAlloc), green(kMemTempAlloc), empty(kMemTempAlloc), material(kMemTempAlloc);
    red.SetVector(color, Vector4f(1, 0, 0, 1), 0);
    green.SetVector(color, Vector4f(0, 1, 0, 1), 0);
    empty.SetFloat(GetPropertyNameID("_Other"), 3.0f, 0);
    material.SetVector(color, Vector4f(0.5f, 0.5f, 0.5f, 1), 0);
    // Done once the sheets hold their values, since a value set later would not be part of the
    // hash.
    for (ShaderPropertySheet* sheet : { &red, &green, &empty })
        sheet->ComputeHash();

    // Red and green share a layout, so the run reads each at the same offset.
    MakeNodes(5);
    nodes[0].sheet = &red;
    nodes[1].sheet = &green;
    nodes[2].sheet = &empty;
    nodes[3].sheet = nullptr;
    ShaderPropertySheet* perSubMesh[2] = { &empty, &green };
    nodes[4].sheetFlags = RenderNode::kSheetPerSubMesh;
    // The sheet is picked by sub-mesh index less firstSubMesh: 3 - 2 = 1 selects green from the
    // array, not the empty sheet at 0.
    nodes[4].firstSubMesh = 2;
    nodes[4].sheets = perSubMesh;
    nodes[4].sheetCount = 2;
    args.entries[4].node.subMeshIndex = 3;
    // The red component for each node, first with the material as shared sheet, then without it.
    // Nodes 2 and 3 fall back, one because its sheet lacks the colour and one because it has no
    // sheet.
    const float expected[2][5] = { { 1, 0, 0.5f, 0.5f, 0 }, { 1, 0, 0, 0, 0 } };
    const ShaderPropertySheet* shareds[2] = { &material, nullptr };
    for (int s = 0; s < 2; ++s)
    {
        shared = shareds[s];
        Staging staging(5 * 16);
        FillFromNodes({ MakeRecord(color, kNotBuiltin, kDataFloat32, kKindVector, 4, 0, 16) }, staging.pointer, 0, 5);
        for (int i = 0; i < 5; ++i)
            EXPECT_FLOAT_EQ(staging.Float(16 * i), expected[s][i]) << s << " " << i;
        // Green's red component is 0, just like the zero fallback, so the green component proves
        // that the sheet was really read.
        EXPECT_FLOAT_EQ(staging.Float(16 * 4 + 4), 1.0f);
    }
    // The nodes belong to the fixture and outlast the sheets of this body, so the pointers are
    // reset before those are destroyed.
    for (RenderNode& node : nodes)
        node.sheet = nullptr;
}

TEST_F(InstanceFillTest, BuiltinsOfShapesWithoutACaseAndSpriteValuesOffSpritesWarnAndWriteNothing)
{
    MakeNodes(2);
    nodes[0].instanceID = 77;
    // The group mask stays 0 here, so SHAr is met on its own and not as the start of a group; that
    // shape has no case. The default nodes are not sprite renderers, which is what the last entry
    // relies on.
    const struct
    {
        InstancedProperty record;
        const char* message;
    } cases[] = {
        { MakeBuiltinRecord(kBuiltinLODFade, kDataFloat16, 0, 64), "Instancing: Unhandled property 'vorel_LODFade'. Values are undefined." },
        { MakeBuiltinRecord(kBuiltinObjectToWorld, kDataInt32, 0, 64), "Instancing: Unhandled property 'vorel_ObjectToWorldArray'. Values are undefined." },
        { MakeBuiltinRecord(kBuiltinSHAr, kDataFloat32, 0, 64), "Instancing: Unhandled property 'vorel_SHAr'. Values are undefined." },
        { MakeBuiltinRecord(kBuiltinSpriteFlip, kDataFloat32, 0, 64), "Instancing: Use SpriteColor or SpriteFlip for renderers that are not sprite renderers." },
    };
    for (const auto& c : cases)
    {
        LogRecorder log;
        Staging staging(2 * 64);
        FillFromNodes({ c.record }, staging.pointer, 0, 2);
        const std::vector<RecordedLogEntry> found = log.WithPrefix(c.message);
        ASSERT_EQ(found.size(), 1u) << c.message;
        EXPECT_TRUE(staging.Untouched(0, staging.bytes.size())) << c.message;
        if (c.record.builtin == kBuiltinSpriteFlip)
        {
            // The sprite warning carries the instance id of the first node, so the log entry leads
            // to the renderer concerned.
            EXPECT_EQ(found[0].instanceID, 77);
        }
    }

    // Entries naming nodes the queue lacks end the fill there.
    args.entries[1].node.nodeIndex = 9;
    LogRecorder log;
    Staging staging(2 * 8);
    FillFromNodes({ MakeBuiltinRecord(kBuiltinLODFade, kDataFloat32, 0, 8) }, staging.pointer, 0, 2);
    EXPECT_EQ(log.OfType(kLogTypeError).size(), 1u);
    EXPECT_FALSE(staging.Untouched(0, 8));
    EXPECT_TRUE(staging.Untouched(8, 8));
}

class DrawAPIFillTest : public testing::Test
{
protected:
    // Runs one draw-API fill with the records in buffer 0. A group mask of 0 makes the fill take
    // every record by itself.
    void Fill(std::initializer_list<InstancedProperty> records, uint8_t* buffer, uint32_t start, uint32_t count, const DrawAPIArgs& args,
        uint32_t groupMask = 0)
    {
        dynamic_array<InstancedProperty> properties(kMemTempAlloc);
        for (const InstancedProperty& record : records)
            properties.push_back(record);
        uint8_t* staging[1] = { buffer };
        FillDrawAPIInstances(properties, groupMask, staging, start, count, shared, args);
    }

    const ShaderPropertySheet* shared = nullptr;
};

TEST_F(DrawAPIFillTest, InstancesPastTheSourceArrayTakeTheMaterialsValueOrZeros)
{
    const int32_t color = GetPropertyNameID("_InstanceColor");
    ShaderPropertySheet* source = NewObjectWithLabel<ShaderPropertySheet>(kMemShader, kMemShader);
    std::vector<Vector4f> colors(60);
    for (int i = 0; i < 60; ++i)
        colors[i] = Vector4f(float(i), 0, 0, 1);
    source->SetArray(color, kShaderPropertyVector, colors.data(), 60);
    ShaderPropertySheet material(kMemTempAlloc);
    material.SetVector(color, Vector4f(7, 7, 7, 7), 0);
    const DrawAPIArgs args(source, nullptr, nullptr, nullptr, 0);
    // One reference from creating the sheet and one taken by args. After the release below, args
    // alone keeps the array alive for the fills.
    EXPECT_EQ(source->GetRefCount(), 2);
    source->Release();

    // The casts give both list elements the same type, which the deduced initializer list needs.
    for (const ShaderPropertySheet* sharedSheet : { static_cast<const ShaderPropertySheet*>(&material), static_cast<const ShaderPropertySheet*>(nullptr) })
    {
        shared = sharedSheet;
        // Two blocks of 50: the second starts at instance 50.
        for (uint32_t start : { 0u, 50u })
        {
            Staging staging(50 * 16);
            Fill({ MakeRecord(color, kNotBuiltin, kDataFloat32, kKindVector, 4, 0, 16) }, staging.pointer, start, 50, args);
            for (uint32_t k = 0; k < 50; ++k)
            {
                // Buffer element k stands for instance start + k. In the second block elements 0
                // to 9 are instances 50 to 59 from the array, and elements 10 to 49 lie past its
                // end and fall back.
                const uint32_t instance = start + k;
                const float expected = instance < 60 ? float(instance) : (sharedSheet != nullptr ? 7.0f : 0.0f);
                EXPECT_FLOAT_EQ(staging.Float(16 * k), expected) << instance;
            }
        }
    }
}

TEST_F(DrawAPIFillTest, MatricesComeFromTheObjectToWorldArrayAndGivenLightingFillEveryInstance)
{
    ShaderPropertySheet* source = NewObjectWithLabel<ShaderPropertySheet>(kMemShader, kMemShader);
    float matrices[3][16];
    for (int i = 0; i < 3; ++i)
    {
        Matrix4x4f matrix;
        matrix.SetIdentity();
        // A translation along y, which lands in float 13 of the column-by-column storage.
        matrix.Get(1, 3) = float(i + 1);
        memcpy(matrices[i], matrix.m_Data, sizeof(matrices[i]));
    }
    // Just the object-to-world array is set; the world-to-object values checked below have to come
    // from inverting it.
    source->SetArray(GetBuiltinProperty(kBuiltinObjectToWorld).nameId, kShaderPropertyMatrix, matrices, 3);
    const Vector4f probes[3] = { Vector4f(1, 2, 3, 4), Vector4f(5, 6, 7, 8), Vector4f(9, 10, 11, 12) };
    DrawAPIArgs args(source, probes, nullptr, nullptr, 0);
    source->Release();
    // L1 was given and L2 was not, so kDrawAPINoSHL2 is added to the base flags while
    // kDrawAPINoSHL1 stays out.
    EXPECT_EQ(args.flags, 0x802u | 0x40u);
    EXPECT_EQ(args.given, kGivenSHL1);
    // L2 that is not given takes the default coefficients, whose one non-zero value is SHC's
    // fourth.
    EXPECT_FLOAT_EQ(args.shL2[3].w, 1.0f);

    const uint16_t stride = 128 + 48 + 16;
    const uint32_t groups = (1u << kBuiltinObjectToWorld) | (1u << kBuiltinSHAr);
    Staging staging(3 * stride);
    Fill({ MakeBuiltinRecord(kBuiltinObjectToWorld, kDataFloat32, 0, stride), MakeBuiltinRecord(kBuiltinWorldToObject, kDataFloat32, 64, stride),
             MakeBuiltinRecord(kBuiltinSHAr, kDataFloat32, 128, stride), MakeBuiltinRecord(kBuiltinSHAg, kDataFloat32, 144, stride),
             MakeBuiltinRecord(kBuiltinSHAb, kDataFloat32, 160, stride), MakeBuiltinRecord(kBuiltinProbesOcclusion, kDataFloat32, 176, stride) },
        staging.pointer, 0, 3, args, groups);
    for (uint32_t i = 0; i < 3; ++i)
    {
        const size_t base = i * stride;
        EXPECT_FLOAT_EQ(staging.Float(base + 13 * 4), float(i + 1));
        EXPECT_FLOAT_EQ(staging.Float(base + 64 + 13 * 4), -float(i + 1));
        // The fourth component of the third probe vector, the same for each instance because the
        // lighting was given for the whole draw.
        EXPECT_FLOAT_EQ(staging.Float(base + 160 + 12), 12.0f);
        // No occlusion given and none in the sheets: ones.
        EXPECT_FLOAT_EQ(staging.Float(base + 176), 1.0f);
    }

    // The matrix group in halves has no case.
    LogRecorder log;
    Staging halves(3 * 64);
    Fill({ MakeBuiltinRecord(kBuiltinObjectToWorld, kDataFloat16, 0, 64), MakeBuiltinRecord(kBuiltinWorldToObject, kDataFloat16, 32, 64) },
        halves.pointer, 0, 3, args, 1u << kBuiltinObjectToWorld);
    // The group is reported once, under the name of its first member, and neither matrix is
    // written.
    EXPECT_EQ(log.WithPrefix("Instancing: Unhandled property 'vorel_ObjectToWorldArray'.").size(), 1u);
    EXPECT_TRUE(halves.Untouched(0, halves.bytes.size()));
}

TEST_F(DrawAPIFillTest, ProbeOcclusionChannelReplacesTheFourthSHCComponent)
{
    ShaderPropertySheet* source = NewObjectWithLabel<ShaderPropertySheet>(kMemShader, kMemShader);
    const Vector4f shc[3] = { Vector4f(1, 1, 1, 1), Vector4f(2, 2, 2, 2), Vector4f(3, 3, 3, 3) };
    const Vector4f occlusion[2] = { Vector4f(0.1f, 0.2f, 0.3f, 0.4f), Vector4f(0.5f, 0.6f, 0.7f, 0.8f) };
    source->SetArray(GetBuiltinProperty(kBuiltinSHC).nameId, kShaderPropertyVector, shc, 3);
    source->SetArray(GetBuiltinProperty(kBuiltinProbesOcclusion).nameId, kShaderPropertyVector, occlusion, 2);
    // Channel 2 picks the third component of an occlusion vector: 0.3 for instance 0 and 0.7 for
    // instance 1.
    const DrawAPIArgs args(source, nullptr, nullptr, nullptr, 2);
    source->Release();
    // Copy construction followed by assignment from the same source has to leave the sheet
    // referenced, as the creating reference is already gone and the fill reads through the copy.
    DrawAPIArgs copy = args;
    copy = args;
    Staging staging(3 * 16);
    Fill({ MakeBuiltinRecord(kBuiltinSHC, kDataFloat32, 0, 16) }, staging.pointer, 0, 3, copy);
    // The occlusion array holds two vectors, so instance 2 has none and keeps the fourth component
    // of its own SHC vector, 3.
    const float fourth[3] = { 0.3f, 0.7f, 3.0f };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(staging.Float(16 * i), float(i + 1));
        EXPECT_FLOAT_EQ(staging.Float(16 * i + 12), fourth[i]);
    }
}
}
