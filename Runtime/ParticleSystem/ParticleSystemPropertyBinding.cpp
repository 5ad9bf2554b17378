/*
 * Connects the animation system to particle system properties by turning each property name into
 * an integer key and looking that key up in a sorted table. GenerateBinding stores the key in a
 * binding, BindValue moves it into a bound value together with the target, and the float accessors
 * search for it again on each call. One shared instance is created, registered and later destroyed
 * by the free functions at the end.
 */
#include "Runtime/ParticleSystem/ParticleSystemPropertyBinding.h"

#include <algorithm>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Animation/Bindings/AnimationBindingRegistry.h"
#include "Runtime/Animation/Bindings/GenericBinding.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"

namespace
{
constexpr int32_t kParticleSystemBindingKind = 27;

ParticleSystemPropertyBinding* s_Binding = nullptr;

// The pointer field carries a key, not an address, and must never be dereferenced. Narrowing to 32
// bits undoes the widening in BindValue, so a key of -1 travels as 0xFFFFFFFF and comes back as
// -1.
int32_t BoundKey(const BoundValue& bound)
{
    return static_cast<int32_t>(reinterpret_cast<uintptr_t>(bound.targetPtr));
}
}

ParticleSystemPropertyBinding::ParticleSystemPropertyBinding() : m_Entries(kMemParticles)
{
    // Registration order; modules without animatable rows yet are added with their tables.
    IParticleSystemModulePropertyBindings* bindings[] = { &m_ClampVelocity, &m_Collision, &m_ColorBySpeed, &m_Color, &m_CustomData, &m_Emission,
        &m_ExternalForces, &m_Force, &m_InheritVelocity, &m_Initial, &m_Lights, &m_Noise, &m_RotationBySpeed, &m_Rotation, &m_Shape,
        &m_SizeBySpeed, &m_Size, &m_Trail, &m_Trigger, &m_UV, &m_Velocity };
    for (IParticleSystemModulePropertyBindings* binding : bindings)
        binding->RegisterProperties(m_Entries);
    // FindEntry's binary search depends on this order. The sort does not keep equal keys in
    // registration order, so keys have to be unique for a lookup to be predictable.
    std::sort(m_Entries.begin(), m_Entries.end(), [](const BoundPropertyEntry& a, const BoundPropertyEntry& b) { return a.key < b.key; });
}

const BoundPropertyEntry* ParticleSystemPropertyBinding::FindEntry(int32_t key) const
{
    const BoundPropertyEntry* found = std::lower_bound(m_Entries.begin(), m_Entries.end(), key,
        [](const BoundPropertyEntry& entry, int32_t wanted) { return entry.key < wanted; });
    // With keys 10, 20 and 30, a search for 25 stops at 30 and gives null, and a search for 40
    // stops at the end, which is tested first so that it is not read.
    return found != m_Entries.end() && found->key == key ? found : nullptr;
}

float ParticleSystemPropertyBinding::GetFloat(ParticleSystem& system, const char* name) const
{
    const BoundPropertyEntry* entry = FindEntry(ParticlePropertyKey(name));
    return entry != nullptr ? entry->binding->GetFloat(system, entry->index) : 0.0f;
}

void ParticleSystemPropertyBinding::SetFloat(ParticleSystem& system, const char* name, float value) const
{
    if (const BoundPropertyEntry* entry = FindEntry(ParticlePropertyKey(name)))
        entry->binding->SetFloat(system, entry->index, value);
}

float ParticleSystemPropertyBinding::GetFloatValue(const BoundValue& bound) const
{
    const BoundPropertyEntry* entry = FindEntry(BoundKey(bound));
    if (entry == nullptr || bound.targetObject == nullptr)
        return 0.0f;
    // The cast has no check of its own; it relies on BindValue having accepted only particle
    // systems as targets.
    return entry->binding->GetFloat(*static_cast<ParticleSystem*>(bound.targetObject), entry->index);
}

void ParticleSystemPropertyBinding::SetFloatValue(const BoundValue& bound, float value) const
{
    const BoundPropertyEntry* entry = FindEntry(BoundKey(bound));
    if (entry != nullptr && bound.targetObject != nullptr)
        entry->binding->SetFloat(*static_cast<ParticleSystem*>(bound.targetObject), entry->index, value);
}

bool ParticleSystemPropertyBinding::GenerateBinding(const char* attribute, bool, GenericBinding& binding) const
{
    const int32_t key = ParticlePropertyKey(attribute);
    binding.attribute = static_cast<uint32_t>(key);
    const BoundPropertyEntry* entry = FindEntry(key);
    // A row without a value type counts as not bindable, even though its key is found.
    return entry != nullptr && entry->valueType != nullptr;
}

const TypeRecord* ParticleSystemPropertyBinding::BindValue(Object& target, const GenericBinding& binding, BoundValue& bound) const
{
    // This type test is what the unchecked casts in GetFloatValue and SetFloatValue depend on.
    if (binding.isPPtrCurve != 0 || !target.IsDerivedFrom(&ParticleSystem::s_TypeRecord))
        return nullptr;
    // The key is the custom index whether or not it names a property.
    bound.targetPtr = reinterpret_cast<void*>(uintptr_t(binding.attribute));
    const BoundPropertyEntry* entry = FindEntry(static_cast<int32_t>(binding.attribute));
    // The target object stays unset here, but the key is already stored; later reads find no entry
    // for it and return 0.
    if (entry == nullptr)
        return nullptr;
    bound.targetObject = &target;
    return entry->valueType;
}

ParticleSystemPropertyBinding* GetParticleSystemPropertyBinding()
{
    return s_Binding;
}

void CreateParticleSystemPropertyBinding()
{
    // A repeated call keeps the existing instance, so the registered pointer stays valid.
    if (s_Binding != nullptr)
        return;
    s_Binding = NewObjectWithLabel<ParticleSystemPropertyBinding>(kMemParticles);
    RegisterBindingInterface(&ParticleSystem::s_TypeRecord, kParticleSystemBindingKind, s_Binding);
}

void DestroyParticleSystemPropertyBinding()
{
    if (s_Binding == nullptr)
        return;
    // Unregistered before it is deleted, so the registry is not left with a pointer to freed
    // memory. Clearing the static afterwards lets the binding be created again.
    RegisterBindingInterface(&ParticleSystem::s_TypeRecord, kParticleSystemBindingKind, nullptr);
    DeleteObjectWithLabel(s_Binding, kMemParticles);
    s_Binding = nullptr;
}
