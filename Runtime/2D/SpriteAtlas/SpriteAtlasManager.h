#pragma once

#include <cstdint>
#include <unordered_map>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"

class Sprite;
class SpriteAtlas;

struct AtlasTagHash
{
    size_t operator()(const core::string& tag) const;
};

// Finds registered atlases for sprites by tag. Sprites whose atlas is not registered yet wait by
// tag; once a frame the missing tags are requested from managed code, and registering the atlas
// binds every waiting sprite. Atlas ids are held weakly: one that no longer resolves is pruned
// in the next frame. Main thread only, apart from the singleton's creation.
class SpriteAtlasManager
{
public:
    SpriteAtlasManager();
    virtual ~SpriteAtlasManager() = default;
    SpriteAtlasManager(const SpriteAtlasManager&) = delete;
    SpriteAtlasManager& operator=(const SpriteAtlasManager&) = delete;

    // Indexes the atlas under its tag, binds the sprites waiting for that tag and tells managed
    // code; an id that does not resolve to an atlas is ignored.
    void Register(InstanceID atlasID);
    // The atlas for the sprite's tags, the lowest instance id when several match (with a
    // warning); none queues the sprite's tags for a request.
    SpriteAtlas* ResolveAtlasForSprite(InstanceID spriteID);
    // Once a frame: prunes atlases that went away and sends the pending requests.
    void FrameUpdate();

    const dynamic_array<core::string>& GetRequestedTags() const { return m_RequestedTags; }
    void SetRequestsEnabled(bool enabled) { m_RequestsEnabled = enabled; }

private:
    void QueueAtlasRequests(const Sprite& sprite);
    void PruneAtlases();
    void SendAtlasRequests();

    std::unordered_map<core::string, dynamic_array<InstanceID>, AtlasTagHash> m_AtlasesByTag;   // sorted, distinct
    std::unordered_map<core::string, dynamic_array<InstanceID>, AtlasTagHash> m_WaitingSprites;
    dynamic_array<core::string> m_RequestedTags { kMemSpriteAtlas };
    bool m_RequestPending = false;
    bool m_PruneNeeded = false;
    bool m_RequestsEnabled = true;
};

// Created on first use under a lock; lives until engine shutdown.
SpriteAtlasManager& GetSpriteAtlasManager();
// The internal calls "VorelEngine.U2D.SpriteAtlasManager::Register" and
// "VorelEngine.U2D.SpriteAtlas::CanBindTo".
void RegisterSpriteAtlasBindings();
