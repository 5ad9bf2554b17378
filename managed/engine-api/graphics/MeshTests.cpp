/*
 * Checks the script-side mesh calls against the engine mesh behind them: list setters, array
 * getters, submesh indices, refusals and dead objects. Most tests write through the wrapper and
 * then read the native mesh, or read back through the wrapper. Log recorders confirm that a
 * refusal reports itself and leaves the mesh unchanged. The last two tests call the native setters
 * directly, to cover counts and index sizes that the list members do not produce.
 */
#include "managed/engine-api/graphics/Mesh.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/DebugBindings.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshScripting.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Scripting/Marshalling/NoAllocHelpers.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"

namespace
{
using System::Collections::Generic::List;
using VorelEngine::Vector2;
using VorelEngine::Vector3;

class ManagedMeshTest : public ::testing::Test
{
protected:
    ManagedMeshTest()
    {
        // Three sets are needed: the mesh calls, the list-to-array call behind the setters, and
        // the logging used by refusals.
        RegisterMeshScriptingBindings();
        RegisterNoAllocHelpersBindings();
        RegisterDebugBindings();
    }

    // Runs while the fixture's members still exist, so the scripting manager is there for the
    // destruction.
    void TearDown() override
    {
        for (VorelEngine::Mesh* made : m_Made)
        {
            // A test may have destroyed the engine mesh already; its wrapper then holds null and
            // is skipped.
            if (made->m_CachedPtr != nullptr)
                DestroyObjectImmediate(static_cast<::Object*>(made->m_CachedPtr));
        }
    }

    VorelEngine::Mesh* MakeMesh()
    {
        VorelEngine::Mesh* mesh = OrvaneNew<VorelEngine::Mesh>();
        mesh->ctor();
        // Keeps the wrapper and not the native pointer, so that TearDown can tell whether the mesh
        // is still alive.
        m_Made.push_back(mesh);
        return mesh;
    }

    // Dereferences the stored pointer without a test, so it is for live meshes only.
    static ::Mesh& Native(VorelEngine::Mesh* mesh) { return *static_cast<::Mesh*>(mesh->m_CachedPtr); }

    // count positions (i, 2i, 0) in a list of capacity 16.
    static List<Vector3>* Positions(int32_t count)
    {
        // The capacity is larger than the counts used, so sending the array's length in place of
        // the list's count would show up as 16 vertices.
        List<Vector3>* list = List<Vector3>::New(16);
        for (int32_t i = 0; i < count; ++i)
            list->Add(Vector3 { float(i), float(2 * i), 0.0f });
        return list;
    }

    static List<int32_t>* Indices(std::initializer_list<int32_t> values)
    {
        List<int32_t>* list = List<int32_t>::New(0);
        for (int32_t value : values)
            list->Add(value);
        return list;
    }

    ScopedFixtureMonoManager m_Manager;
    std::vector<VorelEngine::Mesh*> m_Made;
};

TEST_F(ManagedMeshTest, ListSettersSendOnlyTheListsCountAndNullClears)
{
    VorelEngine::Mesh* mesh = MakeMesh();
    List<Vector3>* positions = Positions(3);
    // The test proves nothing unless the array is longer than the count, so this is asserted
    // first.
    ASSERT_EQ(positions->get_Capacity(), 16);
    mesh->SetVertices(positions);
    EXPECT_EQ(Native(mesh).GetVertexCount(), 3u);
    // The third position is (2, 4, 0).
    EXPECT_EQ(mesh->get_vertices()->Elements()[2].y, 4.0f);
    // y runs from 0 to 4, and the extent is half of that.
    EXPECT_EQ(Native(mesh).GetBounds().m_Extent.y, 2.0f) << "a new vertex count recomputes the bounds";

    List<Vector2>* uvs = List<Vector2>::New(8);
    for (int32_t i = 0; i < 3; ++i)
        uvs->Add(Vector2 { float(i), 0.5f });
    mesh->SetUVs(1, uvs);
    ASSERT_EQ(mesh->get_uv2()->Length(), 3);
    EXPECT_EQ(mesh->get_uv2()->Elements()[1].x, 1.0f);

    mesh->SetUVs(1, nullptr);
    EXPECT_FALSE(MeshScripting::HasChannel(Native(mesh), kVertexChannelTexCoord0 + 1)) << "a null list clears the channel";
    // Clearing the positions also brings the vertex count to 0.
    mesh->SetVertices(nullptr);
    EXPECT_EQ(Native(mesh).GetVertexCount(), 0u);
}

TEST_F(ManagedMeshTest, ColorsAndTrianglesRoundTrip)
{
    VorelEngine::Mesh* mesh = MakeMesh();
    mesh->SetVertices(Positions(4));
    List<VorelEngine::Color32>* colors = List<VorelEngine::Color32>::New(4);
    for (uint8_t i = 0; i < 4; ++i)
        colors->Add(VorelEngine::Color32 { i, 10, 20, 255 });
    mesh->SetColors(colors);
    OrvaneArrayOf<VorelEngine::Color32>* read = mesh->get_colors32();
    ASSERT_EQ(read->Length(), 4);
    // The fourth colour was built with i = 3, so red is 3, while blue is the constant 20.
    EXPECT_EQ(read->Elements()[3].r, 3);
    EXPECT_EQ(read->Elements()[3].b, 20);

    // The base vertex turns indices 0 to 3 into 1000 to 1003, far past the 4 vertices.
    mesh->SetTriangles(Indices({0, 1, 2, 2, 3, 0}), 0, true, 1000);
    EXPECT_EQ(mesh->GetIndices(0, false)->Length(), 0) << "indices past the vertices are refused";
    mesh->SetTriangles(Indices({0, 1, 2, 2, 3, 0}), 0);
    OrvaneArrayOf<int32_t>* indices = mesh->GetIndices(0);
    ASSERT_EQ(indices->Length(), 6);
    // Position 4 of 0, 1, 2, 2, 3, 0 holds 3.
    EXPECT_EQ(indices->Elements()[4], 3);

    mesh->Clear();
    EXPECT_EQ(Native(mesh).GetVertexCount(), 0u);
    EXPECT_TRUE(MeshScripting::HasChannel(Native(mesh), kVertexChannelColor)) << "Clear keeps the vertex layout";
}

TEST_F(ManagedMeshTest, BadUVSetsAndSubmeshesLogAndChangeNothing)
{
    VorelEngine::Mesh* mesh = MakeMesh();
    mesh->SetVertices(Positions(3));
    List<Vector2>* uvs = List<Vector2>::New(3);
    for (int32_t i = 0; i < 3; ++i)
        uvs->Add(Vector2 { 1.0f, 1.0f });

    // One value past each end of 0 to 7; -1 would slip through a signed test of the upper bound
    // alone.
    for (int32_t uvSet : {8, -1})
    {
        LogRecorder log;
        mesh->SetUVs(uvSet, uvs);
        EXPECT_EQ(log.OfType(kLogTypeError).size(), 1u) << uvSet;
    }
    // Only the position bit is set, so neither call added a texture coordinate channel.
    EXPECT_EQ(Native(mesh).GetVertexData().channelMask, 1u << kVertexChannelPosition);

    {
        LogRecorder log;
        EXPECT_EQ(mesh->get_uv3()->Length(), 0);
        EXPECT_TRUE(log.entries.empty()) << "a missing channel reads empty without a message";
    }
    {
        LogRecorder log;
        // The mesh has one submesh, which makes 1 the first index out of range.
        mesh->SetTriangles(Indices({0, 1, 2}), 1);
        EXPECT_EQ(log.WithPrefix("Failed getting triangles").size(), 1u);
        EXPECT_EQ(mesh->GetIndices(1)->Length(), 0);
        EXPECT_EQ(log.WithPrefix("Failed getting indices").size(), 1u);
        // The refused triangles did not land in submesh 0 either.
        EXPECT_EQ(Native(mesh).GetSubMesh(0).indexCount, 0u);
    }
    // The channel helper raises for the same kind of index that SetUVs merely logs.
    EXPECT_NE(DescribeRaised([] { VorelEngine::Mesh::GetUVChannel(-1); }).find("ArgumentException"), std::string::npos);
}

TEST_F(ManagedMeshTest, UnreadableMeshesLogTheAccessErrorAndReadEmpty)
{
    VorelEngine::Mesh* mesh = MakeMesh();
    mesh->SetVertices(Positions(3));
    // Cleared after the positions are set, because the setter would refuse them otherwise.
    Native(mesh).m_IsReadable = false;
    LogRecorder log;
    EXPECT_EQ(mesh->get_vertices()->Length(), 0);
    EXPECT_EQ(log.WithPrefix("Not allowed to access vertices on mesh").size(), 1u);
    mesh->SetVertices(Positions(5));
    // Still the 3 vertices from before; the 5 new ones were refused.
    EXPECT_EQ(Native(mesh).GetVertexCount(), 3u);
    mesh->RecalculateBounds();
    EXPECT_EQ(log.WithPrefix("Not allowed to call RecalculateBounds()").size(), 1u);
}

TEST_F(ManagedMeshTest, DeadMeshRaisesAndFilterTakesTheMesh)
{
    VorelEngine::Mesh* mesh = MakeMesh();
    ::GameObject* holder = CreateGameObject("Holder", "Transform", "MeshFilter", nullptr);
    auto* filter = static_cast<::MeshFilter*>(holder->QueryComponentByType(&::MeshFilter::s_TypeRecord));
    reinterpret_cast<VorelEngine::MeshFilter*>(GetOrCreateScriptingWrapper(filter))->set_mesh(mesh);
    EXPECT_EQ(filter->GetMesh(), &Native(mesh));
    // The holder is not in the fixture's list, so it is destroyed here, before the mesh its filter
    // refers to.
    DestroyObjectImmediate(holder);

    DestroyObjectImmediate(&Native(mesh));
    // The wrapper is still there after its engine mesh has gone, and the call raises.
    EXPECT_EQ(DescribeRaised([&] { mesh->get_subMeshCount(); }), "System.NullReferenceException: ");
}

// The native setters take a managed array and a count that managed code chose.
TEST_F(ManagedMeshTest, NativeSettersRefuseCountsPastTheArray)
{
    VorelEngine::Mesh* mesh = MakeMesh();
    ::Mesh& native = Native(mesh);
    List<Vector3>* positions = Positions(3);
    // The backing array itself, 16 elements long although the list counts 3.
    auto* array = reinterpret_cast<ScriptingArrayPtr>(positions->_items);
    LogRecorder log;
    // 17 is one more than the array holds, so nothing is stored.
    SetMeshComponentFromArrayFromScript(native, kVertexChannelPosition, 0, 3, array, 17);
    EXPECT_EQ(native.GetVertexCount(), 0u);
    // 16 is accepted although the list has 3 items: the limit is the array's length, as the native
    // side never sees the list.
    SetMeshComponentFromArrayFromScript(native, kVertexChannelPosition, 0, 3, array, 16);
    EXPECT_EQ(native.GetVertexCount(), 16u);

    List<int32_t>* indices = Indices({0, 1, 2});
    // Starts from three submeshes so that the drop to one is visible.
    native.SetSubMeshCount(3, false);
    SetMeshIndicesFromScript(native, -1, 0, reinterpret_cast<ScriptingArrayPtr>(indices->_items), 3, true, 0);
    EXPECT_EQ(native.GetSubMeshCount(), 1) << "submesh -1 leaves exactly one";
    EXPECT_EQ(native.GetSubMesh(0).indexCount, 3u);
    // 99 is past the end of the array, and the 3 indices stored before remain.
    SetMeshIndicesFromScript(native, 0, 0, reinterpret_cast<ScriptingArrayPtr>(indices->_items), 99, true, 0);
    EXPECT_EQ(native.GetSubMesh(0).indexCount, 3u);
    // One error each for the counts 17 and 99.
    EXPECT_EQ(log.OfType(kLogTypeError).size(), 2u);
}

// A 16-bit index buffer widens instead of cutting an index above 65535.
TEST_F(ManagedMeshTest, LargeIndicesWidenTheIndexBuffer)
{
    ::Mesh& native = Native(MakeMesh());
    // More than 65536 vertices, so that indices above the 16-bit range refer to vertices that
    // exist.
    std::vector<Vector3f> positions(70000, Vector3f(0, 0, 0));
    native.SetVertices(positions.data(), uint32_t(positions.size()));
    const uint32_t small[] = {0, 1, 2};
    ASSERT_TRUE(native.SetTriangles(small, 3, 0, kPrimitiveTriangles, false, 0));
    native.SetSubMeshCount(2, false);
    // Cut to 16 bits, 69999 would become 4463 and 65536 would become 0. Both are valid vertices,
    // so the damage would pass a range check and has to be caught by reading the values back.
    const uint32_t large[] = {69999, 1, 65536};
    ASSERT_TRUE(native.SetTriangles(large, 3, 1, kPrimitiveTriangles, false, 0));
    dynamic_array<uint32_t> read(kMemTempAlloc);
    native.ExtractIndices(1, false, read);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0], 69999u);
    EXPECT_EQ(read[2], 65536u);
    // Submesh 0 was written while its indices fitted 16 bits, so reading it now shows that
    // widening converted the existing data too.
    native.ExtractIndices(0, false, read);
    EXPECT_EQ(read[2], 2u) << "earlier submeshes keep their indices";
}
}
