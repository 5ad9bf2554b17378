#pragma once
// A mesh effect that writes each vertex's position (x and y) into its second texture coordinate,
// for shaders that work in the graphic's local space.
#include "managed/ui-package/rendering/effects/BaseMeshEffect.h"

namespace VorelEngine::UI
{
struct PositionAsUV1 : BaseMeshEffect
{
    void ctor() { BaseMeshEffect::ctor(); }

    // Runs whether or not the component is live.
    void PositionModifyMesh(VertexHelper* vertices);
};
}
