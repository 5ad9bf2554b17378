/*
 * Owns the single module registry, created on first use and freed at shutdown, and appends modules
 * to it. Readers take a lock-free path once the pointer is published; a spin lock covers creation
 * and destruction.
 */
#include "Runtime/BaseClasses/Registration/ModuleRegistry.h"

#include <atomic>

#include "Runtime/Allocator/Memory.h"

namespace
{
std::atomic<ModuleRegistry*> s_ModuleRegistry { nullptr };
std::atomic_flag s_ModuleRegistryLock = ATOMIC_FLAG_INIT;

// Guards only the creation and destruction of the registry, which take no time.
class ScopedSpinLock
{
public:
    ScopedSpinLock()
    {
        while (s_ModuleRegistryLock.test_and_set(std::memory_order_acquire))
        {
        }
    }
    ~ScopedSpinLock() { s_ModuleRegistryLock.clear(std::memory_order_release); }
};
}

void ModuleRegistry::AddModule(const ModuleSpec& spec, ModuleCallback initialize, ModuleCallback cleanup)
{
    // Only the address is kept, so the spec must outlive the registry.
    m_ModuleSpecs.push_back(&spec);
    if (initialize != nullptr)
        m_InitializeCallbacks.Register(initialize);
    if (cleanup != nullptr)
        m_CleanupCallbacks.Register(cleanup);
}

ModuleRegistry& GetModuleRegistry()
{
    ModuleRegistry* registry = s_ModuleRegistry.load(std::memory_order_acquire);
    if (registry != nullptr)
        return *registry;
    ScopedSpinLock lock;
    // Looked up again because another thread may have created the registry while this one waited
    // for the lock.
    registry = s_ModuleRegistry.load(std::memory_order_relaxed);
    if (registry == nullptr)
    {
        registry = NewObjectWithLabel<ModuleRegistry>(kMemManager);
        // The release store pairs with the acquire load above: whoever sees the pointer also sees
        // the constructed object.
        s_ModuleRegistry.store(registry, std::memory_order_release);
    }
    return *registry;
}

void DestroyModuleRegistry()
{
    ScopedSpinLock lock;
    // References handed out earlier are dead after this.
    DeleteObjectWithLabel(s_ModuleRegistry.exchange(nullptr), kMemManager);
}
