#pragma once

#include <cstdint>

#include "Runtime/Animation/Bindings/IAnimationBinding.h"

class Object;

// Reads or writes one property of the bound target object.
typedef float (*GenericPropertyGetter)(Object& target, const BoundValue& bound);
typedef void (*GenericPropertySetter)(Object& target, const BoundValue& bound, float value);

// A small fixed table of the animatable scalar properties of one native class, keyed by the
// CRC-32 of each property path ("m_Intensity", "m_Color.r"). One per class, allocated under the
// Animation label and kept until exit. Lookups scan at most kMaxProperties hashes; of two paths
// with the same hash the first registered wins.
class GenericPropertyBinding : public IAnimationBinding
{
public:
    enum : uint32_t { kMaxProperties = 16 };

    // Appends an entry. valueType is the plain "float", "bool" or "int" type; flag is reported
    // back through GenerateBinding (1 for integer-valued properties). False, with an error,
    // when the table is full.
    bool RegisterProperty(const char* path, const TypeRecord* valueType, GenericPropertyGetter getter, GenericPropertySetter setter, uint8_t flag = 0);
    uint32_t GetPropertyCount() const { return m_Count; }

    float GetFloatValue(const BoundValue& bound) const override;
    void SetFloatValue(const BoundValue& bound, float value) const override;
    void SetPPtrValue(const BoundValue&, InstanceID) const override {}
    InstanceID GetPPtrValue(const BoundValue&) const override { return 0; }
    // Writes the path's hash into the attribute and the entry's flag into the custom type.
    bool GenerateBinding(const char* attribute, bool isPPtrCurve, GenericBinding& binding) const override;
    // Keeps the entry index in bound.targetPtr.
    const TypeRecord* BindValue(Object& target, const GenericBinding& binding, BoundValue& bound) const override;

private:
    // The entry of the hash, or -1.
    int32_t FindEntry(uint32_t pathHash) const;
    // The entry a bound value refers to, or -1 when it refers to none.
    int32_t BoundEntry(const BoundValue& bound) const;

    uint32_t m_PathHashes[kMaxProperties] = {};
    GenericPropertyGetter m_Getters[kMaxProperties] = {};
    GenericPropertySetter m_Setters[kMaxProperties] = {};
    const TypeRecord* m_ValueTypes[kMaxProperties] = {};
    uint8_t m_Flags[kMaxProperties] = {};
    uint32_t m_Count = 0;
};
