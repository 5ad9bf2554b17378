#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

// Writes animated values into fields of a managed object at a given time. The animation module
// creates evaluators and destroys them (DestroyAnimatedPropertyEvaluator).
class IAnimatedPropertyEvaluator
{
public:
    virtual ~IAnimatedPropertyEvaluator() = default;
    virtual void Evaluate(ScriptingObjectPtr object, float time) = 0;
};

// Runs the destructor, frees the evaluator under "Animation" and nulls the pointer.
void DestroyAnimatedPropertyEvaluator(IAnimatedPropertyEvaluator*& evaluator);
