#pragma once

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/Vertices/VertexDeclaration.h"

// A vertex layout as the Metal pipeline build reads it: a copy of the channels it was made for.
class VertexDeclarationMetal : public VertexDeclaration
{
public:
    explicit VertexDeclarationMetal(const VertexChannelsInfo& channels) : VertexDeclaration(channels), m_Channels(channels) {}

    const VertexChannelsInfo& GetChannels() const { return m_Channels; }

private:
    VertexChannelsInfo m_Channels;
};

// The Metal device's declarations, one per layout, destroyed with the cache.
class VertexDeclarationCacheMetal : public VertexDeclarationCache
{
public:
    ~VertexDeclarationCacheMetal() override;

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& channels) override;
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override;

private:
    dynamic_array<VertexDeclaration*> m_Created{kMemGfxDevice};
};
