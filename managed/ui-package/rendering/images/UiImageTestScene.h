#pragma once
// The scene of the image tests: the graphic test scene plus sprites over textures built in memory
// (with borders, padding, packing and alpha-split textures as a test asks) and images under a canvas.
#include <vector>

#include "Runtime/Math/Geometry/Rect.h"
#include "Runtime/Math/Vector4f.h"
#include "managed/ui-package/rendering/UiGraphicTestScene.h"
#include "managed/ui-package/rendering/images/UiImage.h"

class Sprite;
class Texture2D;

namespace UiGraphicTests
{
class UiImageTestScene : public UiGraphicTestScene
{
protected:
    void TearDown() override;

    // A readable RGBA texture whose left half is transparent and right half opaque.
    ::Texture2D* MakeTexture(int32_t width, int32_t height);
    // A sprite over the whole rectangle of the texture (none: the sprite waits for its atlas).
    ::Sprite* MakeNativeSprite(::Texture2D* texture, const Rectf& rect, const Vector4f& border = Vector4f(0, 0, 0, 0), float pixelsPerUnit = 100.0f);
    VorelEngine::Sprite* MakeSprite(::Texture2D* texture, const Rectf& rect, const Vector4f& border = Vector4f(0, 0, 0, 0), float pixelsPerUnit = 100.0f);
    static VorelEngine::Sprite* Wrap(::Sprite* sprite);
    // An element with a canvas renderer and an image.
    VorelEngine::UI::UiImage* MakeImage(VorelEngine::GameObject* parent, float width, float height);
    // The geometry the image builds now: positions and first texture coordinates, per vertex.
    struct Geometry
    {
        std::vector<VorelEngine::Vector3> positions;
        std::vector<VorelEngine::Vector2> uvs;
        int32_t indices = 0;
    };
    static Geometry Build(VorelEngine::UI::UiGraphic* graphic);

private:
    std::vector<int32_t> m_Natives;  // instance ids of the textures and sprites made here
};
}
