#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Graphics/Sprites/SpriteFrame.h"

// The atlas-side values of a packed sprite's render data.
struct SpriteAtlasData
{
    PPtr<Texture2D> texture;
    PPtr<Texture2D> alphaTexture;
    Rectf textureRect { 0.0f, 0.0f, 0.0f, 0.0f };
    Vector2f textureRectOffset { 0.0f, 0.0f };
    Vector2f atlasRectOffset { -1.0f, -1.0f };
    Vector4f uvTransform { 1.0f, 0.0f, 1.0f, 0.0f };
    float downscaleMultiplier = 1.0f;
    uint32_t settingsRaw = 0;

    static const char* GetTypeString() { return "SpriteAtlasData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct SpriteRenderDataKeyHash
{
    size_t operator()(const SpriteRenderDataKey& key) const
    {
        uint64_t hash = 0xCBF29CE484222325ull;
        const uint32_t words[6] = { key.guid.data[0], key.guid.data[1], key.guid.data[2], key.guid.data[3],
            static_cast<uint32_t>(static_cast<uint64_t>(key.id)), static_cast<uint32_t>(static_cast<uint64_t>(key.id) >> 32) };
        for (uint32_t word : words)
            hash = (hash ^ word) * 0x100000001B3ull;
        return static_cast<size_t>(hash);
    }
};

// Packs many sprites into shared textures: the packed render data of each sprite by its key,
// and the tag sprites find the atlas by.
class SpriteAtlas : public NamedObject
{
    DECLARE_OBJECT_CLASS(SpriteAtlas, NamedObject)
public:
    explicit SpriteAtlas(MemLabelId label) : NamedObject(label), m_PackedSprites(label) {}
    DECLARE_OBJECT_SERIALIZE()

    // False for a null sprite or one the atlas holds no data for.
    bool CanBindTo(const Sprite* sprite) const { return FindPackedRenderData(sprite) != nullptr; }
    const SpriteAtlasData* FindPackedRenderData(const Sprite* sprite) const;
    // A key already present keeps its first data.
    void AddPackedRenderData(const SpriteRenderDataKey& key, const SpriteAtlasData& data) { m_RenderDataMap.emplace(key, data); }

    dynamic_array<PPtr<Sprite> > m_PackedSprites;
    dynamic_array<core::string> m_PackedSpriteNamesToIndex;
    core::string m_Tag;
    bool m_IsVariant = false;

private:
    std::unordered_map<SpriteRenderDataKey, SpriteAtlasData, SpriteRenderDataKeyHash> m_RenderDataMap;
};

void RegisterSpriteAtlasType();
