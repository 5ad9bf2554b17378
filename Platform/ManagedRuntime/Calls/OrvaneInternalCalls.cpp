#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "Platform/ManagedRuntime/OrvaneApi.h"

namespace
{
struct Registry
{
    std::mutex mutex;
    std::unordered_map<std::string, const void*> bindings;
};

Registry& Bindings()
{
    static Registry* registry = new Registry();
    return *registry;
}

const void* Find(Registry& registry, const std::string& name)
{
    auto found = registry.bindings.find(name);
    return found != registry.bindings.end() ? found->second : nullptr;
}
}

const void* OrvaneResolveInternalCall(const char* signature)
{
    if (signature == nullptr)
        return nullptr;
    Registry& registry = Bindings();
    std::lock_guard<std::mutex> lock(registry.mutex);
    if (const void* function = Find(registry, signature))
        return function;
    const char* parenthesis = std::strchr(signature, '(');
    return parenthesis != nullptr ? Find(registry, std::string(signature, parenthesis)) : nullptr;
}

extern "C" {

// A second registration of the same name replaces the first.
void orvane_add_internal_call(const char* name, const void* function)
{
    if (name == nullptr || function == nullptr)
        return;
    Registry& registry = Bindings();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.bindings[name] = function;
}

const void* orvane_resolve_internal_call(const char* signature) { return OrvaneResolveInternalCall(signature); }
}
