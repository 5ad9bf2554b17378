#pragma once

#include <cstdint>
#include <cstring>
#include <map>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/metal/State/MetalPipeline.h"

struct MTLRenderPassDescriptor;

// Ids for the attachment-format sets of the device's passes, given in order of first appearance
// (0, 1, 2, ...), so that pipeline keys carry 16 bits instead of the whole set.
class MetalFormatSetRegistry
{
public:
    MetalFormatSetRegistry() { m_Sets.reserve(16); }

    uint16_t GetId(const MetalAttachmentFormatSet& set);
    // Null for an id never given.
    const MetalAttachmentFormatSet* Find(uint16_t id) const { return id < m_Sets.size() ? &m_Sets[id] : nullptr; }
    size_t GetCount() const { return m_Sets.size(); }

    // The set of a pass: its attachments' pixel formats, the colour count of the set-up and the
    // sample count of its textures.
    static MetalAttachmentFormatSet FormatsOf(const MTLRenderPassDescriptor& pass, int32_t colorCount);

private:
    struct Less
    {
        bool operator()(const MetalAttachmentFormatSet& a, const MetalAttachmentFormatSet& b) const { return std::memcmp(&a, &b, sizeof(a)) < 0; }
    };

    std::map<MetalAttachmentFormatSet, uint16_t, Less> m_Ids;
    dynamic_array<MetalAttachmentFormatSet> m_Sets{kMemGfxDevice};
};
