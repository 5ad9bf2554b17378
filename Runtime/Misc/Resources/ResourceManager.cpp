#include "Runtime/Misc/Resources/ResourceManager.h"

#include <algorithm>

#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/Misc/GenericSlowGarbageCollector.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/SerializedData/TransferMap.h"

TypeRecord ResourceManager::s_TypeRecord {};

namespace
{
// One container entry as stored.
struct StoredContainerPair
{
    // Key length word and the reference's 4 + 8 bytes.
    enum : uint64_t { kStoredSize = 4 + 12 };

    core::string first { kMemResource };
    PPtr<Object> second;

    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

bool DependencyLess(const ResourceManager::Dependency& a, const ResourceManager::Dependency& b)
{
    return a.m_Object.GetInstanceID() < b.m_Object.GetInstanceID();
}
}

template<class TransferFunction>
void ResourceManager::Dependency::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Object, "m_Object");
    transfer.Transfer(m_Dependencies, "m_Dependencies");
    transfer.Align();
}

ResourceManager::ResourceManager(MemLabelId label)
    : GlobalGameManager(label)
    , m_DependentAssets(label)
{
}

template<class TransferFunction>
void ResourceManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);

    dynamic_array<StoredContainerPair> pairs(kMemTempAlloc);
    if constexpr (!TransferFunction::IsReading())
    {
        pairs.reserve(m_Container.size());
        for (const auto& [path, asset] : m_Container)
            pairs.push_back(StoredContainerPair { path, asset });
    }
    TransferMap(transfer, pairs, "m_Container");
    if constexpr (TransferFunction::IsReading() || TransferFunction::IsRemapPPtrTransfer())
    {
        m_Container.clear();
        for (StoredContainerPair& pair : pairs)
            m_Container.emplace(std::move(pair.first), pair.second);
    }

    transfer.Transfer(m_DependentAssets, "m_DependentAssets");
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
        std::sort(m_DependentAssets.begin(), m_DependentAssets.end(), DependencyLess);
}

IMPLEMENT_OBJECT_SERIALIZE(ResourceManager)

void RegisterResourceManagerType()
{
    RegisterObjectClass<ResourceManager>({ "ResourceManager", "", "Core", 147, kConcreteClass }, {}, kNoVisitClassAttributes);
}
