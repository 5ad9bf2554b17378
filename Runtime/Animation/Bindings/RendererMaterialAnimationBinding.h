#pragma once

#include <cstdint>

#include "Runtime/Animation/Bindings/IAnimationBinding.h"

// Float curves on "material." plus a shader property name, optionally followed by one
// component letter (r g b a for a colour, x y z w for a vector), write into the renderer's own
// property sheet, never into the material assets. Reads prefer that sheet, then the first of
// the renderer's materials whose shader has the property.
class RendererMaterialAnimationBinding : public IAnimationBinding
{
public:
    // Bits 0-27 of the attribute: the property name id; 28-29 the component; 30-31 the kind.
    enum Kind : uint32_t
    {
        kVectorComponent = 0,
        kColorComponent = 1,
        kFloatValue = 2,
    };
    static uint32_t MakeAttribute(int32_t nameID, uint32_t component, Kind kind);

    float GetFloatValue(const BoundValue& bound) const override;
    void SetFloatValue(const BoundValue& bound, float value) const override;
    void SetPPtrValue(const BoundValue&, InstanceID) const override {}
    InstanceID GetPPtrValue(const BoundValue&) const override { return 0; }
    bool GenerateBinding(const char* attribute, bool isPPtrCurve, GenericBinding& binding) const override;
    const TypeRecord* BindValue(Object& target, const GenericBinding& binding, BoundValue& bound) const override;
};
