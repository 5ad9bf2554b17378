/*
 * Checks the mesh particle generators from single matrices up to whole vertex, index and instance
 * buffers. The fixture builds small meshes, enters them in a section, derives the stream list and
 * stride from the layout builder, and runs the generator into buffers prefilled with 0xCD so that
 * untouched bytes show. Order matters in a test: a mesh must exist before UseStreams, which reads
 * the first one, and UseStreams must come before GenerateCopies, which sizes its buffer from the
 * stride left behind. Placing particles anew discards values set on the earlier ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <set>
#include <vector>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Math/Random/Random.h"
#include "Runtime/ParticleSystem/ParticleGeometryTestFixture.h"
#include "Runtime/ParticleSystem/ParticleMeshGeometry.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleVertexLayout.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"

namespace
{
// One vertex channel of a test mesh; the order in which specs are listed sets the byte offsets.
struct ChannelSpec
{
    int32_t channel;
    uint8_t format;
    uint8_t dimension;
};

struct Vec
{
    float x, y, z;
};

// Lane 3 is left unchecked, as the matrices give it no meaning.
void ExpectNear(const Vec& expected, Float4 actual, const char* what)
{
    EXPECT_NEAR(expected.x, actual[0], 1e-4f) << what;
    EXPECT_NEAR(expected.y, actual[1], 1e-4f) << what;
    EXPECT_NEAR(expected.z, actual[2], 1e-4f) << what;
}

// Independent reference rotations in radians. A quarter turn takes y to z about x, z to x about y,
// and x to y about z.
Vec RotateX(Vec v, double a) { return Vec { v.x, float(v.y * std::cos(a) - v.z * std::sin(a)), float(v.y * std::sin(a) + v.z * std::cos(a)) }; }
Vec RotateY(Vec v, double a) { return Vec { float(v.x * std::cos(a) + v.z * std::sin(a)), v.y, float(-v.x * std::sin(a) + v.z * std::cos(a)) }; }
Vec RotateZ(Vec v, double a) { return Vec { float(v.x * std::cos(a) - v.y * std::sin(a)), float(v.x * std::sin(a) + v.y * std::cos(a)), v.z }; }

// Reads through memcpy, since the buffer is raw bytes and an offset need not suit a float pointer.
float FloatAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    float value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t offset)
{
    uint32_t value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// Appends the end marker, so a case names just the streams it wants. An empty vector, by contrast,
// means the built-in list to UseStreams.
std::vector<uint8_t> List(std::initializer_list<uint8_t> streams)
{
    std::vector<uint8_t> list(streams);
    list.push_back(kParticleStreamEnd);
    return list;
}

// Mesh particles fed straight to the generators: meshes built channel by channel, world
// alignment, and the stream list set up as the renderer's layout would make it.
class MeshParticleGeometryTest : public ParticleGeometryTest
{
protected:
    // The base goes first: it sets the context and places a particle, whose storage
    // PlaceMeshParticles then replaces.
    void SetUp() override
    {
        ParticleGeometryTest::SetUp();
        m_Settings.renderMode = kParticleRenderMesh;
        m_Settings.renderAlignment = kParticleSpaceWorld;
        PlaceMeshParticles(1);
    }

    // Destroys the meshes that are still listed, so a test that destroys one itself must also take
    // it off the list.
    void TearDown() override
    {
        for (Mesh* mesh : m_Meshes)
            Object::DestroySingleObject(mesh);
        ParticleGeometryTest::TearDown();
    }

    void PlaceMeshParticles(size_t count, bool rotation3D = false)
    {
        // Sets are switched on only, so a fresh storage for each layout.
        m_Particles.~ParticleArrays();
        // Rebuilds the member in place, so the fixture's own destructor later destroys this new
        // object and m_Particles stays at the same address.
        new (&m_Particles) ParticleArrays(kMemParticles);
        m_Particles.EnableRotationAxis();
        m_Particles.EnableSize3D();
        if (rotation3D)
            m_Particles.EnableRotation3D();
        // Runs after the sets are enabled, so that the particles are made in a storage that
        // already has those arrays.
        Place(count);
        // A zero axis selects the default turn about y, which the rotation and pivot tests count
        // on.
        for (int axis = 0; axis < 3; ++axis)
            for (size_t i = 0; i < count; ++i)
                m_Particles.rotationAxis[axis][i] = 0.0f;
    }

    // A mesh of the channels given, interleaved in stream 0 in that order; `data` holds the
    // vertices' floats (colours as their 32-bit words).
    Mesh* MakeMesh(std::initializer_list<ChannelSpec> channels, const std::vector<float>& data, const std::vector<uint16_t>& indices)
    {
        // Zeroed, so channels not listed are absent from the mesh.
        VertexChannelsInfo layout = {};
        uint32_t offset = 0;
        for (const ChannelSpec& spec : channels)
        {
            layout.channels[spec.channel] = ChannelInfo { 0, uint8_t(offset), spec.format, spec.dimension };
            // A colour takes 4 bytes for all four components together, while float channels take 4
            // bytes per component.
            offset += spec.format == kChannelFormatColor32 ? 4 : 4 * spec.dimension;
        }
        // Derived from the data's size: 5 floats at 20 bytes a vertex make 1 vertex. The data must
        // hold whole vertices.
        const uint32_t vertexCount = uint32_t(data.size() * 4 / offset);
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(&Mesh::s_TypeRecord, &Mesh::s_TypeRecord, 0, kMemGeometry, kCreateObjectDefault));
        mesh->SetVertexData(layout, data.data(), vertexCount);
        // A single submesh covers the whole mesh.
        SubMesh whole;
        whole.indexCount = uint32_t(indices.size());
        whole.vertexCount = vertexCount;
        mesh->SetIndexData(kIndexFormat16, indices.data(), uint32_t(indices.size()), &whole, 1);
        // Listing the mesh hands it to TearDown for destruction.
        m_Meshes.push_back(mesh);
        return mesh;
    }

    // Positions (i, 0, 0), triangles (0, 1, 2) repeated.
    Mesh* MakeLineMesh(uint32_t vertexCount, uint32_t indexCount)
    {
        // The x coordinate equals the vertex number, so a test can tell from the output which
        // vertex was copied. Five indices come out as 0, 1, 2, 0, 1.
        std::vector<float> data;
        for (uint32_t i = 0; i < vertexCount; ++i)
            data.insert(data.end(), { float(i), 0.0f, 0.0f });
        std::vector<uint16_t> indices;
        for (uint32_t i = 0; i < indexCount; ++i)
            indices.push_back(uint16_t(i % 3));
        return MakeMesh({ { kVertexChannelPosition, kChannelFormatFloat32, 3 } }, data, indices);
    }

    // Appends a record that borrows the mesh's index and vertex data, so the mesh must outlive its
    // use. The index buffer is in bytes, hence the halving for 16-bit indices.
    void AddToSection(Mesh* mesh)
    {
        ParticleMeshSection::MeshRecord& record = m_Section.meshes[m_Section.meshCount++];
        record.rendering.sharedData = &mesh->GetSharedData();
        record.vertexCount = mesh->GetVertexCount();
        record.sourceIndexFormat = 0;
        record.sourceIndices = mesh->GetIndexBuffer().data();
        record.sourceIndexCount = uint32_t(mesh->GetIndexBuffer().size() / 2);
    }

    // The effective list of mesh 0 (custom when a list is given) and the layout it makes.
    ParticleVertexLayout UseStreams(const std::vector<uint8_t>& custom, bool instanced = false)
    {
        // Needs at least one mesh made beforehand.
        const Mesh& first = *m_Meshes.front();
        const uint32_t mask = GetChannelMask(first.GetSharedData().vertexData.channels);
        ParticleVertexLayoutInput input;
        input.userStreams = custom.data();
        input.customStreams = !custom.empty();
        input.meshMode = true;
        input.hasMesh = true;
        input.meshHasNormals = (mask & (1u << kVertexChannelNormal)) != 0;
        input.meshHasTangents = (mask & (1u << kVertexChannelTangent)) != 0;
        // Ends as the highest set present plus one: a mesh with sets 0 and 1 gives 2.
        for (uint32_t set = 0; set < 4; ++set)
            if ((mask & (1u << (kVertexChannelTexCoord0 + set))) != 0)
                input.meshUVSets = set + 1;
        input.instanced = instanced;
        ParticleVertexLayout layout;
        BuildParticleVertexLayout(input, layout);
        // The generator reads the list from the settings, so the resolved one replaces what SetUp
        // left there.
        std::memcpy(m_Settings.streams, layout.streams, sizeof(m_Settings.streams));
        m_Settings.useCustomVertexStreams = !custom.empty();
        m_Settings.uvSetCount = layout.uvSetCount;
        m_Settings.streamStride = 0;
        if (!custom.empty())
        {
            uint32_t instanceStride = 0;
            uint32_t streamBytes = 0;
            ComputeParticleInstanceStride(layout.streams, instanceStride, streamBytes);
            // Instance records keep matrix and colour outside the stream block, so their block
            // size comes from the instance stride function; mesh copies use the layout's extra
            // bytes.
            m_Settings.streamStride = instanced ? streamBytes : layout.extraBytes;
        }
        // Kept for GenerateCopies, both as the reserved stride and to find vertices in the output.
        m_Stride = layout.stride;
        return layout;
    }

    // Runs the generator on the CPU path into room for `vertexRoom` vertices of the layout's
    // stride and `indexRoom` 16-bit indices.
    void GenerateCopies(uint32_t vertexRoom, uint32_t indexRoom, bool wide = false)
    {
        // The 64 bytes past the room keep 0xCD unless something writes beyond it.
        m_Vertices.assign(size_t(vertexRoom) * m_Stride + 64, 0xCD);
        m_Indices.assign(size_t(indexRoom) * 2 + 64, 0xCD);
        MeshParticleOutput output;
        output.vertices = m_Vertices.data();
        output.indices = m_Indices.data();
        output.vertexCapacity = vertexRoom;
        output.vertexStride = m_Stride;
        output.indexCapacity = indexRoom;
        // Lifts the vertex limit alone; the index buffer stays sized and read as 16-bit.
        output.wideIndices = wide;
        GenerateMeshParticleGeometry(m_Section, m_Context, m_Particles, m_Scratch, m_Settings, m_Sheet, m_Modules, output);
    }

    void GenerateInstances()
    {
        uint32_t stride = 0;
        uint32_t streamBytes = 0;
        ComputeParticleInstanceStride(m_Settings.streams, stride, streamBytes);
        m_Section.instanced = true;
        m_Section.instanceStride = stride;
        // Counts from an earlier run are cleared first, as a test may generate twice with the same
        // section.
        for (int32_t mesh = 0; mesh < m_Section.meshCount; ++mesh)
            m_Section.meshes[mesh].instanceCount = 0;
        // Uses the generator's own choice, so the groups have exactly the sizes the record loop
        // expects.
        for (uint32_t i = 0; i < m_Particles.Count(); ++i)
            ++m_Section.meshes[ChooseParticleMesh(m_Section, m_Particles, i)].instanceCount;
        // Sized for one record per particle, with a 0xCD tail to show writes past the last.
        m_Vertices.assign(m_Particles.Count() * stride + 64, 0xCD);
        MeshParticleOutput output;
        output.vertices = m_Vertices.data();
        GenerateMeshParticleGeometry(m_Section, m_Context, m_Particles, m_Scratch, m_Settings, m_Sheet, m_Modules, output);
    }

    uint16_t IndexAt(size_t index) const
    {
        uint16_t value;
        std::memcpy(&value, m_Indices.data() + index * 2, 2);
        return value;
    }

    // Builds one particle's matrices directly, with the same choice by alignment as the generator
    // makes, so a test can look at the axes without any vertices.
    void Build(MeshParticleMatrix& scaled, MeshParticleAxes& unscaled, uint32_t particle)
    {
        const MeshParticleTransform transform = PrepareMeshParticleTransform(m_Context, m_Settings, m_Particles, m_Modules);
        if (m_Settings.renderAlignment == kParticleSpaceFacing)
            BuildFacingMeshParticleMatrix(scaled, unscaled, particle, transform, m_Particles);
        else if (m_Settings.renderAlignment == kParticleSpaceVelocity)
            BuildVelocityMeshParticleMatrix(scaled, unscaled, particle, transform, m_Particles);
        else
            BuildMeshParticleMatrix(scaled, unscaled, particle, MeshParticleBasisFor(m_Settings.renderAlignment, m_Context), transform, m_Particles);
    }

    ParticleSystemModules m_Modules { kMemParticles };
    ParticleMeshSection m_Section;
    std::vector<Mesh*> m_Meshes;
    std::vector<uint8_t> m_Vertices;
    std::vector<uint8_t> m_Indices;
    uint32_t m_Stride = 0;
};

// Compares the axes built for one particle with hand-worked ones, including the cases where a
// direction is missing or parallel to the up vector.
TEST_F(MeshParticleGeometryTest, TheBasesOfFacingAndVelocityAlignmentAndTheirFallbacks)
{
    struct Case
    {
        const char* name;
        int32_t alignment;
        Vec position, velocity;
        Vec x, y, z;
    };
    // Off to the right, z is (1, 0, 0), away from the camera at the origin; up cross z gives x =
    // (0, 0, -1) and y stays up. Where z runs along up that product is zero, so x falls back to
    // (1, 0, 0) and y becomes z cross x = (0, 0, -1). At rest or at the camera there is no
    // direction, and the plain axes are expected.
    const Case cases[] = {
        { "world, at rest", kParticleSpaceWorld, { 3, 4, 5 }, { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } },
        { "view looks backward", kParticleSpaceView, { 0, 0, 0 }, { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, -1 } },
        { "facing, at the camera", kParticleSpaceFacing, { 0, 0, 0 }, { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } },
        { "facing, along the camera's up", kParticleSpaceFacing, { 0, 5, 0 }, { 0, 0, 0 }, { 1, 0, 0 }, { 0, 0, -1 }, { 0, 1, 0 } },
        { "facing, off to the right", kParticleSpaceFacing, { 2, 0, 0 }, { 0, 0, 0 }, { 0, 0, -1 }, { 0, 1, 0 }, { 1, 0, 0 } },
        { "velocity, at rest", kParticleSpaceVelocity, { 1, 1, 1 }, { 0, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } },
        { "velocity, straight up", kParticleSpaceVelocity, { 0, 0, 0 }, { 0, 3, 0 }, { 1, 0, 0 }, { 0, 0, -1 }, { 0, 1, 0 } },
        { "velocity, along x", kParticleSpaceVelocity, { 0, 0, 0 }, { 2, 0, 0 }, { 0, 0, -1 }, { 0, 1, 0 }, { 1, 0, 0 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Settings.renderAlignment = c.alignment;
        const float position[3] = { c.position.x, c.position.y, c.position.z };
        const float velocity[3] = { c.velocity.x, c.velocity.y, c.velocity.z };
        for (int axis = 0; axis < 3; ++axis)
        {
            m_Particles.position[axis][0] = position[axis];
            m_Particles.velocity[axis][0] = velocity[axis];
        }
        MeshParticleMatrix scaled;
        MeshParticleAxes unscaled;
        Build(scaled, unscaled, 0);
        ExpectNear(c.x, unscaled.column[0], "x");
        ExpectNear(c.y, unscaled.column[1], "y");
        ExpectNear(c.z, unscaled.column[2], "z");
        // With a zero pivot the last column is the particle's position itself.
        ExpectNear(c.position, scaled.column[3], "position");
    }
}

// Turns the unit axes with the reference functions and compares them with the matrix columns,
// which are the images of those axes.
TEST_F(MeshParticleGeometryTest, RotationsTurnZThenXThenYAndAlignToDirectionNegatesThem)
{
    struct Case
    {
        const char* name;
        bool rotation3D;
        float angles[3];
        bool alignToDirection;
        Vec axis;
    };
    const Case cases[] = {
        { "no rotation", false, { 0, 0, 0 }, false, { 0, 0, 0 } },
        { "zero axis turns about y", false, { 0, 0, 1.5707964f }, false, { 0, 0, 0 } },
        { "about x only", true, { 0.9f, 0, 0 }, false, { 0, 0, 0 } },
        { "all three", true, { 0.3f, 0.5f, 0.7f }, false, { 0, 0, 0 } },
        { "all three, aligned to direction", true, { 0.3f, 0.5f, 0.7f }, true, { 0, 0, 0 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The cases differ in their rotation layout, so each starts from a fresh storage.
        PlaceMeshParticles(1, c.rotation3D);
        // The shape module is switched on together with the option, as the option belongs to that
        // module.
        m_Modules.shape.enabled = c.alignToDirection;
        m_Modules.shape.alignToDirection = c.alignToDirection;
        // Without 3D rotation just component 2 is set, the one angle such particles have.
        for (int axis = 0; axis < 3; ++axis)
            if (axis == 2 || c.rotation3D)
                m_Particles.rotation[axis][0] = c.angles[axis];
        MeshParticleMatrix scaled;
        MeshParticleAxes unscaled;
        Build(scaled, unscaled, 0);
        const double sign = c.alignToDirection ? -1.0 : 1.0;
        const Vec units[3] = { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } };
        for (int k = 0; k < 3; ++k)
        {
            // The innermost call is the first turn: z, then x, then y. A single angle with a zero
            // axis turns about y, so a quarter turn takes x to (0, 0, -1).
            const Vec expected = c.rotation3D
                ? RotateY(RotateX(RotateZ(units[k], sign * c.angles[2]), sign * c.angles[0]), sign * c.angles[1])
                : RotateY(units[k], c.angles[2]);
            ExpectNear(expected, unscaled.column[k], "axis");
            ExpectNear(expected, scaled.column[k], "scaled axis (size 1)");
        }
    }
}

// Works one matrix through by hand: size 1.5, system scale 2 along the mesh's x, and a pivot of 1
// along z on bounds 2 deep.
TEST_F(MeshParticleGeometryTest, SizeScaleAgeAndPivotPlaceTheMatrix)
{
    m_Context.systemScale = Vector3f(2, 1, 1);
    m_Settings.pivot = Vector3f(0, 0, 1);
    m_Settings.meshBoundsMin = Vector3f(-1, -1, -1);
    m_Settings.meshBoundsMax = Vector3f(1, 1, 1);   // 2 deep
    m_Particles.startSize[0][0] = 1.5f;
    m_Particles.startSize[1][0] = 1.5f;
    m_Particles.startSize[2][0] = 1.5f;
    m_Particles.position[0][0] = 1.0f;
    // A quarter turn about y: the oriented z axis is +x.
    m_Particles.rotation[2][0] = 1.5707964f;
    // The two ages sit on either side of the limit: 99.99 is alive, 100 is dead.
    for (const float age : { 99.99f, 100.0f })
    {
        SCOPED_TRACE(age);
        m_Particles.agePercent[0] = age;
        MeshParticleMatrix scaled;
        MeshParticleAxes unscaled;
        Build(scaled, unscaled, 0);
        const bool dead = age >= 100.0f;
        // The unscaled axes are the same at both ages, since death collapses the size and not the
        // orientation.
        ExpectNear(Vec { 1, 0, 0 }, unscaled.column[2], "oriented z");
        // Size 1.5 times scale 2 gives 3, along the oriented x axis, which the quarter turn put at
        // -z. The scale follows the mesh's axes, so the z column below keeps 1.5.
        ExpectNear(dead ? Vec { 0, 0, 0 } : Vec { 0, 0, -3 }, scaled.column[0], "x scaled by size x scale");
        ExpectNear(dead ? Vec { 0, 0, 0 } : Vec { 1.5f, 0, 0 }, scaled.column[2], "z scaled");
        // -2 x size along the oriented z; a dead particle sits at its position.
        ExpectNear(dead ? Vec { 1, 0, 0 } : Vec { 1.0f - 3.0f, 0, 0 }, scaled.column[3], "position");
    }
}

// Compares three sources of the vertex size: the declared layout, MeshParticleVertexSize and the
// bytes actually written.
TEST_F(MeshParticleGeometryTest, TheVertexSizeMatchesTheDeclaredLayout)
{
    struct Case
    {
        const char* name;
        bool normals, tangents;
        uint32_t uvSets;
        std::vector<uint8_t> custom;
    };
    const Case cases[] = {
        { "position and colour", false, false, 0, {} },
        { "normals", true, false, 1, {} },
        { "tangents", false, true, 2, {} },
        { "normals, tangents, three sets", true, true, 3, {} },
        { "custom without colour", true, false, 1, List({ kParticleStreamNormal, kParticleStreamUV, kParticleStreamCenter }) },
        { "custom without position", false, true, 2, List({ kParticleStreamTangent, kParticleStreamColor, kParticleStreamUV2, kParticleStreamSpeed }) },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Clearing the list after destroying keeps TearDown from destroying a mesh twice and makes
        // the next mesh the first, which UseStreams reads.
        for (Mesh* mesh : m_Meshes)
            Object::DestroySingleObject(mesh);
        m_Meshes.clear();
        std::vector<ChannelSpec> channels { { kVertexChannelPosition, kChannelFormatFloat32, 3 } };
        uint32_t floats = 3;
        if (c.normals)
            channels.push_back({ kVertexChannelNormal, kChannelFormatFloat32, 3 });
        if (c.tangents)
            channels.push_back({ kVertexChannelTangent, kChannelFormatFloat32, 4 });
        for (uint32_t set = 0; set < c.uvSets; ++set)
            channels.push_back({ kVertexChannelTexCoord0 + int32_t(set), kChannelFormatFloat32, 2 });
        for (const ChannelSpec& spec : channels)
            floats += spec.dimension;
        // The count began at 3 and the loop added position again, so 3 comes off: normals and one
        // set give 3 + 3 + 2 = 8 floats.
        floats -= 3;
        VertexChannelsInfo layout = {};
        uint32_t offset = 0;
        for (const ChannelSpec& spec : channels)
        {
            layout.channels[spec.channel] = ChannelInfo { 0, uint8_t(offset), spec.format, spec.dimension };
            offset += 4 * spec.dimension;
        }
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(&Mesh::s_TypeRecord, &Mesh::s_TypeRecord, 0, kMemGeometry, kCreateObjectDefault));
        // Three vertices of 0.5, a value whose bytes cannot be taken for the 0xCD fill.
        std::vector<float> data(floats * 3, 0.5f);
        mesh->SetVertexData(layout, data.data(), 3);
        m_Meshes.push_back(mesh);
        const ParticleVertexLayout declared = UseStreams(c.custom);
        // AddToSection appends, so the record of the previous case has to go first.
        m_Section = ParticleMeshSection();
        AddToSection(mesh);
        // No indices were set on this mesh, so it needs no index room.
        GenerateCopies(3, 0);
        ParticleStreamSlots slots;
        std::vector<uint8_t> block(256);
        // The generator keeps its slots to itself; they are built again here because the size
        // function takes them.
        BuildParticleStreamBlock(m_Settings.streams, block.data(), m_Settings.streamStride, false, m_Context, m_Particles, m_Scratch, slots, false);
        EXPECT_EQ(declared.stride, MeshParticleVertexSize(m_Settings, slots));
        // Exactly the reserved room is written.
        EXPECT_EQ(0xCD, m_Vertices[3 * declared.stride]);
        // The last word of the room was written, so the vertices are not smaller than declared
        // either.
        EXPECT_NE(0xCDCDCDCDu, WordAt(m_Vertices, 3 * declared.stride - 4));
    }
}

// First a mesh without the listed channels, then one with colours, both under the same list and
// stride.
TEST_F(MeshParticleGeometryTest, MissingChannelsReadTheirDefaultsAndColoursMultiply)
{
    // Positions only, while the list asks for normals and colours.
    MakeLineMesh(2, 3);
    AddToSection(m_Meshes[0]);
    UseStreams(List({ kParticleStreamPosition, kParticleStreamNormal, kParticleStreamColor }));
    m_Colors[0] = 0xFF80FF80u;
    // Gives y a value the mesh lacks, so the particle's position shows in the vertices.
    m_Particles.position[1][0] = 7.0f;
    GenerateCopies(2, 3);
    // Position 12, normal 12 and colour 4 bytes.
    ASSERT_EQ(28u, m_Stride);
    for (uint32_t vertex = 0; vertex < 2; ++vertex)
    {
        const size_t at = vertex * 28;
        EXPECT_FLOAT_EQ(float(vertex), FloatAt(m_Vertices, at));
        EXPECT_FLOAT_EQ(7.0f, FloatAt(m_Vertices, at + 4));
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_EQ(0.0f, FloatAt(m_Vertices, at + 12 + 4 * axis));
        EXPECT_EQ(0xFF80FF80u, WordAt(m_Vertices, at + 24)) << "a mesh without colours passes the particle colour";
    }

    // Mesh colours 0, white and 127 against particle channels 128 and 255.
    const uint32_t colors[3] = { 0x00000000u, 0xFFFFFFFFu, 0x7F7F7F7Fu };
    std::vector<float> data;
    for (uint32_t vertex = 0; vertex < 3; ++vertex)
    {
        // The colour's bits travel in a float slot and are copied, never calculated with.
        float color;
        std::memcpy(&color, &colors[vertex], 4);
        data.insert(data.end(), { 0.0f, 0.0f, 0.0f, color });
    }
    // The list and stride of the first half stay in force; just the section is rebuilt for the new
    // mesh.
    m_Section = ParticleMeshSection();
    AddToSection(MakeMesh({ { kVertexChannelPosition, kChannelFormatFloat32, 3 }, { kVertexChannelColor, kChannelFormatColor32, 4 } }, data, { 0, 1, 2 }));
    GenerateCopies(3, 3);
    EXPECT_EQ(0x00000000u, WordAt(m_Vertices, 24));
    EXPECT_EQ(0xFF80FF80u, WordAt(m_Vertices, 28 + 24));
    // Each channel is a product over 255, rounded: 127 x 255 / 255 = 127 (0x7F) and 127 x 128 /
    // 255 = 63.7, which becomes 64 (0x40).
    EXPECT_EQ(0x7F407F40u, WordAt(m_Vertices, 56 + 24));
}

// A mesh with one texture set is asked for three.
TEST_F(MeshParticleGeometryTest, MissingTextureSetsRepeatTheLowerOneAndTheSecondTakesFourFloats)
{
    std::vector<float> data { 0, 0, 0, 0.25f, 0.75f };
    Mesh* mesh = MakeMesh({ { kVertexChannelPosition, kChannelFormatFloat32, 3 }, { kVertexChannelTexCoord0, kChannelFormatFloat32, 2 } }, data, { 0, 0, 0 });
    AddToSection(mesh);
    UseStreams({});
    // Overrides the single set found in the mesh, which is why the stride must be set by hand
    // next.
    m_Settings.uvSetCount = 3;
    // Position, colour, then sets of 2, 4 and 2 floats: 48 bytes.
    m_Stride = 12 + 4 + 8 + 16 + 8;
    GenerateCopies(1, 3);
    // The second set repeats the first and fills its two extra floats with 0, as no sheet supplies
    // blend and frame; the third is again a plain copy.
    const float expected[] = { 0.25f, 0.75f, 0.25f, 0.75f, 0.0f, 0.0f, 0.25f, 0.75f };
    for (size_t i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(expected[i], FloatAt(m_Vertices, 16 + 4 * i)) << i;
}

// A 4 by 2 grid first, then a list of sprites, both on a mesh whose two corners span the whole
// texture.
TEST_F(MeshParticleGeometryTest, TheSheetMapsEachSetToItsFrame)
{
    // Corners (0, 0) and (1, 1) in sets 0 and 1.
    std::vector<float> data { 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 1, 1 };
    AddToSection(MakeMesh({ { kVertexChannelPosition, kChannelFormatFloat32, 3 }, { kVertexChannelTexCoord0, kChannelFormatFloat32, 2 },
                              { kVertexChannelTexCoord0 + 1, kChannelFormatFloat32, 2 } },
        data, { 0, 1, 1 }));
    UseStreams({});
    ASSERT_EQ(2u, m_Settings.uvSetCount);
    // Position 12, colour 4, the first set 8 and the second 16, which has room for blend and frame
    // position.
    ASSERT_EQ(40u, m_Stride);
    // 0.3 of 8 frames is 2.4: frame 2 for set 0, frame 3 for set 1, and a blend of 0.4.
    std::vector<float> frames(4, 0.3f);
    m_Scratch.sheetFrames = frames.data();
    m_Context.sheetFlags = 4u | (2u << kParticleSheetTilesYShift) | kParticleSheetFeedsUV | kParticleSheetFeedsUV2 | kParticleSheetOn;
    m_Context.sheetFrameCount = 8.0f;
    m_Context.tileWidth = 0.25f;
    m_Context.tileHeight = 0.5f;
    GenerateCopies(2, 3);
    struct Expected
    {
        float uv0[2], uv1[2];
    };
    // Frame 2 (column 2 of the top row), then frame 3 for the second set.
    const Expected corners[2] = { { { 0.5f, 0.5f }, { 0.75f, 0.5f } }, { { 0.75f, 1.0f }, { 1.0f, 1.0f } } };
    for (int vertex = 0; vertex < 2; ++vertex)
    {
        const size_t at = vertex * 40 + 16;
        EXPECT_FLOAT_EQ(corners[vertex].uv0[0], FloatAt(m_Vertices, at));
        EXPECT_FLOAT_EQ(corners[vertex].uv0[1], FloatAt(m_Vertices, at + 4));
        EXPECT_FLOAT_EQ(corners[vertex].uv1[0], FloatAt(m_Vertices, at + 8));
        EXPECT_FLOAT_EQ(corners[vertex].uv1[1], FloatAt(m_Vertices, at + 12));
        EXPECT_NEAR(0.4f, FloatAt(m_Vertices, at + 16), 1e-5f) << "blend";
        EXPECT_NEAR(2.4f, FloatAt(m_Vertices, at + 20), 1e-5f) << "frame position";
    }

    // Sprites: near the end the next frame stays on the last sprite.
    const SpriteFrameData sprites[3] = {
        { { 0, 0 }, { 0.1f, 0.1f }, { 0, 0 }, { 1, 1 } },
        { { 0.2f, 0.2f }, { 0.3f, 0.3f }, { 0, 0 }, { 1, 1 } },
        { { 0.5f, 0.6f }, { 0.7f, 0.9f }, { 0, 0 }, { 1, 1 } },
    };
    m_Sheet.spriteMode = true;
    m_Sheet.sprites = sprites;
    m_Sheet.spriteCount = 3;
    m_Context.sheetFrameCount = 3.0f;
    // 0.999 of 3 frames is 2.997, so the frame is 2 and the next would be 3, past the list. The
    // vector keeps its size, so the pointer in m_Scratch stays valid.
    frames.assign(4, 0.999f);
    GenerateCopies(2, 3);
    // Vertex 1 has corner (1, 1) and so lands on the upper corner of the last sprite, (0.7, 0.9).
    EXPECT_FLOAT_EQ(0.7f, FloatAt(m_Vertices, 40 + 16));
    EXPECT_FLOAT_EQ(0.9f, FloatAt(m_Vertices, 40 + 20));
    EXPECT_FLOAT_EQ(0.7f, FloatAt(m_Vertices, 40 + 24)) << "the next frame is limited to the last sprite";
    EXPECT_FLOAT_EQ(0.9f, FloatAt(m_Vertices, 40 + 28));
}

// Reads each custom stream back at its offset in the vertex, for one particle at rest and one
// moving.
TEST_F(MeshParticleGeometryTest, CustomStreamsCarryCornerIndexVelocityCentreAndZeroForUnreachedSets)
{
    // The mesh's coordinates are 0.5, so a 0 read from the UV2 slot shows that they were not
    // copied there.
    std::vector<float> data { 0, 0, 0, 0.5f, 0.5f, 1, 0, 0, 0.5f, 0.5f, 2, 0, 0, 0.5f, 0.5f };
    AddToSection(MakeMesh({ { kVertexChannelPosition, kChannelFormatFloat32, 3 }, { kVertexChannelTexCoord0, kChannelFormatFloat32, 2 } }, data, { 0, 1, 2 }));
    // UV2 without UV: one set to fill, which the list has no slot for.
    const ParticleVertexLayout layout = UseStreams(List({ kParticleStreamPosition, kParticleStreamUV2, kParticleStreamCornerIndex, kParticleStreamCenter,
        kParticleStreamVelocity, kParticleStreamSpeed }));
    ASSERT_EQ(12u + 8u + 4u + 12u + 12u + 4u, layout.stride);
    PlaceMeshParticles(2);
    // Particle 1 moves 3 along x by its own velocity and 4 along y by the animated one. Their sum
    // has length 5, so a speed of 5 needs both parts.
    m_Particles.position[2][1] = 5.0f;
    m_Particles.velocity[0][1] = 3.0f;
    m_Particles.animatedVelocity[1][1] = 4.0f;
    GenerateCopies(6, 6);
    for (uint32_t particle = 0; particle < 2; ++particle)
        for (uint32_t vertex = 0; vertex < 3; ++vertex)
        {
            SCOPED_TRACE(testing::Message() << particle << " " << vertex);
            // Skips the position. From here UV2 is at 0, the corner index at 8, the centre at 12,
            // the velocity at 24 and the speed at 36.
            const size_t at = (particle * 3 + vertex) * layout.stride + 12;
            EXPECT_EQ(0.0f, FloatAt(m_Vertices, at));
            EXPECT_EQ(0.0f, FloatAt(m_Vertices, at + 4));
            EXPECT_EQ(float(vertex), FloatAt(m_Vertices, at + 8));
            EXPECT_EQ(particle == 1 ? 5.0f : 0.0f, FloatAt(m_Vertices, at + 20));
            EXPECT_EQ(particle == 1 ? 3.0f : 0.0f, FloatAt(m_Vertices, at + 24));
            EXPECT_EQ(particle == 1 ? 4.0f : 0.0f, FloatAt(m_Vertices, at + 28));
            EXPECT_NEAR(particle == 1 ? 5.0f : 0.0f, FloatAt(m_Vertices, at + 36), 1e-5f);
        }
}

// Covers the four combinations of source and output width. Entries 4 and 5 of the sources form no
// triangle, and the zero after the third output shows they were not copied.
TEST(MeshParticleIndices, WholeTrianglesWithTheBaseAddedKeepTheLowBits)
{
    const uint32_t wide[5] = { 70000, 1, 2, 9, 9 };
    const uint16_t narrow[5] = { 65535, 1, 2, 9, 9 };
    uint32_t out32[6] = {};
    uint16_t out16[6] = {};
    EXPECT_EQ(out16 + 3, CopyMeshParticleIndices(out16, wide, 5, 10));
    EXPECT_EQ((std::vector<uint16_t> { uint16_t(70010 & 0xFFFF), 11, 12, 0 }), std::vector<uint16_t>(out16, out16 + 4));
    EXPECT_EQ(out32 + 3, CopyMeshParticleIndices(out32, wide, 5, 10));
    EXPECT_EQ((std::vector<uint32_t> { 70010, 11, 12, 0 }), std::vector<uint32_t>(out32, out32 + 4));
    EXPECT_EQ(out32 + 3, CopyMeshParticleIndices(out32, narrow, 3, 10));
    EXPECT_EQ((std::vector<uint32_t> { 65545, 11, 12 }), std::vector<uint32_t>(out32, out32 + 3));
    // 65535 + 10 = 65545 does not fit 16 bits and leaves 9.
    EXPECT_EQ(out16 + 3, CopyMeshParticleIndices(out16, narrow, 3, 10));
    EXPECT_EQ((std::vector<uint16_t> { 9, 11, 12 }), std::vector<uint16_t>(out16, out16 + 3));
}

TEST_F(MeshParticleGeometryTest, MeshesComeFromTheSeed)
{
    // The particle's mesh follows its seed alone, as the draw of the general integer range gives it.
    PlaceMeshParticles(60);
    for (uint32_t meshes : { 2u, 3u })
    {
        // The count alone is enough; choosing a mesh looks at no mesh record.
        m_Section.meshCount = int32_t(meshes);
        std::set<int32_t> seen;
        for (uint32_t i = 0; i < 60; ++i)
        {
            const int32_t mesh = ChooseParticleMesh(m_Section, m_Particles, i);
            RandomState state;
            // The salt is written out again, so changing it in the generator fails here and does
            // not quietly reassign meshes.
            state.SetSeed(m_Particles.seed[i] - 1135456673u);
            EXPECT_EQ(RandomRangeInt(state, 0, int32_t(meshes)), mesh);
            seen.insert(mesh);
        }
        // Over 60 seeds each mesh turns up and no other number does.
        EXPECT_EQ(meshes, seen.size());
    }
    m_Section.meshCount = 1;
    EXPECT_EQ(0, ChooseParticleMesh(m_Section, m_Particles, 7));
}

// Walks the output with the expected vertex and index positions, drawing in reverse of storage
// order.
TEST_F(MeshParticleGeometryTest, CopiesFollowTheDrawOrderAndEachParticlesMesh)
{
    // Three vertices against four, and a 5-index mesh whose last two are left out.
    AddToSection(MakeLineMesh(3, 3));
    AddToSection(MakeLineMesh(4, 5));
    UseStreams({});
    PlaceMeshParticles(8);
    // The y coordinate names the particle in the output.
    for (uint32_t i = 0; i < 8; ++i)
        m_Particles.position[1][i] = float(i);
    m_Particles.agePercent[2] = 100.0f;
    std::vector<ParticleSortEntry> order;
    // Place 0 draws particle 7, and place 7 draws particle 0.
    for (uint32_t i = 0; i < 8; ++i)
        order.push_back({ 7 - i, 0.0f });
    m_Scratch.drawOrder = order.data();
    uint32_t vertexTotal = 0;
    uint32_t indexTotal = 0;
    for (uint32_t i = 0; i < 8; ++i)
    {
        // Room is counted in storage order, but the total is the same in any order, so all eight
        // copies fit exactly.
        const int32_t mesh = ChooseParticleMesh(m_Section, m_Particles, i);
        vertexTotal += mesh == 0 ? 3 : 4;
        // Both meshes draw one triangle, since the 5-index one loses its last two indices.
        indexTotal += 3;
    }
    GenerateCopies(vertexTotal, indexTotal);
    uint32_t vertex = 0;
    uint32_t index = 0;
    for (uint32_t place = 0; place < 8; ++place)
    {
        const uint32_t particle = 7 - place;
        SCOPED_TRACE(particle);
        const uint32_t n = ChooseParticleMesh(m_Section, m_Particles, particle) == 0 ? 3 : 4;
        const bool dead = particle == 2;
        for (uint32_t k = 0; k < n; ++k)
        {
            EXPECT_EQ(dead ? 0.0f : float(k), FloatAt(m_Vertices, (vertex + k) * m_Stride)) << "a dead particle collapses";
            EXPECT_EQ(float(particle), FloatAt(m_Vertices, (vertex + k) * m_Stride + 4));
        }
        // Indices 0, 1, 2 of the mesh, moved by the vertices of the copies before it.
        for (uint32_t k = 0; k < 3; ++k)
            EXPECT_EQ(vertex + k, IndexAt(index + k));
        vertex += n;
        index += 3;
    }
    // The first index past the room still holds the fill.
    EXPECT_EQ(0xCDCDu, IndexAt(indexTotal));
}

// Runs into each limit in turn: 16-bit vertex numbers, vertex room and index room.
TEST_F(MeshParticleGeometryTest, CopiesStopAtTheVertexLimitAndTheReservedRoom)
{
    // 24 vertices and 36 indices a copy.
    AddToSection(MakeLineMesh(24, 36));
    UseStreams({});
    PlaceMeshParticles(2800);
    // Room for 67200 vertices, so the 16-bit limit is what stops the copies, after 2730 of them or
    // 65520 vertices.
    GenerateCopies(2800 * 24, 2800 * 36);
    // The last index of the first triangle in the last copy: 65496 + 2 = 65498.
    EXPECT_EQ(2729u * 24u + 2u, IndexAt(2729 * 36 + 2));
    EXPECT_EQ(0u, IndexAt(2730 * 36)) << "the room past 2730 copies is degenerate";
    // Vertex 1 of a written copy would have x = 1; the cleared room has 0.
    EXPECT_EQ(0.0f, FloatAt(m_Vertices, (2730 * 24 + 1) * m_Stride));

    GenerateCopies(2800 * 24, 2800 * 36, true);
    // The index is 67178, of which 16-bit output keeps 1642. Matching it shows that the last of
    // the 2800 copies was written.
    EXPECT_EQ(uint16_t(2799u * 24u + 2u), IndexAt(2799 * 36 + 2)) << "32-bit indices have no such limit";

    // Less room than the particles need (draw order picking other meshes first): the copies stop
    // at the room, and the rest of it is degenerate.
    PlaceMeshParticles(4);
    // 58 vertices hold two copies of 24; the third would need 72.
    GenerateCopies(24 * 2 + 10, 36 * 4);
    EXPECT_EQ(24u + 2u, IndexAt(36 + 2));
    // A third copy would have begun with index 48.
    EXPECT_EQ(0u, IndexAt(72));
    // Clearing ends exactly where the room does.
    EXPECT_EQ(0xCD, m_Vertices[(24 * 2 + 10) * m_Stride]);
    // The vertices would fit all four copies, but 107 indices are one short of three.
    GenerateCopies(24 * 4, 36 * 3 - 1);
    EXPECT_EQ(0u, IndexAt(72));
    EXPECT_EQ(0xCDCDu, IndexAt(36 * 3 - 1));
}

// Sets a reversed draw order on purpose: instance records must ignore it.
TEST_F(MeshParticleGeometryTest, InstanceRecordsGroupByMeshInStorageOrder)
{
    AddToSection(MakeLineMesh(3, 3));
    AddToSection(MakeLineMesh(3, 3));
    UseStreams({}, true);
    PlaceMeshParticles(12);
    for (uint32_t i = 0; i < 12; ++i)
        m_Particles.position[0][i] = float(i);
    std::vector<ParticleSortEntry> order;
    for (uint32_t i = 0; i < 12; ++i)
        order.push_back({ 11 - i, 0.0f });
    m_Scratch.drawOrder = order.data();
    GenerateInstances();
    const uint32_t stride = m_Section.instanceStride;
    // Matrix 48, colour 4 and sheet frame 4 bytes.
    ASSERT_EQ(56u, stride);
    // The order expected in the buffer: mesh 0's particles by rising storage index, then mesh 1's.
    std::vector<uint32_t> expected;
    for (int32_t mesh = 0; mesh < 2; ++mesh)
        for (uint32_t i = 0; i < 12; ++i)
            if (ChooseParticleMesh(m_Section, m_Particles, i) == mesh)
                expected.push_back(i);
    // Both groups must have members, or the grouping would go untested.
    ASSERT_GT(m_Section.meshes[0].instanceCount, 0u);
    ASSERT_GT(m_Section.meshes[1].instanceCount, 0u);
    for (uint32_t slot = 0; slot < 12; ++slot)
    {
        SCOPED_TRACE(slot);
        const uint32_t particle = expected[slot];
        // Byte 36 is the x of the position column, which was set to the particle's number; byte 0
        // is the first axis at size 1.
        EXPECT_EQ(float(particle), FloatAt(m_Vertices, slot * stride + 36));
        EXPECT_EQ(1.0f, FloatAt(m_Vertices, slot * stride));
        EXPECT_EQ(m_Colors[particle], WordAt(m_Vertices, slot * stride + 48));
        EXPECT_EQ(0.0f, FloatAt(m_Vertices, slot * stride + 52)) << "no frames";
    }

    std::vector<float> frames(12, 0.25f);
    m_Scratch.sheetFrames = frames.data();
    m_Context.sheetFrameCount = 4.0f;
    GenerateInstances();
    // 0.25 of 4 frames, in the first record.
    EXPECT_EQ(1.0f, FloatAt(m_Vertices, 52));
}

// The block follows the matrix directly or after a colour word, depending on the list.
TEST_F(MeshParticleGeometryTest, InstanceRecordsWithCustomStreams)
{
    AddToSection(MakeLineMesh(3, 3));
    struct Case
    {
        const char* name;
        std::vector<uint8_t> list;
        uint32_t stride;
        uint32_t blockWord;
    };
    // Speed, corner index and centre take 4 + 4 + 12 = 20 bytes; with the 48-byte matrix that is
    // 68, and 72 with a colour. Position and UV add nothing to a record here.
    const Case cases[] = {
        { "no colour: the block starts at word 12", List({ kParticleStreamPosition, kParticleStreamSpeed, kParticleStreamCornerIndex, kParticleStreamCenter }), 68, 12 },
        { "with colour", List({ kParticleStreamColor, kParticleStreamUV, kParticleStreamSpeed, kParticleStreamCornerIndex, kParticleStreamCenter }), 72, 13 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UseStreams(c.list, true);
        PlaceMeshParticles(2);
        // Velocity (3, 0, 4) has length 5.
        m_Particles.velocity[0][1] = 3.0f;
        m_Particles.velocity[2][1] = 4.0f;
        m_Particles.position[1][1] = 2.0f;
        GenerateInstances();
        ASSERT_EQ(c.stride, m_Section.instanceStride);
        const size_t record = c.stride;
        if (c.blockWord == 13)
        {
            EXPECT_EQ(m_Colors[1], WordAt(m_Vertices, record + 48));
        }
        EXPECT_NEAR(5.0f, FloatAt(m_Vertices, record + c.blockWord * 4), 1e-5f) << "speed";
        EXPECT_EQ(0.0f, FloatAt(m_Vertices, record + c.blockWord * 4 + 4)) << "instances have no corner";
        // The centre begins 8 bytes into the block, after speed and corner index, so 12 is its y.
        EXPECT_EQ(2.0f, FloatAt(m_Vertices, record + c.blockWord * 4 + 12)) << "centre";
        EXPECT_EQ(0xCDCDCDCDu, WordAt(m_Vertices, 2 * record)) << "nothing past the records";
        EXPECT_EQ(0.0f, FloatAt(m_Vertices, c.blockWord * 4)) << "a particle at rest";
    }
}

// With no particles the generator returns before the step that clears unused room, so both buffers
// keep their fill from the first byte.
TEST_F(MeshParticleGeometryTest, AnEmptySystemWritesNothing)
{
    AddToSection(MakeLineMesh(3, 3));
    UseStreams({});
    m_Particles.Clear();
    GenerateCopies(3, 3);
    EXPECT_EQ(0xCD, m_Vertices[0]);
    EXPECT_EQ(0xCDCDu, IndexAt(0));
}
}
