#include "Runtime/GfxDevice/AsyncUploadManager.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Textures/CubemapTexture.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/Textures/Texture.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Formats/TextureFormat.h"
#include "Runtime/Graphics/Formats/TextureSize.h"
#include "Runtime/Graphics/Textures/TextureUpload.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Misc/Loading/AsyncReadManager.h"
#include "Runtime/Profiler/TimeHelper.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/BitUtility.h"

// One queued upload; the record's fence is its version, moved on when the upload has finished or
// failed, so a handle of an earlier use never reads as pending again. The core fields (file
// range, ring memory, callbacks) serve any request; the texture fields serve the texture client,
// whose callbacks get the request itself as their user data.
struct AsyncUploadRequest : AsyncUploadRecord
{
    // Generic part.
    uint32_t dataSize = 0;
    uint32_t extraSize = 0;
    uint32_t allocatedSize = 0;                      // dataSize + extraSize, taken from the ring
    uint8_t* data = nullptr;                         // in the ring
    uint8_t* extraData = nullptr;                    // in the ring after data, or null
    bool sizeInvalid = false;                        // larger than any ring: fails like a failed read
    AsyncUploadManager::AfterReadCallback afterRead = nullptr;
    AsyncUploadManager::UploadCallback upload = nullptr;
    void* userData = nullptr;
    uint64_t bytesRead = 0;                          // taken from its read slot once the read ended
    bool afterReadCalled = false;
    JobFence processed;                              // returned by afterRead

    // Texture client part.
    AsyncTextureUploadRecord description;
    InstanceID instanceID = 0;
    bool withinStream = false;                       // what is read lies inside the stored stream
    // The secondary image sets of 2D data that does not fit the device, in the ring after the
    // read data: the first scaled to the device size, the second padded to it.
    uint8_t* firstSet = nullptr;
    uint8_t* secondSet = nullptr;
    // What goes to the device once the jobs have run: the read data, the stripped faces after it
    // in the ring, or decoded data in job memory.
    const uint8_t* uploadData = nullptr;
    uint64_t uploadSize = 0;
    uint64_t faceSize = 0;
    int32_t faceWidth = 0;
    int32_t faceHeight = 0;
    int32_t mipCount = 0;
    TextureFormat uploadFormat = kTexFormatNone;
    uint8_t* jobMemory = nullptr;                    // TempJobAlloc, freed after the upload
};

namespace
{
// Reads go through this many slots, in turn; a slot is busy from its read's start until the
// request has been passed on.
const int32_t kReadSlotCount = 32;
// Requests and queue nodes made up front so that the steady path allocates nothing.
const int32_t kPrefilledCount = 32;
// The largest ring, and so the largest request.
const uint64_t kMaxRingSize = 1ull << 31;
// A read slot's status beyond the read service's own: no read is set up in it.
const int32_t kReadSlotIdle = 3;
// The payload word of an upload-queue node that marks a failed read waiting for its turn to give
// back its ring bytes.
void* const kFailedReadMark = reinterpret_cast<void*>(uintptr_t(1));

AtomicStack* NewStack()
{
    return new (AllocateWithLabel(sizeof(AtomicStack), alignof(AtomicStack), kMemGfxDevice, kAllocateOptionNone, "", __LINE__)) AtomicStack();
}

struct UploadManager
{
    UploadManager()
        : pendingQueue(CreateAtomicQueue(kMemGfxDevice))
        , uploadQueue(CreateAtomicQueue(kMemGfxDevice))
        , requestPool(NewStack())
        , nodePool(NewStack())
    {
        for (ReadRequest& slot : readSlots)
        {
            // The slot's path keeps its memory between reads, under the manager's label.
            slot.path.~basic_string();
            new (&slot.path) core::string(kMemManager);
            slot.status = kReadSlotIdle;
        }
        for (int32_t i = 0; i < kPrefilledCount; ++i)
        {
            requestPool->Push(&NewRequest()->poolLink);
            nodePool->Push(NewNode());
        }
    }

    AsyncUploadRequest* NewRequest()
    {
        requestsMade.fetch_add(1, std::memory_order_relaxed);
        return new (AllocateWithLabel(sizeof(AsyncUploadRequest), 16, kMemGfxDevice, kAllocateOptionNone, "", __LINE__)) AsyncUploadRequest();
    }

    AtomicNode* NewNode()
    {
        nodesMade.fetch_add(1, std::memory_order_relaxed);
        return new (AllocateWithLabel(sizeof(AtomicNode), alignof(AtomicNode), kMemGfxDevice, kAllocateOptionNone, "", __LINE__)) AtomicNode();
    }

    AsyncUploadRequest* TakeRequest()
    {
        AtomicNode* link = requestPool->Pop();
        if (link == nullptr)
            return NewRequest();
        return static_cast<AsyncUploadRequest*>(reinterpret_cast<AsyncUploadRecord*>(link));
    }

    // A queue node carrying the request (and the mark in its second word).
    AtomicNode* TakeNode(AsyncUploadRequest* request, void* mark = nullptr)
    {
        AtomicNode* node = nodePool->Pop();
        if (node == nullptr)
            node = NewNode();
        node->next = nullptr;
        node->data[0] = request;
        node->data[1] = mark;
        node->data[2] = nullptr;
        return node;
    }

    // Owned by the thread that runs the time-sliced upload, but for requestsQueued.
    int32_t readsStarted = 0;                 // since the last idle reset
    int32_t requestsCompleted = 0;            // uploaded or failed, since the last idle reset
    std::atomic<int32_t> requestsQueued { 0 };
    uint32_t ringSize = 0;
    uint32_t requestedRingSize = 0;
    int32_t readSlotIndex = 0;                // reads are passed on in slot order from here
    int32_t writeSlotIndex = 0;               // and started in slot order here
    std::atomic<uint32_t> peakRingSize { 0 };
    AtomicQueue* pendingQueue;                // requests not yet started
    AtomicQueue* uploadQueue;                 // requests whose data is ready, oldest first
    AtomicNode* waitingNode = nullptr;        // a request that found no room or slot; tried first
    Mutex slotMutex;                          // guards slot set-up and reset
    ReadRequest readSlots[kReadSlotCount];
    AsyncUploadRingBuffer* ring = nullptr;
    AtomicStack* requestPool;
    AtomicStack* nodePool;
    std::atomic<uint32_t> requestsMade { 0 };
    std::atomic<uint32_t> nodesMade { 0 };
};

std::atomic<UploadManager*> s_UploadManager { nullptr };

// Made by the start-up registration below, or on first use by code that runs before the engine
// has started. Requests live for the program's life so that handles held by textures stay
// readable, also while textures are destroyed at shutdown.
UploadManager& GetUploadManager()
{
    UploadManager* manager = s_UploadManager.load(std::memory_order_acquire);
    if (manager != nullptr)
        return *manager;
    UploadManager* made = NewObjectWithLabel<UploadManager>(kMemManager);
    if (s_UploadManager.compare_exchange_strong(manager, made, std::memory_order_acq_rel))
        return *made;
    DeleteObjectWithLabel(made, kMemManager);
    return *manager;
}

void CreateUploadManager(void*)
{
    GetUploadManager();
}

// At shutdown an idle manager gives back its ring; the pooled requests stay, as above.
void ReleaseUploadRing(void*)
{
    UploadManager* manager = s_UploadManager.load(std::memory_order_acquire);
    if (manager == nullptr || manager->ring == nullptr || manager->readsStarted != manager->requestsCompleted
        || manager->requestsQueued.load() != manager->readsStarted)
        return;
    DeleteObjectWithLabel(manager->ring, kMemGfxDevice);
    manager->ring = nullptr;
    manager->ringSize = 0;
    manager->requestedRingSize = 0;
}

StaticInitRegistration s_UploadManagerRegistration(CreateUploadManager, ReleaseUploadRing, 0);

double ElapsedMilliseconds(uint64_t startTicks)
{
    return static_cast<double>(TicksToNanoseconds(GetHighResolutionTicks() - startTicks)) / 1000000.0;
}

int32_t SlotStatus(const ReadRequest& slot)
{
    return std::atomic_ref<const int32_t>(slot.status).load(std::memory_order_acquire);
}

void SetSlotStatus(ReadRequest& slot, int32_t status)
{
    std::atomic_ref<int32_t>(slot.status).store(status, std::memory_order_release);
}

// Ends a request: its ring bytes go back, its version moves on and it returns to the pool.
void CompleteRequest(UploadManager& manager, AsyncUploadRequest& request)
{
    if (manager.ring != nullptr && request.allocatedSize != 0)
        manager.ring->Release(request.allocatedSize);
    ++manager.requestsCompleted;
    request.data = nullptr;
    request.extraData = nullptr;
    request.allocatedSize = 0;
    request.bytesRead = 0;
    request.afterReadCalled = false;
    ResetJobFence(request.processed);
    request.firstSet = nullptr;
    request.secondSet = nullptr;
    if (request.jobMemory != nullptr)
        FreeWithLabel(request.jobMemory, kMemTempJobAlloc);
    request.jobMemory = nullptr;
    request.uploadData = nullptr;
    // Emptied, keeping its memory for the next use.
    request.description.path.Resize(0);
    request.fence.fetch_add(1);
    manager.requestPool->Push(&request.poolLink);
}

// The bytes read: every face of a cube map's plain data (the description sizes one face).
uint64_t ReadSize(const AsyncTextureUploadRecord& description)
{
    const int32_t dimension = int32_t((description.samplerWord >> 14) & 0xF);
    if (dimension == 4 && !IsCrunchedTextureFormat(TextureFormat(description.format)))
        return description.dataSize * 6;
    return description.dataSize;
}

bool IsCube(const AsyncTextureUploadRecord& description)
{
    return int32_t((description.samplerWord >> 14) & 0xF) == 4;
}

int32_t MipCountOf(const AsyncTextureUploadRecord& description)
{
    return std::max(int32_t(description.samplerWord & 0xFF), 1);
}

bool HasSecondaryImageSets(const AsyncTextureUploadRecord& description)
{
    return int32_t((description.samplerWord >> 14) & 0xF) == 2 && (description.flags & AsyncTextureUploadRecord::kSecondaryImageSets) != 0
        && !IsCrunchedTextureFormat(TextureFormat(description.format));
}

// One secondary image set: its images with one pixel of slack.
uint64_t SetSize(const AsyncTextureUploadFormat& set)
{
    return set.size * uint64_t(std::max(set.imageCount, 1)) + uint64_t(GetPlainBytesPerPixel(TextureFormat(set.format)));
}

// Where the secondary image sets start after the read data: the first (scaled) right after the
// read data and its slack, the second (padded) after the first.
uint64_t FirstSetOffset(const AsyncTextureUploadRecord& description, uint64_t mainSize)
{
    return mainSize + uint64_t(GetPlainBytesPerPixel(TextureFormat(description.format)));
}

uint64_t SecondSetOffset(const AsyncTextureUploadRecord& description, uint64_t mainSize)
{
    return FirstSetOffset(description, mainSize) + SetSize(description.uploadFormat);
}

// A face chain less the skipped top levels: their count, the new top size and the kept bytes.
struct StrippedFace
{
    int32_t skipped = 0;
    int32_t width = 0;
    uint64_t offset = 0;
    uint64_t length = 0;
};

StrippedFace StripFace(int32_t width, int32_t mipCount, TextureFormat format, int32_t mipArgument)
{
    StrippedFace face;
    face.skipped = CalculateSkippedMipLevels(width, width, mipCount, mipArgument, false);
    face.width = std::max(1, width >> face.skipped);
    face.offset = CalculateMipMapOffset(width, width, format, face.skipped);
    face.length = CalculateMipChainSize(face.width, face.width, format, mipCount - face.skipped);
    return face;
}

// The room after the read data: the stripped faces of a plain cube with skipped levels, one pixel
// of slack for plain formats, then up to a multiple of 4. Crunched faces are stripped in job
// memory, since they only have their final size once decrunched.
uint64_t ExtraSize(const AsyncTextureUploadRecord& description, uint64_t mainSize)
{
    const TextureFormat format = TextureFormat(description.format);
    uint64_t total = mainSize + uint64_t(GetPlainBytesPerPixel(format));
    if (HasSecondaryImageSets(description))
        total = SecondSetOffset(description, mainSize) + SetSize(description.sourceFormat);
    if (IsCube(description) && description.mipArgument != 0 && !IsCrunchedTextureFormat(format))
        total += 6 * StripFace(description.uploadWidth, MipCountOf(description), format, description.mipArgument).length;
    total = (total + 3) & ~uint64_t(3);
    return total - mainSize;
}

// Sets up the read of the request in the slot and submits it; false, with nothing changed, when
// the ring has no room for it now. Requests that cannot be read take no ring memory and fail in
// their slot at once.
bool StartRead(UploadManager& manager, AsyncUploadRequest& request, ReadRequest& slot)
{
    AsyncReadManager* reads = GetAsyncReadManager();
    const bool readable = !request.sizeInvalid && request.withinStream && reads != nullptr;
    request.allocatedSize = 0;
    if (readable)
    {
        const uint32_t allocatedSize = request.dataSize + request.extraSize;
        if (allocatedSize >= manager.ringSize)
            manager.requestedRingSize = std::max(manager.requestedRingSize, allocatedSize);
        uint8_t* data = manager.ring->Allocate(allocatedSize);
        if (data == nullptr)
            return false;
        request.allocatedSize = allocatedSize;
        request.data = data;
        request.extraData = request.extraSize != 0 ? data + request.dataSize : nullptr;
    }
    {
        ScopedMutexLock lock(manager.slotMutex);
        slot.path = request.description.path;
        slot.offset = request.description.streamOffset;
        slot.size = request.dataSize;
        slot.buffer = request.data;
        slot.userData = &request;
        slot.skip = 0;
        slot.bytesRead = 0;
        if (readable)
            reads->Request(slot);
        else
            SetSlotStatus(slot, kReadRequestFailed);
    }
    ++manager.readsStarted;
    return true;
}

// Starts queued reads in queue order, each in the next slot, while that slot is idle and the ring
// has room; a request that finds neither waits and is tried first next time, so that ring memory
// is handed out and given back in the same order.
void StartPendingReads(UploadManager& manager)
{
    if (manager.ring == nullptr)
        return;
    for (;;)
    {
        AtomicNode* node = manager.waitingNode;
        manager.waitingNode = nullptr;
        if (node == nullptr)
            node = manager.pendingQueue->Dequeue();
        if (node == nullptr)
            return;
        ReadRequest& slot = manager.readSlots[manager.writeSlotIndex];
        if (SlotStatus(slot) != kReadSlotIdle || !StartRead(manager, *static_cast<AsyncUploadRequest*>(node->data[0]), slot))
        {
            manager.waitingNode = node;
            return;
        }
        manager.nodePool->Push(node);
        manager.writeSlotIndex = (manager.writeSlotIndex + 1) % kReadSlotCount;
    }
}

// The ring exists while work is pending: when nothing is read or waits for upload, an idle
// manager frees it, and a busy one grows it to the configured size or the largest waiting
// request, whichever is larger.
void UpdateRing(UploadManager& manager, int32_t bufferSizeMB)
{
    if (manager.readsStarted != manager.requestsCompleted)
        return;
    int32_t expected = manager.readsStarted;
    if (manager.requestsQueued.compare_exchange_strong(expected, 0))
    {
        if (manager.ring != nullptr)
            DeleteObjectWithLabel(manager.ring, kMemGfxDevice);
        manager.ring = nullptr;
        manager.ringSize = 0;
        manager.requestedRingSize = 0;
        manager.readsStarted = 0;
        manager.requestsCompleted = 0;
        return;
    }
    const uint64_t configured = uint64_t(std::max(bufferSizeMB, 1)) << 20;
    manager.requestedRingSize = uint32_t(std::min<uint64_t>(std::max<uint64_t>(manager.requestedRingSize, configured), kMaxRingSize));
    if (manager.requestedRingSize <= manager.ringSize)
        return;
    if (manager.ring != nullptr)
        DeleteObjectWithLabel(manager.ring, kMemGfxDevice);
    manager.ringSize = manager.requestedRingSize;
    if (manager.ringSize > manager.peakRingSize.load())
        manager.peakRingSize.store(manager.ringSize);
    manager.ring = NewObjectWithLabel<AsyncUploadRingBuffer>(kMemGfxDevice, NextPowerOfTwo(manager.ringSize));
}

GLTextureSettings SamplerOf(const AsyncTextureUploadRecord& description)
{
    const uint32_t word = description.samplerWord;
    GLTextureSettings settings;
    settings.m_Aniso = int32_t((word >> 8) & 0x3F);
    settings.m_FilterMode = int32_t((word >> 22) & 0x7);
    settings.m_WrapU = int32_t((word >> 25) & 0x3);
    settings.m_WrapV = int32_t((word >> 27) & 0x3);
    settings.m_WrapW = int32_t((word >> 29) & 0x3);
    settings.m_MipBias = description.mipBias;
    return settings;
}

// Volumes, arrays and cube arrays go up whole with one device call; without device support the
// step counts as done, as the texture's own upload does nothing there either.
bool UploadVolumeOrArray(GfxDevice& device, const AsyncUploadRequest& request, int32_t dimension)
{
    const AsyncTextureUploadRecord& description = request.description;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const TextureFormat format = TextureFormat(description.format);
    const int32_t mipCount = MipCountOf(description);
    if (dimension == 3)
    {
        if (!caps.has3DTextures)
            return true;
        device.UploadTexture3D(description.texture, request.data, size_t(request.bytesRead), description.uploadWidth, description.uploadHeight,
            description.sliceCount, GetGraphicsFormatForTextureFormat(format, false), mipCount, 0);
    }
    else
    {
        // Slices of arrays, faces of cube arrays.
        if (dimension == 5 ? !caps.has3DAndArrayTextures : !caps.HasCubeMapArrays())
            return true;
        if (description.sliceSize == 0)
            return false;
        const bool sRGB = (description.flags & AsyncTextureUploadRecord::kColorSpaceMask) != 0;
        const int32_t graphicsFormat = GetGraphicsFormatForTextureFormat(format, sRGB);
        if (dimension == 5)
            device.UploadTexture2DArray(description.texture, request.data, size_t(description.sliceSize), description.uploadWidth,
                description.uploadHeight, description.sliceCount, graphicsFormat, mipCount, 0);
        else
            device.UploadTextureCubeArray(description.texture, request.data, size_t(description.sliceSize), description.uploadWidth,
                description.sliceCount, graphicsFormat, mipCount, 0);
    }
    ApplyTextureSettings(device, SamplerOf(description), description.texture, dimension, (description.flags & AsyncTextureUploadRecord::kHasMips) != 0,
        description.flags & AsyncTextureUploadRecord::kColorSpaceMask, 2,
        !IsPowerOfTwo(description.uploadWidth) || !IsPowerOfTwo(description.uploadHeight));
    return true;
}

bool HasMips(const AsyncTextureUploadRecord& description)
{
    return (description.flags & AsyncTextureUploadRecord::kHasMips) != 0;
}

// One 2D level set to one device texture, then its sampler.
bool Upload2D(GfxDevice& device, const AsyncTextureUploadRecord& description, TextureID texture, const uint8_t* pixels, uint64_t size, int32_t width,
    int32_t height, int32_t mipCount, TextureFormat format, bool padded)
{
    device.DeleteTexture(texture);
    Texture2DUploadRequest upload;
    upload.texture = texture;
    upload.pixels = pixels;
    upload.size = size;
    upload.width = width;
    upload.height = height;
    upload.mipCount = mipCount;
    upload.format = format;
    upload.forcedFallbackFormat = description.forcedFallbackFormat;
    upload.usageMode = int32_t((description.samplerWord >> 18) & 0xF);
    upload.colorSpace = description.flags & AsyncTextureUploadRecord::kColorSpaceMask;
    upload.masterTextureLimit = Texture::GetMasterTextureLimit();
    upload.device = &device;
    upload.padded = padded;
    upload.downscaleFallback = (description.flags & AsyncTextureUploadRecord::kDownscaleFallback) != 0;
    if (!UploadTexture2DData(upload))
        return false;
    ApplyTextureSettings(device, SamplerOf(description), texture, 2, HasMips(description), upload.colorSpace, 2,
        !IsPowerOfTwo(width) || !IsPowerOfTwo(height));
    return true;
}

// A view of one image set in the ring, for the copy routines; nothing is allocated.
void ViewSet(SharedTextureData& view, uint8_t* pixels, const AsyncTextureUploadFormat& set, int32_t mipCount)
{
    view.width = set.width;
    view.height = set.height;
    view.format = TextureFormat(set.format);
    view.imageSize = set.size;
    view.imageCount = std::max(set.imageCount, 1);
    view.mipCount = mipCount;
    view.pixels.assign_external(pixels, size_t(set.size * uint64_t(view.imageCount)));
}

// The job that derives the secondary image sets of 2D data that does not fit the device, into
// their areas in the ring: unless usage mode 6 uploads only the second, the first set scaled to
// the device size (block formats from decoded texels), and the second padded to it. Touches only
// its request.
void SecondaryImageJob(void* userData)
{
    AsyncUploadRequest& request = *static_cast<AsyncUploadRequest*>(userData);
    const AsyncTextureUploadRecord& description = request.description;
    if (request.firstSet == nullptr || request.secondSet == nullptr || description.uploadWidth <= 0 || description.uploadHeight <= 0)
        return;
    const int32_t mipCount = MipCountOf(description);
    SharedTextureData read(kMemTempAlloc, description.uploadWidth, description.uploadHeight, TextureFormat(description.format), description.dataSize, 1,
        mipCount, false, false);
    read.pixels.assign_external(request.data, size_t(description.dataSize));
    SharedTextureData set(kMemTempAlloc);
    if (int32_t((description.samplerWord >> 18) & 0xF) != 6)
    {
        ViewSet(set, request.firstSet, description.uploadFormat, mipCount);
        FillTextureDataCopyForGPU(read, set, true);
    }
    ViewSet(set, request.secondSet, description.sourceFormat, mipCount);
    FillTextureDataCopyForGPU(read, set, false);
}

// Copies the kept levels of six faces, `stride` bytes apart in `source`, one after another into
// `destination`; the upload view then names them.
void StripFaces(AsyncUploadRequest& request, const uint8_t* source, uint64_t stride, const StrippedFace& face, uint8_t* destination)
{
    for (uint64_t i = 0; i < 6; ++i)
        std::memmove(destination + i * face.length, source + i * stride + face.offset, size_t(face.length));
    request.uploadData = destination;
    request.faceSize = face.length;
    request.uploadSize = face.length * 6;
    request.faceWidth = face.width;
    request.mipCount -= face.skipped;
}

// The cube-face job: a plain cube read whole loses its skipped top levels, the kept chains
// written to the room reserved after the read data.
void CubeFaceMipStripJob(void* userData)
{
    AsyncUploadRequest& request = *static_cast<AsyncUploadRequest*>(userData);
    const AsyncTextureUploadRecord& description = request.description;
    const StrippedFace face = StripFace(request.faceWidth, request.mipCount, request.uploadFormat, description.mipArgument);
    if (request.extraData == nullptr || face.length * 6 > request.extraSize || face.offset + face.length > request.faceSize)
        return;
    StripFaces(request, request.uploadData, request.faceSize, face, request.extraData);
}

// The decrunch job: crunched data unpacked into job memory; a cube with skipped levels is then
// stripped into job memory of its own, as the unpacked faces are larger than anything reserved in
// the ring. On failure the request keeps its read data, which then fails to upload.
void DecrunchJob(void* userData)
{
    AsyncUploadRequest& request = *static_cast<AsyncUploadRequest*>(userData);
    const AsyncTextureUploadRecord& description = request.description;
    const bool cube = IsCube(description);
    uint64_t size = request.uploadSize;
    TextureFormat format = request.uploadFormat;
    uint8_t* unpacked = DecompressCrunchTexture(request.uploadData, size, format, request.mipCount, request.faceWidth, request.faceHeight,
        cube ? 6 : 1, kMemTempJobAlloc);
    if (unpacked == nullptr)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "DoDeCruncherJob failed.");
        return;
    }
    request.jobMemory = unpacked;
    request.uploadData = unpacked;
    request.uploadSize = size;
    request.uploadFormat = format;
    request.faceSize = cube ? size / 6 : size;
    if (description.mipArgument == 0)
        return;
    if (!cube)
    {
        // Crunched levels cannot be cut out of the file, so a 2D texture leaves out its skipped
        // top levels here; the kept ones follow them in the unpacked chain.
        const int32_t skipped = CalculateSkippedMipLevels(request.faceWidth, request.faceHeight, request.mipCount, description.mipArgument, false);
        const uint64_t offset = CalculateMipMapOffset(request.faceWidth, request.faceHeight, format, skipped);
        if (offset >= size)
            return;
        request.uploadData = unpacked + offset;
        request.uploadSize = size - offset;
        request.faceSize = request.uploadSize;
        request.faceWidth = std::max(1, request.faceWidth >> skipped);
        request.faceHeight = std::max(1, request.faceHeight >> skipped);
        request.mipCount -= skipped;
        return;
    }
    const StrippedFace face = StripFace(request.faceWidth, request.mipCount, format, description.mipArgument);
    if (face.offset + face.length > request.faceSize)
        return;
    uint8_t* stripped = static_cast<uint8_t*>(AllocateWithLabel(face.length * 6, 16, kMemTempJobAlloc, kAllocateOptionNone, "", __LINE__));
    StripFaces(request, unpacked, request.faceSize, face, stripped);
    FreeWithLabel(unpacked, kMemTempJobAlloc);
    request.jobMemory = stripped;
}

// Converted 2D data: the first set goes to the texture and, with a separate alpha texture, the
// second to it; usage mode 6 has only the second set, on the texture. Crunched data is not
// converted.
bool UploadConverted2D(GfxDevice& device, const AsyncUploadRequest& request)
{
    const AsyncTextureUploadRecord& description = request.description;
    if (request.firstSet == nullptr || request.secondSet == nullptr)
        return false;
    const int32_t mipCount = MipCountOf(description);
    const AsyncTextureUploadFormat& first = description.uploadFormat;
    const AsyncTextureUploadFormat& second = description.sourceFormat;
    if (int32_t((description.samplerWord >> 18) & 0xF) == 6)
        return Upload2D(device, description, description.texture, request.secondSet, second.size, second.width, second.height, mipCount,
            TextureFormat(second.format), description.uploadWidth < second.width || description.uploadHeight < second.height);
    if (!Upload2D(device, description, description.texture, request.firstSet, first.size, first.width, first.height, mipCount,
            TextureFormat(first.format), false))
        return false;
    if ((description.flags & AsyncTextureUploadRecord::kSeparateAlpha) == 0)
        return true;
    return Upload2D(device, description, description.paddedTexture, request.secondSet, second.size, second.width, second.height, mipCount,
        TextureFormat(second.format), false);
}

// Six faces of one chain each, as the jobs left them: still crunched only when decrunching failed.
bool UploadCube(GfxDevice& device, const AsyncUploadRequest& request)
{
    const AsyncTextureUploadRecord& description = request.description;
    const bool crunched = IsCrunchedTextureFormat(request.uploadFormat);
    const int32_t colorSpace = description.flags & AsyncTextureUploadRecord::kColorSpaceMask;
    device.DeleteTexture(description.texture);
    if (!UploadCubemapData(description.texture, request.uploadData, request.uploadSize, request.faceSize, request.faceWidth, request.faceWidth,
            request.mipCount, GetGraphicsFormatForTextureFormat(request.uploadFormat, colorSpace != 0), crunched ? uint32_t(kUploadCrunched) : 0u,
            device))
        return false;
    ApplyTextureSettings(device, SamplerOf(description), description.texture, 4, HasMips(description), colorSpace, 2, !IsPowerOfTwo(request.faceWidth));
    return true;
}

// The upload of a texture's read levels.
bool UploadRead(GfxDevice& device, AsyncUploadRequest& request)
{
    const AsyncTextureUploadRecord& description = request.description;
    const int32_t dimension = int32_t((description.samplerWord >> 14) & 0xF);
    if (request.bytesRead < ReadSize(description))
        return false;
    if (dimension == 3 || dimension == 5 || dimension == 6)
        return UploadVolumeOrArray(device, request, dimension);
    bool uploaded;
    if (dimension == 4)
        uploaded = UploadCube(device, request);
    else if (dimension != 2)
        return false;
    else if (HasSecondaryImageSets(description))
        uploaded = UploadConverted2D(device, request);
    else
        uploaded = Upload2D(device, description, description.texture, request.uploadData, request.uploadSize, request.faceWidth, request.faceHeight,
            request.mipCount,
            request.jobMemory != nullptr ? request.uploadFormat : TextureFormat(description.uploadFormat.format), false);
    if (uploaded && !description.name.empty())
        device.SetTextureName(description.texture, description.name.c_str());
    return uploaded;
}

// The texture client's after-read step: a failed read is reported; read data gets the job its
// format and dimension need (secondary image sets, decrunching, cube-face stripping), whose fence
// the upload waits for.
JobFence TextureAfterRead(bool succeeded, const AsyncUploadCallbackArgs& args)
{
    AsyncUploadRequest& request = *static_cast<AsyncUploadRequest*>(args.userData);
    const AsyncTextureUploadRecord& description = request.description;
    JobFence fence;
    if (!succeeded)
    {
        LogFormatted(kLogModeError, request.instanceID, __LINE__, "async texture load: failed to load %s from %s\n", description.name.c_str(),
            description.path.c_str());
        return fence;
    }
    const TextureFormat format = TextureFormat(description.format);
    const bool cube = IsCube(description);
    request.uploadData = args.data;
    request.uploadSize = request.bytesRead;
    request.uploadFormat = format;
    request.faceWidth = description.uploadWidth;
    request.faceHeight = cube ? description.uploadWidth : description.uploadHeight;
    request.mipCount = MipCountOf(description);
    request.faceSize = cube && !IsCrunchedTextureFormat(format) ? description.dataSize : request.uploadSize;
    if (HasSecondaryImageSets(description))
    {
        const uint64_t mainSize = ReadSize(description);
        request.firstSet = args.data + FirstSetOffset(description, mainSize);
        request.secondSet = args.data + SecondSetOffset(description, mainSize);
        ScheduleJob(fence, SecondaryImageJob, &request);
    }
    else if (IsCrunchedTextureFormat(format))
        ScheduleJob(fence, DecrunchJob, &request);
    else if (cube && description.mipArgument != 0)
        ScheduleJob(fence, CubeFaceMipStripJob, &request);
    return fence;
}

// The texture client's upload step. A texture destroyed while its data was read is not uploaded.
void TextureUpload(GfxDevice& device, const AsyncUploadCallbackArgs& args)
{
    AsyncUploadRequest& request = *static_cast<AsyncUploadRequest*>(args.userData);
    // Looked up without reading it: a texture still waiting to be integrated would be awoken here,
    // and its awakening finishes this very upload inside the queue's walk.
    if (Object::IDToPointerThreadSafe(request.instanceID, kIDToPointerNoLoad) == nullptr)
        return;
    if (!UploadRead(device, request))
        LogFormatted(kLogModeError, request.instanceID, __LINE__, "AsyncResourceUpload failed.");
}

AsyncUploadCallbackArgs ArgsOf(const AsyncUploadRequest& request)
{
    AsyncUploadCallbackArgs args;
    args.userData = request.userData;
    args.data = request.data;
    args.dataSize = request.dataSize;
    args.extraData = request.extraData;
    args.extraSize = request.extraSize;
    return args;
}

// Finished reads, in slot order from readSlotIndex: the after-read step once, then its job's
// fence; ready data joins the upload queue and a failed read ends. The walk stops at the first
// slot still reading, idle, or waiting for its job.
void ProcessFinishedReads(UploadManager& manager)
{
    for (int32_t examined = 0; examined < kReadSlotCount; ++examined)
    {
        ReadRequest& slot = manager.readSlots[manager.readSlotIndex];
        const int32_t status = SlotStatus(slot);
        if (status == kReadRequestInProgress || status == kReadSlotIdle)
            return;
        AsyncUploadRequest* request = static_cast<AsyncUploadRequest*>(slot.userData);
        if (request != nullptr && (status == kReadRequestCompleted || status == kReadRequestFailed))
        {
            const bool succeeded = status == kReadRequestCompleted;
            if (!request->afterReadCalled)
            {
                request->afterReadCalled = true;
                request->bytesRead = slot.bytesRead;
                if (request->afterRead != nullptr)
                    request->processed = request->afterRead(succeeded, ArgsOf(*request));
            }
            // A job still working on the data keeps the slot, and everything behind it, waiting.
            if (!IsJobFenceDone(request->processed))
                return;
            CompleteJobFence(request->processed);
            if (succeeded)
                manager.uploadQueue->Enqueue(manager.TakeNode(request));
            else if (request->allocatedSize == 0 || manager.uploadQueue->IsEmpty())
                CompleteRequest(manager, *request);
            else
            {
                // Older requests still hold ring bytes ahead of this one's; ring bytes go back
                // oldest first, so the failed read ends in its turn behind them.
                manager.uploadQueue->Enqueue(manager.TakeNode(request, kFailedReadMark));
            }
        }
        ScopedMutexLock lock(manager.slotMutex);
        SetSlotStatus(slot, kReadSlotIdle);
        slot.path.Resize(0);
        slot.buffer = nullptr;
        slot.offset = 0;
        slot.size = 0;
        slot.userData = nullptr;
        manager.readSlotIndex = (manager.readSlotIndex + 1) % kReadSlotCount;
    }
}
}

AsyncUploadRingBuffer::AsyncUploadRingBuffer(uint32_t size)
    : m_Buffer(static_cast<uint8_t*>(AllocateWithLabel(size, 16, kMemGfxDevice, kAllocateOptionNone, "", __LINE__)))
    , m_Size(size)
{
}

AsyncUploadRingBuffer::~AsyncUploadRingBuffer()
{
    FreeWithLabel(m_Buffer, kMemGfxDevice);
}

uint8_t* AsyncUploadRingBuffer::Allocate(uint32_t n)
{
    const uint32_t readPos = m_ReadPos.load();
    const uint32_t writePos = m_WritePos.load();
    uint32_t free = 0;
    uint32_t start = writePos;
    if (m_WrapCount.load() == 1)
        free = readPos > writePos ? readPos - writePos - 1 : 0;
    else if (readPos <= writePos)
    {
        const uint32_t tail = m_Size - writePos;
        const uint32_t head = readPos < writePos ? readPos : m_Size;
        if (tail >= n || head < n)
            free = tail;
        else
        {
            free = head;
            start = 0;
        }
    }
    if (free < n)
        return nullptr;
    if (start == 0 && writePos != 0)
    {
        m_WrapEnd.store(writePos);
        m_WritePos.store(0);
        m_WrapCount.fetch_add(1);
    }
    m_WritePos.fetch_add(n);
    return m_Buffer + start;
}

void AsyncUploadRingBuffer::Release(uint32_t n)
{
    if (m_WrapCount.load() == 1)
    {
        const uint32_t readPos = m_ReadPos.load();
        const uint32_t wrapEnd = m_WrapEnd.load();
        const uint32_t avail = wrapEnd > readPos ? wrapEnd - readPos : 0;
        const uint32_t writePos = m_WritePos.load();
        if (avail == 0 && writePos != 0)
        {
            m_ReadPos.store(0);
            m_WrapCount.fetch_sub(1);
            m_ReadPos.fetch_add(std::min(n, writePos));
            return;
        }
        m_ReadPos.fetch_add(std::min(n, avail));
        return;
    }
    const uint32_t readPos = m_ReadPos.load();
    const uint32_t writePos = m_WritePos.load();
    m_ReadPos.fetch_add(writePos > readPos ? std::min(n, writePos - readPos) : 0);
}

namespace AsyncUploadManager
{
void ScheduleAsyncCommands()
{
    if (!IsGfxDevice())
        return;
    const QualitySettings* quality = GetQualitySettings();
    const QualitySetting defaults;
    const QualitySetting& level = quality != nullptr ? quality->GetCurrent() : defaults;
    GetGfxDevice().AsyncResourceUpload(level.asyncUploadTimeSlice, level.asyncUploadBufferSize);
}

void GetUploadHandle(const Object& object, AsyncUploadRecord*& record, uint64_t& fence)
{
    record = nullptr;
    fence = 0;
    if (object.IsDerivedFrom(&Texture::s_TypeRecord))
        static_cast<const Texture&>(object).GetPendingUpload(record, fence);
}

bool HasCompleted(const AsyncUploadRecord* record, uint64_t fence)
{
    return record == nullptr || record->fence != fence;
}

const AsyncUploadRingBuffer* GetRingBuffer()
{
    return GetUploadManager().ring;
}

uint32_t GetPeakRingSize()
{
    return GetUploadManager().peakRingSize.load();
}

void GetPoolSizes(uint32_t& requests, uint32_t& nodes)
{
    const UploadManager& manager = GetUploadManager();
    requests = manager.requestsMade.load(std::memory_order_relaxed);
    nodes = manager.nodesMade.load(std::memory_order_relaxed);
}

namespace
{
// Sets a pooled request's sizes and callbacks. Sizes that together exceed the largest ring make
// it fail like a failed read, after an error.
void Prepare(AsyncUploadRequest& request, const char* path, uint64_t dataSize, uint64_t extraSize, AfterReadCallback afterRead, UploadCallback upload,
    void* userData)
{
    request.sizeInvalid = dataSize > kMaxRingSize || extraSize > kMaxRingSize || dataSize + extraSize > kMaxRingSize;
    if (request.sizeInvalid)
        LogFormatted(kLogModeError, 0, __LINE__, "AsyncUploadManager: the read of %llu bytes and %llu more from %s is too large.",
            static_cast<unsigned long long>(dataSize), static_cast<unsigned long long>(extraSize), path);
    request.dataSize = request.sizeInvalid ? 0 : uint32_t(dataSize);
    request.extraSize = request.sizeInvalid ? 0 : uint32_t(extraSize);
    request.allocatedSize = 0;
    request.data = nullptr;
    request.extraData = nullptr;
    request.afterRead = afterRead;
    request.upload = upload;
    request.userData = userData;
    request.bytesRead = 0;
    request.afterReadCalled = false;
    request.withinStream = !request.sizeInvalid;
    ResetJobFence(request.processed);
}

// Makes the filled request visible to the upload thread; returns the version naming this use.
uint64_t Publish(UploadManager& manager, AsyncUploadRequest& request)
{
    uint64_t version = request.fence.load();
    if (version == 0)
    {
        version = 1;
        request.fence.store(version);
    }
    manager.pendingQueue->Enqueue(manager.TakeNode(&request));
    manager.requestsQueued.fetch_add(1);
    return version;
}
}

AsyncUploadRecord* QueueRequest(const char* path, uint64_t fileOffset, uint64_t dataSize, uint64_t extraSize, AfterReadCallback afterRead,
    UploadCallback upload, void* userData, uint64_t& fence)
{
    UploadManager& manager = GetUploadManager();
    AsyncUploadRequest* request = manager.TakeRequest();
    Prepare(*request, path, dataSize, extraSize, afterRead, upload, userData);
    request->description.path = path;
    request->description.streamOffset = fileOffset;
    request->instanceID = 0;
    fence = Publish(manager, *request);
    return request;
}

void QueueTextureUpload(Texture& texture, int32_t mipSkip, AsyncUploadRecord*& record, uint64_t& fence)
{
    // Filled in place, so that the pooled record's strings keep their memory.
    UploadManager& manager = GetUploadManager();
    AsyncUploadRequest* request = manager.TakeRequest();
    AsyncTextureUploadRecord& description = request->description;
    texture.FillAsyncUploadRecord(description, mipSkip);
    const uint64_t mainSize = ReadSize(description);
    Prepare(*request, description.path.c_str(), mainSize, ExtraSize(description, mainSize), TextureAfterRead, TextureUpload, request);
    // Sizes come from the stored texture: nothing past its stream is read.
    const StreamingInfo& stream = texture.GetStreamData();
    request->withinStream = request->withinStream && description.streamOffset >= stream.offset
        && mainSize <= uint64_t(stream.size) - std::min<uint64_t>(description.streamOffset - stream.offset, stream.size);
    request->instanceID = texture.GetInstanceID();
    fence = Publish(manager, *request);
    record = request;
}

void AsyncResourceUpload(GfxDevice& device, int32_t timeSliceMS, int32_t bufferSizeMB)
{
    const uint64_t start = GetHighResolutionTicks();
    UploadManager& manager = GetUploadManager();
    ProcessFinishedReads(manager);
    // Checked before each upload, never splitting one.
    while (ElapsedMilliseconds(start) < double(timeSliceMS))
    {
        AtomicNode* node = manager.uploadQueue->Dequeue();
        if (node == nullptr)
            break;
        AsyncUploadRequest* request = static_cast<AsyncUploadRequest*>(node->data[0]);
        const bool failed = node->data[1] == kFailedReadMark;
        manager.nodePool->Push(node);
        if (!failed && request->upload != nullptr)
            request->upload(device, ArgsOf(*request));
        CompleteRequest(manager, *request);
    }
    UpdateRing(manager, bufferSizeMB);
    StartPendingReads(manager);
}

void SyncAsyncResourceUpload(GfxDevice& device, AsyncUploadRequest* request, uint64_t fence, int32_t bufferSizeMB)
{
    const AsyncUploadRecord* record = request;
    UploadManager& manager = GetUploadManager();
    while (!HasCompleted(record, fence))
    {
        AsyncResourceUpload(device, 2, bufferSizeMB);
        if (HasCompleted(record, fence) || manager.requestsQueued.load() == 0)
            return;
        // The oldest read holds up everything behind it: wait for it, then for its job.
        ReadRequest& slot = manager.readSlots[manager.readSlotIndex];
        if (SlotStatus(slot) == kReadRequestInProgress)
        {
            if (AsyncReadManager* reads = GetAsyncReadManager())
                reads->WaitForCompletion(slot);
        }
        else if (SlotStatus(slot) == kReadRequestCompleted && slot.userData != nullptr)
        {
            AsyncUploadRequest* oldest = static_cast<AsyncUploadRequest*>(slot.userData);
            if (oldest->afterReadCalled)
                WaitJobFence(oldest->processed);
        }
    }
}

void FinishUpload(const AsyncUploadRecord* record, uint64_t fence)
{
    if (HasCompleted(record, fence) || !IsGfxDevice())
        return;
    const QualitySettings* quality = GetQualitySettings();
    const int32_t bufferSizeMB = quality != nullptr ? quality->GetCurrent().asyncUploadBufferSize : QualitySetting().asyncUploadBufferSize;
    // The device call carries the fence in its data word.
    AsyncUploadRequest* request = static_cast<AsyncUploadRequest*>(const_cast<AsyncUploadRecord*>(record));
    GetGfxDevice().SyncAsyncResourceUpload(request, reinterpret_cast<void*>(uintptr_t(fence)), bufferSizeMB);
    // Behind a threaded client the render thread performs it: the round trip of finishing the
    // rendering returns once it has. A client that only records commands leaves it pending.
    GfxDevice& device = GetGfxDevice();
    if (!HasCompleted(record, fence) && device.IsThreadedClient())
        device.FinishRendering();
}
}
