/*
 * Stores a sprite atlas and looks up the packed data of a single sprite. The render-data map is
 * not transferred directly: its entries pass through a temporary array of key and data pairs, from
 * which reading rebuilds the map. The order of the transfer calls is the stored layout, so moving
 * one changes what existing data means.
 */
#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"

#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Math/Stored/StoredRect.h"
#include "Runtime/Math/Stored/StoredVector4.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/SerializedData/TransferMap.h"

TypeRecord SpriteAtlas::s_TypeRecord {};

namespace
{
// One stored entry of the render-data map.
struct StoredAtlasEntry
{
    SpriteRenderDataKey first;
    SpriteAtlasData second;

    // Key 24 bytes, two references of 12, fourteen 32-bit values.
    static constexpr uint64_t kStoredSize = 24 + 2 * 12 + 14 * 4;
    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};
}

// After the two references come the fourteen 32-bit values counted in kStoredSize: rect 4, two
// offsets 4, uvTransform 4, multiplier 1, settings 1. With the 24-byte key and 24 bytes of
// references an entry takes 104 bytes, so a new field here has to be added to that constant too.
template<class TransferFunction>
void SpriteAtlasData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(texture, "texture");
    transfer.Transfer(alphaTexture, "alphaTexture");
    StoredRect rect { textureRect };
    transfer.Transfer(rect, "textureRect");
    transfer.Transfer(textureRectOffset, "textureRectOffset", kTransferMetaFlagMathType);
    transfer.Transfer(atlasRectOffset, "atlasRectOffset", kTransferMetaFlagMathType);
    // A copy is transferred, so reading has to assign it back to uvTransform at the end.
    StoredVector4 storedTransform { uvTransform.x, uvTransform.y, uvTransform.z, uvTransform.w };
    transfer.Transfer(storedTransform, "uvTransform", kTransferMetaFlagMathType);
    transfer.Transfer(downscaleMultiplier, "downscaleMultiplier");
    transfer.Transfer(settingsRaw, "settingsRaw");
    if constexpr (TransferFunction::IsReading())
        uvTransform = Vector4f(storedTransform.x, storedTransform.y, storedTransform.z, storedTransform.w);
}

template<class TransferFunction>
void SpriteAtlas::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_PackedSprites, "m_PackedSprites");
    transfer.Align();
    transfer.Transfer(m_PackedSpriteNamesToIndex, "m_PackedSpriteNamesToIndex");
    transfer.Align();

    dynamic_array<StoredAtlasEntry> entries(kMemTempAlloc);
    if constexpr (!TransferFunction::IsReading())
    {
        entries.reserve(m_RenderDataMap.size());
        for (const auto& entry : m_RenderDataMap)
            entries.push_back(StoredAtlasEntry { entry.first, entry.second });
    }
    // On reading the array starts empty and is filled here; otherwise it already holds copies of
    // the map's entries, in no particular key order.
    TransferMap(transfer, entries, "m_RenderDataMap");
    if constexpr (TransferFunction::IsReading())
    {
        // Reading replaces what the atlas held before. If a key is stored twice, emplace keeps the
        // first entry.
        m_RenderDataMap.clear();
        for (const StoredAtlasEntry& entry : entries)
            m_RenderDataMap.emplace(entry.first, entry.second);
    }
    else if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        // The remapped references go back into the map.
        for (const StoredAtlasEntry& entry : entries)
            m_RenderDataMap[entry.first] = entry.second;
    }
    transfer.Transfer(m_Tag, "m_Tag");
    transfer.Align();
    transfer.Transfer(m_IsVariant, "m_IsVariant");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(SpriteAtlas)

const SpriteAtlasData* SpriteAtlas::FindPackedRenderData(const Sprite* sprite) const
{
    if (sprite == nullptr)
        return nullptr;
    // The result points into the map. Adding entries leaves it valid, as unordered_map does not
    // move its elements, but reading the atlas again clears the map and ends its life.
    const auto found = m_RenderDataMap.find(sprite->GetRenderDataKey());
    return found == m_RenderDataMap.end() ? nullptr : &found->second;
}

void RegisterSpriteAtlasType()
{
    RegisterObjectClass<SpriteAtlas>({ "SpriteAtlas", "", "Core", 687078895, kConcreteClass });
}
