/*
 * Checks how a graphic marks, builds and uploads its geometry and material, fades its colour,
 * filters raycasts and registers under its canvas. The tests change a graphic through its managed
 * calls, run a pass or a single rebuild stage, then read the stale flags, the native renderer or
 * the registry. Two script components placed on the graphic record what the rebuild hands them.
 * Their records live in function-level statics that outlast a test, so a test must overwrite or
 * clear them before it relies on them.
 */
#include "managed/ui-package/rendering/UiGraphic.h"

#include <gtest/gtest.h>

#include <vector>

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "managed/engine-api/graphics/Material.h"
#include "managed/engine-api/graphics/Mesh.h"
#include "managed/engine-api/ui/CanvasGroup.h"
#include "managed/ui-package/rendering/effects/IMeshModifier.h"
#include "managed/ui-package/rendering/IUiMaterialModifier.h"
#include "managed/ui-package/rendering/UiGraphicRegistry.h"
#include "managed/ui-package/rendering/UiGraphicTestScene.h"
#include "managed/ui-package/rendering/VertexHelper.h"

namespace UiGraphicTests
{
using VorelEngine::Color;
using VorelEngine::Material;
using VorelEngine::UI::VertexHelper;

// What the last mesh modifier saw: vertex count, indices and texture coordinates.
struct SeenGeometry
{
    // Tells "no modifier has run yet" (-1) apart from "a modifier saw empty geometry" (0), which
    // one test expects.
    int32_t vertices = -1;
    std::vector<int32_t> indices;
    std::vector<VorelEngine::Vector2> uvs;
};
SeenGeometry& Seen()
{
    // One record shared by all recorders; each ModifyMesh call replaces it, so only the latest
    // call can be read.
    static SeenGeometry seen;
    return seen;
}

struct GeometryRecorder : VorelEngine::MonoBehaviour
{
    void ModifyMesh(VertexHelper* vertices)
    {
        SeenGeometry& seen = Seen();
        // Starts afresh because the loops below append. Without it, a second pass over the quad
        // would leave 12 indices instead of 6.
        seen = SeenGeometry {};
        seen.vertices = vertices->get_VertexCount();
        for (int32_t i = 0; i < vertices->get_IndexCount(); ++i)
            seen.indices.push_back(vertices->m_IndexStream->get_Item(i));
        for (int32_t i = 0; i < seen.vertices; ++i)
            seen.uvs.push_back(vertices->m_TexStream0->get_Item(i));
    }
    // The mesh form of the call, left empty because PlainGraphic turns m_OldMeshPath off and so
    // builds through the vertex helper form.
    void ModifyMeshOld(VorelEngine::Mesh*) {}
};

// Hands out its own material and notes which material it was given.
std::vector<Material*>& Received()
{
    // Grows with each call and is never cleared by the component, so a test clears it just before
    // the call it wants to observe.
    static std::vector<Material*> received;
    return received;
}

struct MaterialSwap : VorelEngine::MonoBehaviour
{
    // Returned whatever material comes in, so the result alone cannot show that modifiers are
    // chained; the list of received materials can.
    Material* replacement;

    Material* ModifyRenderMaterial(Material* baseMaterial)
    {
        Received().push_back(baseMaterial);
        return replacement;
    }
};
}

using namespace UiGraphicTests;
using VorelEngine::UI::IMeshModifier;
using VorelEngine::UI::IUiMaterialModifier;

ORVANE_CLASS(GeometryRecorder, "UiGraphicTests", "GeometryRecorder", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    ORVANE_INTERFACE(IMeshModifier);
    // Both methods are registered under the same managed name and differ only in their parameter
    // type, as the two overloads of the interface do.
    ORVANE_METHOD("ModifyMesh", &GeometryRecorder::ModifyMeshOld, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ModifyMesh", &GeometryRecorder::ModifyMesh, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(MaterialSwap, "UiGraphicTests", "MaterialSwap", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    ORVANE_INTERFACE(IUiMaterialModifier);
    ORVANE_FIELD(replacement, kOrvaneFieldPublic);
    ORVANE_METHOD("ModifyRenderMaterial", &MaterialSwap::ModifyRenderMaterial, kOrvaneInstance, kOrvaneNotVirtual);
}

namespace
{
using VorelEngine::Vector2;
using VorelEngine::UI::UiGraphic;
using VorelEngine::UI::UiGraphicRegistry;
using VorelEngine::UI::UiRebuildStage;

using VorelEngine::Material;

class UiGraphicTest : public UiGraphicTestScene
{
protected:
    // Goes behind the managed wrapper to the native renderer, to see what was really uploaded. The
    // graphic must have a live canvas renderer, as the pointer is not checked.
    static UI::CanvasRenderer& NativeRenderer(UiGraphic* graphic) { return *static_cast<UI::CanvasRenderer*>(graphic->GetUiRenderer()->m_CachedPtr); }

    // Each call makes a separate object based on the default canvas material, so tests can tell
    // materials apart by pointer.
    Material* NewMaterial(const char* name)
    {
        auto* material = OrvaneNew<Material>();
        material->ctor(VorelEngine::Canvas::GetDefaultCanvasMaterial());
        material->set_name(OrvaneNewString(name));
        return material;
    }
};

TEST_F(UiGraphicTest, OnlyARealTintChangeMarksTheGeometry)
{
    PlainGraphic* graphic = MakeGraphic("Graphic", MakeCanvas("Canvas")->get_gameObject());
    RunPass();
    ASSERT_FALSE(graphic->m_GeometryStale);
    // The graphic already has a white tint, so this sets an equal value and must not mark
    // anything. The next call differs in alpha alone, 0.5 against 1, and that is enough to mark
    // the geometry.
    graphic->SetTint(Color::get_white());
    EXPECT_FALSE(graphic->m_GeometryStale);
    graphic->SetTint(Color { 1.0f, 1.0f, 1.0f, 0.5f });
    EXPECT_TRUE(graphic->m_GeometryStale);
    RunPass();
    EXPECT_FALSE(graphic->m_GeometryStale);
}

TEST_F(UiGraphicTest, ModifiersSeeTheDefaultQuadAndANegativeWidthUploadsNothing)
{
    VorelEngine::Canvas* canvas = MakeCanvas("Canvas");
    PlainGraphic* graphic = MakeGraphic("Graphic", canvas->get_gameObject(), 10.0f, 20.0f);
    Add<GeometryRecorder>(graphic->get_gameObject());
    // The recorder does not mark the graphic when it is added, so the test asks for the rebuild
    // itself.
    graphic->MarkGeometryStale();
    RunPass();
    EXPECT_EQ(Seen().vertices, 4);
    // Two triangles, 0-1-2 and 2-3-0, share the diagonal from corner 0 to corner 2. The texture
    // coordinates below give the corner order: lower left, upper left, upper right, lower right.
    EXPECT_EQ(Seen().indices, (std::vector<int32_t> { 0, 1, 2, 2, 3, 0 }));
    const std::vector<Vector2> uvs = { { 0, 0 }, { 0, 1 }, { 1, 1 }, { 1, 0 } };
    ASSERT_EQ(Seen().uvs.size(), uvs.size());
    for (size_t i = 0; i < uvs.size(); ++i)
        EXPECT_TRUE(Seen().uvs[i].x == uvs[i].x && Seen().uvs[i].y == uvs[i].y) << i;
    ASSERT_NE(NativeRenderer(graphic).GetMeshData(), nullptr);
    EXPECT_EQ(NativeRenderer(graphic).GetMeshData()->vertexData.vertexCount, 4u);

    // Nothing is marked by hand here: the size change itself must lead to a rebuild. The recorder
    // then sees 0 vertices where it saw 4 before, which shows that modifiers still run on empty
    // geometry. The renderer keeps a mesh, but one with 0 vertices, so the old quad is gone.
    graphic->GetOwnRect()->set_sizeDelta(Vector2 { -1.0f, 20.0f });
    RunPass();
    EXPECT_EQ(Seen().vertices, 0);
    ASSERT_NE(NativeRenderer(graphic).GetMeshData(), nullptr);
    EXPECT_EQ(NativeRenderer(graphic).GetMeshData()->vertexData.vertexCount, 0u);
}

TEST_F(UiGraphicTest, PushesOnlyBeforeRenderAndKeepsItsChangesWhileCulled)
{
    VorelEngine::Canvas* canvas = MakeCanvas("Canvas");
    PlainGraphic* graphic = MakeGraphic("Graphic", canvas->get_gameObject());
    RunPass();
    // Sets the flags directly, which does not queue the graphic, and calls RunStage by hand, so
    // each stage can be tested apart from the pass.
    graphic->m_GeometryStale = graphic->m_MaterialStale = true;
    for (UiRebuildStage stage : { VorelEngine::UI::BeforeLayout, VorelEngine::UI::DuringLayout, VorelEngine::UI::AfterLayout, VorelEngine::UI::LateBeforeRender })
        graphic->RunStage(stage);
    EXPECT_TRUE(graphic->m_GeometryStale && graphic->m_MaterialStale);
    graphic->GetUiRenderer()->set_cull(true);
    graphic->RunStage(VorelEngine::UI::BeforeRender);
    // A culled graphic skips the push but keeps both flags. That is why the same stage, run again
    // after culling ends, uploads everything without a new mark.
    EXPECT_TRUE(graphic->m_GeometryStale && graphic->m_MaterialStale);
    graphic->GetUiRenderer()->set_cull(false);
    graphic->RunStage(VorelEngine::UI::BeforeRender);
    EXPECT_FALSE(graphic->m_GeometryStale || graphic->m_MaterialStale);
    EXPECT_EQ(NativeRenderer(graphic).GetMaterialCount(), 1);
}

TEST_F(UiGraphicTest, MaterialModifiersChainInComponentOrder)
{
    VorelEngine::Canvas* canvas = MakeCanvas("Canvas");
    PlainGraphic* graphic = MakeGraphic("Graphic", canvas->get_gameObject());
    Material* own = NewMaterial("Own");
    Material* first = NewMaterial("First");
    Material* second = NewMaterial("Second");
    graphic->SetMaterial(own);
    Add<MaterialSwap>(graphic->get_gameObject())->replacement = first;
    Add<MaterialSwap>(graphic->get_gameObject())->replacement = second;
    // Drops whatever earlier calls recorded, so the list holds only the calls made by
    // GetRenderMaterial below.
    Received().clear();
    EXPECT_EQ(graphic->GetRenderMaterial(), second);
    // The first modifier gets own and returns first; the second gets first and returns second,
    // which is the final result. Had both been given the graphic's own material, the list would
    // read own, own.
    EXPECT_EQ(Received(), (std::vector<Material*> { own, first }));
}

TEST_F(UiGraphicTest, AlphaFadeKeepsTheRendererColourAndJumpsOnAnInactiveObject)
{
    VorelEngine::Canvas* canvas = MakeCanvas("Canvas");
    PlainGraphic* graphic = MakeGraphic("Graphic", canvas->get_gameObject());
    VorelEngine::CanvasRenderer* renderer = graphic->GetUiRenderer();
    // Three different colour values, all exact in binary, so that they can be compared with
    // EXPECT_EQ. The target of an alpha fade is black with the given alpha, so a fade that also
    // touched red, green or blue would pull them towards 0.
    renderer->SetColor(Color { 0.25f, 0.5f, 0.75f, 1.0f });
    graphic->FadeAlphaTo(0.0f, 0.1f, false);
    // The frames must add up to more than the 0.1 second fade, since the alpha is expected to be
    // exactly 0 at the end.
    Frames(10);
    const Color faded = renderer->GetColor();
    EXPECT_EQ(faded.r, 0.25f);
    EXPECT_EQ(faded.g, 0.5f);
    EXPECT_EQ(faded.b, 0.75f);
    EXPECT_EQ(faded.a, 0.0f);

    graphic->get_gameObject()->SetActive(false);
    // No frame runs between this call and the read below, so with a 5 second fade the red can only
    // be there if the colour was set at once.
    graphic->FadeTintTo(Color { 1.0f, 0.0f, 0.0f, 1.0f }, 5.0f, false, true);
    const Color jumped = renderer->GetColor();
    EXPECT_EQ(jumped.r, 1.0f);
    EXPECT_EQ(jumped.a, 1.0f);
    // The target has green 0, yet the tint keeps green 1: the fade went to the renderer's colour
    // and left the vertex tint alone.
    EXPECT_EQ(graphic->m_Tint.g, 1.0f);
}

TEST_F(UiGraphicTest, AGroupAboveAnIgnoringGroupCannotStopAHitButOneBetweenCan)
{
    VorelEngine::Canvas* canvas = MakeCanvas("Canvas");
    VorelEngine::GameObject* outer = MakeElement("Outer", canvas->get_gameObject(), 50.0f, 50.0f);
    VorelEngine::GameObject* inner = MakeElement("Inner", outer, 40.0f, 40.0f);
    PlainGraphic* graphic = MakeGraphic("Graphic", inner);
    // Adds a managed canvas group and returns its native side, on which the tests set the flags.
    auto group = [&](VorelEngine::GameObject* owner) -> UI::CanvasGroup& {
        return *static_cast<UI::CanvasGroup*>(Add<VorelEngine::CanvasGroup>(owner)->m_CachedPtr);
    };
    UI::CanvasGroup& ignoring = group(inner);
    ignoring.SetIgnoreParentGroups(true);
    UI::CanvasGroup& blocking = group(outer);
    blocking.SetBlocksRaycasts(false);
    // The walk up from the graphic meets the ignoring group on Inner first and consults no group
    // above it, so the blocking one on Outer has no say.
    EXPECT_TRUE(graphic->PassesRaycastFilters(Vector2 { 5.0f, 5.0f }, nullptr));

    // This group sits on the graphic itself, so it is met before the one on Inner and its refusal
    // counts.
    UI::CanvasGroup& between = group(graphic->get_gameObject());
    between.SetBlocksRaycasts(false);
    EXPECT_FALSE(graphic->PassesRaycastFilters(Vector2 { 5.0f, 5.0f }, nullptr));
}

TEST_F(UiGraphicTest, RegistryKeepsEachGraphicOncePerCanvasAndForgetsEmptyCanvases)
{
    VorelEngine::Canvas* canvas = MakeCanvas("Canvas");
    PlainGraphic* graphic = MakeGraphic("Graphic", canvas->get_gameObject());
    // The graphic registered itself when it was enabled, so this is a second registration and the
    // count must stay at 1.
    UiGraphicRegistry::AddGraphic(canvas, graphic);
    UiGraphicRegistry::GraphicSet* graphics = UiGraphicRegistry::GraphicsOf(canvas);
    ASSERT_EQ(graphics->get_Count(), 1);
    EXPECT_EQ(graphics->get_Item(0), static_cast<OrvaneObject*>(graphic));

    UiGraphicRegistry::AddGraphic(nullptr, graphic);
    graphic->set_enabled(false);
    // Compares pointers, not counts: a set that was emptied but kept in the dictionary would also
    // have count 0, but it would not be s_NoGraphics.
    EXPECT_EQ(UiGraphicRegistry::GraphicsOf(canvas), UiGraphicRegistry::s_NoGraphics);
    EXPECT_EQ(UiGraphicRegistry::s_NoGraphics->get_Count(), 0);
    graphic->set_enabled(true);
    // Enabling alone registers the graphic again, in a newly made set, because the canvas's entry
    // was dropped above.
    EXPECT_EQ(UiGraphicRegistry::GraphicsOf(canvas)->get_Count(), 1);
}
}
