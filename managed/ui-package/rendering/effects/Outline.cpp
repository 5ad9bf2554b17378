/*
 * Draws four tinted copies of the geometry beneath it by handing Shadow's copy routine four
 * offsets.
 */
#include "managed/ui-package/rendering/effects/Outline.h"

#include "managed/engine-api/graphics/Mesh.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/rendering/VertexHelper.h"

namespace VorelEngine::UI
{
void Outline::OutlineModifyMesh(VertexHelper* vertices)
{
    if (!IsLive())
        return;
    const float x = m_ShadowOffset.x;
    const float y = m_ShadowOffset.y;
    // The stored offset mirrored on both axes: (1, -1) gives (1, -1), (1, 1), (-1, -1) and (-1,
    // 1).
    const Vector2 offsets[] = { { x, y }, { x, -y }, { -x, y }, { -x, -y } };
    DrawCopies(vertices, offsets, 4);
}
}

using VorelEngine::UI::Outline;

ORVANE_CLASS(Outline, "VorelEngine.UI", "Outline", kUiModule, VorelEngine::UI::Shadow)
{
    ORVANE_METHOD(".ctor", &Outline::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    VOREL_MESH_EFFECT_METHODS(&Outline::OutlineModifyMesh);
}
