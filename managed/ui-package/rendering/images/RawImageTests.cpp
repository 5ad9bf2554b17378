/*
 * Checks RawImage on a small canvas: the fallback to the white texture, and how the coordinate
 * rectangle drives texture coordinates and content size. Build returns the generated quad, whose
 * vertex 0 is the bottom left corner and vertex 2 the top right, so these two show both ends of
 * each range.
 */
#include "managed/ui-package/rendering/images/RawImage.h"

#include <gtest/gtest.h>

#include "Runtime/Graphics/Textures/BuiltinTextures.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "managed/engine-api/core/RectTransform.h"
#include "managed/engine-api/textures/Texture2D.h"
#include "managed/ui-package/rendering/images/UiImageTestScene.h"

namespace
{
using VorelEngine::Rect;
using VorelEngine::Vector2;
using VorelEngine::UI::RawImage;

class RawImageTest : public UiGraphicTests::UiImageTestScene
{
protected:
    RawImage* MakeRawImage(float width, float height)
    {
        VorelEngine::GameObject* object = MakeElement("Raw", MakeCanvas("Canvas")->get_gameObject(), width, height);
        Add<VorelEngine::CanvasRenderer>(object);
        return Add<RawImage>(object);
    }
    VorelEngine::Texture2D* MakeManagedTexture(int32_t width, int32_t height)
    {
        // The tests need the managed object that belongs to the native texture.
        return reinterpret_cast<VorelEngine::Texture2D*>(GetOrCreateScriptingWrapper(MakeTexture(width, height)));
    }
};

TEST_F(RawImageTest, WithoutTextureTheWhiteTextureIsDrawn)
{
    // The white texture must exist before the image asks for it.
    CreateBuiltinTextures();
    RawImage* image = MakeRawImage(20.0f, 10.0f);
    VorelEngine::Texture* white = VorelEngine::Texture2D::get_whiteTexture();
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(image->GetMainTexture(), white);
    const Geometry quad = Build(image);
    ASSERT_EQ(quad.positions.size(), 4u);
    EXPECT_EQ(quad.uvs[2].x, 1.0f);
    EXPECT_EQ(quad.indices, 6);
    // The objects go first, while the built-in textures they draw with still exist.
    DestroyObjects();
    CleanupBuiltinTextures();
}

TEST_F(RawImageTest, TheCoordinateRectangleSelectsThePartDrawnAndSizesTheContent)
{
    RawImage* image = MakeRawImage(20.0f, 10.0f);
    VorelEngine::Texture2D* texture = MakeManagedTexture(256, 128);
    image->SetSourceTexture(texture);
    // Clears the flags set by the first assignment, so the repeat is tested alone.
    RunPass();
    image->SetSourceTexture(texture);
    EXPECT_FALSE(image->m_GeometryStale || image->m_MaterialStale) << "the same texture changes nothing";

    image->SetTexCoordRect(Rect { 0.5f, 0.0f, 0.5f, 1.0f });
    EXPECT_TRUE(image->m_GeometryStale);
    const Geometry right = Build(image);
    ASSERT_EQ(right.positions.size(), 4u);
    EXPECT_EQ(right.positions[0].x, -10.0f);
    EXPECT_EQ(right.positions[2].x, 10.0f);
    // The left edge is the rectangle's x, 0.5; the right is 0.5 + 0.5 = 1. The quad keeps its full
    // width.
    EXPECT_EQ(right.uvs[0].x, 0.5f);
    EXPECT_EQ(right.uvs[2].x, 1.0f);

    VorelEngine::RectTransform* rect = image->GetOwnRect();
    // Spread the anchors first, so that their collapse can be seen below.
    rect->set_anchorMax(Vector2 { 1.0f, 1.0f });
    image->SizeToContent();
    // 256 * 0.5 = 128 wide and 128 * 1 = 128 high.
    EXPECT_EQ(rect->get_sizeDelta().x, 128.0f);
    EXPECT_EQ(rect->get_sizeDelta().y, 128.0f);
    EXPECT_EQ(rect->get_anchorMax().x, rect->get_anchorMin().x);

    // The far edges are -1 + 3 = 2 and 0 + 2 = 2.
    image->SetTexCoordRect(Rect { -1.0f, 0.0f, 3.0f, 2.0f });
    const Geometry outside = Build(image);
    EXPECT_EQ(outside.uvs[0].x, -1.0f) << "coordinates outside 0 to 1 pass unchanged";
    EXPECT_EQ(outside.uvs[2].x, 2.0f);
    EXPECT_EQ(outside.uvs[2].y, 2.0f);
}
}
