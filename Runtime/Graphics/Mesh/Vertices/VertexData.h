#pragma once

#include <cstdint>

#include "Runtime/Graphics/Mesh/Vertices/VertexChannelsInfo.h"

struct GraphicsCaps;

enum { kMaxVertexStreams = 4 };

// One stream of a vertex buffer: the channels it holds, where it starts, bytes per vertex.
struct StreamInfo
{
    uint32_t channelMask;
    uint32_t offset;   // a multiple of 16
    uint8_t stride;
};

// Which channels each of the four streams holds; a channel goes to the first stream naming it.
struct VertexStreamsLayout
{
    uint32_t channelMasks[kMaxVertexStreams];
};

// The format and component count a channel takes when it is added.
struct ChannelFormatDimension
{
    uint8_t format;
    uint8_t dimension;
};

// Position, normal, tangent: float 3, 3, 4; colour: Color32 × 4; texture coordinates: float 2;
// blend weights float 4, blend indices UInt32 4.
extern const ChannelFormatDimension DefaultChannelFormats[kShaderChannelCount];
// Every channel in stream 0.
extern const VertexStreamsLayout SingleStreamLayout;
// Position, normal, tangent in stream 0; colour and texture coordinates in stream 1; no blend channels.
extern const VertexStreamsLayout SpriteStreamLayout;

// Bytes of one component of a vertex format (0-12); 0 for an unknown format.
uint32_t GetVertexFormatSize(uint32_t format);

// The bytes of a VertexData: one block, 32-byte aligned, with 16 zero bytes past its size so
// vector loads may read over the end. Empty means no block at all.
class VertexBytes
{
public:
    VertexBytes() = default;
    VertexBytes(const VertexBytes&) = delete;
    VertexBytes& operator=(const VertexBytes&) = delete;
    ~VertexBytes() { Free(); }

    uint8_t* data() { return m_Data; }
    const uint8_t* data() const { return m_Data; }
    uint64_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    uint8_t& operator[](uint64_t index) { return m_Data[index]; }
    const uint8_t& operator[](uint64_t index) const { return m_Data[index]; }

    void swap(VertexBytes& other);
    void Free();
    // A new block of size bytes (none for 0); zeroed unless the caller fills all of it.
    void Allocate(uint64_t size, bool zero);
    // Keeps the contents up to the new size; grown bytes are zero.
    void Reallocate(uint64_t size);

private:
    uint8_t* m_Data = nullptr;
    uint64_t m_Size = 0;
};

// Vertex attributes of a mesh or sprite mesh: up to 14 channels over up to 4 streams in one
// buffer. Streams start on 16-byte boundaries; the buffer is 32-byte aligned, zeroed when made,
// and has 16 spare bytes past the data for vector loads.
class VertexData
{
public:
    VertexData() = default;
    VertexData(const VertexData& other);
    VertexData& operator=(const VertexData& other);

    // Frees the buffer; the layout stays.
    void FreeData();
    void Swap(VertexData& other);

    // Lays out the channels (add | (current & ~remove)) over the streams; channels added take
    // their format from formats, kept ones keep theirs. The buffer is not touched.
    void SetChannels(uint32_t vertexCount, uint32_t addMask, uint32_t removeMask, const VertexStreamsLayout& layout, const ChannelFormatDimension* formats);
    // Recomputes the streams, sizes, masks and standard-layout flag from the channel table.
    void UpdateStreams();
    VertexStreamsLayout GetStreamMasks() const;
    // The address of a vertex's channel and its stream's stride; null with stride 1 when there
    // is no buffer or no such channel.
    uint8_t* GetChannelPointer(int32_t channel, uint32_t firstVertex, uint32_t& strideOut) const;
    // One channel in stream 0 at offset 0, describing a caller-owned array; no buffer.
    void SetSingleChannel(uint32_t vertexCount, int32_t channel, ChannelFormatDimension format);
    // Changes vertex count and channels, keeping the data of the channels kept.
    void Resize(uint32_t vertexCount, uint32_t addMask, uint32_t removeMask, const VertexStreamsLayout& layout, const ChannelFormatDimension* formats);
    // Grows or shrinks the buffer to newSize bytes in place; grown bytes are zero.
    void ReallocateData(uint64_t newSize);
    // This becomes the channels of the mask of source, in the given streams and formats.
    void InitConverted(uint32_t channelMask, const VertexData& source, const VertexStreamsLayout& layout, const ChannelFormatDimension* formats);
    // As InitConverted with source's own streams and formats.
    void InitWithFormatsOf(const VertexData& source, uint32_t channelMask);
    // The masked channels of those vertices become 0, the colour channel 0xff.
    void FillChannelRange(uint32_t firstVertex, uint32_t count, uint32_t channelMask);
    // Reverses the bytes of every float and half component, for data of the other byte order.
    void SwapEndianness();
    // The buffer holds exactly the layout's bytes, there are bytes for a nonzero vertex count, and
    // every channel lies inside its stride.
    bool IsLayoutConsistent() const;

    uint8_t* GetDataPtr() const { return bytes.empty() ? nullptr : const_cast<uint8_t*>(bytes.data()); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "VertexData"; }

    VertexChannelsInfo channels = {};
    StreamInfo streams[kMaxVertexStreams] = {};
    uint32_t vertexSize = 0;       // bytes of all present channels of one vertex
    uint32_t channelMask = 0;
    uint32_t vertexCount = 0;
    uint64_t dataSize = 0;         // bytes of all streams
    uint32_t stride = 0;           // stream 0's stride
    bool batchable = true;         // the layout passes IsVertexLayoutBatchFriendly
    VertexBytes bytes;             // dataSize bytes; empty without data
};

// Copies the masked channels of vertexCount vertices between two layouts, converting formats.
void ConvertVertexChannels(uint32_t vertexCount, uint32_t channelMask, const StreamInfo* sourceStreams, const VertexChannelsInfo& sourceChannels,
    const uint8_t* source, const StreamInfo* destinationStreams, const VertexChannelsInfo& destinationChannels, uint8_t* destination);
// Offsets of the masked channels packed in channel order (offsets may be null); the vertex size.
uint32_t ComputeChannelOffsets(uint32_t channelMask, const ChannelFormatDimension* formats, uint8_t* offsets);
// One interleaved stream 0 of the mask's channels in their default formats; a channel only in
// aliasMask reads the nearest lower present channel. Returns the vertex size.
uint32_t BuildVertexChannelsLayout(VertexChannelsInfo& layout, uint32_t channelMask, uint32_t aliasMask);
// As above from a format key: mesh channels in the key's formats, generated ones in the
// defaults, needed-only ones aliased.
uint32_t BuildVertexChannelsLayoutFromKey(VertexChannelsInfo& layout, const VertexFormatKey& key, uint32_t meshMask, uint32_t generatedMask, uint32_t neededMask);
// Formats the device can fetch for the vertex data's channels, and the mask of those changed.
void ResolveDeviceVertexFormats(const GraphicsCaps& caps, const VertexData& vertexData, VertexFormatKey& key, uint32_t& changedMask);
