#include "Runtime/Animation/Bindings/RendererAnimationBinding.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/Animation/Bindings/GenericBinding.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Shaders/Material.h"

namespace
{
const char kMaterialSlotPrefix[] = "m_Materials.Array.data[";

uint32_t BoundSlot(const BoundValue& bound)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(bound.targetPtr));
}
}

Renderer* GetBoundRenderer(const BoundValue& bound)
{
    Object* target = bound.targetObject;
    return target != nullptr && target->IsDerivedFrom(&Renderer::s_TypeRecord) ? static_cast<Renderer*>(target) : nullptr;
}

void RendererAnimationBinding::SetPPtrValue(const BoundValue& bound, InstanceID value) const
{
    Renderer* renderer = GetBoundRenderer(bound);
    const uint32_t slot = BoundSlot(bound);
    if (renderer != nullptr && slot < static_cast<uint32_t>(renderer->GetMaterialCount()))
        renderer->SetMaterialIDRaw(value, static_cast<int32_t>(slot));
}

InstanceID RendererAnimationBinding::GetPPtrValue(const BoundValue& bound) const
{
    const Renderer* renderer = GetBoundRenderer(bound);
    const uint32_t slot = BoundSlot(bound);
    if (renderer == nullptr || slot >= static_cast<uint32_t>(renderer->GetMaterialCount()))
        return 0;
    return renderer->GetMaterialID(static_cast<int32_t>(slot));
}

bool RendererAnimationBinding::GenerateBinding(const char* attribute, bool isPPtrCurve, GenericBinding& binding) const
{
    if (!isPPtrCurve || attribute == nullptr || std::strchr(attribute, ']') == nullptr)
        return false;
    if (std::strncmp(attribute, kMaterialSlotPrefix, sizeof(kMaterialSlotPrefix) - 1) != 0)
        return false;
    const long slot = std::strtol(attribute + sizeof(kMaterialSlotPrefix) - 1, nullptr, 10);
    // The slot is unsigned: a negative index would write before the list.
    if (slot < 0 || slot > INT32_MAX)
        return false;
    binding.attribute = static_cast<uint32_t>(slot);
    return true;
}

const TypeRecord* RendererAnimationBinding::BindValue(Object& target, const GenericBinding& binding, BoundValue& bound) const
{
    if (binding.isPPtrCurve == 0 || !target.IsDerivedFrom(&Renderer::s_TypeRecord))
        return nullptr;
    bound.targetObject = &target;
    bound.targetPtr = reinterpret_cast<void*>(uintptr_t(binding.attribute));
    return &Material::s_TypeRecord;
}
