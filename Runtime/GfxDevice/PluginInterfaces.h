#pragma once

#include <cstdint>

// The registry through which native plug-ins and engine components exchange interfaces: static
// tables of C functions identified by 128-bit ids. Filled during start-up, read afterwards; no
// lock.
struct PluginInterfaceGUID
{
    uint64_t high;
    uint64_t low;
};

// The registry's own function table, in this order.
struct PluginInterfaces
{
    void* (*GetInterface)(const PluginInterfaceGUID* guid);  // null for an unknown id
    // A second registration of an id keeps the first table.
    void (*RegisterInterface)(const PluginInterfaceGUID* guid, void* table);
    void* (*GetInterfaceSplit)(uint64_t high, uint64_t low);
    void (*RegisterInterfaceSplit)(uint64_t high, uint64_t low, void* table);
};

PluginInterfaces* GetPluginInterfaces();
