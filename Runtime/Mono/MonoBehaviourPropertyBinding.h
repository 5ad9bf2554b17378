#pragma once

#include "Runtime/Animation/Bindings/IAnimationBinding.h"

// Lets animation curves drive a script component's enabled state through the attribute
// "m_Enabled", read and written as a float. The script's own fields are not animated here.
class MonoBehaviourPropertyBinding : public IAnimationBinding
{
public:
    // 1 while the behaviour is enabled, else 0.
    float GetFloatValue(const BoundValue& bound) const override;
    // Enables for values beyond +-0.001, disables otherwise.
    void SetFloatValue(const BoundValue& bound, float value) const override;
    void SetPPtrValue(const BoundValue& bound, InstanceID value) const override;
    InstanceID GetPPtrValue(const BoundValue& bound) const override;
    // Only "m_Enabled" on a float curve; the binding is left as the caller prepared it.
    bool GenerateBinding(const char* attribute, bool isPPtrCurve, GenericBinding& binding) const override;
    // Binds a script component; the value is of the boolean message parameter type.
    const TypeRecord* BindValue(Object& target, const GenericBinding& binding, BoundValue& bound) const override;
};

// Creates the one binding and hands it to the animation module when the module is present.
void RegisterMonoBehaviourPropertyBinding();
void CleanupMonoBehaviourPropertyBinding();
