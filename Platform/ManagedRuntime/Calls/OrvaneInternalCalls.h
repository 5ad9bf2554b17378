#pragma once
// Internal calls from managed code: a managed member keeps the binding in a static cache slot,
// resolved by its full signature on first use.
//
//   static int32_t (*s_GetCount)(OrvaneObject*);
//   int32_t Foo::get_count() { return OrvaneInternalCall(s_GetCount, "VorelEngine.Foo::get_count()")(this); }
#include "Platform/ManagedRuntime/Calls/OrvaneException.h"

// The binding of "Namespace.Class::Member(Types)", found by the full text or else by the text
// before "("; null when neither is registered.
const void* OrvaneResolveInternalCall(const char* signature);

// A missing binding raises MissingMethodException with the signature, on every call, since
// nothing is cached for it. Two threads may resolve the same slot at once; both store the same value.
template<class Function>
inline Function OrvaneInternalCall(Function& slot, const char* signature)
{
    Function function = __atomic_load_n(&slot, __ATOMIC_RELAXED);
    if (function != nullptr)
        return function;
    function = reinterpret_cast<Function>(const_cast<void*>(OrvaneResolveInternalCall(signature)));
    if (function == nullptr)
        OrvaneRaiseMissingMethod(signature);
    __atomic_store_n(&slot, function, __ATOMIC_RELAXED);
    return function;
}
