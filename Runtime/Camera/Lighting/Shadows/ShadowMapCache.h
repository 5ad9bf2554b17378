#pragma once

#include <cstdint>
#include <map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector4f.h"

class RenderTexture;

// A light's rendered shadow map as the render loops use it.
struct ShadowMapResult
{
    RenderTexture* shadowMap = nullptr;     // a temporary texture of the render-buffer manager
    Matrix4x4f worldToShadow[4];
    Vector4f splitDistances {0.0f, 0.0f, 0.0f, 0.0f};   // the first four
    float lastSplitDistance = 0.0f;                     // the fifth
    Vector4f splitSpheres[4];
    int32_t cascadeCount = 0;
    bool cubeInColour = false;      // a point light's distances packed in colour, not depth
};

// The shadow maps one camera has rendered in its current render, by light, so that every pass
// (and both stereo eyes) reuse them. Main thread only.
class ShadowMapCache
{
public:
    ShadowMapCache() = default;
    ~ShadowMapCache() { Clear(); }
    ShadowMapCache(const ShadowMapCache&) = delete;
    ShadowMapCache& operator=(const ShadowMapCache&) = delete;

    // The light's entry, or null.
    const ShadowMapResult* Find(InstanceID light) const;
    // A light already present keeps its old entry.
    void Insert(InstanceID light, const ShadowMapResult& result);
    // Gives every shadow map back to the temporary texture pool and empties the cache.
    void Clear();
    size_t GetCount() const { return m_Entries.size(); }

private:
    typedef std::map<InstanceID, ShadowMapResult, std::less<InstanceID>, stl_allocator<std::pair<const InstanceID, ShadowMapResult>, kMemShadow> > EntryMap;
    EntryMap m_Entries;
};
