/*
 * Draws a texture as one quad, with a rectangle of texture coordinates choosing the part shown.
 * The setters mark geometry, and for a new texture also material, as stale. The overrides for
 * texture, size and mesh are registered in UiGraphic's virtual slots. Sizing and mesh building
 * both ask GetMainTexture, so they agree on the fallback when no texture is assigned.
 */
#include "managed/ui-package/rendering/images/RawImage.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/EngineRecordWrappers.h"
#include "managed/engine-api/color/Color32.h"
#include "managed/engine-api/core/RectTransform.h"
#include "managed/engine-api/math/Mathf.h"
#include "managed/engine-api/textures/Texture.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/UiStoredFields.h"
#include "managed/ui-package/rendering/VertexHelper.h"

namespace
{
using VorelEngine::Object;

bool IsNull(Object* object) { return Object::op_Equality(object, nullptr); }
}

namespace VorelEngine::UI
{
void RawImage::ctor()
{
    // Starts with the whole texture, from (0, 0) to (1, 1).
    m_TexCoordRect = Rect { 0.0f, 0.0f, 1.0f, 1.0f };
    UiMaskableGraphic::ctor();
    SetOldMeshPath(false);
}

void RawImage::SetSourceTexture(Texture* texture)
{
    if (Object::op_Equality(m_SourceTexture, texture))
        return;
    m_SourceTexture = texture;
    // The geometry depends on the texture too, through its size and texel size.
    MarkGeometryStale();
    MarkMaterialStale();
}

void RawImage::SetTexCoordRect(Rect value)
{
    // An exact comparison, field by field, so even a tiny difference rebuilds the geometry.
    if (m_TexCoordRect.m_XMin == value.m_XMin && m_TexCoordRect.m_YMin == value.m_YMin && m_TexCoordRect.m_Width == value.m_Width
        && m_TexCoordRect.m_Height == value.m_Height)
        return;
    m_TexCoordRect = value;
    MarkGeometryStale();
}

Texture* RawImage::RawGetMainTexture()
{
    if (!IsNull(m_SourceTexture))
        return m_SourceTexture;
    return MaterialTextureOrBlank();
}

void RawImage::RawSizeToContent()
{
    Texture* texture = GetMainTexture();
    if (IsNull(texture))
        return;
    // A texture 256 wide with a coordinate width of 0.5 gives 128.
    const float width = Mathf::Round(static_cast<float>(texture->get_width()) * m_TexCoordRect.m_Width);
    const float height = Mathf::Round(static_cast<float>(texture->get_height()) * m_TexCoordRect.m_Height);
    RectTransform* own = GetOwnRect();
    // With both anchors at one point there is no stretch, so the size delta below is the full
    // size.
    own->set_anchorMax(own->get_anchorMin());
    own->set_sizeDelta(Vector2 { width, height });
}

void RawImage::RawOnPopulateMesh(VertexHelper* vertices)
{
    Texture* texture = GetMainTexture();
    // Emptied before the null check, so an image without a texture ends with no geometry instead
    // of its old quad.
    vertices->ResetStreams();
    if (IsNull(texture))
        return;
    const Rect r = GetPixelSnappedRect();
    const float x0 = r.m_XMin;
    const float y0 = r.m_YMin;
    const float x1 = r.m_XMin + r.m_Width;
    const float y1 = r.m_YMin + r.m_Height;
    // Both 1 for an ordinary texture.
    const Vector2 texel = texture->get_texelSize();
    // Width times texel width: 256 * (1 / 256) = 1. A texture reporting another texel size scales
    // the coordinates by the same factor.
    const float sx = static_cast<float>(texture->get_width()) * texel.x;
    const float sy = static_cast<float>(texture->get_height()) * texel.y;
    const Rect uv = m_TexCoordRect;
    const float u0 = uv.m_XMin * sx;
    // The rectangle stores a width, not a right edge: x 0.5 and width 0.5 give u from 0.5 to 1.
    const float u1 = (uv.m_XMin + uv.m_Width) * sx;
    const float v0 = uv.m_YMin * sy;
    const float v1 = (uv.m_YMin + uv.m_Height) * sy;
    const Color32 colour = Color32::FromColor(GetTint());
    // Corners run bottom left, top left, top right, bottom right; the triangle indices below
    // depend on this order.
    vertices->AppendVertex(Vector3 { x0, y0, 0.0f }, colour, Vector2 { u0, v0 });
    vertices->AppendVertex(Vector3 { x0, y1, 0.0f }, colour, Vector2 { u0, v1 });
    vertices->AppendVertex(Vector3 { x1, y1, 0.0f }, colour, Vector2 { u1, v1 });
    vertices->AppendVertex(Vector3 { x1, y0, 0.0f }, colour, Vector2 { u1, v0 });
    // The two triangles share the diagonal from corner 0 to corner 2 and wind the same way.
    vertices->AppendTriangle(0, 1, 2);
    vertices->AppendTriangle(2, 3, 0);
}
}

using VorelEngine::UI::RawImage;
using VorelEngine::UI::UiGraphic;

ORVANE_CLASS(RawImage, "VorelEngine.UI", "RawImage", kUiModule, VorelEngine::UI::UiMaskableGraphic)
{
    ORVANE_FIELD(m_SourceTexture, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_TexCoordRect, kOrvaneFieldPrivate);
    DescribeUiStoredFields(builder, OrvaneClassOf<RawImage>(), "RawImage");
    ORVANE_METHOD(".ctor", &RawImage::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SourceTexture", &RawImage::SourceTexture, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetSourceTexture", &RawImage::SetSourceTexture, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("TexCoordRect", &RawImage::TexCoordRect, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetTexCoordRect", &RawImage::SetTexCoordRect, kOrvaneInstance, kOrvaneNotVirtual);
    // The slots make UiGraphic's virtual calls land here; a method registered without one would
    // not override anything.
    ORVANE_METHOD("GetMainTexture", &RawImage::RawGetMainTexture, kOrvaneInstance, UiGraphic::kSlotGetMainTexture);
    ORVANE_METHOD("SizeToContent", &RawImage::RawSizeToContent, kOrvaneInstance, UiGraphic::kSlotSizeToContent);
    ORVANE_METHOD("OnPopulateMesh", &RawImage::RawOnPopulateMesh, kOrvaneInstance, UiGraphic::kSlotOnPopulateMesh);
}
