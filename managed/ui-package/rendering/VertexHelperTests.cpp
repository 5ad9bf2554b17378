/*
 * Exercises the mesh builder through quads, short appends, triangle lists and meshes, and checks
 * that the two ModifyMesh overloads of a mesh modifier stay apart. The fixture gives each test a
 * fresh builder and releases it afterwards. Expected index lists are written out in full, so a
 * change in winding or in the starting offset shows up at once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "managed/engine-api/graphics/Mesh.h"
#include "managed/game/testing/GameSceneTest.h"
#include "managed/ui-package/rendering/VertexHelper.h"
#include "managed/ui-package/rendering/effects/IMeshModifier.h"

namespace VertexHelperTests
{
// Log shared by all Modifier objects. It lives as long as the process, so a test has to clear it
// before relying on its contents.
std::vector<std::string>& Heard()
{
    static std::vector<std::string> heard;
    return heard;
}

// Implements both forms of the mesh modifier; each records which one it was.
struct Modifier : OrvaneObject
{
    void ModifyMeshOld(VorelEngine::Mesh*) { Heard().push_back("mesh"); }
    void ModifyMesh(VorelEngine::UI::VertexHelper* verts) { Heard().push_back("verts " + std::to_string(verts->get_VertexCount())); }
};
}

using VertexHelperTests::Heard;
using VertexHelperTests::Modifier;

// Both native methods are registered under the managed name ModifyMesh, so only the parameter type
// separates them when the interface is matched to its implementations.
ORVANE_CLASS(Modifier, "VertexHelperTests", "Modifier", kTestScriptImage, System::Object)
{
    ORVANE_INTERFACE(VorelEngine::UI::IMeshModifier);
    ORVANE_METHOD("ModifyMesh", &Modifier::ModifyMeshOld, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ModifyMesh", &Modifier::ModifyMesh, kOrvaneInstance, kOrvaneNotVirtual);
}

namespace
{
using System::Collections::Generic::List;
using VorelEngine::Color32;
using VorelEngine::Mesh;
using VorelEngine::UIVertex;
using VorelEngine::Vector2;
using VorelEngine::Vector3;
using VorelEngine::Vector4;
using VorelEngine::UI::VertexHelper;

// Owns one builder per test, created after the base set-up and released before the base tear-down.
class VertexHelperTest : public GameTesting::GameSceneTest
{
protected:
    void SetUp() override
    {
        GameSceneTest::SetUp();
        helper = OrvaneNew<VertexHelper>();
        // OrvaneNew only allocates; this call borrows the lists that the tests and TearDown rely
        // on.
        helper->ctor();
    }
    void TearDown() override
    {
        helper->ReleaseStreams();
        GameSceneTest::TearDown();
    }

    // Makes a vertex whose uv0 equals its position. The 7s and 9s in uv2 and uv3 are there to be
    // lost: a test can tell dropped values from copied ones only if they are not zero.
    static UIVertex Corner(float x, float y)
    {
        UIVertex vertex {};
        vertex.position = { x, y, 0.0f };
        vertex.color = { 255, 128, 0, 255 };
        vertex.uv0 = { x, y };
        vertex.uv2 = { 7.0f, 7.0f };
        vertex.uv3 = { 9.0f, 9.0f };
        vertex.normal = { 0.0f, 0.0f, -1.0f };
        vertex.tangent = { 1.0f, 0.0f, 0.0f, -1.0f };
        return vertex;
    }
    // Walks around the unit square: (0, 0), (0, 1), (1, 1), (1, 0).
    void AppendUnitQuad() { helper->AppendQuad(Corner(0, 0), Corner(0, 1), Corner(1, 1), Corner(1, 0)); }
    static std::vector<int32_t> Items(List<int32_t>* list)
    {
        std::vector<int32_t> items;
        for (int32_t i = 0; i < list->get_Count(); ++i)
            items.push_back(list->get_Item(i));
        return items;
    }
    static Mesh* NewMesh()
    {
        Mesh* mesh = OrvaneNew<Mesh>();
        mesh->ctor();
        return mesh;
    }

    VertexHelper* helper = nullptr;
};

TEST_F(VertexHelperTest, QuadsAppendTwoTrianglesAfterTheVerticesAlreadyHeld)
{
    AppendUnitQuad();
    AppendUnitQuad();
    EXPECT_EQ(helper->get_VertexCount(), 8);
    EXPECT_EQ(Items(helper->m_IndexStream), (std::vector<int32_t> { 0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4 }));
    UIVertex read {};
    // Vertex 5 is the second corner of the second quad, (0, 1), hence the y of 1 below.
    helper->ReadVertex(read, 5);
    EXPECT_EQ(read.position.y, 1.0f);
    EXPECT_EQ(read.uv2.x, 0.0f) << "channels 2 and 3 are not taken from a record";
    EXPECT_EQ(read.uv3.y, 0.0f);
    EXPECT_EQ(read.color.g, 128);
    read.position.x = 5.0f;
    helper->WriteVertex(read, 5);
    UIVertex again {};
    helper->ReadVertex(again, 5);
    EXPECT_EQ(again.position.x, 5.0f);
    // Eight vertices are held, so 8 is the first index outside. The rfind from position 0 checks
    // that the description begins with the exception's name.
    EXPECT_EQ(DescribeRaised([&] { helper->ReadVertex(again, 8); }).rfind("System.ArgumentOutOfRangeException", 0), 0u);
}

TEST_F(VertexHelperTest, TheShortAppendUsesTheFallbackNormalAndTangent)
{
    helper->AppendVertex(Vector3 { 1.0f, 2.0f, 3.0f }, Color32 { 1, 2, 3, 4 }, Vector2 { 0.5f, 0.5f });
    UIVertex read {};
    helper->ReadVertex(read, 0);
    EXPECT_EQ(read.normal.z, -1.0f);
    EXPECT_EQ(read.tangent.x, 1.0f);
    EXPECT_EQ(read.tangent.w, -1.0f);
    EXPECT_EQ(read.uv1.x, 0.0f);
}

TEST_F(VertexHelperTest, TriangleListsExpandAndLoadBack)
{
    AppendUnitQuad();
    auto* expanded = List<UIVertex>::New();
    helper->ExpandToTriangleList(expanded);
    helper->ExpandToTriangleList(nullptr);
    ASSERT_EQ(expanded->get_Count(), 6);
    // The quad's indices 0, 1, 2, 2, 3, 0 looked up in its corners: the third and fourth entries
    // are both (1, 1), and the last returns to (0, 0).
    const float xs[] = { 0, 0, 1, 1, 1, 0 };
    const float ys[] = { 0, 1, 1, 1, 0, 0 };
    for (int32_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(expanded->get_Item(i).position.x, xs[i]) << i;
        EXPECT_EQ(expanded->get_Item(i).position.y, ys[i]) << i;
    }
    helper->LoadTriangleList(expanded);
    EXPECT_EQ(helper->get_VertexCount(), 6);
    // The shared corners are not merged again on loading, so six vertices remain and the indices
    // simply count up.
    EXPECT_EQ(Items(helper->m_IndexStream), (std::vector<int32_t> { 0, 1, 2, 3, 4, 5 }));

    // Given vertices replace the streams; given indices join the old ones.
    auto* extra = List<int32_t>::New();
    extra->Add(2);
    // Leaves five vertices against the six held, so a count of 5 proves replacement; appending
    // would have given 11.
    expanded->RemoveAt(5);
    helper->LoadStreams(expanded, extra);
    EXPECT_EQ(helper->get_VertexCount(), 5);
    EXPECT_EQ(helper->m_TexStream3->get_Count(), 5);
    EXPECT_EQ(Items(helper->m_IndexStream), (std::vector<int32_t> { 0, 1, 2, 3, 4, 5, 2 }));
    // Null lists must leave everything alone, which the unchanged count of 5 confirms.
    helper->LoadStreams(nullptr, nullptr);
    helper->LoadTriangleList(nullptr);
    EXPECT_EQ(helper->get_VertexCount(), 5);
}

TEST_F(VertexHelperTest, MeshesTakeAtMost64999VerticesAndRoundTrip)
{
    Mesh* mesh = NewMesh();
    AppendUnitQuad();
    helper->CopyToMesh(mesh);
    // A second builder with lists of its own, which the fixture does not know about, so the test
    // releases it itself.
    auto* fromMesh = OrvaneNew<VertexHelper>();
    fromMesh->ctor(mesh);
    EXPECT_EQ(fromMesh->get_VertexCount(), 4);
    EXPECT_EQ(Items(fromMesh->m_IndexStream), (std::vector<int32_t> { 0, 1, 2, 2, 3, 0 }));
    UIVertex read {};
    // Vertex 2 is the corner (1, 1).
    fromMesh->ReadVertex(read, 2);
    EXPECT_EQ(read.position.x, 1.0f);
    EXPECT_EQ(read.color.r, 255);
    fromMesh->ReleaseStreams();
    EXPECT_EQ(fromMesh->m_PosStream, nullptr);

    helper->ResetStreams();
    // Fills the builder exactly to the limit, so the copy below must still succeed and the single
    // vertex added after it is the one too many.
    for (int32_t i = 0; i < 64999; ++i)
        helper->AppendVertex(Vector3 { float(i), 0.0f, 0.0f }, Color32 { 0, 0, 0, 255 }, Vector2 { 0.0f, 0.0f });
    helper->CopyToMesh(mesh);
    EXPECT_EQ(mesh->get_vertices()->Length(), 64999);
    helper->AppendVertex(Vector3 { 0.0f, 0.0f, 0.0f }, Color32 { 0, 0, 0, 255 }, Vector2 { 0.0f, 0.0f });
    EXPECT_EQ(DescribeRaised([&] { helper->CopyToMesh(mesh); }).rfind("System.ArgumentException", 0), 0u);
    EXPECT_EQ(mesh->get_vertices()->Length(), 0) << "cleared";
    EXPECT_EQ(helper->get_VertexCount(), 65000) << "streams kept";
}

TEST_F(VertexHelperTest, EachModifierFormReachesItsOwnImplementation)
{
    Heard().clear();
    // Modifier does not derive from IMeshModifier in C++, so a static_cast would not compile. The
    // class registration is what lets the interface calls find its methods.
    auto* modifier = reinterpret_cast<VorelEngine::UI::IMeshModifier*>(OrvaneNew<Modifier>());
    AppendUnitQuad();
    // The argument's type picks the overload. The builder holds one quad, so the log entry carries
    // the count 4, and the mesh call adds the second entry.
    modifier->ModifyMesh(helper);
    modifier->ModifyMesh(NewMesh());
    EXPECT_EQ(Heard(), (std::vector<std::string> { "verts 4", "mesh" }));
}
}
