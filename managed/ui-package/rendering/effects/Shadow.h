#pragma once
// A mesh effect that draws the graphic's geometry once more underneath it, offset and tinted.
#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "managed/engine-api/color/Color.h"
#include "managed/engine-api/text/UIVertex.h"
#include "managed/ui-package/rendering/effects/BaseMeshEffect.h"

namespace VorelEngine::UI
{
struct Shadow : BaseMeshEffect
{
    // Each offset component is kept within this distance.
    static constexpr float kMaxOffset = 600.0f;

    Color m_ShadowTint;         // stored; colour of the copies
    Vector2 m_ShadowOffset;     // stored; in the graphic's local units
    bool m_MultiplyAlpha;       // stored; the copy's alpha times the copied vertex's alpha

    void ctor();

    Color ShadowTint() { return m_ShadowTint; }
    void SetShadowTint(Color value);
    Vector2 ShadowOffset() { return m_ShadowOffset; }
    // Clamped; a result the vector equality calls equal to the stored offset changes nothing.
    void SetShadowOffset(Vector2 value);
    bool MultiplyAlpha() { return m_MultiplyAlpha; }
    void SetMultiplyAlpha(bool value);

    // Turns the vertices [start, end) into the tinted copy moved by (x, y) and appends an untouched
    // copy of them at the end of the list, which is drawn on top.
    void AppendShadowCopies(System::Collections::Generic::List<UIVertex>* vertices, Color32 colour, int32_t start, int32_t end, float x, float y);
    void AppendShadow(System::Collections::Generic::List<UIVertex>* vertices, Color32 colour, int32_t start, int32_t end, float x, float y)
    {
        AppendShadowCopies(vertices, colour, start, end, x, y);
    }

    // One copy under the geometry while live; unchanged otherwise.
    void ShadowModifyMesh(VertexHelper* vertices);

protected:
    void MarkGraphicStale();
    // Expands the geometry into a pooled triangle list, runs one copy pass per offset (each over
    // the untouched copy the previous pass appended) and loads the result back.
    void DrawCopies(VertexHelper* vertices, const Vector2* offsets, int32_t passes);
};
}
