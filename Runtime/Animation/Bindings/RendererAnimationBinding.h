#pragma once

#include "Runtime/Animation/Bindings/IAnimationBinding.h"

class Renderer;

// The renderer a bound value targets; null when it targets none or another kind of object.
Renderer* GetBoundRenderer(const BoundValue& bound);

// Object-reference curves that swap the material in one slot of a renderer: the attribute is the
// slot index of "m_Materials.Array.data[N]". Slots outside the renderer's list are left alone.
class RendererAnimationBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundValue&) const override { return 0.0f; }
    void SetFloatValue(const BoundValue&, float) const override {}
    // Sets the slot's material without notifying the renderer.
    void SetPPtrValue(const BoundValue& bound, InstanceID value) const override;
    // The slot's material, 0 outside the list.
    InstanceID GetPPtrValue(const BoundValue& bound) const override;
    // Object-reference curves only; the index is read as a decimal integer after the "[" and a
    // negative one is refused.
    bool GenerateBinding(const char* attribute, bool isPPtrCurve, GenericBinding& binding) const override;
    // Keeps the slot index in bound.targetPtr; a material value.
    const TypeRecord* BindValue(Object& target, const GenericBinding& binding, BoundValue& bound) const override;
};
