#pragma once

// Internal calls: managed methods without a body, bound by the runtime to native functions by
// their registration string "Namespace.Class::Method".

typedef void (*InternalCallRegistrationHook)(const char* name, const void* function);

// Calls every hook in the order added, then registers the pair with the runtime.
void RegisterInternalCall(const char* name, const void* function);
// The same for a binding function of any signature.
template<class Function>
inline void RegisterInternalCall(const char* name, Function* function)
{
    RegisterInternalCall(name, reinterpret_cast<const void*>(function));
}
// A hook sees only the registrations made after it was added.
void AddInternalCallRegistrationHook(InternalCallRegistrationHook hook);
// Runs every registration function once, class after class; before the runtime starts.
void RegisterAllInternalCalls();
