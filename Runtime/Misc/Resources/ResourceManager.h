#pragma once

#include <map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/Managers/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Paths/FileUtilities.h"
#include "Runtime/SerializedData/SerializeDefines.h"

// The assets listed by path in the global managers file, and for assets the objects they
// depend on. The player only reads, writes and remaps it; nothing looks a path up in it.
class ResourceManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(ResourceManager, GlobalGameManager)
public:
    struct Dependency
    {
        PPtr<Object> m_Object;
        dynamic_array<PPtr<Object> > m_Dependencies { kMemResource };

        static const char* GetTypeString() { return "ResourceManager_Dependency"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    // Asset path to asset; keys in byte order, equal keys in insertion order.
    typedef std::multimap<core::string, PPtr<Object>, PathLess, stl_allocator<std::pair<const core::string, PPtr<Object> >, kMemResource> > Container;

    explicit ResourceManager(MemLabelId label);

    // Stored with transfer version 1: "m_Container" as a "map", then "m_DependentAssets".
    // Reading replaces both and sorts the dependencies by the instance id of m_Object.
    DECLARE_OBJECT_SERIALIZE()

    Container m_Container;
    dynamic_array<Dependency> m_DependentAssets;

protected:
    ~ResourceManager() override = default;
};

void RegisterResourceManagerType();
