/*
 * Pools temporary render textures and graphics buffers so that equal requests reuse one object.
 * Free items wait in buckets keyed by descriptor, newest first, and GarbageCollect destroys those
 * that have waited too long. A texture keeps one entry for its whole life, which moves between its
 * bucket and the list of lent textures. A buffer has an entry only while it is free, so lent
 * buffers are not tracked. ReleaseAll destroys what the pool knows of, lent textures included.
 */
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDoubleCache.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Color/ColorSpaceConversion.h"
#include "Runtime/Math/Geometry/Rect.h"
#include "Runtime/Strings/StringUtility.h"
#include "Runtime/Utilities/BitUtility.h"

namespace
{
typedef RenderTextureDescriptor Desc;

const uint32_t kTempBufferHideFlags = 61;
const uint32_t kEntryPoolChunkBytes = 4096;
const int32_t kAutomaticFormat = 7;
const int32_t kAutomaticHDRFormat = 9;
const int32_t kDimension2D = 2;
const int32_t kDimensionCube = 4;
const int32_t kDimension2DArray = 5;

// The list must be circular, so that position->previous is set. Inserting before the sentinel of
// the lent list appends at its end.
void LinkBefore(RenderBufferLink* entry, RenderBufferLink* position)
{
    entry->next = position;
    entry->previous = position->previous;
    position->previous->next = entry;
    position->previous = entry;
}

// For entries with a neighbour or a sentinel beside them. The sole entry of a bucket links to
// itself and goes through RemoveFromBucket, which also resets the head.
void Unlink(RenderBufferLink* entry)
{
    entry->previous->next = entry->next;
    entry->next->previous = entry->previous;
    entry->previous = nullptr;
    entry->next = nullptr;
}

// A bucket is a circular list whose head is the newest entry and whose head's previous the oldest.
void PushNewest(RenderBufferLink*& head, RenderBufferLink* entry)
{
    if (head == nullptr)
    {
        entry->previous = entry;
        entry->next = entry;
    }
    else
    {
        // In a circle, the place before the head is also the place after the oldest entry, so
        // linking there and then moving the head makes the entry the newest.
        LinkBefore(entry, head);
    }
    head = entry;
}

// Takes the entry out of its bucket; head becomes null when it was the last one.
void RemoveFromBucket(RenderBufferLink*& head, RenderBufferLink* entry)
{
    if (entry->next == entry)
    {
        head = nullptr;
        entry->previous = nullptr;
        entry->next = nullptr;
        return;
    }
    // The next entry is the second newest, so the bucket's order is kept.
    if (head == entry)
        head = entry->next;
    Unlink(entry);
}

// Destroys a bucket's entries from the oldest on until one was released within maxAge
// collections; every newer entry survives with it.
template<class Entry, class Destroy>
uint32_t CollectBucket(RenderBufferLink*& head, uint32_t frame, int32_t maxAge, Destroy destroy)
{
    uint32_t destroyed = 0;
    while (head != nullptr)
    {
        Entry* oldest = static_cast<Entry*>(head->previous);
        // Unsigned subtraction stays right when the counter wraps: frame 2 minus release frame
        // 4294967295 gives 3. A difference too large for int32_t turns negative and counts as
        // expired.
        const int32_t age = static_cast<int32_t>(frame - oldest->releaseFrame);
        if (age >= 0 && age <= maxAge)
            break;
        // Unlinked before destroy, which frees the block that holds the links.
        RemoveFromBucket(head, oldest);
        destroy(oldest);
        ++destroyed;
    }
    return destroyed;
}

// Destroys every entry of every bucket and empties the map.
template<class Entry, class Map, class Destroy>
void DestroyAllBuckets(Map& map, Destroy destroy)
{
    for (auto& bucket : map)
    {
        while (bucket.value != nullptr)
        {
            Entry* entry = static_cast<Entry*>(bucket.value);
            RemoveFromBucket(bucket.value, entry);
            destroy(entry);
        }
    }
    map.clear();
}

// Entries store an instance id and not a pointer, so a texture that was destroyed elsewhere is
// found to be gone here instead of being used.
RenderTexture* FindTexture(int32_t instanceID)
{
    return static_cast<RenderTexture*>(Object::IDToPointer(instanceID));
}

void LogTempBufferError(const RenderTexture* texture, const char* message)
{
    LogString(message, 0, __FILE__, __LINE__, kLogModeError, texture->GetInstanceID());
}

// 0 is the full size, -n the full size divided by n.
int32_t ResolveRelativeSize(int32_t size, int32_t fullSize)
{
    // With a full size of 1920, -4 gives 480. The final lower bound of 1 covers divisions that
    // reach zero, such as 2 / 3.
    if (size == 0)
        size = fullSize;
    else if (size < 0)
        size = fullSize / -size;
    return std::max(size, 1);
}

// 1 to 16 bits give format 1 and anything above gives 2, so requests for 24 and 32 bits share
// buckets.
int32_t DepthFormatFromBits(int32_t depthBits)
{
    if (depthBits <= 0)
        return 0;
    return depthBits <= 16 ? 1 : 2;
}
}

uint32_t RenderBufferKeyHasher::operator()(const RenderTextureDescriptor& key) const
{
    return GfxGenericHash<RenderTextureDescriptor>()(key);
}

uint32_t RenderBufferKeyHasher::operator()(const RenderBufferBufferKey& key) const
{
    return GfxGenericHash<RenderBufferBufferKey>()(key);
}

bool RenderBufferKeyHasher::Equal(const RenderTextureDescriptor& a, const RenderTextureDescriptor& b) const
{
    // Every byte counts, so requests that mean the same thing share a bucket only after
    // CreateOrReuseTempBuffer has brought them to the same form.
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

bool RenderBufferKeyHasher::Equal(const RenderBufferBufferKey& a, const RenderBufferBufferKey& b) const
{
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

RenderBufferManager::RenderBufferManager()
    : m_TextureEntries(kMemTexture, sizeof(RenderBufferTextureEntry), kEntryPoolChunkBytes, alignof(RenderBufferTextureEntry))
    , m_BufferEntries(kMemGfxDevice, sizeof(RenderBufferBufferEntry), kEntryPoolChunkBytes, alignof(RenderBufferBufferEntry))
{
    // An empty lent list is a sentinel linked to itself, which lets LinkBefore and Unlink work on
    // it without null checks.
    m_LentTextures.previous = &m_LentTextures;
    m_LentTextures.next = &m_LentTextures;
}

// Only empties the maps. Destroying the textures and buffers is the work of ReleaseAll, which has
// to be called beforehand.
RenderBufferManager::~RenderBufferManager()
{
    m_FreeTextures.clear();
    m_FreeBuffers.clear();
}

RenderTexture* RenderBufferManager::GetTempBuffer(int32_t width, int32_t height, int32_t depthBits, int32_t colorFormat, int32_t readWrite,
    uint32_t requestFlags, int32_t antiAliasing, int32_t memoryless)
{
    return GetTempBufferOfDimension(width, height, 1, depthBits, colorFormat, readWrite, requestFlags, antiAliasing, memoryless);
}

RenderTexture* RenderBufferManager::GetTempBufferOfDimension(int32_t width, int32_t height, int32_t volumeDepth, int32_t depthBits, int32_t colorFormat,
    int32_t readWrite, uint32_t requestFlags, int32_t antiAliasing, int32_t memoryless)
{
    RenderTextureDescriptor desc;
    desc.width = width;
    desc.height = height;
    desc.samples = antiAliasing;
    desc.volumeDepth = volumeDepth;
    desc.colorFormat = colorFormat;
    desc.depthFormat = DepthFormatFromBits(depthBits);
    desc.dimension = kDimension2D;
    if ((requestFlags & kRequestCube) != 0)
        desc.dimension = kDimensionCube;
    else if ((requestFlags & kRequest2DArray) != 0)
        desc.dimension = kDimension2DArray;
    desc.shadowCompareMode = 2;
    desc.stereoUsage = 0;
    desc.flags = Desc::kFlagAutoGenerateMips | Desc::kFlagAllowVerticalFlip;
    // Any value other than linear asks for sRGB; CreateOrReuseTempBuffer takes the flag away again
    // where it does not apply.
    if (readWrite != kReadWriteLinear)
        desc.flags |= Desc::kFlagSRGB;
    // Each row pairs a request bit with the descriptor bit it turns on.
    const uint32_t kFlagsFromRequest[][2] = {
        {kRequestNoSurfacesYet, Desc::kFlagCreatedFromScript},
        {kRequestDepthSurfaceFlag, Desc::kFlagDepthSurfaceFlag},
        {kRequestRandomWrite, Desc::kFlagRandomWrite},
        {kRequestDynamicScale, Desc::kFlagDynamicScale},
        {kRequestBindMS, Desc::kFlagBindMS},
    };
    for (const uint32_t* pair : kFlagsFromRequest)
    {
        if ((requestFlags & pair[0]) != 0)
            desc.flags |= pair[1];
    }
    desc.memoryless = memoryless;
    return CreateOrReuseTempBuffer(desc);
}

// Brings the descriptor to its final form, then looks for a free texture under it and makes one if
// there is none. The changes are written into the caller's descriptor. Null means there is no
// device, the request cannot be met, or no texture could be made.
RenderTexture* RenderBufferManager::CreateOrReuseTempBuffer(RenderTextureDescriptor& desc)
{
    if (!IsGfxDevice())
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    // Automatic formats are resolved before the lookup, so that an automatic request and one
    // naming the same format share a bucket.
    if (desc.colorFormat == kAutomaticHDRFormat)
        desc.colorFormat = device.GetDefaultHDRRenderTextureFormat();
    else if (desc.colorFormat == kAutomaticFormat)
        desc.colorFormat = device.GetDefaultRenderTextureFormat();
    // sRGB reads and writes exist only in linear colour space, and never for the HDR format.
    const bool keepSRGB = GetActiveColorSpace() == 1 && desc.colorFormat != device.GetDefaultHDRRenderTextureFormat();
    if (!keepSRGB)
        desc.flags &= ~Desc::kFlagSRGB;

    if (desc.width < 1 || desc.height < 1)
    {
        // Sizes below 1 are relative to the current camera's viewport: for 1920 by 1080, a request
        // of -2 by 0 becomes 960 by 1080. Without a camera there is nothing to measure against,
        // and a cube cannot follow a viewport.
        const Camera* camera = GetRenderManager().GetCurrentCamera();
        if (desc.dimension == kDimensionCube || camera == nullptr)
            return nullptr;
        const RectInt viewport = camera->GetPixelRectInt();
        desc.width = ResolveRelativeSize(desc.width, viewport.width);
        desc.height = ResolveRelativeSize(desc.height, viewport.height);
    }
    if (desc.dimension == kDimensionCube && (desc.width != desc.height || !IsPowerOfTwo(desc.width)))
        return nullptr;
    // A sample count of 0 is refused here and not raised to 1, so the check has to stay ahead of
    // SanitizeDescriptor.
    if (desc.samples < 1)
        return nullptr;
    RenderTexture::SanitizeDescriptor(desc);
    // Keyed as the texture will hold it, so that a returned one matches the next equal request.
    if (!GetGraphicsCaps().hasRenderTextureMips)
        desc.flags &= ~Desc::kFlagMipMap;
    // A failed check does not end the request: the caller still gets a texture object, but its
    // surfaces are not created here.
    const bool valid = RenderTexture::ValidateCreate(desc, nullptr);

    RenderTexture* texture = TakeFreeTexture(desc);
    if (texture == nullptr)
        texture = CreateTempTexture(desc, valid);
    else if (valid && !texture->IsCreated() && (desc.flags & Desc::kFlagCreatedFromScript) == 0)
        texture->Create();   // one the device refused when it was made, which it takes now
    if (texture != nullptr)
        texture->NotifyTemporaryReused(RenderTexture::kTemporaryColor | RenderTexture::kTemporaryResolve | RenderTexture::kTemporaryDepth);
    return texture;
}

// Lends the newest free texture with this descriptor, or returns null. Entries whose texture has
// disappeared are dropped on the way until a live one is found or the bucket is empty.
RenderTexture* RenderBufferManager::TakeFreeTexture(const RenderTextureDescriptor& desc)
{
    TextureMap::iterator found = m_FreeTextures.find(desc);
    if (found == m_FreeTextures.end())
        return nullptr;
    // A reference into the map, so RemoveFromBucket updates the bucket itself. It must not be used
    // after the erase below.
    RenderBufferLink*& head = found->value;
    RenderTexture* texture = nullptr;
    while (texture == nullptr && head != nullptr)
    {
        RenderBufferTextureEntry* entry = static_cast<RenderBufferTextureEntry*>(head);
        RemoveFromBucket(head, entry);
        --m_FreeCount;
        texture = FindTexture(entry->textureID);
        if (texture == nullptr)
        {
            // Destroyed by someone else while it waited.
            m_TextureEntries.Free(entry);
            continue;
        }
        // The same entry moves from the bucket to the lent list, so the texture's pointer to it
        // stays valid.
        entry->lent = true;
        LinkBefore(entry, &m_LentTextures);
        ++m_LentCount;
    }
    if (head == nullptr)
        m_FreeTextures.erase(desc);
    if (texture == nullptr)
        return nullptr;

    // The last borrower may have changed filtering or wrapping, so each loan starts from default
    // settings.
    texture->GetSettingsForEdit() = GLTextureSettings();
    texture->ApplySettings();
    if ((desc.flags & Desc::kFlagCreatedFromScript) != 0)
        RenderTexture::DiscardContentsIfCreated(texture, true, true);
    texture->FlipTexelSizeY(!GetGfxDevice().GetInvertProjectionMatrix());
    return texture;
}

RenderTexture* RenderBufferManager::CreateTempTexture(const RenderTextureDescriptor& desc, bool valid)
{
    // The entry's block is taken before the texture is made, so running out of memory cannot leave
    // a texture without an entry.
    void* block = m_TextureEntries.AllocateBlock();
    if (block == nullptr)
        return nullptr;
    RenderTexture* texture = static_cast<RenderTexture*>(
        Object::Produce(&RenderTexture::s_TypeRecord, &RenderTexture::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    if (texture == nullptr)
    {
        m_TextureEntries.Free(block);
        return nullptr;
    }
    // Serves the texture's name and only goes up, so released numbers are not used again.
    ++m_CreatedCount;
    texture->Reset();
    texture->SetHideFlags(kTempBufferHideFlags);
    texture->SetName(FormatString("TempBuffer %u %ix%i", m_CreatedCount, desc.width, desc.height).c_str());
    // The descriptor has to be in place before AwakeFromLoad and Create, which work from the
    // texture's settings.
    texture->SetRenderTextureDesc(desc);
    if ((desc.flags & Desc::kFlagDynamicScale) != 0 && GetGraphicsCaps().hasDynamicResolution)
        texture->SetUseDynamicScale(true);
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    // Textures requested without surfaces, and those that failed validation, are left uncreated.
    if ((desc.flags & Desc::kFlagCreatedFromScript) == 0 && valid)
        texture->Create();

    RenderBufferTextureEntry* entry = new (block) RenderBufferTextureEntry();
    entry->releaseFrame = m_TextureFrame;
    entry->textureID = texture->GetInstanceID();
    entry->lent = true;
    LinkBefore(entry, &m_LentTextures);
    ++m_LentCount;
    // This link is how ReleaseTempBuffer tells a temporary texture from any other and finds its
    // entry.
    texture->SetTemporaryEntry(entry);
    return texture;
}

// Moves a lent texture into the bucket of its own descriptor, ready for the next equal request.
// Null is ignored; a texture that is not temporary, or was already released, is logged and left as
// it is.
void RenderBufferManager::ReleaseTempBuffer(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    RenderBufferTextureEntry* entry = texture->GetTemporaryEntry();
    if (entry == nullptr)
    {
        LogTempBufferError(texture, "Attempting to release a non-temporary RenderTexture as a temporary texture.");
        return;
    }
    // A second link would hand the texture to two borrowers at once.
    if (!entry->lent)
    {
        LogTempBufferError(texture, "Attempting to release a temporary RenderTexture that was already released.");
        return;
    }
    // The bucket is obtained before the entry is touched, so if that fails the texture simply
    // remains lent.
    RenderBufferLink** head = m_FreeTextures.FindOrAdd(texture->GetDescriptor());
    if (head == nullptr)
        return;
    Unlink(entry);
    --m_LentCount;
    entry->lent = false;
    // The age in GarbageCollect counts from this stamp.
    entry->releaseFrame = m_TextureFrame;
    PushNewest(*head, entry);
    ++m_FreeCount;
    texture->NotifyTemporaryReleased();
}

void RenderBufferManager::DestroyTextureEntry(RenderBufferTextureEntry* entry)
{
    if (RenderTexture* texture = FindTexture(entry->textureID))
    {
        // Cleared first, so the texture does not point at a block that is freed below while it is
        // being destroyed.
        texture->SetTemporaryEntry(nullptr);
        Object::DestroySingleObject(texture);
    }
    m_TextureEntries.Free(entry);
}

void RenderBufferManager::DestroyBufferEntry(RenderBufferBufferEntry* entry)
{
    // Without a device there is nothing to delete the buffer with, so only the entry is freed.
    if (entry->buffer != nullptr && IsGfxDevice())
        GetGfxDevice().DeleteBuffer(entry->buffer);
    m_BufferEntries.Free(entry);
}

// Call it regularly, as age is measured in calls and not in time. With maxAge 2, a texture
// released at count 5 survives the calls that reach 6 and 7 and is destroyed at 8. Lent items are
// not touched. Returns how many textures and buffers were dropped.
uint32_t RenderBufferManager::GarbageCollect(int32_t maxAge)
{
    uint32_t destroyed = 0;
    // Counted up before the buckets are walked, so an item released just before this call already
    // has age 1, and maxAge 0 destroys it.
    ++m_TextureFrame;
    for (auto& bucket : m_FreeTextures)
    {
        const uint32_t count = CollectBucket<RenderBufferTextureEntry>(bucket.value, m_TextureFrame, maxAge,
            [this](RenderBufferTextureEntry* entry) { DestroyTextureEntry(entry); });
        m_FreeCount -= count;
        destroyed += count;
        // Marking the bucket deleted leaves the walk's position valid.
        if (bucket.value == nullptr)
            m_FreeTextures.erase(bucket.key);
    }
    // Buffers have a counter of their own, which matches the stamp set in ReleaseTempGfxBuffer.
    ++m_BufferFrame;
    for (auto& bucket : m_FreeBuffers)
    {
        destroyed += CollectBucket<RenderBufferBufferEntry>(bucket.value, m_BufferFrame, maxAge,
            [this](RenderBufferBufferEntry* entry) { DestroyBufferEntry(entry); });
        if (bucket.value == nullptr)
            m_FreeBuffers.erase(bucket.key);
    }
    return destroyed;
}

// Textures still lent are destroyed too, so borrowers must not use their pointers afterwards. Lent
// buffers are unknown to the pool and stay with whoever holds them.
void RenderBufferManager::ReleaseAll()
{
    DestroyAllBuckets<RenderBufferTextureEntry>(m_FreeTextures, [this](RenderBufferTextureEntry* entry) { DestroyTextureEntry(entry); });
    while (m_LentTextures.next != &m_LentTextures)
    {
        RenderBufferTextureEntry* entry = static_cast<RenderBufferTextureEntry*>(m_LentTextures.next);
        Unlink(entry);
        DestroyTextureEntry(entry);
    }
    m_LentCount = 0;
    m_FreeCount = 0;
    DestroyAllBuckets<RenderBufferBufferEntry>(m_FreeBuffers, [this](RenderBufferBufferEntry* entry) { DestroyBufferEntry(entry); });
    // The entries live in these chunks, so the chunks go only after each entry has been handled.
    m_TextureEntries.FreeAllChunks();
    m_BufferEntries.FreeAllChunks();
}

GfxBuffer* RenderBufferManager::GetTempGfxBuffer(uint64_t size, int32_t usage, int32_t mode)
{
    const RenderBufferBufferKey key = {size, usage, mode};
    BufferMap::iterator found = m_FreeBuffers.find(key);
    if (found != m_FreeBuffers.end())
    {
        // The head is the most recently released buffer. Its entry is freed at once, since a lent
        // buffer has none.
        RenderBufferBufferEntry* entry = static_cast<RenderBufferBufferEntry*>(found->value);
        RemoveFromBucket(found->value, entry);
        if (found->value == nullptr)
            m_FreeBuffers.erase(key);
        GfxBuffer* buffer = entry->buffer;
        m_BufferEntries.Free(entry);
        return buffer;
    }
    // The descriptor's size has 32 bits: without this check, a request of 4294967296 bytes would
    // be cut down to 0.
    if (!IsGfxDevice() || size > UINT32_MAX)
        return nullptr;
    GfxBufferDesc desc;
    desc.size = static_cast<uint32_t>(size);
    desc.flags = static_cast<uint32_t>(usage);
    desc.mode = static_cast<uint32_t>(mode);
    GfxDevice& device = GetGfxDevice();
    GfxBuffer* buffer = device.CreateBuffer(desc);
    if (buffer != nullptr)
        device.InitializeBuffer(buffer, nullptr, 0);
    return buffer;
}

void RenderBufferManager::ReleaseTempGfxBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    // The key is rebuilt from the buffer's own descriptor, so it matches the size, usage and mode
    // it was requested with.
    const RenderBufferBufferKey key = {buffer->desc.size, static_cast<int32_t>(buffer->desc.flags), static_cast<int32_t>(buffer->desc.mode)};
    RenderBufferLink** head = m_FreeBuffers.FindOrAdd(key);
    if (head == nullptr)
        return;
    // Listed twice, the buffer would be lent twice and deleted twice.
    for (RenderBufferLink* link = *head; link != nullptr; link = link->next == *head ? nullptr : link->next)
    {
        if (static_cast<RenderBufferBufferEntry*>(link)->buffer == buffer)
            return;
    }
    void* block = m_BufferEntries.AllocateBlock();
    if (block == nullptr)
    {
        // FindOrAdd may have just added an empty bucket. It must not stay, because
        // GetTempGfxBuffer takes the head of any bucket it finds without checking for null.
        if (*head == nullptr)
            m_FreeBuffers.erase(key);
        return;
    }
    RenderBufferBufferEntry* entry = new (block) RenderBufferBufferEntry();
    entry->releaseFrame = m_BufferFrame;
    entry->buffer = buffer;
    PushNewest(*head, entry);
}

RenderBufferManager& GetRenderBufferManager()
{
    // Constructed on the first call and shared by all callers after that.
    static RenderBufferManager s_RenderBufferManager;
    return s_RenderBufferManager;
}
