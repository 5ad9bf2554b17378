/*
 * Maps a vertex channel layout to the declarations a graphics device needs, sharing the result
 * between users of the same layout. GetMeshVertexFormat goes through the manager's locked map to
 * one format object per layout, which compares requested with available channel masks, picks a
 * cache slot and builds its declaration on a miss. Static handles take a separate path: they enter
 * a fixed table on construction, and ResolveStaticVertexFormats and ClearStaticVertexFormats set
 * and reset their format pointers. Cached declarations must be forgotten when their device goes,
 * while the format objects stay, so pointers to them remain valid until the manager is destroyed.
 */
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"

#include <algorithm>
#include <map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/Vertices/VertexData.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Threads/Mutex.h"

namespace
{
// Bits 1 to 3. A variant that lacks one of these adds all three, so a single variant bit covers
// the group.
const uint32_t kNormalTangentColorMask = 0xE;
const uint32_t kTexCoordMask = 0xFF0;
const uint32_t kBlendMask = 0x3000;

// The map treats two layouts as one key when neither orders before the other, so the comparison
// must be a strict weak ordering.
struct LayoutLess
{
    bool operator()(const VertexChannelsInfo& a, const VertexChannelsInfo& b) const { return CompareVertexChannelsLayout(a, b); }
};

int32_t LowestBit(uint32_t mask)
{
    // The zero check is needed because __builtin_ctz is undefined for 0.
    return mask == 0 ? -1 : __builtin_ctz(mask);
}

// Which of the 16 cached declarations serves a request: the smallest variant covering it.
int32_t GetVariant(uint32_t requested, uint32_t available)
{
    // In the result, bit 0 marks a missing normal, tangent or colour, bits 1 and 2 hold the
    // texture coordinate group, and bit 3 marks requested blend channels. With 0xF1 requested and
    // 0x11 available, 0xE0 is missing; that reaches past 0x30 but not past 0xF0, so the group is 2
    // and the variant 4.
    const uint32_t missing = requested & ~available;
    const uint32_t missingTexCoords = missing & kTexCoordMask;
    int32_t texCoordGroup = 3;
    if (missingTexCoords == 0)
        texCoordGroup = 0;
    else if ((missingTexCoords & ~0x30u) == 0)
        texCoordGroup = 1;
    else if ((missingTexCoords & ~0xF0u) == 0)
        texCoordGroup = 2;
    return texCoordGroup * 2 + ((missing & kNormalTangentColorMask) != 0 ? 1 : 0) + ((requested & kBlendMask) != 0 ? 8 : 0);
}

uint32_t GetVariantMask(int32_t variant, uint32_t available)
{
    static const uint32_t kTexCoordGroups[4] = {0, 0x30, 0xF0, 0xFF0};
    // The mask has to cover the normal, tangent, colour and texture coordinates of every request
    // GetVariant maps here, since they all share one declaration. Variant 4 with 0x11 available
    // gives 0xF1.
    uint32_t mask = available | kTexCoordGroups[(variant >> 1) & 3];
    if (variant & 1)
        mask |= kNormalTangentColorMask;
    // Blend bits come only from the layout, so requesting them where it has none adds nothing.
    if ((variant & 8) == 0)
        mask &= ~kBlendMask;
    return mask;
}
}

uint32_t GetChannelByteSize(const ChannelInfo& channel)
{
    // The component count is in the low three bits of dimension; the others must not reach the
    // product.
    return GetVertexFormatSize(channel.format) * (channel.dimension & 7);
}

uint32_t GetChannelMask(const VertexChannelsInfo& layout)
{
    uint32_t mask = 0;
    for (int32_t i = 0; i < kShaderChannelCount; ++i)
    {
        if (layout.channels[i].IsValid())
            mask |= 1u << i;
    }
    return mask;
}

uint32_t GetStreamStride(const VertexChannelsInfo& layout, int32_t stream)
{
    uint32_t stride = 0;
    for (const ChannelInfo& channel : layout.channels)
    {
        // Offsets are not looked at, so the sum is the real stride only for a stream packed
        // without gaps.
        if (channel.IsValid() && channel.stream == stream)
            stride += GetChannelByteSize(channel);
    }
    return stride;
}

bool NeedsDefaultStream(uint32_t needed, uint32_t available)
{
    // Needing 0xF1 with 0x41 available leaves 0xB0 missing; its lowest bit 4 is below the present
    // bit 6, so the answer is true. Needing 0x80 with 0x40 available gives false, as bit 7 can
    // alias bit 6.
    const uint32_t missing = needed & ~available;
    if (missing == 0)
        return false;
    if (missing & kNormalTangentColorMask)
        return true;
    if ((missing & kTexCoordMask) == 0 || (available & (1u << kVertexChannelTexCoord0)))
        return false;
    if ((available & kTexCoordMask) == 0)
        return true;
    // Missing texture coordinates alias the nearest lower present one, so only those below the
    // lowest present one need defaults.
    return LowestBit(missing & kTexCoordMask) < LowestBit(available & kTexCoordMask);
}

uint32_t GetMissingVertexChannels(uint32_t needed, uint32_t available)
{
    const uint32_t missing = needed & ~available;
    uint32_t result = missing & kNormalTangentColorMask;
    // Only coordinate 0 is tested, unlike in NeedsDefaultStream: needing 0xC0 with 0x40 available
    // reports 0x10 here, although coordinate 3 could alias coordinate 2.
    if ((missing & kTexCoordMask) != 0 && (available & (1u << kVertexChannelTexCoord0)) == 0)
        result |= 1u << kVertexChannelTexCoord0;
    return result;
}

MeshVertexFormat::MeshVertexFormat(const VertexChannelsInfo& layout)
    : m_Layout(layout)
    , m_AvailableChannels(GetChannelMask(layout))
{
    for (const ChannelInfo& channel : layout.channels)
    {
        // An unused stream index below the highest still counts, which keeps the default stream's
        // index past all of the layout's own.
        if (channel.IsValid() && channel.stream + 1 > m_StreamCount)
            m_StreamCount = channel.stream + 1;
    }
}

int32_t MeshVertexFormat::GetStreamsUsed(uint32_t channels) const
{
    channels &= m_AvailableChannels;
    int32_t streams = 0;
    for (int32_t i = 0; i < kShaderChannelCount; ++i)
    {
        if ((channels >> i) & 1u)
            streams = m_Layout.channels[i].stream + 1 > streams ? m_Layout.channels[i].stream + 1 : streams;
    }
    return streams;
}

VertexDeclaration* MeshVertexFormat::GetVertexDeclaration(GfxDevice& device, uint32_t channels)
{
    const int32_t variant = GetVariant(channels, m_AvailableChannels);
    // The declaration is built from the variant's mask, not from this request's, so that later
    // requests in the same slot find their channels too. The slot does not record the device, so
    // ForgetDeclarations has to run before another device is used.
    if (m_Declarations[variant] == nullptr)
        m_Declarations[variant] = BuildDeclaration(device, GetVariantMask(variant, m_AvailableChannels), nullptr);
    return m_Declarations[variant];
}

VertexDeclaration* MeshVertexFormat::GetVertexDeclaration(GfxDevice& device, uint32_t channels, const MeshVertexFormat* extra)
{
    if (extra == nullptr)
        return GetVertexDeclaration(device, channels);
    // The slots are keyed by this format's channels alone and cannot tell extra formats apart. The
    // exact mask is passed on because it decides where the extra streams start.
    return BuildDeclaration(device, channels, extra);
}

void MeshVertexFormat::ForgetDeclarations()
{
    for (VertexDeclaration*& declaration : m_Declarations)
        declaration = nullptr;
}

VertexDeclaration* MeshVertexFormat::BuildDeclaration(GfxDevice& device, uint32_t channels, const MeshVertexFormat* extra) const
{
    // The extra format's channels take the streams after the ones this format's channels use.
    VertexChannelsInfo source = m_Layout;
    int32_t streamCount = m_StreamCount;
    if (extra != nullptr)
    {
        // If the requested channels use only stream 0, shift is 1: the extra format's stream 0
        // becomes stream 1, and with one extra stream the defaults move to stream 2.
        const int32_t shift = GetStreamsUsed(channels);
        streamCount = shift + extra->m_StreamCount;
        for (int32_t i = 0; i < kShaderChannelCount; ++i)
        {
            const ChannelInfo& added = extra->m_Layout.channels[i];
            // Stream indices stop at 3. An extra channel beyond that is left out, and this
            // format's own channel, if present, keeps its place.
            if (!added.IsValid() || added.stream + shift > 3)
                continue;
            // The extra format wins where both have the channel.
            source.channels[i] = added;
            source.channels[i].stream = static_cast<uint8_t>(added.stream + shift);
        }
    }
    VertexChannelsInfo layout = {};
    int32_t lastTexCoord = -1;
    for (int32_t i = 0; i < kShaderChannelCount && (channels >> i) != 0; ++i)
    {
        const ChannelInfo& own = source.channels[i];
        const bool requested = ((channels >> i) & 1u) != 0;
        const bool isTexCoord = i >= kVertexChannelTexCoord0 && i <= kVertexChannelTexCoord7;
        // Recorded even when the coordinate was not requested, so that a later missing one can
        // still alias it.
        if (own.IsValid() && isTexCoord)
            lastTexCoord = i;
        if (!requested)
            continue;
        if (own.IsValid())
            layout.channels[i] = own;
        else if (isTexCoord && lastTexCoord >= 0)
            layout.channels[i] = source.channels[lastTexCoord];
        else
        {
            // The default stream holds four-byte values: normal at 0, tangent at 4, colour at 8
            // and one shared by the remaining channels at 12.
            const uint8_t offset = i == kVertexChannelNormal ? 0 : i == kVertexChannelTangent ? 4 : i == kVertexChannelColor ? 8 : 12;
            layout.channels[i] = ChannelInfo{static_cast<uint8_t>(streamCount), offset, kChannelFormatColor32, 4};
        }
    }
    return device.GetVertexDeclarationForChannels(layout, 0);
}

struct MeshVertexFormatManager::Formats
{
    typedef std::pair<const VertexChannelsInfo, MeshVertexFormat> Entry;
    Mutex mutex;
    // Map nodes do not move on insertion, which keeps references handed out by GetVertexFormat
    // valid as layouts are added.
    std::map<VertexChannelsInfo, MeshVertexFormat, LayoutLess, stl_allocator<Entry, kMemGeometry, 16>> map;
};

MeshVertexFormatManager::MeshVertexFormatManager()
    : m_Formats(NewObjectWithLabel<Formats>(kMemGeometry))
{
}

MeshVertexFormatManager::~MeshVertexFormatManager()
{
    DeleteObjectWithLabel(m_Formats, kMemGeometry);
}

MeshVertexFormat& MeshVertexFormatManager::GetVertexFormat(const VertexChannelsInfo& layout)
{
    ScopedMutexLock lock(m_Formats->mutex);
    // A format is constructed only if the layout is new; otherwise the existing one is returned
    // with its cached declarations.
    return m_Formats->map.try_emplace(layout, layout).first->second;
}

void MeshVertexFormatManager::ForgetDeclarations()
{
    ScopedMutexLock lock(m_Formats->mutex);
    for (auto& entry : m_Formats->map)
        entry.second.ForgetDeclarations();
}

namespace
{
MeshVertexFormatManager* s_FormatManager = nullptr;

void CreateFormatManager(void*)
{
    // Both the start-up callback and GetMeshVertexFormatManager come through here, so a second
    // call must keep the existing manager.
    if (s_FormatManager == nullptr)
        s_FormatManager = NewObjectWithLabel<MeshVertexFormatManager>(kMemGeometry);
}

void DestroyFormatManager(void*)
{
    DeleteObjectWithLabel(s_FormatManager, kMemGeometry);
    // Resetting the pointer makes ForgetMeshVertexFormatDeclarations do nothing after shutdown.
    s_FormatManager = nullptr;
}

StaticInitRegistration s_FormatManagerRegistration(CreateFormatManager, DestroyFormatManager, 0);
}

MeshVertexFormatManager& GetMeshVertexFormatManager()
{
    CreateFormatManager(nullptr);
    return *s_FormatManager;
}

MeshVertexFormat& GetMeshVertexFormat(const VertexChannelsInfo& layout)
{
    return GetMeshVertexFormatManager().GetVertexFormat(layout);
}

void ForgetMeshVertexFormatDeclarations()
{
    // Tests the pointer directly, so that no manager is created just to clear an empty cache.
    if (s_FormatManager != nullptr)
        s_FormatManager->ForgetDeclarations();
}

namespace
{
// Registered handles; the program makes a handful, so the table is fixed.
const int32_t kMaxStaticVertexFormats = 32;
// The table and its count are initialised before any constructor runs, so handles in other source
// files can register in whatever order they are constructed.
StaticVertexFormat* s_StaticFormats[kMaxStaticVertexFormats];
int32_t s_StaticFormatCount = 0;
}

StaticVertexFormat::StaticVertexFormat(uint32_t channelMask)
    : m_ChannelMask(channelMask)
{
    Register();
}

// The free function needs its global qualifier because the member GetChannelMask() hides it.
StaticVertexFormat::StaticVertexFormat(const VertexChannelsInfo& layout)
    : m_ExplicitLayout(true)
    , m_ChannelMask(::GetChannelMask(layout))
    , m_Layout(layout)
{
    Register();
}

void StaticVertexFormat::Register()
{
    if (s_StaticFormatCount == kMaxStaticVertexFormats)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Static vertex format table is full (%d formats); the format of channel mask 0x%x is refused",
            kMaxStaticVertexFormats, m_ChannelMask);
        return;
    }
    s_StaticFormats[s_StaticFormatCount++] = this;
}

StaticVertexFormat::~StaticVertexFormat()
{
    for (int32_t i = 0; i < s_StaticFormatCount; ++i)
    {
        if (s_StaticFormats[i] != this)
            continue;
        // Closes the gap and keeps the registration order. A refused handle is not in the table,
        // so its destructor finds nothing to remove.
        std::copy(s_StaticFormats + i + 1, s_StaticFormats + s_StaticFormatCount, s_StaticFormats + i);
        --s_StaticFormatCount;
        return;
    }
}

int32_t GetStaticVertexFormatCapacity()
{
    return kMaxStaticVertexFormats;
}

int32_t GetStaticVertexFormatCount()
{
    return s_StaticFormatCount;
}

VertexChannelsInfo BuildVertexChannelsLayout(uint32_t channelMask)
{
    VertexChannelsInfo layout;
    BuildVertexChannelsLayout(layout, channelMask, 0);
    return layout;
}

void ResolveStaticVertexFormats()
{
    for (int32_t i = 0; i < s_StaticFormatCount; ++i)
    {
        StaticVertexFormat& handle = *s_StaticFormats[i];
        // Handles whose layouts compare equal share a format, also with meshes. A handle
        // registered after this call stays null until the next one.
        handle.m_Format = &GetMeshVertexFormat(handle.m_ExplicitLayout ? handle.m_Layout : BuildVertexChannelsLayout(handle.m_ChannelMask));
    }
}

void ClearStaticVertexFormats()
{
    // Only the handles' pointers are reset; the formats stay in the manager.
    for (int32_t i = 0; i < s_StaticFormatCount; ++i)
        s_StaticFormats[i]->m_Format = nullptr;
}
