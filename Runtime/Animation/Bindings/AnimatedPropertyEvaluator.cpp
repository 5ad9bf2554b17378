/*
 * Binds float curves to fields of a managed object once, then writes their values at a given time.
 * Create keeps a copy of each curve that resolves, and Evaluate uses the stored bindings without
 * another look at the paths.
 */
#include "Runtime/Animation/Bindings/AnimatedPropertyEvaluator.h"

#include <cmath>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Animation/Clips/AnimationClip.h"

AnimatedPropertyEvaluator* AnimatedPropertyEvaluator::Create(const FloatCurve* curves, size_t count, ScriptingObjectPtr object)
{
    // The constructor is private, so the object is built in place here, inside a member.
    void* memory = AllocateWithLabel(sizeof(AnimatedPropertyEvaluator), alignof(AnimatedPropertyEvaluator), kMemAnimation, 0, __FILE__, __LINE__);
    AnimatedPropertyEvaluator* evaluator = new (memory) AnimatedPropertyEvaluator();
    for (size_t index = 0; index < count; ++index)
    {
        ManagedFieldBinding field;
        // An unresolved path is skipped silently, so fewer curves than count may be bound.
        if (!BindManagedFieldPath(curves[index].attribute.c_str(), object, field))
            continue;
        BoundFieldCurve* bound = NewObjectWithLabel<BoundFieldCurve>(kMemAnimation);
        bound->field = field;
        bound->curve = curves[index].curve;
        evaluator->m_Curves.push_back(bound);
    }
    return evaluator;
}

AnimatedPropertyEvaluator::~AnimatedPropertyEvaluator()
{
    for (BoundFieldCurve* bound : m_Curves)
        DeleteObjectWithLabel(bound, kMemAnimation);
}

void AnimatedPropertyEvaluator::Evaluate(ScriptingObjectPtr object, float time)
{
    if (object == nullptr)
        return;
    for (BoundFieldCurve* bound : m_Curves)
    {
        AnimationCurve& curve = bound->curve;
        const float value = curve.m_Curve.size() == 1 ? curve.m_Curve[0].value : curve.Evaluate(time);
        // The sign does not matter for a boolean: -0.5 sets 1, while 0.0005 sets 0.
        if (bound->field.IsBool())
            bound->field.SetBool(reinterpret_cast<void*>(object), std::fabs(value) > 0.001f ? 1 : 0);
        else
            bound->field.SetFloat(reinterpret_cast<void*>(object), value);
    }
}
