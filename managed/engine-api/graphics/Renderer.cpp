#include "managed/engine-api/graphics/Renderer.h"

#include "Platform/ManagedRuntime/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"
#include "managed/engine-api/graphics/Material.h"

namespace
{
VorelEngine::Material* (*s_GetMaterial)(VorelEngine::Renderer*) = nullptr;
OrvaneArrayOf<VorelEngine::Material*>* (*s_GetMaterials)(VorelEngine::Renderer*) = nullptr;
}

namespace VorelEngine
{
Material* Renderer::get_material() { return OrvaneInternalCall(s_GetMaterial, "VorelEngine.Renderer::GetMaterial()")(this); }
OrvaneArrayOf<Material*>* Renderer::get_materials()
{
    return OrvaneInternalCall(s_GetMaterials, "VorelEngine.Renderer::GetMaterialArray()")(this);
}
}

ORVANE_CLASS(VorelEngine::Renderer, "VorelEngine", "Renderer", kCoreModule, VorelEngine::Component)
{
    ORVANE_METHOD("get_material", &VorelEngine::Renderer::get_material, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_materials", &VorelEngine::Renderer::get_materials, kOrvaneInstance, kOrvaneNotVirtual);
}
