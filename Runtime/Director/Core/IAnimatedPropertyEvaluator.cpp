/*
 * Destroys an evaluator in two steps, destructor then labelled free; repeating the call through
 * the nulled pointer does nothing.
 */
#include "Runtime/Director/Core/IAnimatedPropertyEvaluator.h"

#include "Runtime/Allocator/Memory.h"

void DestroyAnimatedPropertyEvaluator(IAnimatedPropertyEvaluator*& evaluator)
{
    if (evaluator == nullptr)
        return;
    evaluator->~IAnimatedPropertyEvaluator();
    FreeWithLabel(evaluator, kMemAnimation);
    evaluator = nullptr;
}
