/*
 * Copies each vertex's x and y position into its second texture coordinate, in place and without
 * changing the vertex count.
 */
#include "managed/ui-package/rendering/effects/PositionAsUV1.h"

#include "managed/engine-api/graphics/Mesh.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/rendering/VertexHelper.h"

namespace VorelEngine::UI
{
void PositionAsUV1::PositionModifyMesh(VertexHelper* vertices)
{
    UIVertex vertex {};
    for (int32_t i = 0; i < vertices->get_VertexCount(); ++i)
    {
        // The whole vertex is read first, so writing it back keeps the fields that are not changed
        // here.
        vertices->ReadVertex(vertex, i);
        vertex.uv1 = Vector2 { vertex.position.x, vertex.position.y };
        vertices->WriteVertex(vertex, i);
    }
}
}

using VorelEngine::UI::PositionAsUV1;

ORVANE_CLASS(PositionAsUV1, "VorelEngine.UI", "PositionAsUV1", kUiModule, VorelEngine::UI::BaseMeshEffect)
{
    ORVANE_METHOD(".ctor", &PositionAsUV1::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    VOREL_MESH_EFFECT_METHODS(&PositionAsUV1::PositionModifyMesh);
}
