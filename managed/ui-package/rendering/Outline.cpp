/*
 * Outlines a graphic by adding four tinted copies of its triangles, shifted by the shadow offset
 * with each combination of signs. The mesh is expanded to a triangle list, extended there and
 * loaded back.
 */
#include "managed/ui-package/rendering/Outline.h"

#include "managed/engine-api/events/InstancePool.h"
#include "managed/engine-api/graphics/Mesh.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/rendering/VertexHelper.h"

namespace VorelEngine::UI
{
void Outline::OutlineModifyMesh(VertexHelper* vertices)
{
    if (!IsLive())
        return;
    using Pool = Events::ListPool<UIVertex>;
    System::Collections::Generic::List<UIVertex>* list = Pool::Get();
    vertices->ExpandToTriangleList(list);
    // Taken before the list grows, as it sets the range of every pass: with 6 vertices they work
    // on 0 to 6, 6 to 12, 12 to 18 and 18 to 24.
    const int32_t count = list->get_Count();
    const Color32 colour = Color32::FromColor(m_ShadowTint);
    const float x = m_ShadowOffset.x;
    const float y = m_ShadowOffset.y;
    // Each pass works on the untouched copy the previous pass appended.
    AppendShadowCopies(list, colour, 0, count, x, y);
    AppendShadowCopies(list, colour, count, count * 2, x, -y);
    AppendShadowCopies(list, colour, count * 2, count * 3, -x, y);
    AppendShadowCopies(list, colour, count * 3, count * 4, -x, -y);
    vertices->ResetStreams();
    vertices->LoadTriangleList(list);
    Pool::Release(list);
}
}

using VorelEngine::UI::Outline;

ORVANE_CLASS(Outline, "VorelEngine.UI", "Outline", kUiModule, VorelEngine::UI::Shadow)
{
    ORVANE_METHOD(".ctor", &Outline::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    VOREL_MESH_EFFECT_METHODS(&Outline::OutlineModifyMesh);
}
