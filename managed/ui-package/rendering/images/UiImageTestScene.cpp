/*
 * Builds the native textures and sprites that image tests draw, gives them managed wrappers and
 * puts images on canvas elements. Each native object is noted by instance id when it is made, and
 * TearDown destroys those that are left. Build then turns a graphic into plain lists that a test
 * can compare.
 */
#include "managed/ui-package/rendering/images/UiImageTestScene.h"

#include "Runtime/Graphics/Sprites/SpriteFrame.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Math/Color/PackedColorRGBA.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "managed/engine-api/sprites/Sprite.h"
#include "managed/engine-api/ui/CanvasRenderer.h"
#include "managed/ui-package/rendering/VertexHelper.h"

namespace UiGraphicTests
{
void UiImageTestScene::TearDown()
{
    // Scene objects go first, so no image still refers to a sprite or texture when that is
    // destroyed. The base class cleans up last.
    DestroyObjects();
    for (int32_t id : m_Natives)
    {
        // Ids are kept instead of pointers because a test may already have destroyed an object;
        // its id then finds nothing and is skipped.
        if (::Object* object = ::Object::IDToPointer(id))
            ::Object::DestroySingleObject(object);
    }
    m_Natives.clear();
    UiGraphicTestScene::TearDown();
}

::Texture2D* UiImageTestScene::MakeTexture(int32_t width, int32_t height)
{
    auto* texture = static_cast<::Texture2D*>(
        ::Object::Produce(&::Texture2D::s_TypeRecord, &::Texture2D::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault));
    m_Natives.push_back(texture->GetInstanceID());
    // The unreadable-texture test looks for this name in the logged error.
    texture->SetName("Half");
    texture->InitTexture(width, height, kTexFormatRGBA32);
    std::vector<PackedColorRGBA> pixels(static_cast<size_t>(width * height));
    // With a width of 16, columns 0 to 7 get alpha 0 and columns 8 to 15 get 255. Colour is white
    // throughout, so only alpha tells the halves apart.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y * width + x)] = PackedColorRGBA(255, 255, 255, x < width / 2 ? 0 : 255);
    texture->SetPixels32(0, pixels.data(), width * height);
    // Alpha hit tests read pixels back, so the texture starts readable; a test can switch this off
    // later.
    texture->SetIsReadable(true);
    return texture;
}

::Sprite* UiImageTestScene::MakeNativeSprite(::Texture2D* texture, const Rectf& rect, const Vector4f& border, float pixelsPerUnit)
{
    auto* sprite = static_cast<::Sprite*>(::Object::Produce(&::Sprite::s_TypeRecord, &::Sprite::s_TypeRecord, 0, kMemSprites, kCreateObjectDefault));
    m_Natives.push_back(sprite->GetInstanceID());
    sprite->m_Rect = rect;
    sprite->m_Border = border;
    sprite->m_PixelsToUnits = pixelsPerUnit;
    // A null texture is allowed and makes a sprite that waits for an atlas.
    sprite->GetRenderData().texture = texture;
    sprite->GetRenderData().textureRect = rect;
    return sprite;
}

VorelEngine::Sprite* UiImageTestScene::MakeSprite(::Texture2D* texture, const Rectf& rect, const Vector4f& border, float pixelsPerUnit)
{
    return Wrap(MakeNativeSprite(texture, rect, border, pixelsPerUnit));
}

// One native sprite keeps one wrapper, so tests may wrap it again and compare pointers.
VorelEngine::Sprite* UiImageTestScene::Wrap(::Sprite* sprite) { return reinterpret_cast<VorelEngine::Sprite*>(GetOrCreateScriptingWrapper(sprite)); }

VorelEngine::UI::UiImage* UiImageTestScene::MakeImage(VorelEngine::GameObject* parent, float width, float height)
{
    // The tile limit test matches the name "Image" in its error. A null parent gives an image
    // without a canvas.
    VorelEngine::GameObject* object = MakeElement("Image", parent, width, height);
    Add<VorelEngine::CanvasRenderer>(object);
    return Add<VorelEngine::UI::UiImage>(object);
}

UiImageTestScene::Geometry UiImageTestScene::Build(VorelEngine::UI::UiGraphic* graphic)
{
    // The helper is shared scratch storage, so its contents are copied out and a Geometry stays
    // valid after the next Build. Calling OnPopulateMesh directly leaves out the effects on the
    // object.
    VorelEngine::UI::VertexHelper* vertices = VorelEngine::UI::UiGraphic::ScratchVertices();
    graphic->OnPopulateMesh(vertices);
    Geometry geometry;
    for (int32_t i = 0; i < vertices->get_VertexCount(); ++i)
    {
        geometry.positions.push_back(vertices->m_PosStream->get_Item(i));
        geometry.uvs.push_back(vertices->m_TexStream0->get_Item(i));
    }
    geometry.indices = vertices->get_IndexCount();
    return geometry;
}
}
