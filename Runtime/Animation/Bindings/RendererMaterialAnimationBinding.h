#pragma once

#include <cstdint>

#include "Runtime/Animation/Bindings/IAnimationBinding.h"

// Float curves on one material property of one renderer ("material._Color.a",
// "material._Offset.x", "material._Glossiness"). Values are written into the renderer's own
// property sheet, never into the material assets; reads prefer that sheet, then the first of the
// renderer's materials whose shader has the property.
class RendererMaterialAnimationBinding : public IAnimationBinding
{
public:
    // Attribute word: bits 0-27 the property name id, 28-29 the component, 30-31 the kind.
    enum Kind : uint32_t
    {
        kVectorComponent = 0,
        kColorComponent = 1,
        kFloat = 2,
    };
    enum : uint32_t
    {
        kNameMask = 0x0FFFFFFFu,
        kComponentShift = 28,
        kKindShift = 30,
    };

    float GetFloatValue(const BoundValue& bound) const override;
    void SetFloatValue(const BoundValue& bound, float value) const override;
    void SetPPtrValue(const BoundValue&, InstanceID) const override {}
    InstanceID GetPPtrValue(const BoundValue&) const override { return 0; }
    // "material." then a property name, optionally "." and one of r g b a (colour) or x y z w
    // (vector); float curves only.
    bool GenerateBinding(const char* attribute, bool isPPtrCurve, GenericBinding& binding) const override;
    // Keeps the attribute word in bound.targetPtr; a float value.
    const TypeRecord* BindValue(Object& target, const GenericBinding& binding, BoundValue& bound) const override;
};
