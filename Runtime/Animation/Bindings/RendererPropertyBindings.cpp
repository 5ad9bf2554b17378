/*
 * Creates the three renderer bindings on the first registration and hands the same objects to each
 * animation module registered after that, until cleanup deletes them. Material slots and material
 * properties have binding classes of their own, while the two plain fields go through a generic
 * table of getter and setter functions that turn the field into a float and back. Cleanup has to
 * wait until no animation module uses the registered pointers any more.
 */
#include "Runtime/Animation/Bindings/RendererPropertyBindings.h"

#include <cmath>

#include "Runtime/Animation/Bindings/GenericPropertyBinding.h"
#include "Runtime/Animation/Bindings/RendererAnimationBinding.h"
#include "Runtime/Animation/Bindings/RendererMaterialAnimationBinding.h"
#include "Runtime/Animation/IAnimation.h"
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/Graphics/Renderer.h"

namespace
{
RendererAnimationBinding* s_SlotBinding = nullptr;
RendererMaterialAnimationBinding* s_MaterialBinding = nullptr;
GenericPropertyBinding* s_PropertyBinding = nullptr;

// Curves resolve only on renderers, so the generic table's targets are renderers.
Renderer& AsRenderer(Object& target)
{
    return static_cast<Renderer&>(target);
}

float GetReceiveShadows(Object& target, const BoundValue&)
{
    return AsRenderer(target).GetReceiveShadows() ? 1.0f : 0.0f;
}

void SetReceiveShadows(Object& target, const BoundValue&, float value)
{
    // Values within 0.001 of zero count as off and those beyond it, on either side, as on: 0.0005
    // clears the flag, -0.5 sets it.
    AsRenderer(target).SetFlagBits(kReceiveShadowsShift, 1, value < -0.001f || value > 0.001f ? 1u : 0u);
}

float GetSortingOrder(Object& target, const BoundValue&)
{
    return static_cast<float>(AsRenderer(target).GetSortingOrder());
}

// Rounds half up; the key is recomputed only for a new order.
void SetSortingOrder(Object& target, const BoundValue&, float value)
{
    Renderer& renderer = AsRenderer(target);
    // 2.5 becomes floor(3.0) = 3, and -2.5 becomes floor(-2.0) = -2.
    const int16_t order = static_cast<int16_t>(static_cast<int32_t>(std::floor(value + 0.5f)));
    if (order != renderer.GetSortingOrder())
        renderer.SetSortingOrder(order);
}
}

void RegisterRendererAnimationBindings(IAnimation& animation)
{
    // The slot pointer stands for all three, which are made and cleared together. The registration
    // below still runs on each call.
    if (s_SlotBinding == nullptr)
    {
        s_SlotBinding = NewObjectWithLabel<RendererAnimationBinding>(kMemAnimation);
        s_MaterialBinding = NewObjectWithLabel<RendererMaterialAnimationBinding>(kMemAnimation);
        s_PropertyBinding = NewObjectWithLabel<GenericPropertyBinding>(kMemAnimation);
        s_PropertyBinding->RegisterProperty("m_ReceiveShadows", &PlainTypes::Bool, GetReceiveShadows, SetReceiveShadows);
        s_PropertyBinding->RegisterProperty("m_SortingOrder", &PlainTypes::Int, GetSortingOrder, SetSortingOrder, 1);
    }
    animation.RegisterBindingInterface(&Renderer::s_TypeRecord, kRendererAnimationBindingKind, s_SlotBinding);
    animation.RegisterBindingInterface(&Renderer::s_TypeRecord, kRendererMaterialAnimationBindingKind, s_MaterialBinding);
    animation.RegisterBindingInterface(&Renderer::s_TypeRecord, kRendererBindingKind, s_PropertyBinding);
}

void CleanupRendererAnimationBindings()
{
    DeleteObjectWithLabel(s_SlotBinding, kMemAnimation);
    DeleteObjectWithLabel(s_MaterialBinding, kMemAnimation);
    DeleteObjectWithLabel(s_PropertyBinding, kMemAnimation);
    // The null pointers make the next registration build new bindings instead of handing out
    // deleted ones.
    s_SlotBinding = nullptr;
    s_MaterialBinding = nullptr;
    s_PropertyBinding = nullptr;
}
