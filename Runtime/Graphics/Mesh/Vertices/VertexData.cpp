/*
 * Keeps a mesh's vertices as interleaved streams in one buffer and changes their layout, formats
 * and count. The channel table leads: SetChannels assigns streams and offsets, UpdateStreams
 * derives strides, stream starts, masks and dataSize from the table, and after that the buffer is
 * allocated and filled through ConvertVertexChannels. Layout and bytes change in separate steps,
 * so in between the buffer's size need not equal dataSize; IsLayoutConsistent tells whether they
 * agree. The later functions build packed layouts for vertex declarations, pick formats the device
 * can read, and serialize the data, bringing old channel orders up to date.
 */
#include "Runtime/Graphics/Mesh/Vertices/VertexData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/Drawing/DynamicBatching.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Half.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

// Indexed by channel, as format and component count. The table serves as the fallback for
// generated channels, for old data that stored only a mask, and for data stored without channel
// entries.
const ChannelFormatDimension DefaultChannelFormats[kShaderChannelCount] = {
    {kChannelFormatFloat32, 3}, {kChannelFormatFloat32, 3}, {kChannelFormatFloat32, 4}, {kChannelFormatColor32, 4},
    {kChannelFormatFloat32, 2}, {kChannelFormatFloat32, 2}, {kChannelFormatFloat32, 2}, {kChannelFormatFloat32, 2},
    {kChannelFormatFloat32, 2}, {kChannelFormatFloat32, 2}, {kChannelFormatFloat32, 2}, {kChannelFormatFloat32, 2},
    {kChannelFormatFloat32, 4}, {kChannelFormatUInt32, 4},
};
// Each entry is the mask of channels one stream holds; 0x3fff is all fourteen channels in stream
// 0.
const VertexStreamsLayout SingleStreamLayout = {{0x3fff, 0, 0, 0}};
// Channels 0 to 2 go to stream 0 and 3 to 11 to stream 1. Channels 12 and 13 are in no stream, so
// SetChannels logs an error and drops them if asked to place them with this layout.
const VertexStreamsLayout SpriteStreamLayout = {{0x7, 0xff8, 0, 0}};

namespace
{
// Zeroed bytes allocated past the end and not counted in the size, so a 16-byte load that starts
// inside the vertices stays inside the allocation.
const uint32_t kSpareBytes = 16;

// Zero for an unused channel and for a format the size table does not know. Only the low three
// bits of the dimension count components, so they are masked off here and wherever the count is
// used.
uint32_t ChannelSize(const ChannelInfo& channel)
{
    return GetVertexFormatSize(channel.format) * (channel.dimension & 7);
}

// Relies on the enum's order: the float and normalised formats come first, up to SNorm8.
bool IsNormalisedOrFloat(uint32_t format)
{
    return format <= kChannelFormatSNorm8;
}

bool IsInteger(uint32_t format)
{
    return format >= kChannelFormatUInt8 && format <= kChannelFormatSInt32;
}

// Expects a format that passes IsNormalisedOrFloat; the default case is SNorm8, where the factor
// is 1/127, so a byte of 127 reads as about 1 and -127 as about -1. The copies through memcpy
// allow unaligned components.
float ReadFloatComponent(const uint8_t* at, uint32_t format)
{
    switch (format)
    {
        case kChannelFormatFloat32: { float value; std::memcpy(&value, at, 4); return value; }
        case kChannelFormatFloat16: { uint16_t half; std::memcpy(&half, at, 2); return HalfToFloat(half); }
        case kChannelFormatColor32:
        case kChannelFormatUNorm8: return at[0] / 255.0f;
        default: return static_cast<int8_t>(at[0]) * 0.007874016f;
    }
}

void WriteFloatComponent(uint8_t* at, uint32_t format, float value)
{
    switch (format)
    {
        case kChannelFormatFloat32: std::memcpy(at, &value, 4); break;
        case kChannelFormatFloat16: { const uint16_t half = FloatToHalf(value); std::memcpy(at, &half, 2); break; }
        case kChannelFormatColor32:
        case kChannelFormatUNorm8:
        {
            // NaN is tested first because clamp would let it through, and converting it to an
            // integer is undefined. Adding 0.5 before the truncating cast rounds to nearest: 0.5
            // gives 127.5 + 0.5 = 128.
            const float clamped = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
            at[0] = static_cast<uint8_t>(clamped * 255.0f + 0.5f);
            break;
        }
        default:
        {
            // In double: in float, -63 - 0.99999994 would round to -64.
            double scaled = double(std::isnan(value) ? 0.0f : std::clamp(value, -1.0f, 1.0f)) * 127.0 + 0.5;
            // The cast truncates towards zero, so negative values are first pushed down by almost
            // one, which makes the whole a floor of value * 127 + 0.5. For -1 that is -126.5, then
            // about -127.5, stored as -127; for -0.5 it is -63, then just above -64, stored as
            // -63.
            if (scaled < 0.0)
                scaled += -0.99999994;
            at[0] = static_cast<uint8_t>(static_cast<int8_t>(scaled));
            break;
        }
    }
}

// The 64-bit result holds the full range of both UInt32 and SInt32, so signed and unsigned sources
// share one path.
int64_t ReadIntegerComponent(const uint8_t* at, uint32_t format)
{
    switch (format)
    {
        case kChannelFormatUInt8: return at[0];
        case kChannelFormatSInt8: return static_cast<int8_t>(at[0]);
        case kChannelFormatUInt16: { uint16_t v; std::memcpy(&v, at, 2); return v; }
        case kChannelFormatSInt16: { int16_t v; std::memcpy(&v, at, 2); return v; }
        case kChannelFormatUInt32: { uint32_t v; std::memcpy(&v, at, 4); return v; }
        default: { int32_t v; std::memcpy(&v, at, 4); return v; }
    }
}

// Low bits of the value, in the destination's width.
void WriteIntegerComponent(uint8_t* at, uint32_t format, int64_t value)
{
    // Copying the first bytes of the word takes its low bits on a little-endian machine. Values
    // out of range wrap and are not clamped: 300 written as UInt8 becomes 44.
    const uint32_t value32 = static_cast<uint32_t>(value);
    std::memcpy(at, &value32, GetVertexFormatSize(format));
}

// The value a missing component takes in the destination format: 1 for the position's w, else 0.
void WriteMissingComponent(uint8_t* at, uint32_t format, bool one)
{
    if (IsInteger(format))
        WriteIntegerComponent(at, format, 0);
    else
        WriteFloatComponent(at, format, one ? 1.0f : 0.0f);
}

// Integer formats convert only among themselves, since indices have no normalised meaning. Equal
// formats do not get here: ConvertChannel copies them directly.
bool IsSupportedConversion(uint32_t from, uint32_t to)
{
    if (IsInteger(from) || IsInteger(to))
        return IsInteger(from) && IsInteger(to);
    if (!IsNormalisedOrFloat(from) || !IsNormalisedOrFloat(to))
        return false;
    // Between the 8-bit normalised formats only through floats.
    return from <= kChannelFormatFloat16 || to <= kChannelFormatFloat16;
}

// Weights rounded to bytes should sum to 255; rounding may leave them a few units away.
void NormaliseByteWeights(uint8_t* weights, uint32_t count)
{
    // Only a sum less than count units away from 255 is taken for rounding error; sums further off
    // are left as they are. One pass changes a weight by at most one, and zero weights stay zero
    // so that an unused influence does not gain any.
    int32_t sum = 0;
    for (uint32_t i = 0; i < count; ++i)
        sum += weights[i];
    const int32_t k = static_cast<int32_t>(count);
    // Too small: units are added from the first weight on. Bytes 100, 100, 54, 0 sum to 254 and
    // become 101, 100, 54, 0.
    if (sum > 255 - k && sum < 255)
    {
        for (uint32_t i = 0; i < count && sum < 255; ++i)
        {
            if (weights[i] != 0)
            {
                ++weights[i];
                ++sum;
            }
        }
    }
    else if (sum > 255 && sum < 255 + k)
    {
        // Too large: units are taken from the last weight back. Four weights of 0.25 each round to
        // 64 and sum to 256, so the last becomes 63.
        for (int32_t i = k - 1; i >= 0 && sum > 255; --i)
        {
            if (weights[i] != 0)
            {
                --weights[i];
                --sum;
            }
        }
    }
}

// Copies the components both sides have and zeroes the extra ones of the destination: float2 to
// float4 copies 8 bytes and clears 8. Bytes of other channels in the same stride are not touched.
void CopySameFormat(const uint8_t* source, uint32_t sourceStride, uint8_t* destination, uint32_t destinationStride, uint32_t vertexCount,
    uint32_t copyBytes, uint32_t zeroBytes)
{
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        std::memcpy(destination, source, copyBytes);
        if (zeroBytes != 0)
            std::memset(destination + copyBytes, 0, zeroBytes);
        source += sourceStride;
        destination += destinationStride;
    }
}

// Both pointers are already at the channel's first component in the first vertex, and the strides
// step from vertex to vertex. Equal formats take the plain copy, other pairs go component by
// component through a float or a 64-bit integer.
void ConvertChannel(int32_t channel, uint32_t vertexCount, const ChannelInfo& from, const uint8_t* source, uint32_t sourceStride,
    const ChannelInfo& to, uint8_t* destination, uint32_t destinationStride)
{
    const uint32_t fromDimension = from.dimension & 7;
    const uint32_t toDimension = to.dimension & 7;
    const uint32_t fromSize = GetVertexFormatSize(from.format);
    const uint32_t toSize = GetVertexFormatSize(to.format);
    if (from.format == to.format)
    {
        const uint32_t common = std::min(fromDimension, toDimension);
        CopySameFormat(source, sourceStride, destination, destinationStride, vertexCount, common * fromSize, (toDimension - common) * toSize);
        return;
    }
    // A refused conversion leaves the destination as it was, which for Resize and InitConverted
    // means the zeros of their fresh buffer.
    if (!IsSupportedConversion(from.format, to.format))
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Unsupported conversion of vertex data (format %d to %d, dimensions %d to %d)", from.format, to.format,
            fromDimension, toDimension);
        return;
    }
    // One test is enough for both sides: the check above has made sure that integers are paired
    // only with integers.
    const bool integers = IsInteger(from.format);
    const bool byteWeights = channel == kVertexChannelBlendWeights && to.format == kChannelFormatUNorm8;
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        for (uint32_t c = 0; c < toDimension; ++c)
        {
            uint8_t* out = destination + c * toSize;
            if (c >= fromDimension)
                WriteMissingComponent(out, to.format, c == 3 && channel == kVertexChannelPosition);
            else if (integers)
                WriteIntegerComponent(out, to.format, ReadIntegerComponent(source + c * fromSize, from.format));
            else
                WriteFloatComponent(out, to.format, ReadFloatComponent(source + c * fromSize, from.format));
        }
        // Runs after all components of the vertex are written, as it needs their sum. Weights that
        // were bytes already took the copy above and keep their values.
        if (byteWeights)
            NormaliseByteWeights(destination, toDimension);
        source += sourceStride;
        destination += destinationStride;
    }
}
}

// Bytes of one component, not of the whole channel. Unknown formats give 0, so sizes built from
// them add nothing and the table is not read past its end.
uint32_t GetVertexFormatSize(uint32_t format)
{
    static const uint8_t kComponentBytes[13] = {4, 2, 1, 1, 1, 2, 2, 1, 1, 2, 2, 4, 4};
    return format < 13 ? kComponentBytes[format] : 0;
}

void VertexBytes::swap(VertexBytes& other)
{
    std::swap(m_Data, other.m_Data);
    std::swap(m_Size, other.m_Size);
}

void VertexBytes::Free()
{
    if (m_Data != nullptr)
        FreeWithLabel(m_Data, kMemVertexData);
    m_Data = nullptr;
    m_Size = 0;
}

// Drops the old contents first. With size zero or a failed allocation the object stays empty, so
// callers test empty() or size() before they write.
void VertexBytes::Allocate(uint64_t size, bool zero)
{
    Free();
    if (size == 0)
        return;
    m_Data = static_cast<uint8_t*>(AllocateWithLabel(size + kSpareBytes, 32, kMemVertexData, kAllocateOptionNone, __FILE__, __LINE__));
    if (m_Data == nullptr)
        return;
    m_Size = size;
    // Without zero only the spare tail is cleared, and the caller must fill all size bytes itself.
    std::memset(m_Data + (zero ? 0 : size), 0, zero ? size + kSpareBytes : kSpareBytes);
}

// Keeps the bytes both sizes share and zeroes the rest; with no buffer yet, or a size of zero, it
// is a plain zeroed Allocate.
void VertexBytes::Reallocate(uint64_t size)
{
    if (size == 0 || m_Data == nullptr)
    {
        Allocate(size, true);
        return;
    }
    uint8_t* grown = static_cast<uint8_t*>(ReallocateWithLabel(m_Data, size + kSpareBytes, 32, kMemVertexData, kAllocateOptionNone, __FILE__, __LINE__));
    // The pointer and the size stay unchanged on failure, so m_Size still describes the old buffer
    // and not the requested one.
    if (grown == nullptr)
        return;
    // Everything after the kept bytes is cleared, spare tail included: growing from 100 to 160
    // bytes clears 160 + 16 - 100 = 76. When shrinking, this clears the new tail, which held
    // vertex bytes before.
    const uint64_t kept = std::min(m_Size, size);
    std::memset(grown + kept, 0, size + kSpareBytes - kept);
    m_Data = grown;
    m_Size = size;
}

VertexData::VertexData(const VertexData& other)
    : channels(other.channels)
    , vertexSize(other.vertexSize)
    , channelMask(other.channelMask)
    , vertexCount(other.vertexCount)
    , dataSize(other.dataSize)
    , stride(other.stride)
    , batchable(other.batchable)
{
    std::copy(other.streams, other.streams + kMaxVertexStreams, streams);
    // Not zeroed, since the copy below fills every byte. If the allocation fails, the layout and
    // vertex count are copied but the buffer stays empty.
    bytes.Allocate(other.bytes.size(), false);
    if (!bytes.empty())
        std::memcpy(bytes.data(), other.bytes.data(), bytes.size());
}

VertexData& VertexData::operator=(const VertexData& other)
{
    if (this != &other)
    {
        // The copy is complete before this object changes, and the old contents leave with the
        // temporary.
        VertexData copy(other);
        Swap(copy);
    }
    return *this;
}

// Releases only the bytes; the layout, vertexCount and dataSize still describe the vertices.
void VertexData::FreeData()
{
    bytes.Free();
}

void VertexData::Swap(VertexData& other)
{
    std::swap(channels, other.channels);
    std::swap(streams, other.streams);
    std::swap(vertexSize, other.vertexSize);
    std::swap(channelMask, other.channelMask);
    std::swap(vertexCount, other.vertexCount);
    std::swap(dataSize, other.dataSize);
    std::swap(stride, other.stride);
    std::swap(batchable, other.batchable);
    bytes.swap(other.bytes);
}

void VertexData::ReallocateData(uint64_t newSize)
{
    bytes.Reallocate(newSize);
}

// Derives all stream data from channels and vertexCount, so it has to run after either changes. It
// neither alters channel offsets nor touches the bytes; the caller must bring the buffer to the
// new dataSize.
void VertexData::UpdateStreams()
{
    std::fill(streams, streams + kMaxVertexStreams, StreamInfo{});
    vertexSize = 0;
    channelMask = 0;
    for (int32_t i = 0; i < kShaderChannelCount; ++i)
    {
        const ChannelInfo& channel = channels.channels[i];
        // Channels left out here get no bit in channelMask, so code that goes by that mask can
        // index streams with channel.stream without a range check.
        if (!channel.IsValid() || channel.stream >= kMaxVertexStreams)
            continue;
        const uint32_t size = ChannelSize(channel);
        vertexSize += size;
        channelMask |= 1u << i;
        streams[channel.stream].channelMask |= 1u << i;
        // The stride is the sum of the channel sizes and is kept in 8 bits, so the channels of one
        // stream must not exceed 255 bytes together.
        streams[channel.stream].stride = static_cast<uint8_t>(streams[channel.stream].stride + size);
    }
    uint64_t offset = 0;
    for (StreamInfo& stream : streams)
    {
        if (stream.stride == 0)
            continue;
        // Each stream starts at a multiple of 16. With five vertices, a float3 in stream 0 and a
        // float2 in stream 1, the first takes 60 bytes, the second starts at 64, and dataSize is
        // 64 + 40 = 104. The end of the last stream is not padded.
        offset = (offset + 15) & ~uint64_t(15);
        stream.offset = static_cast<uint32_t>(offset);
        offset += uint64_t(stream.stride) * vertexCount;
    }
    dataSize = offset;
    stride = streams[0].stride;
    batchable = IsVertexLayoutBatchFriendly(channels);
}

// Sets the layout without moving any bytes; Resize and InitConverted do that afterwards. Formats
// are read only for channels in addMask, while channels that stay keep their own format but may
// get a new stream and offset.
void VertexData::SetChannels(uint32_t newVertexCount, uint32_t addMask, uint32_t removeMask, const VertexStreamsLayout& layout, const ChannelFormatDimension* formats)
{
    // A channel in both masks is kept, because the removal applies only to the channels present
    // before.
    const uint32_t mask = addMask | (channelMask & ~removeMask);
    vertexCount = newVertexCount;
    uint32_t streamOffsets[kMaxVertexStreams] = {};
    for (int32_t i = 0; i < kShaderChannelCount; ++i)
    {
        ChannelInfo& channel = channels.channels[i];
        const uint32_t bit = 1u << i;
        if ((mask & bit) == 0)
        {
            // The whole entry is cleared, not just the dimension: layouts are compared by memcmp,
            // so leftover bytes would make equal layouts differ.
            channel = ChannelInfo{};
            continue;
        }
        // The first stream whose mask has the channel wins.
        int32_t stream = 0;
        while (stream < kMaxVertexStreams && (layout.channelMasks[stream] & bit) == 0)
            ++stream;
        if (stream == kMaxVertexStreams)
        {
            LogFormatted(kLogModeError, 0, __LINE__, "Channel missing from vertex stream layout");
            channel = ChannelInfo{};
            continue;
        }
        if (addMask & bit)
        {
            channel.format = formats[i].format;
            channel.dimension = static_cast<uint8_t>((channel.dimension & ~7) | (formats[i].dimension & 7));
        }
        channel.stream = static_cast<uint8_t>(stream);
        // Channels are packed within their stream in channel order, without padding between them.
        channel.offset = static_cast<uint8_t>(streamOffsets[stream]);
        streamOffsets[stream] += ChannelSize(channel);
    }
    UpdateStreams();
}

// Gives the present placement in the form SetChannels takes, so another object can put the same
// channels into the same streams.
VertexStreamsLayout VertexData::GetStreamMasks() const
{
    VertexStreamsLayout layout;
    for (int32_t s = 0; s < kMaxVertexStreams; ++s)
        layout.channelMasks[s] = streams[s].channelMask;
    return layout;
}

// Returns null with a stride of 1 when there is no buffer or the channel is absent. The vertex
// index is not checked against vertexCount, so a caller that walks from the pointer has to bound
// its own loop.
uint8_t* VertexData::GetChannelPointer(int32_t channel, uint32_t firstVertex, uint32_t& strideOut) const
{
    strideOut = 1;
    if (bytes.empty() || channel < 0 || channel >= kShaderChannelCount || !channels.channels[channel].IsValid())
        return nullptr;
    const ChannelInfo& info = channels.channels[channel];
    if (info.stream >= kMaxVertexStreams)
        return nullptr;
    const StreamInfo& stream = streams[info.stream];
    strideOut = stream.stride;
    return GetDataPtr() + stream.offset + info.offset + uint64_t(firstVertex) * stream.stride;
}

// Replaces the whole layout by one channel at offset 0 of stream 0. The channel must be a valid
// index, and the buffer has to be resized separately.
void VertexData::SetSingleChannel(uint32_t newVertexCount, int32_t channel, ChannelFormatDimension format)
{
    channels = {};
    channels.channels[channel] = ChannelInfo{0, 0, format.format, format.dimension};
    vertexCount = newVertexCount;
    UpdateStreams();
}

// Changes count and layout while keeping the vertices and channels that both states share; new
// vertices and new channels read as zero.
void VertexData::Resize(uint32_t newVertexCount, uint32_t addMask, uint32_t removeMask, const VertexStreamsLayout& layout, const ChannelFormatDimension* formats)
{
    VertexData old;
    old.channels = channels;
    std::copy(streams, streams + kMaxVertexStreams, old.streams);
    old.channelMask = channelMask;
    old.vertexCount = vertexCount;
    // The old bytes move out before the layout changes, because the conversion below needs the old
    // layout together with its own buffer. With a new count of zero they are simply released on
    // return.
    old.bytes.swap(bytes);
    SetChannels(newVertexCount, addMask, removeMask, layout, formats);
    if (newVertexCount == 0)
        return;
    // Stream starts are compared too, as they depend on the vertex count. One stream starts at 0
    // and can grow in place; with two streams of 12-byte vertices, going from 5 to 6 moves the
    // second start from 64 to 80, so the data has to be copied channel by channel.
    const bool sameLayout = old.channels == channels && std::memcmp(old.streams, streams, sizeof(streams)) == 0;
    if (sameLayout && !old.bytes.empty())
    {
        bytes.swap(old.bytes);
        ReallocateData(dataSize);
        return;
    }
    bytes.Allocate(dataSize, true);
    if (!old.bytes.empty() && !bytes.empty())
        ConvertVertexChannels(std::min(old.vertexCount, vertexCount), old.channelMask & channelMask, old.streams, old.channels, old.bytes.data(), streams,
            channels, bytes.data());
}

// Takes the source's channels that are in mask, in the given stream layout. The source must be
// another object, as this one's channels and mask are cleared before the source's are read.
void VertexData::InitConverted(uint32_t mask, const VertexData& source, const VertexStreamsLayout& layout, const ChannelFormatDimension* formats)
{
    // Channels keep the source's format unless a table is given.
    ChannelFormatDimension sourceFormats[kShaderChannelCount];
    for (int32_t i = 0; i < kShaderChannelCount; ++i)
    {
        const ChannelInfo& channel = source.channels.channels[i];
        sourceFormats[i] = formats != nullptr ? formats[i] : ChannelFormatDimension{channel.format, uint8_t(channel.dimension & 7)};
    }
    // SetChannels keeps whatever channelMask still lists, so the old channels must be gone before
    // the call.
    channels = {};
    channelMask = 0;
    SetChannels(source.vertexCount, mask & source.channelMask, 0, layout, sourceFormats);
    if (dataSize == 0 || source.bytes.empty())
    {
        FreeData();
        return;
    }
    // With an identical layout one copy of the whole buffer replaces the conversion per channel.
    const bool identical = channels == source.channels && dataSize == source.dataSize && channelMask == source.channelMask
        && std::memcmp(streams, source.streams, sizeof(streams)) == 0;
    if (identical)
    {
        // Reuses a buffer of the same size; the copy fills every byte, so nothing is zeroed first.
        if (bytes.size() != dataSize)
            bytes.Allocate(dataSize, false);
        // The size is tested again because the allocation may have failed.
        if (bytes.size() == dataSize)
            std::memcpy(bytes.data(), source.bytes.data(), dataSize);
        return;
    }
    bytes.Allocate(dataSize, true);
    if (!bytes.empty())
        ConvertVertexChannels(vertexCount, channelMask, source.streams, source.channels, source.bytes.data(), streams, channels, bytes.data());
}

void VertexData::InitWithFormatsOf(const VertexData& source, uint32_t mask)
{
    InitConverted(mask, source, source.GetStreamMasks(), nullptr);
}

// Fills with a repeated byte: 0xff for the colour, which is opaque white in a byte format, and 0
// for other channels. Absent channels are skipped, and the range is cut off at vertexCount.
void VertexData::FillChannelRange(uint32_t firstVertex, uint32_t count, uint32_t mask)
{
    mask &= channelMask;
    for (int32_t i = 0; i < kShaderChannelCount; ++i)
    {
        if (((mask >> i) & 1u) == 0)
            continue;
        uint32_t channelStride = 0;
        uint8_t* at = GetChannelPointer(i, firstVertex, channelStride);
        if (at == nullptr)
            continue;
        const uint32_t size = ChannelSize(channels.channels[i]);
        const uint8_t value = i == kVertexChannelColor ? 0xff : 0;
        for (uint32_t v = 0; v < count && firstVertex + v < vertexCount; ++v, at += channelStride)
            std::memset(at, value, size);
    }
}

// Works in place, so a second call restores the bytes. Single-byte formats have no byte order and
// are skipped.
void VertexData::SwapEndianness()
{
    for (const StreamInfo& stream : streams)
    {
        for (int32_t i = 0; i < kShaderChannelCount; ++i)
        {
            const ChannelInfo& channel = channels.channels[i];
            if (((stream.channelMask >> i) & 1u) == 0 || channel.format > kChannelFormatFloat16 || bytes.empty())
                continue;
            const uint32_t size = GetVertexFormatSize(channel.format);
            uint8_t* at = bytes.data() + stream.offset + channel.offset;
            for (uint32_t v = 0; v < vertexCount; ++v, at += stream.stride)
            {
                // Each component is reversed by itself: a float3 is three groups of 4 bytes, not
                // one of 12, which would also swap x and z.
                for (uint32_t c = 0; c < (channel.dimension & 7u); ++c)
                    std::reverse(at + c * size, at + (c + 1) * size);
            }
        }
    }
}

bool VertexData::IsLayoutConsistent() const
{
    // A vertex count needs vertex bytes: a count over no channels has nothing behind it.
    if (bytes.size() != dataSize || (vertexCount != 0 && bytes.empty()))
        return false;
    for (const ChannelInfo& channel : channels.channels)
    {
        if (!channel.IsValid())
            continue;
        // The stream is checked before it is used as an index below.
        if (channel.stream >= kMaxVertexStreams || channel.format > kChannelFormatSInt32 || (channel.dimension & 7) > 4)
            return false;
        // The channel must end within its stream's stride. For a float3 and a float2 the stride is
        // 20: a float2 at offset 12 ends at 20 and fits, one at 16 would end at 24 and fails.
        if (channel.offset + ChannelSize(channel) > streams[channel.stream].stride)
            return false;
    }
    return true;
}

// Converts the channels in mask that both layouts have. The mask should come from the channelMask
// of both sides, since stream indices are not checked here, and the two buffers must not overlap.
void ConvertVertexChannels(uint32_t vertexCount, uint32_t mask, const StreamInfo* sourceStreams, const VertexChannelsInfo& sourceChannels,
    const uint8_t* source, const StreamInfo* destinationStreams, const VertexChannelsInfo& destinationChannels, uint8_t* destination)
{
    for (int32_t i = 0; i < kShaderChannelCount; ++i)
    {
        const ChannelInfo& from = sourceChannels.channels[i];
        const ChannelInfo& to = destinationChannels.channels[i];
        if (((mask >> i) & 1u) == 0 || !from.IsValid() || !to.IsValid())
            continue;
        const StreamInfo& fromStream = sourceStreams[from.stream];
        const StreamInfo& toStream = destinationStreams[to.stream];
        ConvertChannel(i, vertexCount, from, source + fromStream.offset + from.offset, fromStream.stride, to,
            destination + toStream.offset + to.offset, toStream.stride);
    }
}

// Packs the masked channels in channel order and returns the stride. Offsets may be null when only
// the size is wanted, and entries of channels outside the mask are left unwritten. With the
// default formats and mask 0x13, channels 0, 1 and 4 go to 0, 12 and 24, and the result is 32.
uint32_t ComputeChannelOffsets(uint32_t mask, const ChannelFormatDimension* formats, uint8_t* offsets)
{
    uint32_t size = 0;
    for (int32_t i = 0; i < kShaderChannelCount; ++i)
    {
        if (((mask >> i) & 1u) == 0)
            continue;
        if (offsets != nullptr)
            offsets[i] = static_cast<uint8_t>(size);
        size += GetVertexFormatSize(formats[i].format) * (formats[i].dimension & 7);
    }
    return size;
}

namespace
{
// Stream 0 packed in channel order; a channel only in aliasMask copies the nearest lower present one.
uint32_t BuildInterleavedLayout(VertexChannelsInfo& layout, const ChannelFormatDimension* formats, uint32_t presentMask, uint32_t aliasMask)
{
    layout = {};
    uint32_t offset = 0;
    int32_t lastPresent = -1;
    // Aliases add no bytes to the stride. With the default formats, present mask 0x13 and alias
    // mask 0x20, channel 5 gets the entry of channel 4 at offset 24. An alias below the first
    // present channel stays unused.
    const uint32_t all = presentMask | aliasMask;
    for (int32_t i = 0; i < kShaderChannelCount && (all >> i) != 0; ++i)
    {
        if ((presentMask >> i) & 1u)
        {
            layout.channels[i] = ChannelInfo{0, static_cast<uint8_t>(offset), formats[i].format, formats[i].dimension};
            offset += ChannelSize(layout.channels[i]);
            lastPresent = i;
        }
        else if (((aliasMask >> i) & 1u) && lastPresent >= 0)
            layout.channels[i] = layout.channels[lastPresent];
    }
    return offset;
}
}

uint32_t BuildVertexChannelsLayout(VertexChannelsInfo& layout, uint32_t mask, uint32_t aliasMask)
{
    return BuildInterleavedLayout(layout, DefaultChannelFormats, mask, aliasMask);
}

// Channels of the mesh take their format from the key, which may already be resolved for the
// device, and generated ones take the default. Needed channels that are in neither mask become
// aliases, so a declaration finds some data for them.
uint32_t BuildVertexChannelsLayoutFromKey(VertexChannelsInfo& layout, const VertexFormatKey& key, uint32_t meshMask, uint32_t generatedMask, uint32_t neededMask)
{
    ChannelFormatDimension formats[kShaderChannelCount];
    for (int32_t i = 0; i < kShaderChannelCount; ++i)
    {
        formats[i] = DefaultChannelFormats[i];
        if (((meshMask >> i) & 1u) != 0)
            formats[i] = ChannelFormatDimension{uint8_t(key.channels[i] & 0xff), uint8_t((key.channels[i] >> 8) & 7)};
    }
    return BuildInterleavedLayout(layout, formats, meshMask | generatedMask, neededMask);
}

// Starts from the mesh's own formats and replaces those the device cannot read; changedMask gets a
// bit for each channel whose key no longer matches the mesh, so its data needs converting.
void ResolveDeviceVertexFormats(const GraphicsCaps& caps, const VertexData& vertexData, VertexFormatKey& key, uint32_t& changedMask)
{
    key = vertexData.channels.GetFormatKey();
    changedMask = 0;
    for (int32_t i = 0; i < kShaderChannelCount; ++i)
    {
        if (key.channels[i] == 0)
            continue;
        uint32_t format = key.channels[i] & 0xff;
        uint32_t dimension = (key.channels[i] >> 8) & 7;
        if (format == kChannelFormatFloat32 || format > kChannelFormatSInt32)
            continue;
        // Bit d - 1 of a format's mask stands for d components. The dimension is at least 1 here,
        // as absent channels have a key of 0 and were skipped.
        auto supported = [&caps](uint32_t f, uint32_t d) { return (caps.vertexFormatComponentMasks[f] >> (d - 1)) & 1u; };
        while (!supported(format, dimension))
        {
            // One more component is tried before a wider format. If the device reads bytes only in
            // fours, UNorm8 x3 becomes UNorm8 x4 and not Float16 x3.
            if (dimension < 4 && supported(format, dimension + 1))
            {
                ++dimension;
                continue;
            }
            switch (format)
            {
                case kChannelFormatUInt8: format = kChannelFormatUInt16; break;
                case kChannelFormatSInt8: format = kChannelFormatSInt16; break;
                case kChannelFormatUInt16: format = kChannelFormatUInt32; break;
                case kChannelFormatSInt16: format = kChannelFormatSInt32; break;
                case kChannelFormatUNorm8:
                case kChannelFormatSNorm8: format = kChannelFormatFloat16; break;
                case kChannelFormatUInt32:
                case kChannelFormatSInt32: break;
                default:
                    format = kChannelFormatFloat32;
                    // A fourth component of a normal is dropped once the channel falls back to
                    // full floats.
                    if (i == kVertexChannelNormal && dimension == 4)
                        dimension = 3;
                    break;
            }
            // The 32-bit formats end the search without a lookup. Without this stop, an
            // unsupported UInt32 or SInt32, which has nothing wider to go to, would loop forever.
            if (format == kChannelFormatFloat32 || format == kChannelFormatUInt32 || format == kChannelFormatSInt32)
                break;
        }
        const uint16_t resolved = static_cast<uint16_t>(format | (dimension << 8));
        if (resolved != key.channels[i])
        {
            key.channels[i] = resolved;
            changedMask |= 1u << i;
        }
    }
    // When the mesh has blend indices and this flag bit is clear, position, normal and tangent are
    // forced to float3, float3 and float4, whatever was resolved above. Absent channels stay
    // absent.
    if ((vertexData.channelMask & (1u << kVertexChannelBlendIndices)) != 0 && (caps.vertexFormatFlags & 4u) == 0)
    {
        static const uint16_t kFloat3 = kChannelFormatFloat32 | (3 << 8);
        static const uint16_t kFloat4 = kChannelFormatFloat32 | (4 << 8);
        const uint16_t wanted[3] = {kFloat3, kFloat3, kFloat4};
        for (int32_t i = kVertexChannelPosition; i <= kVertexChannelTangent; ++i)
        {
            if (key.channels[i] != 0 && key.channels[i] != wanted[i])
            {
                key.channels[i] = wanted[i];
                changedMask |= 1u << i;
            }
        }
    }
}

namespace
{
// The old channel order: position, normal, colour, uv0, uv1, tangent.
const int32_t kLegacyChannelOrder[6] = {kVertexChannelPosition, kVertexChannelNormal, kVertexChannelColor, kVertexChannelTexCoord0,
    kVertexChannelTexCoord0 + 1, kVertexChannelTangent};

// Builds the six entries in the old order, packed by the default formats, for data that stored
// only a mask. UpgradeLegacyChannels then moves them to their current indices: mask 0x9 fills
// entries 0 and 3, at offsets 0 and 12, and entry 3 ends up as channel 4.
void ChannelsFromLegacyMask(uint32_t legacyMask, dynamic_array<ChannelInfo>& stored)
{
    stored.resize_initialized(6, ChannelInfo{});
    uint32_t offset = 0;
    for (int32_t i = 0; i < 6; ++i)
    {
        if (((legacyMask >> i) & 1u) == 0)
            continue;
        const ChannelFormatDimension format = DefaultChannelFormats[kLegacyChannelOrder[i]];
        stored[i] = ChannelInfo{0, static_cast<uint8_t>(offset), format.format, format.dimension};
        offset += ChannelSize(stored[i]);
    }
}

// Entries 0 and 1 stay, the last becomes the tangent, the ones between move to channel 3 onward.
void UpgradeLegacyChannels(dynamic_array<ChannelInfo>& stored)
{
    // Needs at least the six old entries, which the caller checks. Only the indices change; the
    // offsets still point to where the old data has each channel.
    const size_t count = stored.size();
    ChannelInfo upgraded[kShaderChannelCount] = {};
    upgraded[0] = stored[0];
    upgraded[1] = stored[1];
    upgraded[kVertexChannelTangent] = stored[count - 1];
    for (size_t i = 2; i + 1 < count && i + 1 < kShaderChannelCount; ++i)
        upgraded[i + 1] = stored[i];
    // Color32 is handled one byte per component, so its count must be 4 for the size to cover the
    // whole colour, whatever count the old data held.
    if (upgraded[kVertexChannelColor].IsValid() && upgraded[kVertexChannelColor].format == kChannelFormatColor32)
        upgraded[kVertexChannelColor].dimension = static_cast<uint8_t>((upgraded[kVertexChannelColor].dimension & ~7) | 4);
    stored.resize_uninitialized(kShaderChannelCount);
    std::copy(upgraded, upgraded + kShaderChannelCount, stored.begin());
}
}

// The order of the fields is the stored order and must stay the same for reading and writing. The
// count and channels come before the bytes because reading needs them to work out the layout the
// bytes must fit.
template<class TransferFunction>
void VertexData::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    uint32_t legacyMask = 0;
    bool legacy = false;
    if constexpr (TransferFunction::IsConvertingRead())
    {
        legacy = transfer.IsStoredVersionAtMost(1);
        if (legacy)
            transfer.Transfer(legacyMask, "m_CurrentChannels");
    }
    transfer.Transfer(vertexCount, "m_VertexCount");

    dynamic_array<ChannelInfo> stored(kMemTempAlloc);
    if constexpr (!TransferFunction::IsReading())
    {
        stored.resize_uninitialized(kShaderChannelCount);
        for (int32_t i = 0; i < kShaderChannelCount; ++i)
        {
            stored[i] = channels.channels[i];
            // Only the low four bits of the dimension are written, in a copy, so the object itself
            // stays unchanged.
            stored[i].dimension &= 0xf;
        }
    }
    transfer.Transfer(stored, "m_Channels");
    transfer.Align();
    // Must come before the upgrade below, which expects the six entries made here.
    if (legacy && stored.empty() && legacyMask != 0)
        ChannelsFromLegacyMask(legacyMask, stored);

    uint32_t byteCount = static_cast<uint32_t>(bytes.size());
    transfer.TransferTypeless(&byteCount, "m_DataSize", 1);
    if constexpr (!TransferFunction::IsReading())
    {
        transfer.TransferTypelessData(byteCount, GetDataPtr());
    }
    else
    {
        if (legacy && stored.size() > 5)
            UpgradeLegacyChannels(stored);
        channels = {};
        bool anyDimension = false;
        for (size_t i = 0; i < stored.size() && i < size_t(kShaderChannelCount); ++i)
        {
            channels.channels[i] = stored[i];
            anyDimension = anyDimension || stored[i].IsValid();
        }
        // Stored offsets are kept and only the stream data is derived. Without any stored
        // dimension, the channels of the present mask get default formats in stream 0.
        if (anyDimension)
            UpdateStreams();
        else
            SetChannels(vertexCount, channelMask, ~0u, SingleStreamLayout, DefaultChannelFormats);
        bytes.Allocate(byteCount, true);
        // Null is passed if the allocation failed, so byteCount bytes are not written into a
        // buffer that is not there.
        transfer.TransferTypelessData(byteCount, bytes.size() == byteCount ? GetDataPtr() : nullptr);
        // Bytes that do not fit the layout's vertices are dropped, so that nothing walking the
        // stored vertex count (byte swapping, skin conversion) reads past them before the owner's
        // load check, which still finds the layout inconsistent and reports it.
        if (byteCount == 0 || !IsLayoutConsistent())
            FreeData();
        // Old data keeps the tangent where the old order put it; rebuild it in the current layout.
        if (legacy && (channelMask & (1u << kVertexChannelTangent)) != 0 && IsLayoutConsistent())
        {
            ChannelFormatDimension formats[kShaderChannelCount];
            for (int32_t i = 0; i < kShaderChannelCount; ++i)
                formats[i] = ChannelFormatDimension{channels.channels[i].format, uint8_t(channels.channels[i].dimension & 7)};
            VertexData current;
            // Goes through a temporary because InitConverted cannot read from its own object. For
            // old data with position, normal, one float2 coordinate and tangent, the tangent moves
            // from offset 32 to 24 and the coordinate from 24 to 40.
            current.InitConverted(channelMask, *this, SingleStreamLayout, formats);
            Swap(current);
        }
    }
}

// The template's body is in this source file, so each transfer type used elsewhere needs its
// instantiation here, or linking fails.
template void VertexData::Transfer<BinaryStreamWrite>(BinaryStreamWrite&);
template void VertexData::Transfer<BinaryStreamRead>(BinaryStreamRead&);
template void VertexData::Transfer<TypeTreeBuild>(TypeTreeBuild&);
template void VertexData::Transfer<ConvertingBinaryRead>(ConvertingBinaryRead&);
template void VertexData::Transfer<RemapPPtr>(RemapPPtr&);
