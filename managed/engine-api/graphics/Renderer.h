#pragma once
// The renderer component as script code sees it: its switches, bounds, sorting and materials.
#include <cstdint>

#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/math/Bounds.h"

namespace VorelEngine
{
struct Material;

namespace Rendering
{
enum ShadowCastingMode : int32_t
{
    ShadowCastingMode_Off = 0,
    ShadowCastingMode_On = 1,
    ShadowCastingMode_TwoSided = 2,
    ShadowCastingMode_ShadowsOnly = 3,
};
}

struct Renderer : Component
{
    void set_enabled(bool value);
    void set_shadowCastingMode(Rendering::ShadowCastingMode value);
    void set_receiveShadows(bool value);
    int32_t get_sortingLayerID();
    int32_t get_sortingOrder();
    // The world box of every renderer of the game object.
    Bounds get_bounds();
    void get_bounds_Injected(Bounds* result);

    // The renderer's own copy of its first material, made on first use.
    Material* get_material() { return GetMaterial(); }
    // Both put the material into the first slot; null allowed.
    void set_material(Material* value) { SetMaterial(value); }
    void set_sharedMaterial(Material* value) { SetMaterial(value); }
    // One own copy per material slot.
    OrvaneArrayOf<Material*>* get_materials() { return GetMaterialArray(); }

    Material* GetMaterial();
    void SetMaterial(Material* material);
    OrvaneArrayOf<Material*>* GetMaterialArray();
};
}
