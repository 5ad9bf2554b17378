#pragma once

#include <cstdint>
#include <map>

#include "Runtime/GfxDevice/GfxDoubleCache.h"
#include "Runtime/Graphics/Mesh/Vertices/VertexChannelsInfo.h"

class GfxDevice;

// The back end's vertex-input object for one vertex layout.
class VertexDeclaration
{
public:
    explicit VertexDeclaration(const VertexChannelsInfo& channels);
    virtual ~VertexDeclaration() = default;

    uint8_t streamUsed[4];   // 1 for each vertex stream a channel reads
};

// The back end's declarations, one per layout, created on first request. With a render thread
// both threads reach it, so it then keeps them in a lock-free-read double cache; otherwise one
// thread uses an ordered map without a lock.
class VertexDeclarationCache
{
public:
    VertexDeclarationCache();
    virtual ~VertexDeclarationCache() = default;
    VertexDeclarationCache(const VertexDeclarationCache&) = delete;
    VertexDeclarationCache& operator=(const VertexDeclarationCache&) = delete;

    VertexDeclaration* GetVertexDecl(const VertexChannelsInfo& channels);
    // Forgets every entry; the declarations are the back end's to destroy.
    void Clear();

    // For the double cache: the back end's declaration for a new layout.
    VertexDeclaration* CreateValue(const VertexChannelsInfo& channels) { return CreateVertexDeclaration(channels); }

protected:
    virtual VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& channels) = 0;
    virtual void DestroyVertexDeclaration(VertexDeclaration* declaration) = 0;

private:
    struct LayoutLess
    {
        bool operator()(const VertexChannelsInfo& a, const VertexChannelsInfo& b) const { return CompareVertexChannelsLayout(a, b); }
    };

    std::map<VertexChannelsInfo, VertexDeclaration*, LayoutLess> m_Declarations;
    GfxDoubleCache<VertexChannelsInfo, VertexDeclaration*> m_LocklessCache;
    bool m_UseLocklessCache;
};
