#pragma once
// A component that changes the material the graphic on its object renders with; modifiers chain
// in component order, each given the previous one's result.
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace VorelEngine
{
struct Material;
}

namespace VorelEngine::UI
{
struct IUiMaterialModifier : OrvaneObject
{
    enum : int32_t { kSlotModifyRenderMaterial };

    Material* ModifyRenderMaterial(Material* baseMaterial)
    {
        return OrvaneCallInterface<Material*>(this, OrvaneClassOf<IUiMaterialModifier>(), kSlotModifyRenderMaterial, baseMaterial);
    }
};
}
