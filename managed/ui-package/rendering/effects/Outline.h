#pragma once
// A shadow drawn four times, offset to the four diagonal sides, under the untouched geometry.
#include "managed/ui-package/rendering/effects/Shadow.h"

namespace VorelEngine::UI
{
struct Outline : Shadow
{
    void ctor() { Shadow::ctor(); }

    // n vertices become 5 n: four tinted copies, then the geometry itself on top.
    void OutlineModifyMesh(VertexHelper* vertices);
};
}
