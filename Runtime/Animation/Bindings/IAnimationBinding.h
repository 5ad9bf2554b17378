#pragma once

#include "Runtime/BaseClasses/ObjectDefines.h"

class Object;
struct BoundValue;
struct GenericBinding;
struct TypeRecord;

// The animation system reaches the properties of a class that has no plain serialized field for
// them through one of these, registered per class with the animation module. Main thread only.
class IAnimationBinding
{
public:
    virtual float GetFloatValue(const BoundValue& bound) const = 0;
    virtual void SetFloatValue(const BoundValue& bound, float value) const = 0;
    virtual void SetPPtrValue(const BoundValue& bound, InstanceID value) const = 0;
    virtual InstanceID GetPPtrValue(const BoundValue& bound) const = 0;
    // Turns an attribute path into the binding's attribute; false when the path is not animatable here.
    virtual bool GenerateBinding(const char* attribute, bool isPPtrCurve, GenericBinding& binding) const = 0;
    // Resolves the binding on target into bound; the value's type, or null when it does not resolve.
    virtual const TypeRecord* BindValue(Object& target, const GenericBinding& binding, BoundValue& bound) const = 0;
    virtual ~IAnimationBinding() = default;
};
