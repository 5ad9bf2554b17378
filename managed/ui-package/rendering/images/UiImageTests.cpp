/*
 * Checks what an image stores, reports and accepts, apart from the shape of its mesh. The tests
 * cover setters and their stale flag, preferred sizes, repair of loaded fill settings, the choice
 * of sprite and material, alpha hit testing and the list of images waiting for an atlas. Several
 * run a pass first to clear the stale flag, so that a later check sees only the change under test.
 * The waiting list and the flag for its atlas hook are static and outlive a test, so the atlas
 * test resets both before it starts.
 */
#include "managed/ui-package/rendering/images/UiImage.h"

#include <gtest/gtest.h>

#include <string>

#include "Modules/JSONSerialize/JsonUtility.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/Graphics/Sprites/SpriteFrame.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Testing/LogRecorder.h"
#include "managed/engine-api/core/RectTransform.h"
#include "managed/engine-api/graphics/Material.h"
#include "managed/engine-api/sprites/Sprite.h"
#include "managed/engine-api/sprites/SpriteAtlasManager.h"
#include "managed/engine-api/textures/Texture2D.h"
#include "managed/engine-api/ui/Canvas.h"
#include "managed/ui-package/rendering/images/UiImageTestScene.h"

namespace
{
using VorelEngine::Vector2;
using VorelEngine::Vector3;
using VorelEngine::UI::ImageFillShape;
using VorelEngine::UI::UiImage;
using VorelEngine::RectTransform;
using namespace VorelEngine::UI;

class UiImageTest : public UiGraphicTests::UiImageTestScene
{
protected:
    // The screen point at fractions (0 to 1) of the image's rectangle; the canvas is an overlay,
    // where screen and world coincide.
    static Vector2 ScreenPointAt(UiImage* image, float fx, float fy)
    {
        // Corner 0 is the lower left and corner 2 the upper right, so two of the four are enough
        // to interpolate between for a rectangle that is not rotated.
        OrvaneArrayOf<Vector3>* corners = OrvaneNewArrayOf<Vector3>(4);
        image->GetOwnRect()->GetWorldCorners(corners);
        const Vector3 low = corners->Elements()[0];
        const Vector3 high = corners->Elements()[2];
        return Vector2 { low.x + (high.x - low.x) * fx, low.y + (high.y - low.y) * fy };
    }

    // Counts entries instead of stopping at the first, so an image listed twice shows up as 2.
    static int32_t Waiting(UiImage* image)
    {
        int32_t count = 0;
        for (int32_t i = 0; i < UiImage::s_AwaitingAtlas->get_Count(); ++i)
            count += UiImage::s_AwaitingAtlas->get_Item(i) == image ? 1 : 0;
        return count;
    }
};

TEST_F(UiImageTest, SettersStoreOnlyRealChanges)
{
    UiImage* image = MakeImage(MakeCanvas("Canvas")->get_gameObject(), 20.0f, 20.0f);
    // The pass clears the stale flag that creating the image set.
    RunPass();
    image->SetFillFraction(1.5f);
    EXPECT_EQ(image->GetFillFraction(), 1.0f);
    EXPECT_FALSE(image->m_GeometryStale) << "1.5 clamps to the stored 1";
    image->SetFillFraction(0.25f);
    EXPECT_TRUE(image->m_GeometryStale);
    RunPass();
    // Storing the same value again after a pass must not cause a rebuild.
    image->SetFillFraction(0.25f);
    EXPECT_FALSE(image->m_GeometryStale);

    image->SetFillStart(2);
    // This is the shape a new image already has, so the call changes nothing and the start of 2
    // survives.
    image->SetFillShape(FillSweep360);
    EXPECT_EQ(image->GetFillStart(), 2) << "the same shape keeps its origin";
    // A start of 2 is also valid for a 180 degree sweep, as the loading test shows, so the 0 comes
    // from the change of shape and not from a range check.
    image->SetFillShape(FillSweep180);
    EXPECT_EQ(image->GetFillStart(), 0);

    // The two thresholds are complements: 1 - 0.25 = 0.75. Both values are exact in binary, so
    // plain equality works.
    image->set_eventAlphaThreshold(0.25f);
    EXPECT_EQ(image->get_alphaHitTestMinimumThreshold(), 0.75f);
    EXPECT_EQ(image->get_eventAlphaThreshold(), 0.25f);
}

TEST_F(UiImageTest, SizesFollowTheSpritePixelsPerUnitAndTheCanvas)
{
    // No parent means no canvas, which exercises the fallback reference value.
    UiImage* loose = MakeImage(nullptr, 10.0f, 10.0f);
    EXPECT_EQ(loose->GetPixelsPerUnitRatio(), 1.0f);
    EXPECT_EQ(loose->get_IdealWidth(), 0.0f) << "no sprite, no preferred size";
    // 200 pixels per unit over the reference of 100 gives 2, so the 64 x 32 sprite prefers 32 x
    // 16.
    loose->SetBaseSprite(MakeSprite(MakeTexture(64, 32), Rectf(0, 0, 64, 32), Vector4f(4, 2, 6, 8), 200.0f));
    EXPECT_EQ(loose->GetPixelsPerUnitRatio(), 2.0f) << "without a canvas the reference is 100";
    EXPECT_EQ(loose->get_IdealWidth(), 32.0f);
    EXPECT_EQ(loose->get_IdealHeight(), 16.0f);
    loose->SetImageMode(DrawNineSlice);
    // Left and right borders give (4 + 6) / 2 = 5, and bottom and top give (2 + 8) / 2 = 5. Uneven
    // borders would expose a mix-up of sides.
    EXPECT_EQ(loose->get_IdealWidth(), 5.0f) << "sliced: the borders only";
    EXPECT_EQ(loose->get_IdealHeight(), 5.0f);
    EXPECT_EQ(loose->get_LeastWidth(), 0.0f);
    EXPECT_EQ(loose->get_StretchHeight(), -1.0f);

    UiImage* image = MakeImage(MakeCanvas("Canvas")->get_gameObject(), 10.0f, 10.0f);
    image->SetBaseSprite(loose->GetBaseSprite());
    image->GetCanvas()->set_referencePixelsPerUnit(50.0f);
    // The same sprite under a reference of 50 gives 200 / 50 = 4, hence the 16 x 8 size at the
    // end.
    EXPECT_EQ(image->GetPixelsPerUnitRatio(), 4.0f);
    RectTransform* rect = image->GetOwnRect();
    // Anchors set apart make the size depend on the parent. SizeToContent has to bring the upper
    // anchor onto the lower one, so that sizeDelta becomes the size itself.
    rect->set_anchorMin(Vector2 { 0.25f, 0.25f });
    rect->set_anchorMax(Vector2 { 0.75f, 0.75f });
    image->SizeToContent();
    EXPECT_EQ(rect->get_anchorMax().x, 0.25f);
    EXPECT_EQ(rect->get_sizeDelta().x, 16.0f);
    EXPECT_EQ(rect->get_sizeDelta().y, 8.0f);
}

TEST_F(UiImageTest, LoadingRepairsFillSettings)
{
    struct Case
    {
        ImageFillShape shape;
        int32_t start;
        int32_t repaired;
    };
    // A start that does not suit its shape goes back to 0, not to the nearest valid value: 4 on a
    // full circle becomes 0, not 3. Linear fills accept 1 but not 2, while a 180 degree sweep
    // accepts 2.
    const Case cases[] = {
        { FillLinearY, 2, 0 }, { FillSweep180, 2, 2 }, { FillLinearX, 1, 1 }, { FillSweep360, 4, 0 }, { FillSweep90, -1, 0 },
    };
    UiImage* image = MakeImage(nullptr, 10.0f, 10.0f);
    for (const Case& test : cases)
    {
        // Fields are written directly, as loading does, because SetFillFraction would clamp 1.5
        // before the repair could see it. They are set anew for each case since the repair
        // overwrites them.
        image->m_FillShape = test.shape;
        image->m_FillStart = test.start;
        image->m_FillFraction = 1.5f;
        image->OnAfterDeserialize();
        EXPECT_EQ(image->m_FillStart, test.repaired) << test.shape << " " << test.start;
        EXPECT_EQ(image->m_FillFraction, 1.0f);
    }
}

TEST_F(UiImageTest, StoredFieldsSaveAndLoadWithTheFillRepaired)
{
    UiImage* image = MakeImage(MakeCanvas("Canvas")->get_gameObject(), 10.0f, 10.0f);
    image->SetImageMode(DrawTiled);
    image->set_alphaHitTestMinimumThreshold(0.5f);
    const std::string saved = ::JsonUtility::ToJsonInternal(reinterpret_cast<ScriptingObjectPtr>(image), false).c_str();
    // The mode is saved as its number, so reordering the enumeration would change the meaning of
    // saved data.
    EXPECT_NE(saved.find("\"m_ImageMode\":2"), std::string::npos) << saved;
    // The hit threshold was set above, yet its field must stay out of the saved text.
    EXPECT_EQ(saved.find("m_HitAlphaFloor"), std::string::npos) << saved;

    ::Sprite* sprite = MakeNativeSprite(MakeTexture(16, 16), Rectf(0, 0, 16, 16));
    // The sprite is referred to by instance id. Shape 1 is the vertical linear fill, for which a
    // start of 2 is out of range.
    std::string text = "{\"m_BaseSprite\":{\"m_FileID\":" + std::to_string(sprite->GetInstanceID()) + "},\"m_FillShape\":1,\"m_FillStart\":2}";
    core::string error;
    ::JsonUtility::OverwriteObjectFromJson(text.data(), reinterpret_cast<ScriptingObjectPtr>(image), error);
    EXPECT_TRUE(error.empty()) << error.c_str();
    EXPECT_EQ(image->GetBaseSprite(), Wrap(sprite));
    EXPECT_EQ(image->GetFillShape(), FillLinearY);
    // Proves that loading from text runs the same repair that the previous test calls by hand.
    EXPECT_EQ(image->GetFillStart(), 0) << "an origin of 2 is repaired for a linear fill";
}

TEST_F(UiImageTest, ReplacementSpriteAndAlphaSplitTextureChooseWhatIsDrawn)
{
    UiImage* image = MakeImage(MakeCanvas("Canvas")->get_gameObject(), 10.0f, 10.0f);
    ::Texture2D* texture = MakeTexture(16, 16);
    ::Sprite* split = MakeNativeSprite(texture, Rectf(0, 0, 16, 16));
    // A separate alpha texture is what makes the image choose the alpha-split material.
    split->GetRenderData().alphaTexture = MakeTexture(16, 16);
    VorelEngine::Sprite* base = Wrap(split);
    // Shares the colour texture but has no alpha texture, so a change of material can only come
    // from the sprite being shown.
    VorelEngine::Sprite* replacement = MakeSprite(texture, Rectf(0, 0, 8, 8));

    image->SetBaseSprite(base);
    EXPECT_EQ(image->GetReplacementSprite(), base) << "without a replacement the base sprite shows";
    EXPECT_EQ(image->GetMaterial(), UiImage::SplitAlphaMaterial());
    EXPECT_EQ(image->GetMaterial(), VorelEngine::Canvas::GetETC1SupportedCanvasMaterial());
    image->SetReplacementSprite(replacement);
    EXPECT_EQ(image->GetReplacementSprite(), replacement);
    // The material follows the sprite on display, not the base sprite, which still has its alpha
    // texture.
    EXPECT_EQ(image->GetMaterial(), image->GetDefaultMaterial());
    EXPECT_EQ(image->GetMainTexture(), static_cast<VorelEngine::Texture*>(replacement->get_texture()));

    auto* own = OrvaneNew<VorelEngine::Material>();
    own->ctor(VorelEngine::Canvas::GetDefaultCanvasMaterial());
    image->SetMaterial(own);
    // Removing the replacement shows the alpha-split sprite again, so the assigned material really
    // competes with the split one.
    image->SetReplacementSprite(nullptr);
    EXPECT_EQ(image->GetMaterial(), own) << "an assigned material wins over the alpha-split one";
}

TEST_F(UiImageTest, AlphaHitTestSamplesTheSpriteTexture)
{
    UiImage* image = MakeImage(MakeCanvas("Canvas")->get_gameObject(), 32.0f, 32.0f);
    image->SetBaseSprite(MakeSprite(MakeTexture(16, 16), Rectf(0, 0, 16, 16)));
    struct Case
    {
        float threshold;
        float fx;
        bool hit;
    };
    // The texture is transparent on its left half and opaque on its right half.
    const Case cases[] = {
        { 0.0f, 0.1f, true }, { -1.0f, 0.1f, true }, { 0.5f, 0.1f, false }, { 0.5f, 0.9f, true }, { 1.0f, 0.9f, true }, { 1.01f, 0.9f, false },
    };
    // Across 32 units, 0.1 falls at 3.2, which is texture column 1 with alpha 0, and 0.9 falls in
    // column 14 with alpha 1. A threshold of 0 or less accepts even transparent pixels. The
    // comparison includes equality, so 1.0 still accepts an opaque pixel while 1.01 rejects it.
    for (const Case& test : cases)
    {
        image->set_alphaHitTestMinimumThreshold(test.threshold);
        EXPECT_EQ(image->AcceptsHit(ScreenPointAt(image, test.fx, 0.5f), nullptr), test.hit) << test.threshold << " at " << test.fx;
    }
    // This sprite has no border, so the sliced mapping must find the same transparent column.
    image->SetImageMode(DrawNineSlice);
    image->set_alphaHitTestMinimumThreshold(0.5f);
    EXPECT_FALSE(image->AcceptsHit(ScreenPointAt(image, 0.1f, 0.5f), nullptr));
}

TEST_F(UiImageTest, AnUnreadableTextureHitsEverywhereWithOneErrorPerRaycast)
{
    UiImage* image = MakeImage(MakeCanvas("Canvas")->get_gameObject(), 32.0f, 32.0f);
    ::Texture2D* texture = MakeTexture(16, 16);
    image->SetBaseSprite(MakeSprite(texture, Rectf(0, 0, 16, 16)));
    image->set_alphaHitTestMinimumThreshold(0.5f);
    // Readability is taken away after the threshold is set, so the problem first appears during
    // the hit test.
    texture->SetIsReadable(false);
    LogRecorder log;
    // Both points lie on the transparent half, where a readable texture would refuse the hit, so
    // true can only come from the fallback.
    EXPECT_TRUE(image->AcceptsHit(ScreenPointAt(image, 0.1f, 0.5f), nullptr));
    EXPECT_TRUE(image->AcceptsHit(ScreenPointAt(image, 0.2f, 0.5f), nullptr));
    const auto errors = log.OfType(kLogTypeError);
    // Asserted, because the lines below index the first error.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].message.find("'Half' is not readable"), std::string::npos) << errors[0].message;
    // The error carries the image's id, so the log entry leads to the image and not to the
    // texture.
    EXPECT_EQ(errors[0].instanceID, static_cast<::Object*>(image->m_CachedPtr)->GetInstanceID());
}

TEST_F(UiImageTest, AWaitingImageIsListedOnceAndLeavesWhenDisabledDestroyedReboundOrBound)
{
    // The static list has to exist before the next line touches it, and no image has been made yet
    // in this test.
    OrvaneEnsureClassInitialized(OrvaneClassOf<UiImage>());
    UiImage::s_AwaitingAtlas->Clear();
    UiImage::s_AtlasHookInstalled = false;  // the fixture replaces the atlas listeners of each test
    VorelEngine::GameObject* canvas = MakeCanvas("Canvas")->get_gameObject();
    ::Sprite* pending = MakeNativeSprite(nullptr, Rectf(0, 0, 16, 16));
    // The key is what an atlas is matched by. This sprite uses 7 and the later one 8, so an atlas
    // can supply one without the other.
    pending->m_RenderDataKey.id = 7;
    VorelEngine::Sprite* textured = MakeSprite(MakeTexture(16, 16), Rectf(0, 0, 16, 16));

    UiImage* image = MakeImage(canvas, 10.0f, 10.0f);
    image->SetBaseSprite(Wrap(pending));
    // Switching off and on takes the image out of the list and puts it back, and the replacement
    // then offers the same waiting sprite a second time.
    image->set_enabled(false);
    image->set_enabled(true);
    image->SetReplacementSprite(Wrap(pending));
    EXPECT_EQ(Waiting(image), 1) << "listed once however often it is enabled or given the sprite";
    image->set_enabled(false);
    EXPECT_EQ(Waiting(image), 0);
    image->set_enabled(true);
    image->SetReplacementSprite(textured);
    EXPECT_EQ(Waiting(image), 0) << "a sprite with a texture needs no atlas";

    UiImage* destroyed = MakeImage(canvas, 10.0f, 10.0f);
    destroyed->SetBaseSprite(Wrap(pending));
    ASSERT_EQ(Waiting(destroyed), 1);
    VorelEngine::Object::DestroyImmediate(destroyed);
    // The pointer is only compared with the list entries here, not followed, so it can be used
    // after the object is destroyed.
    EXPECT_EQ(Waiting(destroyed), 0);

    UiImage* bound = MakeImage(canvas, 10.0f, 10.0f);
    bound->SetBaseSprite(Wrap(pending));
    ::Sprite* other = MakeNativeSprite(nullptr, Rectf(0, 0, 16, 16));
    other->m_RenderDataKey.id = 8;
    UiImage* unbound = MakeImage(canvas, 10.0f, 10.0f);
    unbound->SetBaseSprite(Wrap(other));
    // Clears the stale flags of both images, so the checks below see only the effect of the atlas.
    RunPass();
    // The atlas is not among the natives that TearDown destroys, so this test destroys it itself
    // at the end.
    auto* atlas = static_cast<::SpriteAtlas*>(::Object::Produce(&::SpriteAtlas::s_TypeRecord, &::SpriteAtlas::s_TypeRecord, 0, kMemSpriteAtlas, kCreateObjectDefault));
    // Empty data is enough, because the test checks only the matching by key and not what would be
    // drawn.
    atlas->AddPackedRenderData(pending->GetRenderDataKey(), SpriteAtlasData {});
    VorelEngine::U2D::SpriteAtlasManager::PostRegisteredAtlas(reinterpret_cast<VorelEngine::U2D::SpriteAtlas*>(GetOrCreateScriptingWrapper(atlas)));
    EXPECT_EQ(Waiting(bound), 0);
    EXPECT_TRUE(bound->m_GeometryStale) << "a bound image is drawn again";
    // Key 8 is not in the atlas, so this image keeps waiting and is not rebuilt for nothing.
    EXPECT_EQ(Waiting(unbound), 1);
    EXPECT_FALSE(unbound->m_GeometryStale);
    ::Object::DestroySingleObject(atlas);
}
}
