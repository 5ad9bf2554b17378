#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Geometry/AABB.h"

class Material;
class Renderer;

// The native side of the managed VorelEngine.Renderer material and bounds calls, after the
// binding has checked its renderer.
namespace RendererScripting
{
// Slot 0 made private to this renderer (copied on first access); null when none can be made.
Material* GetMaterial(Renderer& renderer);
// Slot 0 takes the material (none clears it); an empty list grows to one slot, a longer one
// keeps its length.
void SetMaterial(Renderer& renderer, PPtr<Material> material);
// One private instance per slot, in slot order.
dynamic_array<Material*> GetMaterialArray(Renderer& renderer);
// The world box of every renderer of the renderer's game object.
AABB GetBounds(Renderer& renderer);
}
