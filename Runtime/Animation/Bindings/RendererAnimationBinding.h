#pragma once

#include "Runtime/Animation/Bindings/IAnimationBinding.h"

// Object-reference curves on "m_Materials.Array.data[i]" swap the material in slot i of a
// renderer. The attribute is the slot; slots outside the renderer's list are ignored.
class RendererAnimationBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundValue&) const override { return 0.0f; }
    void SetFloatValue(const BoundValue&, float) const override {}
    void SetPPtrValue(const BoundValue& bound, InstanceID value) const override;
    InstanceID GetPPtrValue(const BoundValue& bound) const override;
    // Object-reference curves only; a slot that is not a decimal number of at least 0 is refused.
    bool GenerateBinding(const char* attribute, bool isPPtrCurve, GenericBinding& binding) const override;
    const TypeRecord* BindValue(Object& target, const GenericBinding& binding, BoundValue& bound) const override;
};

// While the animation module runs: the material-slot, material-property and plain-field
// bindings of renderers under their kinds.
void RegisterRendererAnimationBindings();
void UnregisterRendererAnimationBindings();
