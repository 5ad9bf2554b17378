/*
 * Tests stencil masks, the stencil material cache and rectangle masks on a small canvas scene. A
 * test builds nested elements, runs a pass, then reads the results from the managed fields or from
 * the native material and renderer behind them. The stencil tests compare six shader values per
 * material, and the cache tests count entries and references. The rectangle tests look at the
 * combined rectangle and the renderer's cull flag.
 */
#include "managed/ui-package/rendering/masking/Mask.h"

#include <gtest/gtest.h>

#include <vector>

#include "Platform/ManagedRuntime/Memory/OrvaneCollector.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Content/Shaders/UIDefaultShaderNames.h"
#include "managed/engine-api/graphics/Material.h"
#include "managed/ui-package/rendering/masking/RectMask2D.h"
#include "managed/ui-package/rendering/UiGraphicTestScene.h"
#include "managed/ui-package/rendering/masking/UiStencilMaterialCache.h"

namespace
{
using UiGraphicTests::PlainGraphic;
using VorelEngine::Material;
using VorelEngine::Rect;
using VorelEngine::Vector2;
using VorelEngine::UI::Mask;
using VorelEngine::UI::UiStencilMaterialCache;

// reference, operation, comparison, read mask, write mask, colour mask
using StencilValues = std::vector<int32_t>;

// Adds a base material with stencil properties to the graphic scene. Sharing one base among the
// elements matters, as cache entries are variants of a base material.
class MaskTest : public UiGraphicTests::UiGraphicTestScene
{
protected:
    void SetUp() override
    {
        // The scene has to be set up first, because building the base material already creates
        // managed objects.
        UiGraphicTestScene::SetUp();
        base = StencilBase("Base");
    }

    // A material whose shader declares the stencil properties, as "UI/Default" does.
    static Material* StencilBase(const char* name)
    {
        auto* material = OrvaneNew<Material>();
        material->ctor(VorelEngine::Canvas::GetDefaultCanvasMaterial());
        material->set_name(OrvaneNewString(name));
        // Gives the copy a value for each stencil property, starting from 0, so that variants have
        // something to override.
        for (const char* property : UI::kStencilPropertyNames)
            material->SetInt(OrvaneNewString(property), 0);
        return material;
    }

    // Reads from the native material rather than the managed wrapper, so the test sees the values
    // that rendering uses. The result follows the order of kStencilPropertyNames, which the
    // expected lists rely on.
    static StencilValues ValuesOf(Material* material)
    {
        ::Material* native = static_cast<::Material*>(material->m_CachedPtr);
        StencilValues values;
        for (const char* property : UI::kStencilPropertyNames)
        {
            FastPropertyName id;
            id.Init(property);
            values.push_back(static_cast<int32_t>(native->GetFloat(id.index)));
        }
        return values;
    }

    // A masking element with its graphic drawn in the base material, under the parent.
    Mask* MakeMask(const char* name, VorelEngine::GameObject* parent)
    {
        // The graphic comes first because the mask looks for one on its own object as soon as it
        // is enabled.
        PlainGraphic* graphic = MakeGraphic(name, parent, 50.0f, 50.0f);
        graphic->SetMaterial(base);
        return Add<Mask>(graphic->get_gameObject());
    }

    static PlainGraphic* GraphicOf(Mask* mask) { return static_cast<PlainGraphic*>(mask->OwnGraphic()); }
    static UI::CanvasRenderer& NativeRenderer(VorelEngine::UI::UiGraphic* graphic)
    {
        return *static_cast<UI::CanvasRenderer*>(graphic->GetUiRenderer()->m_CachedPtr);
    }

    Material* base = nullptr;
};

// Covers two nested masks with one plain child under each, which shows the write, clear and test
// values for depths 0 and 1.
TEST_F(MaskTest, NestedMasksWriteOneBitPerLevelAndTheirChildrenTestAllBitsAbove)
{
    VorelEngine::Canvas* canvas = MakeCanvas("Canvas");
    Mask* outer = MakeMask("Outer", canvas->get_gameObject());
    Mask* inner = MakeMask("Inner", outer->get_gameObject());
    PlainGraphic* underOuter = MakeGraphic("UnderOuter", outer->get_gameObject());
    PlainGraphic* underInner = MakeGraphic("UnderInner", inner->get_gameObject());
    underOuter->SetMaterial(base);
    underInner->SetMaterial(base);
    RunPass();

    // Outer mask at depth 0: reference 1, replace (2), always (8), full read and write masks, all
    // four colour channels (15). Its clearing variant below differs in the operation, zero (1),
    // and in the colour mask 0.
    EXPECT_EQ(ValuesOf(GraphicOf(outer)->GetRenderMaterial()), (StencilValues { 1, 2, 8, 255, 255, 15 }));
    EXPECT_EQ(ValuesOf(outer->m_ClearMaterial), (StencilValues { 1, 1, 8, 255, 255, 0 }));
    // A child of the outer mask draws where bit 1 is set: comparison equal (3) with read mask 1.
    // Write mask 0 means it cannot alter the stencil.
    EXPECT_EQ(ValuesOf(underOuter->GetRenderMaterial()), (StencilValues { 1, 0, 3, 1, 0, 15 }));
    // Inner mask at depth 1: bit 2, below 1, levels 3. It writes 3 where the lowest bit is 1, and
    // its clearing variant puts 1 back through write mask 3.
    EXPECT_EQ(ValuesOf(GraphicOf(inner)->GetRenderMaterial()), (StencilValues { 3, 2, 3, 1, 3, 15 }));
    EXPECT_EQ(ValuesOf(inner->m_ClearMaterial), (StencilValues { 1, 2, 3, 1, 3, 0 }));
    // Under both masks the reference and read mask are 3, so both bits must be set.
    EXPECT_EQ(ValuesOf(underInner->GetRenderMaterial()), (StencilValues { 3, 0, 3, 3, 0, 15 }));
    EXPECT_EQ(NativeRenderer(GraphicOf(inner)).GetPopMaterialCount(), 1);

    // Hiding the mask graphic writes the same stencil without colour.
    outer->SetDrawsMaskGraphic(false);
    EXPECT_EQ(ValuesOf(GraphicOf(outer)->GetRenderMaterial()), (StencilValues { 1, 2, 8, 255, 255, 0 }));
}

TEST_F(MaskTest, TheNinthLevelLogsAndDrawsWithTheBaseMaterial)
{
    VorelEngine::GameObject* parent = MakeCanvas("Canvas")->get_gameObject();
    Mask* mask = nullptr;
    // The bound is inclusive: levels 0 to 8 make nine nested masks, and the last has depth 8, the
    // first one refused.
    for (int level = 0; level <= Mask::kMaxDepth; ++level)
    {
        mask = MakeMask("Level", parent);
        parent = mask->get_gameObject();
    }
    // Created after the hierarchy is built, so only the direct call below can add to the count of
    // one message.
    LogRecorder log;
    EXPECT_EQ(mask->ModifyRenderMaterial(base), base);
    EXPECT_EQ(log.WithPrefix("Stencil masks nest at most 8").size(), 1u);
}

// Checks the cache's reference counting: two equal requests give one entry with count 2, the first
// release keeps it and the second removes it.
TEST_F(MaskTest, EqualRequestsShareOneCopyUntilTheLastRelease)
{
    Material* first = UiStencilMaterialCache::Acquire(base, 1, VorelEngine::UI::StencilKeep, VorelEngine::UI::CompareEqual, 15, 1, 0);
    Material* second = UiStencilMaterialCache::Acquire(base, 1, VorelEngine::UI::StencilKeep, VorelEngine::UI::CompareEqual, 15, 1, 0);
    ASSERT_EQ(first, second);
    ASSERT_EQ(UiStencilMaterialCache::EntryCount(), 1);
    EXPECT_EQ(static_cast<VorelEngine::UI::UiStencilCacheEntry*>(UiStencilMaterialCache::s_Entries->get_Item(0))->m_RefCount, 2);
    UiStencilMaterialCache::Release(first);
    EXPECT_EQ(UiStencilMaterialCache::EntryCount(), 1);
    UiStencilMaterialCache::Release(second);
    EXPECT_EQ(UiStencilMaterialCache::EntryCount(), 0);

    // No stencil and every channel: the base itself, nothing held.
    EXPECT_EQ(UiStencilMaterialCache::Acquire(base, 0, VorelEngine::UI::StencilKeep, VorelEngine::UI::CompareAlways, 15), base);
    EXPECT_EQ(UiStencilMaterialCache::EntryCount(), 0);
}

// A graphic under a mask holds its own cache reference, which has to go back when the graphic is
// disabled and not only when it is destroyed.
TEST_F(MaskTest, DisablingAMaskableGraphicGivesItsVariantBack)
{
    VorelEngine::Canvas* canvas = MakeCanvas("Canvas");
    Mask* mask = MakeMask("Mask", canvas->get_gameObject());
    PlainGraphic* child = MakeGraphic("Child", mask->get_gameObject());
    child->SetMaterial(base);
    RunPass();
    ASSERT_NE(child->m_StencilMaterial, nullptr);
    // The count also includes the mask's own variants, so the test compares with it instead of
    // expecting an empty cache.
    const int32_t held = UiStencilMaterialCache::EntryCount();
    child->set_enabled(false);
    EXPECT_EQ(child->m_StencilMaterial, nullptr);
    EXPECT_EQ(UiStencilMaterialCache::EntryCount(), held - 1);
}

// Adds rectangle masks placed by local position, and reads the cull flag from the native renderer.
class RectMaskTest : public MaskTest
{
protected:
    VorelEngine::UI::RectMask2D* MakeRectMask(const char* name, VorelEngine::GameObject* parent, float width, float height, Vector2 position)
    {
        VorelEngine::GameObject* object = MakeElement(name, parent, width, height);
        object->get_transform()->set_localPosition(VorelEngine::Vector3 { position.x, position.y, 0.0f });
        return Add<VorelEngine::UI::RectMask2D>(object);
    }
    static bool Culled(PlainGraphic* graphic) { return NativeRenderer(graphic).GetCull(); }
};

TEST_F(RectMaskTest, NestedMasksClipToTheirIntersectionAndDisjointOnesCullAll)
{
    VorelEngine::Canvas* canvas = MakeCanvas("Canvas");
    auto* outer = MakeRectMask("Outer", canvas->get_gameObject(), 40.0f, 40.0f, Vector2 { 0.0f, 0.0f });
    auto* inner = MakeRectMask("Inner", outer->get_gameObject(), 40.0f, 40.0f, Vector2 { 10.0f, 10.0f });
    PlainGraphic* graphic = MakeGraphic("Graphic", inner->get_gameObject(), 4.0f, 4.0f);
    RunPass();
    // The outer mask spans -20 to 20 on both axes and the inner one, shifted by 10, spans -10 to
    // 30. They share -10 to 20, which as position and size is -10, -10, 30, 30.
    EXPECT_EQ(inner->m_LastClipRect, (Rect { -10.0f, -10.0f, 30.0f, 30.0f }));
    EXPECT_FALSE(Culled(graphic));

    // At x 60 the inner mask spans 40 to 80, clear of the outer one's right edge at 20, so nothing
    // is left to draw.
    inner->get_transform()->set_localPosition(VorelEngine::Vector3 { 60.0f, 0.0f, 0.0f });
    RunPass();
    EXPECT_TRUE(Culled(graphic));
}

TEST_F(RectMaskTest, AMaskOutsideTheScreenCanvasCullsWithTheZeroRectangle)
{
    VorelEngine::Canvas* canvas = MakeCanvas("Canvas");
    // The mask spans 495 to 505 on both axes, beyond the root canvas's rectangle.
    auto* mask = MakeRectMask("Mask", canvas->get_gameObject(), 10.0f, 10.0f, Vector2 { 500.0f, 500.0f });
    PlainGraphic* graphic = MakeGraphic("Graphic", mask->get_gameObject(), 4.0f, 4.0f);
    RunPass();
    EXPECT_TRUE(Culled(graphic));
    // Rectangle clipping stays on even here: the zero rectangle goes to the cull call only, while
    // the clip call still gets the real one.
    EXPECT_TRUE(NativeRenderer(graphic).HasRectClipping());
}

TEST_F(RectMaskTest, AnUnmovedGraphicUnderAnUnchangedRectangleIsNotCulledAgain)
{
    VorelEngine::Canvas* canvas = MakeCanvas("Canvas");
    auto* mask = MakeRectMask("Mask", canvas->get_gameObject(), 20.0f, 20.0f, Vector2 { 0.0f, 0.0f });
    PlainGraphic* graphic = MakeGraphic("Graphic", mask->get_gameObject(), 4.0f, 4.0f);
    RunPass();
    // The second pass lets the scene settle, so that the allocation check measures a pass with an
    // unchanged rectangle.
    RunPass();
    ASSERT_FALSE(Culled(graphic));
    // A pass with nothing changed allocates nothing on the managed heap.
    const uint64_t before = OrvaneThreadAllocationCount();
    mask->ApplyClipping();
    EXPECT_EQ(OrvaneThreadAllocationCount(), before);
    // Culled behind the mask's back: an unmoved graphic keeps that state, a moved one is culled again.
    graphic->GetUiRenderer()->set_cull(true);
    RunPass();
    EXPECT_TRUE(Culled(graphic));
    // Moving by 1 keeps the 4-unit graphic inside the 20-unit mask, so the fresh cull test must
    // show it again.
    graphic->get_transform()->set_localPosition(VorelEngine::Vector3 { 1.0f, 0.0f, 0.0f });
    RunPass();
    EXPECT_FALSE(Culled(graphic));
}
}
