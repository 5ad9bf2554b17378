#include "Runtime/GfxDevice/PluginInterfaces.h"

#include <map>
#include <utility>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"

namespace
{
using InterfaceKey = std::pair<uint64_t, uint64_t>;
using InterfaceMap = std::map<InterfaceKey, void*, std::less<InterfaceKey>, stl_allocator<std::pair<const InterfaceKey, void*>, kMemPermanent>>;

InterfaceMap* s_Registry = nullptr;

void CreateRegistry(void*)
{
    if (s_Registry == nullptr)
        s_Registry = NewObjectWithLabel<InterfaceMap>(kMemPermanent);
}

void DestroyRegistry(void*)
{
    DeleteObjectWithLabel(s_Registry, kMemPermanent);
    s_Registry = nullptr;
}

StaticInitRegistration s_RegistryRegistration(CreateRegistry, DestroyRegistry, -10);

void* GetInterfaceSplit(uint64_t high, uint64_t low)
{
    if (s_Registry == nullptr)
        return nullptr;
    auto found = s_Registry->find(InterfaceKey(high, low));
    return found != s_Registry->end() ? found->second : nullptr;
}

void RegisterInterfaceSplit(uint64_t high, uint64_t low, void* table)
{
    CreateRegistry(nullptr);
    s_Registry->emplace(InterfaceKey(high, low), table);
}

void* GetInterface(const PluginInterfaceGUID* guid)
{
    return guid != nullptr ? GetInterfaceSplit(guid->high, guid->low) : nullptr;
}

void RegisterInterface(const PluginInterfaceGUID* guid, void* table)
{
    if (guid != nullptr)
        RegisterInterfaceSplit(guid->high, guid->low, table);
}

PluginInterfaces s_Interfaces = { GetInterface, RegisterInterface, GetInterfaceSplit, RegisterInterfaceSplit };
}

PluginInterfaces* GetPluginInterfaces()
{
    return &s_Interfaces;
}
