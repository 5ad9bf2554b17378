/*
 * Draws tinted, shifted copies of a graphic's geometry beneath it. The setters store a value and
 * mark the graphic stale; when the effect then runs, DrawCopies expands the geometry into a pooled
 * triangle list, calls AppendShadowCopies once per offset and loads the list back. Outline shares
 * this path with four offsets, so a change to the vertex order affects both effects.
 */
#include "managed/ui-package/rendering/effects/Shadow.h"

#include "managed/engine-api/color/Color32.h"
#include "managed/engine-api/events/InstancePool.h"
#include "managed/engine-api/math/Mathf.h"
#include "managed/engine-api/graphics/Mesh.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/UiStoredFields.h"
#include "managed/ui-package/rendering/UiGraphic.h"
#include "managed/ui-package/rendering/VertexHelper.h"

namespace VorelEngine::UI
{
void Shadow::ctor()
{
    m_ShadowTint = Color { 0.0f, 0.0f, 0.0f, 0.5f };
    m_ShadowOffset = Vector2 { 1.0f, -1.0f };
    m_MultiplyAlpha = true;
    BaseMeshEffect::ctor();
}

// The base's RebuildGraphic is private, so the setters here and in derived effects need this one.
void Shadow::MarkGraphicStale()
{
    if (UiGraphic* graphic = EffectGraphic(); Object::op_Inequality(graphic, nullptr))
        graphic->MarkGeometryStale();
}

void Shadow::SetShadowTint(Color value)
{
    m_ShadowTint = value;
    MarkGraphicStale();
}

void Shadow::SetShadowOffset(Vector2 value)
{
    const Vector2 clamped { Mathf::Clamp(value.x, -kMaxOffset, kMaxOffset), Mathf::Clamp(value.y, -kMaxOffset, kMaxOffset) };
    // Compared after clamping, so asking for 1000 while 600 is stored on that axis counts as no
    // change.
    if (Vector2::op_Equality(m_ShadowOffset, clamped))
        return;
    m_ShadowOffset = clamped;
    MarkGraphicStale();
}

void Shadow::SetMultiplyAlpha(bool value)
{
    m_MultiplyAlpha = value;
    MarkGraphicStale();
}

void Shadow::AppendShadowCopies(System::Collections::Generic::List<UIVertex>* vertices, Color32 colour, int32_t start, int32_t end, float x, float y)
{
    for (int32_t i = start; i < end; ++i)
    {
        // Works on a copy of the vertex; the list changes only through Add and set_Item.
        UIVertex vertex = vertices->get_Item(i);
        // Appended before the changes below, so the untouched vertex lands at the end and is drawn
        // over the tinted one left at index i. The end bound is fixed, so appended vertices are
        // not visited.
        vertices->Add(vertex);
        // Saved because the next assignment to the colour overwrites it.
        const uint8_t copiedAlpha = vertex.color.a;
        vertex.position.x += x;
        vertex.position.y += y;
        vertex.color = colour;
        // The product is taken in 32 bits and divided by 255, which keeps it within a byte: 128 *
        // 100 / 255 = 50.
        if (m_MultiplyAlpha)
            vertex.color.a = static_cast<uint8_t>(static_cast<int32_t>(colour.a) * static_cast<int32_t>(copiedAlpha) / 255);
        vertices->set_Item(i, vertex);
    }
}

void Shadow::DrawCopies(VertexHelper* vertices, const Vector2* offsets, int32_t passes)
{
    using Pool = Events::ListPool<UIVertex>;
    System::Collections::Generic::List<UIVertex>* list = Pool::Get();
    vertices->ExpandToTriangleList(list);
    // Taken once, before the passes make the list grow.
    const int32_t count = list->get_Count();
    const Color32 colour = Color32::FromColor(m_ShadowTint);
    // With 6 vertices and four passes the ranges are 0-6, 6-12, 12-18 and 18-24. Each pass tints
    // what the one before appended, and 24-30 stays untouched on top.
    for (int32_t pass = 0; pass < passes; ++pass)
        AppendShadowCopies(list, colour, count * pass, count * (pass + 1), offsets[pass].x, offsets[pass].y);
    // The list already holds the original geometry, so the helper's own streams are emptied before
    // the load.
    vertices->ResetStreams();
    vertices->LoadTriangleList(list);
    Pool::Release(list);
}

void Shadow::ShadowModifyMesh(VertexHelper* vertices)
{
    if (!IsLive())
        return;
    DrawCopies(vertices, &m_ShadowOffset, 1);
}
}

using VorelEngine::UI::Shadow;

ORVANE_CLASS(Shadow, "VorelEngine.UI", "Shadow", kUiModule, VorelEngine::UI::BaseMeshEffect)
{
    ORVANE_FIELD(m_ShadowTint, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_ShadowOffset, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_MultiplyAlpha, kOrvaneFieldPrivate);
    DescribeUiStoredFields(builder, OrvaneClassOf<Shadow>(), "Shadow");
    ORVANE_METHOD(".ctor", &Shadow::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ShadowTint", &Shadow::ShadowTint, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetShadowTint", &Shadow::SetShadowTint, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ShadowOffset", &Shadow::ShadowOffset, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetShadowOffset", &Shadow::SetShadowOffset, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("MultiplyAlpha", &Shadow::MultiplyAlpha, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetMultiplyAlpha", &Shadow::SetMultiplyAlpha, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("AppendShadowCopies", &Shadow::AppendShadowCopies, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("AppendShadow", &Shadow::AppendShadow, kOrvaneInstance, kOrvaneNotVirtual);
    VOREL_MESH_EFFECT_METHODS(&Shadow::ShadowModifyMesh);
}
