#pragma once
// The UI graphic that draws any texture, not only sprites, as one rectangle showing the part of
// the texture a rectangle of texture coordinates selects. Main thread only.
#include "managed/engine-api/math/Rect.h"
#include "managed/ui-package/rendering/UiMaskableGraphic.h"

namespace VorelEngine::UI
{
struct RawImage : UiMaskableGraphic
{
    Texture* m_SourceTexture;   // stored; may be null
    Rect m_TexCoordRect;        // stored; in normalised texture coordinates, passed on unchanged

    void ctor();

    Texture* SourceTexture() { return m_SourceTexture; }
    // Another texture rebuilds geometry and material; the same object does nothing.
    void SetSourceTexture(Texture* texture);
    Rect TexCoordRect() { return m_TexCoordRect; }
    void SetTexCoordRect(Rect value);

    // Graphic overrides: the texture, else the material's, else the white texture.
    Texture* RawGetMainTexture();
    // The texture's size times the coordinate rectangle's, rounded; anchors collapse to a point.
    void RawSizeToContent();
    void RawOnPopulateMesh(VertexHelper* vertices);
};
}
