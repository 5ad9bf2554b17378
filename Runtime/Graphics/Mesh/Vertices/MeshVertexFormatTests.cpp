/*
 * Tests how channel requests become declarations, how formats and static handles are shared and
 * registered, and how mesh drawing code uses them. The format tests build small layouts with
 * LayoutWithTexCoords and inspect the declaration a recording device returns. The mesh tests
 * upload real meshes, prepare buffers from a rendering record, then release the record's
 * references before the buffers and meshes. Static handles live in a table shared by the whole
 * process, so tests that resolve them also clear them.
 */
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Rendering/DrawRecordingDevice.h"
#include "Runtime/Testing/Rendering/MeshFixtures.h"

namespace
{
// Position takes bytes 0 to 11 and each chosen coordinate the next 8. The mask uses channel bits,
// not coordinate numbers: 0x50 puts coordinate 0 at offset 12 and coordinate 2 at offset 20.
VertexChannelsInfo LayoutWithTexCoords(uint32_t texCoordMask)
{
    VertexChannelsInfo layout = {};
    layout.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kChannelFormatFloat32, 3};
    uint8_t offset = 12;
    for (int32_t i = kVertexChannelTexCoord0; i <= kVertexChannelTexCoord7; ++i)
    {
        if ((texCoordMask >> i) & 1u)
        {
            layout.channels[i] = ChannelInfo{0, offset, kChannelFormatFloat32, 2};
            offset += 8;
        }
    }
    return layout;
}
}

TEST(MeshVertexFormat, MissingChannelsAliasOrComeFromTheDefaultStream)
{
    struct Case
    {
        const char* name;
        uint32_t meshTexCoords;
        uint32_t needed;
        bool defaultStream;
        // Source of each needed channel: the mesh channel it aliases, or -1 for the default stream.
        std::vector<std::pair<int32_t, int32_t>> sources;
    };
    const uint32_t uv0to3 = 0xF0 | 1u;
    // In the second case 0xF1 is needed and 0x41 available. Coordinates 0 and 1 have nothing lower
    // to alias and take defaults, while 3 aliases 2. In the third only the normal is missing,
    // which selects variant 1; its mask 0x1F also brings in tangent and colour, which are not
    // checked.
    const Case cases[] = {
        {"uv0 only", 0x10, uv0to3, false, {{4, 4}, {5, 4}, {6, 4}, {7, 4}}},
        {"uv2 only", 0x40, uv0to3, true, {{4, -1}, {5, -1}, {6, 6}, {7, 6}}},
        {"no normal", 0x10, 0x13, true, {{1, -1}, {4, 4}}},
    };
    for (const Case& test : cases)
    {
        // A new device and format for each case, so no declaration cached by an earlier case can
        // be returned.
        DrawRecordingDevice device;
        const VertexChannelsInfo layout = LayoutWithTexCoords(test.meshTexCoords);
        MeshVertexFormat format(layout);
        EXPECT_EQ(NeedsDefaultStream(test.needed, format.GetAvailableChannels()), test.defaultStream) << test.name;
        const auto* declaration = static_cast<const DrawRecordingDevice::LayoutDeclaration*>(format.GetVertexDeclaration(device, test.needed));
        ASSERT_NE(declaration, nullptr) << test.name;
        for (const auto& [channel, source] : test.sources)
        {
            const ChannelInfo& got = declaration->layout.channels[channel];
            // An aliased channel is a full copy of its source entry, so stream, offset, format and
            // dimension must all match.
            if (source >= 0)
                EXPECT_EQ(std::memcmp(&got, &layout.channels[source], sizeof(got)), 0) << test.name << ": channel " << channel;
            else
            {
                // The layout uses stream 0 only, which makes stream 1 the default stream. The
                // normal is at offset 0 there and texture coordinates at 12.
                EXPECT_EQ(got.stream, 1) << test.name << ": channel " << channel;
                EXPECT_EQ(got.format, kChannelFormatColor32) << test.name << ": channel " << channel;
                EXPECT_EQ(got.offset, channel == kVertexChannelNormal ? 0 : 12) << test.name << ": channel " << channel;
            }
        }
    }
}

TEST(MeshVertexFormat, RequestsShareTheSmallestCoveringDeclaration)
{
    DrawRecordingDevice device;
    VertexChannelsInfo layout = LayoutWithTexCoords(0x10);
    // Blend weights go in a second stream and make the available mask 0x1011.
    layout.channels[kVertexChannelBlendWeights] = ChannelInfo{1, 0, kChannelFormatFloat32, 4};
    MeshVertexFormat format(layout);
    const uint32_t blend = 1u << kVertexChannelBlendWeights;
    // Requests 0x11 and 0x01 miss nothing and ask for no blending, so both select variant 0.
    // Adding the blend bit selects variant 8, and 0x13 lacks a normal and selects variant 1.
    VertexDeclaration* plain = format.GetVertexDeclaration(device, 0x11);
    EXPECT_EQ(format.GetVertexDeclaration(device, 0x01), plain);
    EXPECT_NE(format.GetVertexDeclaration(device, 0x11 | blend), plain);
    EXPECT_NE(format.GetVertexDeclaration(device, 0x13), plain);
}

TEST(MeshVertexFormat, StaticFormatsResolveToTheDefaultLayoutOfTheirMask)
{
    // Mask 25 is 0x19: position, colour and texture coordinate 0. Being static, the handle stays
    // registered after the test and takes up a table slot in those that follow.
    static StaticVertexFormat s_Handle(25);
    ResolveStaticVertexFormats();
    ASSERT_NE(s_Handle.GetFormat(), nullptr);
    const ChannelInfo* channels = s_Handle.GetFormat()->GetLayout().channels;
    // Offsets run on in channel order: 12 bytes of position put the colour at 12, and its 4 bytes
    // put the coordinate at 16.
    const ChannelInfo expected[3] = {{0, 0, kChannelFormatFloat32, 3}, {0, 12, kChannelFormatColor32, 4}, {0, 16, kChannelFormatFloat32, 2}};
    const int32_t present[3] = {kVertexChannelPosition, kVertexChannelColor, kVertexChannelTexCoord0};
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(std::memcmp(&channels[present[i]], &expected[i], sizeof(ChannelInfo)), 0) << "channel " << present[i];
    EXPECT_EQ(s_Handle.GetFormat()->GetAvailableChannels(), 25u);
    ClearStaticVertexFormats();
    // Clearing must null the handle's pointer, as the handle itself outlives the device.
    EXPECT_EQ(s_Handle.GetFormat(), nullptr);
}

TEST(MeshVertexFormat, TheStaticFormatTableRefusesRegistrationsPastItsCapacity)
{
    // Other static handles may already be registered, so the test compares with this count instead
    // of zero.
    const int32_t before = GetStaticVertexFormatCount();
    std::vector<std::unique_ptr<StaticVertexFormat>> handles;
    // Ends because each accepted handle raises the count by one. At least one slot must be free at
    // the start, or handles.back() below would have no element.
    while (GetStaticVertexFormatCount() < GetStaticVertexFormatCapacity())
        handles.push_back(std::make_unique<StaticVertexFormat>(17));
    // Created after the table is full, so that the one expected message belongs to the refused
    // handle.
    LogRecorder log;
    StaticVertexFormat extra(27);
    EXPECT_EQ(log.WithPrefix("Static vertex format table is full").size(), 1u);
    EXPECT_EQ(GetStaticVertexFormatCount(), GetStaticVertexFormatCapacity());
    ResolveStaticVertexFormats();
    // The refused handle is not in the table and stays null, while the last accepted one resolves.
    EXPECT_EQ(extra.GetFormat(), nullptr);
    EXPECT_NE(handles.back()->GetFormat(), nullptr);
    ClearStaticVertexFormats();
    handles.clear();
    // Destroying the accepted handles must return their slots. The refused one is still alive here
    // but never held any.
    EXPECT_EQ(GetStaticVertexFormatCount(), before);
}

TEST(MeshVertexFormat, ASubMeshIndexPastTheEndDrawsTheLast)
{
    DrawRecordingDevice device;
    // Two triangles with three indices each; the second submesh starts at index byte 6 and vertex
    // 3.
    Mesh* mesh = CreateTestMesh(MakeTestVertices(6), {0, 1, 2, 3, 4, 5},
        {SubMesh{0, 0, 0, 3, kPrimitiveTriangles, 0, 0, 3}, SubMesh{0, 0, 6, 3, kPrimitiveTriangles, 0, 3, 3}});
    mesh->UploadMeshData(device);
    MeshRenderingData record;
    FillMeshRenderingData(record, *mesh, mesh->GetInstanceID());
    MeshBuffers buffers;
    DrawBuffersRange range;
    // Submesh 7 does not exist, so the range has to be that of the second one: 6 bytes for three
    // 16-bit indices, and vertex 3.
    ASSERT_TRUE(MeshBuffers::PrepareSubMeshDraw(buffers, range, device, record, 0x13, 7));
    EXPECT_EQ(range.firstIndexByte, 6);
    EXPECT_EQ(range.firstVertex, 3);
    // The record's references go first, then the buffers, then the mesh that owned them.
    ReleaseMeshRenderingDataRefs(record);
    mesh->GetRenderingData().ReleaseBuffers(device);
    Object::DestroySingleObject(mesh);
}

TEST(MeshVertexFormat, TheManagerKeepsOneFormatPerLayout)
{
    // A local manager, separate from the global one, so formats made by other tests play no part.
    MeshVertexFormatManager manager;
    const VertexChannelsInfo uv0 = LayoutWithTexCoords(0x10);
    const VertexChannelsInfo uv2 = LayoutWithTexCoords(0x40);
    MeshVertexFormat& first = manager.GetVertexFormat(uv0);
    EXPECT_NE(&manager.GetVertexFormat(uv2), &first);
    // The layout is built anew, which shows that lookup goes by content and not by address.
    EXPECT_EQ(&manager.GetVertexFormat(LayoutWithTexCoords(0x10)), &first);
    EXPECT_EQ(first.GetAvailableChannels(), 0x11u);
    EXPECT_EQ(first.GetStreamCount(), 1);
}

TEST(MeshVertexFormat, MissingChannelsCallersSupply)
{
    struct Case
    {
        uint32_t needed;
        uint32_t available;
        uint32_t missing;
    };
    // In the third case 0xB0 is missing and coordinate 0 is absent, so only bit 4 is reported, not
    // each missing coordinate.
    const Case cases[] = {
        {0x13, 0x11, 0x2},      // normal
        {0xF1, 0x11, 0x0},      // texture coordinates alias uv0
        {0xF1, 0x41, 0x10},     // no uv0: defaults for it
        {0x0F, 0x0F, 0x0},
    };
    for (const Case& test : cases)
        EXPECT_EQ(GetMissingVertexChannels(test.needed, test.available), test.missing) << std::hex << test.needed << " " << test.available;
}

TEST(MeshVertexFormat, AdditionalAndPreviousPositionStreamsFollowTheMeshStreams)
{
    DrawRecordingDevice device;
    ResolveStaticVertexFormats();
    Mesh* mesh = CreateTestMesh(MakeTestVertices(3), {0, 1, 2});
    mesh->UploadMeshData(device);
    // A second mesh carrying colours for the same vertices.
    Mesh* colours = static_cast<Mesh*>(Object::Produce(&Mesh::s_TypeRecord, &Mesh::s_TypeRecord, 0, kMemGeometry, kCreateObjectDefault));
    VertexChannelsInfo colourLayout = {};
    colourLayout.channels[kVertexChannelColor] = ChannelInfo{0, 0, kChannelFormatColor32, 4};
    const uint32_t colourBytes[3] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000};
    colours->SetVertexData(colourLayout, colourBytes, 3);
    colours->UploadMeshData(device);

    GfxBuffer* skinned = mesh->GetRenderingData().streams[0].buffer;
    // The checks below compare buffer pointers and never read positions, so the colour mesh's
    // buffer can serve as the previous positions.
    GfxBuffer* previous = colours->GetRenderingData().streams[0].buffer;
    MeshRenderingData record;
    FillMeshRenderingData(record, *mesh, colours, mesh->GetInstanceID(), nullptr, previous);
    MeshBuffers buffers;
    // Position, normal, colour and texture coordinate 0.
    const uint32_t needed = 0x1B;
    ASSERT_TRUE(PrepareMeshBuffers(buffers, device, record, needed, false, false));
    // One stream for the mesh and one for the colours. A previous buffer is in the record too, but
    // the last argument is false, so it adds no third stream.
    EXPECT_EQ(buffers.streamCount, 2u);
    EXPECT_EQ(buffers.streams[1].buffer, colours->GetRenderingData().streams[0].buffer);
    const auto* declaration = static_cast<const DrawRecordingDevice::LayoutDeclaration*>(buffers.declaration);
    ASSERT_NE(declaration, nullptr);
    // The colour mesh has its data in its own stream 0; the declaration must shift it past the
    // mesh's single stream.
    EXPECT_EQ(declaration->layout.channels[kVertexChannelColor].stream, 1);
    EXPECT_EQ(declaration->layout.channels[kVertexChannelTexCoord0].stream, 0);

    // The first fill's references must be released before the record is filled again.
    ReleaseMeshRenderingDataRefs(record);
    FillMeshRenderingData(record, *mesh, nullptr, mesh->GetInstanceID(), skinned, previous);
    ASSERT_TRUE(PrepareMeshBuffers(buffers, device, record, 0x11, false, true));
    EXPECT_EQ(buffers.streamCount, 2u);
    EXPECT_EQ(buffers.streams[1].buffer, previous);
    // The colour layout has only 4 bytes per vertex, so a stride of 32 cannot have been taken from
    // it.
    EXPECT_EQ(buffers.streams[1].stride, 32u);
    declaration = static_cast<const DrawRecordingDevice::LayoutDeclaration*>(buffers.declaration);
    ASSERT_NE(declaration, nullptr);
    // Previous positions arrive as texture coordinate 4, channel 8, with three components read
    // from the added stream.
    const ChannelInfo& previousPosition = declaration->layout.channels[kVertexChannelTexCoord0 + 4];
    EXPECT_EQ(previousPosition.stream, 1);
    EXPECT_EQ(previousPosition.dimension & 7, 3);

    ReleaseMeshRenderingDataRefs(record);
    ClearStaticVertexFormats();
    for (Mesh* each : {mesh, colours})
    {
        each->GetRenderingData().ReleaseBuffers(device);
        Object::DestroySingleObject(each);
    }
}
