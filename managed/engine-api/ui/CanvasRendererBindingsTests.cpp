/*
 * Checks the native stream calls end to end on real managed lists. Three distinct source vertices
 * are joined through an index list into four, and that result is then split back into streams and
 * indices, so the later expectations depend on the earlier join.
 */
#include "Runtime/UI/CanvasRendererBindings.h"

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "Runtime/Testing/Managed/InternalCallTestSupport.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "managed/engine-api/text/UIVertex.h"

// The canvas renderer's vertex stream calls, on the managed lists the UI code hands them.
TEST(CanvasRendererBindings, VertexStreamsSplitAndJoinThroughManagedLists)
{
    using System::Collections::Generic::List;
    using VorelEngine::Vector2;
    using VorelEngine::Vector3;
    using VorelEngine::Vector4;
    using VorelEngine::Color32;
    // Comes first, because the managed lists created below need a running scripting runtime.
    ScopedFixtureMonoManager scripting;
    // Has to precede the lookups, which find the calls by name.
    RegisterCanvasRendererBindings();
    using Object = ScriptingObjectPtr;
    const auto create = ResolveInternalCallAs<void (*)(Object, Object, Object, Object, Object, Object, Object, Object, Object, Object)>(
        "VorelEngine.CanvasRenderer::CreateUIVertexStreamInternal");
    const auto split = ResolveInternalCallAs<void (*)(Object, Object, Object, Object, Object, Object, Object, Object, Object)>(
        "VorelEngine.CanvasRenderer::SplitUIVertexStreamsInternal");
    const auto splitIndices = ResolveInternalCallAs<void (*)(Object, Object)>("VorelEngine.CanvasRenderer::SplitIndicesStreamsInternal");
    // Stops the test here if a lookup failed, as the calls below would go through a null pointer.
    ASSERT_TRUE(create && split && splitIndices);
    auto managed = [](auto* list) { return reinterpret_cast<Object>(list); };

    List<Vector3>* positions = List<Vector3>::New();
    List<Color32>* colors = List<Color32>::New();
    List<Vector2>* uv0 = List<Vector2>::New();
    for (int32_t i = 0; i < 3; ++i)
    {
        // Every attribute encodes the source index i: position (i, 2i, 0), red 10i, u i/2. Any
        // output vertex therefore shows which source it came from.
        positions->Add(Vector3{ float(i), float(i * 2), 0 });
        colors->Add(Color32{ uint8_t(i * 10), 0, 0, 255 });
        uv0->Add(Vector2{ float(i) / 2, 1 });
    }
    List<int32_t>* indices = List<int32_t>::New();
    // Out of order and with 2 repeated, so a plain copy of the streams would not pass.
    for (int32_t index : { 2, 0, 1, 2 })
        indices->Add(index);
    List<VorelEngine::UIVertex>* vertices = List<VorelEngine::UIVertex>::New();
    List<Vector2>* uv1 = List<Vector2>::New();
    List<Vector3>* normals = List<Vector3>::New();
    List<Vector4>* tangents = List<Vector4>::New();
    // Covers both ways for a stream to be absent: uv1, normals and tangents are empty lists, and
    // the next two UV sets are null.
    create(managed(vertices), managed(positions), managed(colors), managed(uv0), managed(uv1), nullptr, nullptr, managed(normals), managed(tangents),
        managed(indices));
    ASSERT_EQ(vertices->get_Count(), 4);
    // Vertex 0 comes from index 2, so y is 2 * 2 = 4.
    EXPECT_EQ(vertices->get_Item(0).position.y, 4.0f);
    // Vertex 3 also comes from index 2, giving red 2 * 10 = 20.
    EXPECT_EQ(vertices->get_Item(3).color.r, 20);
    EXPECT_EQ(vertices->get_Item(1).uv0.x, 0.0f);
    // Fields without a stream keep the vertex defaults.
    EXPECT_EQ(vertices->get_Item(1).normal.z, -1.0f);
    EXPECT_EQ(vertices->get_Item(1).tangent.w, -1.0f);

    // Starts with room for one element, so splitting four vertices has to grow the list.
    List<Vector3>* splitPositions = List<Vector3>::New(1);
    List<Vector4>* splitTangents = List<Vector4>::New();
    const int32_t version = splitPositions->_version;
    split(managed(vertices), managed(splitPositions), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, managed(splitTangents));
    ASSERT_EQ(splitPositions->get_Count(), 4);
    // Replacing the whole content counts as one modification, not one for each element.
    EXPECT_EQ(splitPositions->_version, version + 1);
    // Vertex 2 was taken from index 1, whose x is 1.
    EXPECT_EQ(splitPositions->get_Item(2).x, 1.0f);
    // The tangent stream was empty in the join, so this is the default x carried through the
    // split.
    EXPECT_EQ(splitTangents->get_Item(3).x, 1.0f);

    List<int32_t>* fresh = List<int32_t>::New();
    splitIndices(managed(vertices), managed(fresh));
    ASSERT_EQ(fresh->get_Count(), 4);
    // Indices simply count up, even though four vertices do not fill whole triangles.
    EXPECT_EQ(fresh->get_Item(3), 3);
}
