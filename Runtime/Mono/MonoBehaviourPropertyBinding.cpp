/*
 * Maps an animated float onto a component's enabled flag. GenerateBinding accepts the curve,
 * BindValue stores the target and this object in a BoundValue, and the get and set calls then work
 * from that record alone. The binding keeps no state, so the one instance in s_Binding can serve
 * many targets.
 */
#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"

#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Animation/Bindings/GenericBinding.h"
#include "Runtime/Animation/IAnimation.h"
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/Mono/MonoBehaviour.h"

namespace
{
// Both comparisons are strict: 0.001 itself still disables, while 0.002 and -1 enable. NaN fails
// both and disables.
constexpr float kEnabledThreshold = 0.001f;

MonoBehaviourPropertyBinding* s_Binding = nullptr;

MonoBehaviour* TargetOf(const BoundValue& bound)
{
    // BoundValue holds a plain Object, so the type is tested before the downcast. With null or
    // another type, reads give 0 and writes do nothing.
    Object* target = bound.targetObject;
    return target != nullptr && target->IsDerivedFrom(&MonoBehaviour::s_TypeRecord) ? static_cast<MonoBehaviour*>(target) : nullptr;
}
}

float MonoBehaviourPropertyBinding::GetFloatValue(const BoundValue& bound) const
{
    const MonoBehaviour* behaviour = TargetOf(bound);
    return behaviour != nullptr && behaviour->GetEnabled() ? 1.0f : 0.0f;
}

void MonoBehaviourPropertyBinding::SetFloatValue(const BoundValue& bound, float value) const
{
    if (MonoBehaviour* behaviour = TargetOf(bound))
        behaviour->SetEnabled(value > kEnabledThreshold || value < -kEnabledThreshold);
}

void MonoBehaviourPropertyBinding::SetPPtrValue(const BoundValue&, InstanceID) const
{
}

InstanceID MonoBehaviourPropertyBinding::GetPPtrValue(const BoundValue&) const
{
    return 0;
}

bool MonoBehaviourPropertyBinding::GenerateBinding(const char* attribute, bool isPPtrCurve, GenericBinding&) const
{
    return !isPPtrCurve && attribute != nullptr && std::strcmp(attribute, "m_Enabled") == 0;
}

const TypeRecord* MonoBehaviourPropertyBinding::BindValue(Object& target, const GenericBinding&, BoundValue& bound) const
{
    if (!target.IsDerivedFrom(&MonoBehaviour::s_TypeRecord))
        return nullptr;
    bound.targetObject = &target;
    bound.customBinding = const_cast<MonoBehaviourPropertyBinding*>(this);
    return &PlainTypes::Bool;
}

void RegisterMonoBehaviourPropertyBinding()
{
    IAnimation* animation = GetIAnimation();
    // A repeated call keeps the first instance, and without the animation module nothing is
    // allocated.
    if (animation == nullptr || s_Binding != nullptr)
        return;
    s_Binding = NewObjectWithLabel<MonoBehaviourPropertyBinding>(kMemAnimation);
    animation->RegisterBindingInterface(&MonoBehaviour::s_TypeRecord, kMonoBehaviourBindingKind, s_Binding);
}

void CleanupMonoBehaviourPropertyBinding()
{
    DeleteObjectWithLabel(s_Binding, kMemAnimation);
    s_Binding = nullptr;
}
