#pragma once

#include "Runtime/Animation/Bindings/IAnimationBinding.h"
#include "Runtime/Containers/CoreString.h"

// Curves on "blendShape." plus a channel name drive that blend-shape weight of a skinned mesh
// renderer. The attribute is the CRC-32 of the channel name; binding finds the channel of the
// renderer's mesh with that name hash and keeps its index.
class BlendshapePropertyBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundValue& bound) const override;
    void SetFloatValue(const BoundValue& bound, float value) const override;
    void SetPPtrValue(const BoundValue&, InstanceID) const override {}
    InstanceID GetPPtrValue(const BoundValue&) const override { return 0; }
    // Object-reference curves and paths without the prefix are refused.
    bool GenerateBinding(const char* attribute, bool isPPtrCurve, GenericBinding& binding) const override;
    // Null without a mesh or a channel of that hash.
    const TypeRecord* BindValue(Object& target, const GenericBinding& binding, BoundValue& bound) const override;

    // "m_BlendShapeWeights.Array.data[i]" on a skinned mesh renderer whose mesh has channel i
    // gives "blendShape." and that channel's name; anything else the empty string.
    static core::string SerializedPathToAttribute(Object& target, const char* path);
    static core::string AttributeToSerializedPath(int32_t channel);
};

// While the animation module runs: the binding under its kind for skinned mesh renderers.
void RegisterBlendshapePropertyBinding();
void UnregisterBlendshapePropertyBinding();
