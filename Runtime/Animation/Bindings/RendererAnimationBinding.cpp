/*
 * Animates renderer material slots and two plain renderer fields, and registers the renderer
 * bindings with the animation module. For a material slot, GenerateBinding parses the number out
 * of the path, BindValue carries it in the bound pointer, and each read or write checks it again
 * through SlotRenderer. The plain fields go through static accessors handed to a
 * GenericPropertyBinding. The three binding objects live in static pointers from registration
 * until unregistration.
 */
#include "Runtime/Animation/Bindings/RendererAnimationBinding.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Runtime/Animation/Bindings/GenericBinding.h"
#include "Runtime/Animation/Bindings/GenericPropertyBinding.h"
#include "Runtime/Animation/Bindings/RendererMaterialAnimationBinding.h"
#include "Runtime/Animation/IAnimation.h"
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Shaders/Material.h"

namespace
{
const char kMaterialSlotPrefix[] = "m_Materials.Array.data[";
// Bit 8 of m_RendererFlags, mask 0x100; the setter changes this bit and leaves the others as they
// are.
const uint32_t kReceiveShadowsBit = 1u << 8;

// Also serves as the mark that registration has been done: while it is set, registering again does
// nothing.
RendererAnimationBinding* s_SlotBinding = nullptr;
RendererMaterialAnimationBinding* s_MaterialBinding = nullptr;
GenericPropertyBinding* s_FieldBinding = nullptr;

// Recovers the slot from the pointer and returns the renderer only if the slot exists now. The
// check belongs here because the material count can change after binding: with two materials, slot
// 2 gives null. The slot is written even when the result is null.
Renderer* SlotRenderer(const BoundValue& bound, uint32_t& slot)
{
    slot = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(bound.targetPtr));
    Object* object = bound.targetObject;
    Renderer* renderer = object != nullptr && object->GetTypeRecord()->IsDerivedFrom(&Renderer::s_TypeRecord) ? static_cast<Renderer*>(object) : nullptr;
    return renderer != nullptr && slot < static_cast<uint32_t>(renderer->GetMaterialCount()) ? renderer : nullptr;
}

// Unchecked cast: the target must be a Renderer. The accessors below depend on their binding being
// registered for the Renderer type.
Renderer& AsRenderer(Object& target)
{
    return static_cast<Renderer&>(target);
}

float GetReceiveShadows(Object& target, const BoundValue&)
{
    return (AsRenderer(target).m_RendererFlags & kReceiveShadowsBit) != 0 ? 1.0f : 0.0f;
}

void SetReceiveShadows(Object& target, const BoundValue&, float value)
{
    Renderer& renderer = AsRenderer(target);
    // A curve delivers floats, so values within 0.001 of zero count as off: 0.0005 is off, while
    // 0.5 and -0.5 are both on.
    const bool on = value < -0.001f || value > 0.001f;
    renderer.m_RendererFlags = on ? (renderer.m_RendererFlags | kReceiveShadowsBit) : (renderer.m_RendererFlags & ~kReceiveShadowsBit);
}

float GetSortingOrder(Object& target, const BoundValue&)
{
    return static_cast<float>(AsRenderer(target).GetSortingOrder());
}

void SetSortingOrder(Object& target, const BoundValue&, float value)
{
    Renderer& renderer = AsRenderer(target);
    // Rounds to the nearest whole number with halves going up: 2.5 becomes floor(3.0) = 3 and -2.5
    // becomes floor(-2.0) = -2.
    const int16_t order = static_cast<int16_t>(static_cast<int32_t>(std::floor(value + 0.5f)));
    // An unchanged order skips the setter, so a curve that holds its value leaves the renderer's
    // sorting key alone.
    if (order != renderer.GetSortingOrder())
        renderer.SetSortingOrder(order);
}
}

void RendererAnimationBinding::SetPPtrValue(const BoundValue& bound, InstanceID value) const
{
    uint32_t slot = 0;
    if (Renderer* renderer = SlotRenderer(bound, slot))
        renderer->SetMaterialIDRaw(value, static_cast<int32_t>(slot));
}

InstanceID RendererAnimationBinding::GetPPtrValue(const BoundValue& bound) const
{
    uint32_t slot = 0;
    Renderer* renderer = SlotRenderer(bound, slot);
    return renderer != nullptr ? renderer->GetMaterialID(static_cast<int32_t>(slot)) : 0;
}

bool RendererAnimationBinding::GenerateBinding(const char* attribute, bool isPPtrCurve, GenericBinding& binding) const
{
    const size_t prefix = sizeof(kMaterialSlotPrefix) - 1;
    if (!isPPtrCurve || attribute == nullptr || std::strncmp(attribute, kMaterialSlotPrefix, prefix) != 0 || std::strchr(attribute, ']') == nullptr)
        return false;
    char* end = nullptr;
    // Parsing stops at the first character that is not a digit, normally the bracket. If nothing
    // was parsed, as in "data[x]", end still equals the start. The upper limit keeps the slot
    // within int32_t, to which the accessors cast it.
    const long slot = std::strtol(attribute + prefix, &end, 10);
    // The slot is unsigned: a negative one would write before the material list.
    if (end == attribute + prefix || slot < 0 || slot > 0x7FFFFFFF)
        return false;
    binding.attribute = static_cast<uint32_t>(slot);
    return true;
}

const TypeRecord* RendererAnimationBinding::BindValue(Object& target, const GenericBinding& binding, BoundValue& bound) const
{
    if (!binding.isPPtrCurve || !target.GetTypeRecord()->IsDerivedFrom(&Renderer::s_TypeRecord))
        return nullptr;
    // The slot travels as an integer inside the pointer and must not be dereferenced. It is not
    // compared with the material count here, so a slot beyond the list still binds and is ignored
    // on access.
    bound.targetPtr = reinterpret_cast<void*>(static_cast<uintptr_t>(binding.attribute));
    bound.targetObject = &target;
    return &Material::s_TypeRecord;
}

void RegisterRendererAnimationBindings()
{
    IAnimation* animation = GetIAnimation();
    if (animation == nullptr || s_SlotBinding != nullptr)
        return;
    s_SlotBinding = NewObjectWithLabel<RendererAnimationBinding>(kMemAnimation);
    s_MaterialBinding = NewObjectWithLabel<RendererMaterialAnimationBinding>(kMemAnimation);
    s_FieldBinding = NewObjectWithLabel<GenericPropertyBinding>(kMemAnimation);
    s_FieldBinding->RegisterProperty("m_ReceiveShadows", &PlainTypes::Bool, GetReceiveShadows, SetReceiveShadows);
    s_FieldBinding->RegisterProperty("m_SortingOrder", &PlainTypes::Int, GetSortingOrder, SetSortingOrder, 1);
    // The same type is registered under three kinds, and the kind tells the bindings apart.
    animation->RegisterBindingInterface(&Renderer::s_TypeRecord, kRendererAnimationBindingKind, s_SlotBinding);
    animation->RegisterBindingInterface(&Renderer::s_TypeRecord, kRendererMaterialAnimationBindingKind, s_MaterialBinding);
    animation->RegisterBindingInterface(&Renderer::s_TypeRecord, kRendererBindingKind, s_FieldBinding);
}

void UnregisterRendererAnimationBindings()
{
    DeleteObjectWithLabel(s_SlotBinding, kMemAnimation);
    DeleteObjectWithLabel(s_MaterialBinding, kMemAnimation);
    DeleteObjectWithLabel(s_FieldBinding, kMemAnimation);
    // Clearing the pointers lets a later registration create the bindings afresh; with
    // s_SlotBinding still set it would return at once.
    s_SlotBinding = nullptr;
    s_MaterialBinding = nullptr;
    s_FieldBinding = nullptr;
}
