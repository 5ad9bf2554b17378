#pragma once

#include <cstdint>
#include <map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/Managers/GameManager.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/SerializedData/SerializeDefines.h"

// A named ordering group of renderers; uniqueID 0 is the layer called "Default".
struct SortingLayerEntry
{
    core::string name;
    uint32_t uniqueID = 0;

    static const char* GetTypeString() { return "SortingLayerEntry"; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Align();
        transfer.Transfer(uniqueID, "uniqueID");
        transfer.Align();
    }
};

// The names of the project's tags, layers and sorting layers, with the built-in defaults.
class TagManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(TagManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum
    {
        kLayerCount = 32,
        kFirstUserTag = 20000,
        kLastUserTag = 30000,  // the highest tag id the writer saves
        kFirstUserLayer = 8,   // layers below it keep their built-in names on read
    };

    explicit TagManager(MemLabelId label);

    // Forgets every name and restores the built-in tags, layers and the "Default" sorting layer.
    void Reset() override;

    // Both only add: an existing entry is kept and the duplicate is logged.
    void RegisterDefaultTag(int32_t id, const core::string& name);
    void RegisterDefaultLayer(int32_t index, const core::string& name);

    // -1 for an unknown name.
    int32_t StringToTag(const core::string& name) const;
    // Empty for an unknown id.
    const core::string& TagToString(int32_t id) const;
    // Empty, with an error for indices outside 0-31.
    const core::string& LayerToString(int32_t layer) const;

    // Relative to the "Default" sorting layer; 0 for uniqueID 0 and unknown ids.
    int32_t GetSortingLayerValueFromUniqueID(uint32_t uniqueID) const;
    // 0 for values outside the sorting layers.
    uint32_t GetSortingLayerUniqueIDFromValue(int32_t value) const;
    bool IsSortingLayerUniqueIDValid(uint32_t uniqueID) const;
    const dynamic_array<SortingLayerEntry>& GetSortingLayers() const { return m_SortingLayers; }
    int32_t GetDefaultSortingLayerIndex() const { return m_DefaultSortingLayerIndex; }

private:
    struct StringLess
    {
        bool operator()(const core::string& left, const core::string& right) const;
    };
    typedef std::map<core::string, int32_t, StringLess, stl_allocator<std::pair<const core::string, int32_t>, kMemPermanent> > IDByName;
    typedef std::map<int32_t, core::string, std::less<int32_t>, stl_allocator<std::pair<const int32_t, core::string>, kMemPermanent> > NameByID;

    void Clear();
    // Puts {"Default", 0} in front when no layer has uniqueID 0, then finds the default index.
    void EnsureDefaultSortingLayer();
    void RegisterUserTags(const dynamic_array<core::string>& names);
    void RegisterUserLayers(const dynamic_array<core::string>& names);
    // The names of the tags the writer saves, in id order.
    void CollectUserTags(bool skipEmpty, dynamic_array<core::string>& names) const;
    template<class TransferFunction>
    void TransferNames(TransferFunction& transfer);
    // Reads by field name; absent fields keep what Reset gave. Stored version 1 kept each
    // layer name in a field of its own.
    void ConvertNames(ConvertingBinaryRead& transfer);

    IDByName m_TagIDByName;
    NameByID m_TagNameByID;
    IDByName m_LayerIndexByName;
    core::string m_LayerNames[kLayerCount];  // empty = unnamed
    dynamic_array<SortingLayerEntry> m_SortingLayers;
    int32_t m_DefaultSortingLayerIndex = 0;  // first entry of uniqueID 0
};

// The tag manager of the manager table; null until the global managers are loaded.
TagManager* GetTagManagerPtr();
TagManager& GetTagManager();

// The tag of name, logging empty and unknown names against the context object (may be null).
int32_t StringToTagWithErrors(const core::string& name, const Object* context);

void RegisterTagManagerType();
