/*
 * Holds the names of tags, layers and sorting layers and converts between names, ids and sorting
 * values. Reset restores the built-in names; reading then adds the user tags and layers on top and
 * finishes with EnsureDefaultSortingLayer, which sets the zero point the sorting lookups rely on.
 * Transfer picks the route: ConvertNames for converting reads, TransferNames for direct reads and
 * for writes. Registration does not replace an entry, so the first one wins. The free functions
 * reach the manager through the tag slot of the manager table.
 */
#include "Runtime/BaseClasses/Managers/TagManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/GenericSlowGarbageCollector.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

TypeRecord TagManager::s_TypeRecord {};

namespace
{
struct DefaultName
{
    int32_t number;
    const char* name;
};

// Ids are spelled out because they have a gap: no built-in tag has id 4.
const DefaultName kDefaultTags[] = {
    { 0, "Untagged" }, { 1, "Respawn" }, { 2, "Finish" }, { 3, "EditorOnly" },
    { 5, "MainCamera" }, { 6, "Player" }, { 7, "GameController" },
};

const DefaultName kDefaultLayers[] = {
    { 0, "Default" }, { 1, "TransparentFX" }, { 2, "Ignore Raycast" }, { 4, "Water" }, { 5, "UI" },
};

// True when the stored data has the field; nothing is read.
bool HasStoredField(ConvertingBinaryRead& transfer, const char* name, const char* typeName)
{
    ConversionFunction converter = nullptr;
    // An absent field opens nothing, so EndTransfer runs only when the field was found.
    if (transfer.BeginTransfer(name, typeName, &converter) == kConvertingFieldAbsent)
        return false;
    transfer.EndTransfer();
    return true;
}

const core::string& EmptyName()
{
    static const core::string kEmpty;
    return kEmpty;
}
}

bool TagManager::StringLess::operator()(const core::string& left, const core::string& right) const
{
    // Compares bytes, case included, so "Player" and "player" are different keys.
    return std::strcmp(left.c_str(), right.c_str()) < 0;
}

TagManager::TagManager(MemLabelId label) : GlobalGameManager(label), m_SortingLayers(kMemPermanent)
{
    // A new manager has the built-in names before any data is read. The qualified call runs this
    // class's Reset without virtual dispatch.
    TagManager::Reset();
}

void TagManager::Clear()
{
    m_TagIDByName.clear();
    m_TagNameByID.clear();
    m_LayerIndexByName.clear();
    for (core::string& name : m_LayerNames)
        name = EmptyName();
    m_SortingLayers.clear();
    m_DefaultSortingLayerIndex = 0;
}

void TagManager::Reset()
{
    Clear();
    for (const DefaultName& tag : kDefaultTags)
        RegisterDefaultTag(tag.number, core::string(tag.name));
    for (const DefaultName& layer : kDefaultLayers)
        RegisterDefaultLayer(layer.number, core::string(layer.name));
    EnsureDefaultSortingLayer();
}

void TagManager::RegisterDefaultTag(int32_t id, const core::string& name)
{
    // Insert keeps an existing entry. With user tags "A" and "A", the name finds the first id,
    // while both ids give "A". Empty names collide without a message, since a list may hold
    // several unnamed tags.
    if (!m_TagIDByName.insert(std::make_pair(name, id)).second && !name.empty())
        LogFormatted(kLogModeLog, 0, __LINE__, "Default GameObject Tag: %s already registered", name.c_str());
    if (!m_TagNameByID.insert(std::make_pair(id, name)).second)
        LogFormatted(kLogModeLog, 0, __LINE__, "Default GameObject Tag for name: %s already registered", name.c_str());
}

void TagManager::RegisterDefaultLayer(int32_t index, const core::string& name)
{
    if (index < 0 || index >= kLayerCount)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Layer index out of bounds");
        return;
    }
    if (!m_LayerIndexByName.insert(std::make_pair(name, index)).second && !name.empty())
        LogFormatted(kLogModeLog, 0, __LINE__, "Default GameObject BitMask: %s already registered", name.c_str());
    if (!m_LayerNames[index].empty())
    {
        LogFormatted(kLogModeLog, 0, __LINE__, "Default GameObject BitMask for name: %s already registered", name.c_str());
        return;
    }
    m_LayerNames[index] = name;
}

int32_t TagManager::StringToTag(const core::string& name) const
{
    IDByName::const_iterator found = m_TagIDByName.find(name);
    return found != m_TagIDByName.end() ? found->second : -1;
}

const core::string& TagManager::TagToString(int32_t id) const
{
    NameByID::const_iterator found = m_TagNameByID.find(id);
    return found != m_TagNameByID.end() ? found->second : EmptyName();
}

const core::string& TagManager::LayerToString(int32_t layer) const
{
    if (layer < 0 || layer >= kLayerCount)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Layer index out of bounds");
        return EmptyName();
    }
    return m_LayerNames[layer];
}

// The value is the distance from the default layer in list order. For Back, Default, Front the
// default index is 1, so the values are -1, 0 and 1. Id 0 and unknown ids both give 0, the default
// layer's value.
int32_t TagManager::GetSortingLayerValueFromUniqueID(uint32_t uniqueID) const
{
    if (uniqueID == 0)
        return 0;
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
    {
        if (m_SortingLayers[i].uniqueID == uniqueID)
            return static_cast<int32_t>(i) - m_DefaultSortingLayerIndex;
    }
    return 0;
}

uint32_t TagManager::GetSortingLayerUniqueIDFromValue(int32_t value) const
{
    // Added in 64 bits, so a value near the int32_t limit cannot overflow. With default index 1,
    // value 1 gives index 2, while -2 gives index -1, which is out of range and returns id 0.
    const int64_t index = static_cast<int64_t>(value) + m_DefaultSortingLayerIndex;
    if (index < 0 || index >= static_cast<int64_t>(m_SortingLayers.size()))
        return 0;
    return m_SortingLayers[static_cast<size_t>(index)].uniqueID;
}

bool TagManager::IsSortingLayerUniqueIDValid(uint32_t uniqueID) const
{
    // Id 0 is the default layer, which EnsureDefaultSortingLayer keeps in the list.
    if (uniqueID == 0)
        return true;
    for (const SortingLayerEntry& entry : m_SortingLayers)
    {
        if (entry.uniqueID == uniqueID)
            return true;
    }
    return false;
}

void TagManager::EnsureDefaultSortingLayer()
{
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
    {
        if (m_SortingLayers[i].uniqueID == 0)
        {
            m_DefaultSortingLayerIndex = static_cast<int32_t>(i);
            return;
        }
    }
    // Put in front, it moves the others up: A, B becomes Default, A, B with values 0, 1 and 2.
    SortingLayerEntry defaultLayer;
    defaultLayer.name = "Default";
    m_SortingLayers.insert(m_SortingLayers.begin(), defaultLayer);
    m_DefaultSortingLayerIndex = 0;
}

void TagManager::RegisterUserTags(const dynamic_array<core::string>& names)
{
    // The position in the list gives the id: the third name becomes kFirstUserTag + 2.
    for (size_t i = 0; i < names.size(); ++i)
        RegisterDefaultTag(kFirstUserTag + static_cast<int32_t>(i), names[i]);
}

void TagManager::RegisterUserLayers(const dynamic_array<core::string>& names)
{
    // Names past kLayerCount are ignored, and those before kFirstUserLayer are passed over, so
    // stored data cannot rename built-in layers.
    const size_t count = std::min<size_t>(names.size(), kLayerCount);
    for (size_t i = kFirstUserLayer; i < count; ++i)
        RegisterDefaultLayer(static_cast<int32_t>(i), names[i]);
}

void TagManager::CollectUserTags(bool skipEmpty, dynamic_array<core::string>& names) const
{
    // Relies on the map being ordered by id. Skipping empty names closes gaps: "A", "", "B" is
    // written as "A", "B", and B then reads back one id lower.
    for (NameByID::const_iterator it = m_TagNameByID.lower_bound(kFirstUserTag);
         it != m_TagNameByID.end() && it->first <= kLastUserTag; ++it)
    {
        if (!skipEmpty || !it->second.empty())
            names.push_back(it->second);
    }
}

template<class TransferFunction>
void TagManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // No field refers to another object.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        // Version 2 stores the layers as one list; version 1 had a field for each layer, which
        // ConvertNames still reads.
        transfer.SetVersion(2);
        if constexpr (TransferFunction::IsConvertingRead())
            ConvertNames(transfer);
        else
            TransferNames(transfer);
    }
}

void TagManager::ConvertNames(ConvertingBinaryRead& transfer)
{
    Reset();
    dynamic_array<core::string> tags(kMemTempAlloc);
    transfer.Transfer(tags, "tags");
    RegisterUserTags(tags);

    if (transfer.IsStoredVersionAtMost(1))
    {
        char fieldName[32];
        for (int32_t layer = 0; layer < kLayerCount; ++layer)
        {
            snprintf(fieldName, sizeof(fieldName), layer < kFirstUserLayer ? "Builtin Layer %d" : "User Layer %d", layer);
            if (!HasStoredField(transfer, fieldName, "string"))
                continue;
            core::string name = m_LayerNames[layer];
            transfer.Transfer(name, fieldName);
            // Built-in layers are read but not registered, so their names stay those set by Reset.
            if (layer >= kFirstUserLayer)
                RegisterDefaultLayer(layer, name);
        }
    }
    else if (HasStoredField(transfer, "layers", "vector"))
    {
        dynamic_array<core::string> layers(kMemTempAlloc);
        for (const core::string& name : m_LayerNames)
            layers.push_back(name);
        transfer.Transfer(layers, "layers");
        RegisterUserLayers(layers);
    }

    transfer.Transfer(m_SortingLayers, "m_SortingLayers");
    EnsureDefaultSortingLayer();
}

template<class TransferFunction>
void TagManager::TransferNames(TransferFunction& transfer)
{
    const bool reading = TransferFunction::IsReading();
    if (reading)
        Reset();

    dynamic_array<core::string> tags(kMemTempAlloc);
    if (!reading)
        CollectUserTags((transfer.GetFlags() & kTransferReadWriteFromSerializedFile) != 0, tags);
    transfer.Transfer(tags, "tags");
    transfer.Align();

    dynamic_array<core::string> layers(kMemTempAlloc);
    for (const core::string& name : m_LayerNames)
        layers.push_back(name);
    // All layers are written, built-in ones included, so list position equals layer number, which
    // RegisterUserLayers depends on.
    transfer.Transfer(layers, "layers");
    transfer.Align();

    transfer.Transfer(m_SortingLayers, "m_SortingLayers");
    transfer.Align();

    if (!reading)
        return;
    RegisterUserTags(tags);
    RegisterUserLayers(layers);
    // The stored list may hold the default layer at any position or lack it, so its index is
    // worked out again.
    EnsureDefaultSortingLayer();
}

IMPLEMENT_OBJECT_SERIALIZE(TagManager)

TagManager* GetTagManagerPtr()
{
    return static_cast<TagManager*>(GetManagerFromContext(kTagManagerSlot));
}

// Needs a filled tag slot; GetTagManagerPtr gives null when the slot is empty.
TagManager& GetTagManager()
{
    return *GetTagManagerPtr();
}

int32_t StringToTagWithErrors(const core::string& name, const Object* context)
{
    const InstanceID contextID = context != nullptr ? context->GetInstanceID() : 0;
    // Checked first because an unnamed user tag is registered under the empty string, and a lookup
    // could return its id.
    if (name.empty())
    {
        LogFormatted(kLogModeError, contextID, __LINE__, "Tag: tag name is null or empty.");
        return -1;
    }
    TagManager* manager = GetTagManagerPtr();
    // A missing manager is treated like an unknown tag: -1 and an error.
    const int32_t tag = manager != nullptr ? manager->StringToTag(name) : -1;
    if (tag == -1)
        LogFormatted(kLogModeError, contextID, __LINE__, "Tag: %s is not defined.", name.c_str());
    return tag;
}

void RegisterTagManagerType()
{
    RegisterObjectClass<TagManager>({ "TagManager", "", "Core", 78, kConcreteClass }, {}, kNoVisitClassAttributes);
}
