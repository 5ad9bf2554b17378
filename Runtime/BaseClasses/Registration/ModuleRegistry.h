#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Callbacks/CallbackArray.h"

struct TypeRecord;

// A component class and a class it needs on its game object.
struct ComponentDependency
{
    const TypeRecord* component;
    const TypeRecord* required;
};

// What a module contributes to the registry: its name and its dependency pairs. Pairs may name
// classes the build lacks; those are never matched.
struct ModuleSpec
{
    const char* name;
    const ComponentDependency* dependencies;
    uint32_t dependencyCount;
};

// The engine's modules: their specs and the callbacks they run at engine start and shutdown.
// Filled once on the main thread by RegisterModules (EngineRegistration.h).
class ModuleRegistry
{
public:
    typedef CallbackArray<>::FunctionType ModuleCallback;

    ModuleRegistry() : m_ModuleSpecs(kMemDynamicArray) {}

    // Appends the module's dependency table and joins its callbacks (null ones are left out). The second
    // pass list takes no module's work.
    void AddModule(const ModuleSpec& spec, ModuleCallback initialize, ModuleCallback cleanup);

    CallbackArray<> m_InitializeCallbacks;  // run once during engine initialisation
    CallbackArray<> m_SecondPassCallbacks;
    CallbackArray<> m_CleanupCallbacks;     // run once at engine shutdown
    dynamic_array<const ModuleSpec*> m_ModuleSpecs;
    bool m_ModulesRegistered = false;
};

// Created on first use.
ModuleRegistry& GetModuleRegistry();
// Engine shutdown: frees the registry; a later GetModuleRegistry starts an empty one.
void DestroyModuleRegistry();
