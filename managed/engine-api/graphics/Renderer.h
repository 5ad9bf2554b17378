#pragma once
// The renderer's materials as script code sees them.
#include "managed/engine-api/EngineObjects.h"

namespace VorelEngine
{
struct Material;

struct Renderer : Component
{
    // The renderer's own copy of its first material.
    Material* get_material();
    // One per material slot.
    OrvaneArrayOf<Material*>* get_materials();
};
}
