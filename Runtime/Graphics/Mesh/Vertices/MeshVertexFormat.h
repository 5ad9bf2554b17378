#pragma once

#include <cstdint>

#include "Runtime/Graphics/Mesh/Vertices/VertexChannelsInfo.h"

class GfxDevice;
class VertexDeclaration;

// Vertex channels: bit i of a channel mask is channel i.
enum VertexChannel : int32_t
{
    kVertexChannelPosition = 0,
    kVertexChannelNormal = 1,
    kVertexChannelTangent = 2,
    kVertexChannelColor = 3,
    kVertexChannelTexCoord0 = 4,
    kVertexChannelTexCoord7 = 11,
    kVertexChannelBlendWeights = 12,
    kVertexChannelBlendIndices = 13,
};

// Component formats of a vertex channel.
enum VertexChannelFormat : uint8_t
{
    kChannelFormatFloat32 = 0,
    kChannelFormatFloat16 = 1,
    kChannelFormatColor32 = 2,
    kChannelFormatUNorm8 = 3,
    kChannelFormatSNorm8 = 4,
    kChannelFormatUNorm16 = 5,
    kChannelFormatSNorm16 = 6,
    kChannelFormatUInt8 = 7,
    kChannelFormatSInt8 = 8,
    kChannelFormatUInt16 = 9,
    kChannelFormatSInt16 = 10,
    kChannelFormatUInt32 = 11,
    kChannelFormatSInt32 = 12,
};

// Bytes of one channel: component size times dimension; 0 for an absent channel.
uint32_t GetChannelByteSize(const ChannelInfo& channel);
// The channel mask a layout provides.
uint32_t GetChannelMask(const VertexChannelsInfo& layout);
// Bytes per vertex of one stream.
uint32_t GetStreamStride(const VertexChannelsInfo& layout, int32_t stream);

// The shared vertex format of one channel layout, with a cache of the declarations that draws
// asking for different channel masks get. Channels a draw asks for and the layout lacks come
// from the device's default stream, texture coordinates from the nearest lower one present.
class MeshVertexFormat
{
public:
    explicit MeshVertexFormat(const VertexChannelsInfo& layout);

    const VertexChannelsInfo& GetLayout() const { return m_Layout; }
    uint32_t GetAvailableChannels() const { return m_AvailableChannels; }
    int32_t GetStreamCount() const { return m_StreamCount; }
    // Streams the channels of the mask that the layout has reach: highest stream + 1.
    int32_t GetStreamsUsed(uint32_t channels) const;
    VertexDeclaration* GetVertexDeclaration(GfxDevice& device, uint32_t channels);
    // With a second format whose streams follow this one's; built for every call, not cached.
    VertexDeclaration* GetVertexDeclaration(GfxDevice& device, uint32_t channels, const MeshVertexFormat* extra);
    void ForgetDeclarations();

private:
    VertexDeclaration* BuildDeclaration(GfxDevice& device, uint32_t channels, const MeshVertexFormat* extra) const;

    VertexChannelsInfo m_Layout;
    VertexDeclaration* m_Declarations[16] = {};
    uint32_t m_AvailableChannels = 0;
    int32_t m_StreamCount = 0;
};

// The formats of every layout asked for, ordered by CompareVertexChannelsLayout. A format lives
// as long as the manager, so its address may be kept anywhere.
class MeshVertexFormatManager
{
public:
    MeshVertexFormatManager();
    ~MeshVertexFormatManager();
    MeshVertexFormatManager(const MeshVertexFormatManager&) = delete;
    MeshVertexFormatManager& operator=(const MeshVertexFormatManager&) = delete;

    // The format of the layout, made on first request.
    MeshVertexFormat& GetVertexFormat(const VertexChannelsInfo& layout);
    void ForgetDeclarations();

private:
    struct Formats;
    Formats* m_Formats;
};

// Made at engine start-up (or on first use before it) and freed at shutdown.
MeshVertexFormatManager& GetMeshVertexFormatManager();
// The one format of a layout: GetMeshVertexFormatManager().GetVertexFormat(layout).
MeshVertexFormat& GetMeshVertexFormat(const VertexChannelsInfo& layout);
// A built-in vertex format of a channel mask, for geometry the engine makes itself. Handles are
// static objects that register when the program starts; their format is resolved once the
// graphics device exists and cleared when it goes.
class StaticVertexFormat
{
public:
    // Registers the handle; past the table's capacity it is refused with an error and never
    // resolves.
    explicit StaticVertexFormat(uint32_t channelMask);
    // A handle of a layout given in full rather than built from a mask.
    explicit StaticVertexFormat(const VertexChannelsInfo& layout);
    ~StaticVertexFormat();
    StaticVertexFormat(const StaticVertexFormat&) = delete;
    StaticVertexFormat& operator=(const StaticVertexFormat&) = delete;

    uint32_t GetChannelMask() const { return m_ChannelMask; }
    // Null outside the device's lifetime.
    MeshVertexFormat* GetFormat() const { return m_Format; }

private:
    friend void ResolveStaticVertexFormats();
    friend void ClearStaticVertexFormats();

    void Register();

    bool m_ExplicitLayout = false;
    uint32_t m_ChannelMask;
    MeshVertexFormat* m_Format = nullptr;
    VertexChannelsInfo m_Layout = {};   // zero unless explicit
};

void ResolveStaticVertexFormats();
void ClearStaticVertexFormats();
// How many handles the table holds, and how many are registered.
int32_t GetStaticVertexFormatCapacity();
int32_t GetStaticVertexFormatCount();
// The mask's channels in stream 0 at running offsets, each in its default format.
VertexChannelsInfo BuildVertexChannelsLayout(uint32_t channelMask);

// Drops every format's cached declarations; a device calls it when it goes, as they were its.
void ForgetMeshVertexFormatDeclarations();
// Whether a draw asking for `needed` channels of a layout providing `available` reads the
// device's default stream.
bool NeedsDefaultStream(uint32_t needed, uint32_t available);
// What a caller must supply from defaults: missing normal, tangent and colour, and texture
// coordinate 0 when a texture coordinate is missing and the layout has no texture coordinate 0.
uint32_t GetMissingVertexChannels(uint32_t needed, uint32_t available);
