/*
 * Checks the shadow, outline and position effects on one 10 by 10 graphic, calling them through
 * IMeshModifier as well as directly. The fixture's Modified fills a shared vertex helper from the
 * graphic, runs one effect on it and returns the expanded triangle list, so the tests count and
 * compare plain vertices. One quad is 6 vertices in that list, which is the unit behind the
 * expected counts.
 */
#include "managed/ui-package/rendering/effects/BaseMeshEffect.h"

#include <gtest/gtest.h>

#include "managed/engine-api/graphics/Mesh.h"
#include "managed/ui-package/rendering/UiGraphicTestScene.h"
#include "managed/ui-package/rendering/VertexHelper.h"
#include "managed/ui-package/rendering/effects/IMeshModifier.h"
#include "managed/ui-package/rendering/effects/Outline.h"
#include "managed/ui-package/rendering/effects/PositionAsUV1.h"
#include "managed/ui-package/rendering/effects/Shadow.h"

namespace
{
using VorelEngine::Color;
using VorelEngine::Color32;
using VorelEngine::UIVertex;
using VorelEngine::Vector2;
using VorelEngine::UI::IMeshModifier;
using VorelEngine::UI::Outline;
using VorelEngine::UI::PositionAsUV1;
using VorelEngine::UI::Shadow;
using VorelEngine::UI::VertexHelper;
using VertexList = System::Collections::Generic::List<UIVertex>;

class MeshEffectTest : public UiGraphicTests::UiGraphicTestScene
{
protected:
    void SetUp() override
    {
        UiGraphicTestScene::SetUp();
        graphic = MakeGraphic("Graphic", MakeCanvas("Canvas")->get_gameObject(), 10.0f, 10.0f);
        vertices = OrvaneNew<VertexHelper>();
        vertices->ctor();
    }
    void TearDown() override
    {
        // The helper's streams go back before the scene they were used with is torn down.
        vertices->ReleaseStreams();
        UiGraphicTestScene::TearDown();
    }
    // The graphic's quad, (-5, -5)-(5, 5), through the interface form an effect is called with.
    VertexList* Modified(OrvaneObject* effect)
    {
        graphic->OnPopulateMesh(vertices);
        // The cast changes only the static type; the interface call finds the method through the
        // object's class.
        reinterpret_cast<IMeshModifier*>(effect)->ModifyMesh(vertices);
        VertexList* list = VertexList::New();
        // The quad's two triangles become 6 separate vertices, since shared corners are repeated.
        vertices->ExpandToTriangleList(list);
        return list;
    }

    UiGraphicTests::PlainGraphic* graphic = nullptr;
    VertexHelper* vertices = nullptr;
};

TEST_F(MeshEffectTest, ShadowDrawsAnOffsetTintedCopyUnderTheGeometry)
{
    Shadow* shadow = Add<Shadow>(graphic->get_gameObject());
    shadow->SetShadowOffset(Vector2 { 2.0f, -3.0f });
    VertexList* list = Modified(shadow);
    // 6 tinted vertices followed by the 6 untouched ones.
    ASSERT_EQ(list->get_Count(), 12);
    for (int32_t i = 0; i < 6; ++i)
    {
        // The pass tints the first 6 in place and appends their originals in the same order, so
        // vertex i pairs with i + 6.
        const UIVertex copy = list->get_Item(i);
        const UIVertex original = list->get_Item(i + 6);
        EXPECT_EQ(copy.position.x, original.position.x + 2.0f) << i;
        EXPECT_EQ(copy.position.y, original.position.y - 3.0f) << i;
        // The default tint is black, and the colour is replaced, not blended with the graphic's.
        EXPECT_EQ(copy.color.r, 0);
        EXPECT_EQ(copy.color.a, 127) << "the default alpha 0.5 truncates to 127";
        EXPECT_EQ(original.color.a, 255);
    }
}

TEST_F(MeshEffectTest, MultipliedAlphaAndClampedOffsets)
{
    Shadow* shadow = Add<Shadow>(graphic->get_gameObject());
    VertexList* list = VertexList::New();
    UIVertex vertex = UIVertex::simpleVert;
    vertex.color.a = 255;
    list->Add(vertex);
    vertex.color.a = 100;
    list->Add(vertex);
    // Zero offset, so only the alpha matters: 128 * 255 / 255 = 128 and 128 * 100 / 255 = 50 after
    // integer division.
    shadow->AppendShadowCopies(list, Color32 { 10, 20, 30, 128 }, 0, 2, 0.0f, 0.0f);
    ASSERT_EQ(list->get_Count(), 4);
    EXPECT_EQ(list->get_Item(0).color.a, 128);
    EXPECT_EQ(list->get_Item(1).color.a, 50);
    shadow->SetMultiplyAlpha(false);
    // Vertex 3 is the untouched copy with alpha 100. With multiplication off it takes the colour's
    // 128 as it is.
    shadow->AppendShadowCopies(list, Color32 { 10, 20, 30, 128 }, 3, 4, 0.0f, 0.0f);
    EXPECT_EQ(list->get_Item(3).color.a, 128);

    // The pass clears the stale flag, so the check below sees the effect of the setter alone.
    RunPass();
    shadow->SetShadowOffset(Vector2 { 1000.0f, -1000.0f });
    EXPECT_EQ(shadow->ShadowOffset().x, 600.0f);
    EXPECT_EQ(shadow->ShadowOffset().y, -600.0f);
    EXPECT_TRUE(graphic->m_GeometryStale);
    RunPass();
    shadow->SetShadowOffset(Vector2 { 600.0f, -600.0f + 1e-6f });
    EXPECT_FALSE(graphic->m_GeometryStale) << "an approximately equal offset changes nothing";
}

TEST_F(MeshEffectTest, OutlineDrawsFourCopiesWithTheGeometryLast)
{
    Outline* outline = Add<Outline>(graphic->get_gameObject());
    VertexList* list = Modified(outline);
    // Four tinted copies and the geometry itself: 5 * 6.
    ASSERT_EQ(list->get_Count(), 30);
    // The signs follow from the default offset (1, -1) in the order Outline lists its four
    // corners.
    const float offsets[4][2] = { { 1, -1 }, { 1, 1 }, { -1, -1 }, { -1, 1 } };
    for (int32_t pass = 0; pass < 4; ++pass)
    {
        // The first vertex of each copy, which comes from the quad's (-5, -5) corner.
        const UIVertex copy = list->get_Item(pass * 6);
        EXPECT_EQ(copy.position.x, -5.0f + offsets[pass][0]) << pass;
        EXPECT_EQ(copy.position.y, -5.0f + offsets[pass][1]) << pass;
        EXPECT_EQ(copy.color.a, 127) << pass;
    }
    // Vertex 24 is the first one after the four copies, so it has its own place and colour.
    EXPECT_EQ(list->get_Item(24).position.x, -5.0f);
    EXPECT_EQ(list->get_Item(24).color.a, 255);
}

TEST_F(MeshEffectTest, ADisabledEffectLeavesTheGeometryAndRebuildsWithoutIt)
{
    Shadow* shadow = Add<Shadow>(graphic->get_gameObject());
    Outline* outline = Add<Outline>(graphic->get_gameObject());
    RunPass();
    shadow->set_enabled(false);
    EXPECT_TRUE(graphic->m_GeometryStale);
    outline->set_enabled(false);
    // The disabled effects are still called directly here, so it is their own live check that
    // leaves the quad at 6 vertices.
    EXPECT_EQ(Modified(shadow)->get_Count(), 6);
    EXPECT_EQ(Modified(outline)->get_Count(), 6);
}

TEST_F(MeshEffectTest, PositionAsUV1AndTheMeshFormGoThroughTheInterface)
{
    PositionAsUV1* position = Add<PositionAsUV1>(graphic->get_gameObject());
    position->set_enabled(false);  // runs all the same
    VertexList* list = Modified(position);
    ASSERT_EQ(list->get_Count(), 6);
    // The expanded list is checked, so each repeated corner must carry its own position too.
    for (int32_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(list->get_Item(i).uv1.x, list->get_Item(i).position.x) << i;
        EXPECT_EQ(list->get_Item(i).uv1.y, list->get_Item(i).position.y) << i;
    }

    Shadow* shadow = Add<Shadow>(graphic->get_gameObject());
    auto* mesh = OrvaneNew<VorelEngine::Mesh>();
    mesh->ctor();
    graphic->OnPopulateMesh(vertices);
    // The mesh starts with the plain quad, so the growth to 12 vertices below comes from the
    // shadow alone.
    vertices->CopyToMesh(mesh);
    reinterpret_cast<IMeshModifier*>(shadow)->ModifyMesh(mesh);
    EXPECT_EQ(mesh->get_vertices()->Length(), 12);
}
}
