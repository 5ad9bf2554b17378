#pragma once

#include <string>
#include <vector>

// Notes the integer preference calls of script code on their way to the store, in order:
// "set KEY VALUE", "get KEY", "has KEY" and "save". The managed bindings are replaced by
// journalling ones that then call the store's own; bindings are resolved once and cached, so this
// goes in before script code first calls them. Installing again does nothing.
void InstallPreferenceCallJournal();
std::vector<std::string>& PreferenceCallJournal();

// Puts replacement in place of the internal call of the signature, keeping the registered one in
// store; the replacement calls it on.
template<class Function>
void InterceptInternalCall(const char* signature, Function& store, Function replacement);

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/OrvaneApi.h"

template<class Function>
void InterceptInternalCall(const char* signature, Function& store, Function replacement)
{
    store = reinterpret_cast<Function>(const_cast<void*>(OrvaneResolveInternalCall(signature)));
    orvane_add_internal_call(signature, reinterpret_cast<const void*>(replacement));
}
