#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Director/Core/IAnimatedPropertyEvaluator.h"
#include "Runtime/Math/Animation/AnimationCurve.h"
#include "Runtime/Misc/ManagedFieldBinding.h"

// A clip's float curve (AnimationClip.h); for a managed object its attribute is a field path.
struct FloatCurve;

// A curve bound to a boolean or floating-point field of a managed object.
struct BoundFieldCurve
{
    ManagedFieldBinding field;  // kind and offset (object header included)
    int32_t padding = 0;
    AnimationCurve curve;
};

// Writes a clip's float curves straight into the fields of a playable's behaviour object.
class AnimatedPropertyEvaluator : public IAnimatedPropertyEvaluator
{
public:
    // One bound curve per entry whose attribute resolves, through value-type fields only, to a
    // boolean, float or double field of the object's class; other entries are left out.
    static AnimatedPropertyEvaluator* Create(const FloatCurve* curves, size_t count, ScriptingObjectPtr object);

    ~AnimatedPropertyEvaluator() override;
    // A curve with one key gives that key's value at every time; a boolean field gets 1 when
    // |value| > 0.001. A null object is left alone.
    void Evaluate(ScriptingObjectPtr object, float time) override;

    size_t GetBoundCount() const { return m_Curves.size(); }

private:
    AnimatedPropertyEvaluator() : m_Curves(kMemDynamicArray) {}

    dynamic_array<BoundFieldCurve*> m_Curves;
};
