#include "Runtime/GfxDevice/AsyncUploadManager.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/TextureUpload.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Misc/AsyncReadManager.h"
#include "Runtime/Profiler/TimeHelper.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/BitUtility.h"

// One queued texture upload. Its fence is its version: odd while queued, moved on when the upload
// has finished or failed, so a handle of an earlier use never reads as pending again.
struct AsyncUploadRequest : AsyncUploadRecord
{
    AsyncTextureUploadRequest description;
    InstanceID instanceID = 0;
    bool withinStream = false;                       // what is read lies inside the stored stream
    ReadRequest read;
    dynamic_array<uint8_t> data { kMemGfxDevice };   // keeps its capacity between uses
    bool reading = false;
    AsyncUploadRequest* next = nullptr;              // free list or queue
};

namespace
{
// At most this many reads are in flight at once, as the read slots of a device.
const int32_t kMaxReadsInFlight = 32;

struct UploadQueue
{
    Mutex mutex;                          // guards the free list and the queue links
    AsyncUploadRequest* free = nullptr;
    AsyncUploadRequest* head = nullptr;   // oldest first; uploads complete in this order
    AsyncUploadRequest* tail = nullptr;
};

// Requests live for the program's life so that handles held by textures stay readable.
UploadQueue& GetUploadQueue()
{
    static UploadQueue* queue = new UploadQueue();
    return *queue;
}

double ElapsedMilliseconds(uint64_t startTicks)
{
    return static_cast<double>(TicksToNanoseconds(GetHighResolutionTicks() - startTicks)) / 1000000.0;
}

AsyncUploadRequest* TakeRequest(UploadQueue& queue)
{
    ScopedMutexLock lock(queue.mutex);
    AsyncUploadRequest* request = queue.free;
    if (request != nullptr)
        queue.free = request->next;
    else
        request = new (AllocateWithLabel(sizeof(AsyncUploadRequest), alignof(AsyncUploadRequest), kMemGfxDevice, kAllocateOptionNone, "", __LINE__))
            AsyncUploadRequest();
    request->next = nullptr;
    return request;
}

void Enqueue(UploadQueue& queue, AsyncUploadRequest* request)
{
    ScopedMutexLock lock(queue.mutex);
    if (queue.tail != nullptr)
        queue.tail->next = request;
    else
        queue.head = request;
    queue.tail = request;
}

// Ends the oldest request: its fence moves on and it goes back to the free list.
void CompleteHead(UploadQueue& queue)
{
    ScopedMutexLock lock(queue.mutex);
    AsyncUploadRequest* request = queue.head;
    queue.head = request->next;
    if (queue.head == nullptr)
        queue.tail = nullptr;
    request->reading = false;
    request->description.path = core::string();
    ++request->fence;
    request->next = queue.free;
    queue.free = request;
}

AsyncUploadRequest* Head(UploadQueue& queue)
{
    ScopedMutexLock lock(queue.mutex);
    return queue.head;
}

void StartRead(AsyncUploadRequest& request)
{
    const AsyncTextureUploadRequest& description = request.description;
    // Sizes come from the stored texture: nothing larger than its stream is allocated.
    request.data.resize_uninitialized(request.withinStream ? size_t(description.dataSize) : 0);
    request.read.path = description.path;
    request.read.buffer = request.data.data();
    request.read.size = description.dataSize;
    request.read.offset = description.streamOffset;
    request.read.skip = 0;
    request.reading = true;
    AsyncReadManager* reads = GetAsyncReadManager();
    if (reads != nullptr && request.withinStream)
        reads->Request(request.read);
    else
        request.read.status = kReadRequestFailed;
}

// Starts the reads of queued requests, oldest first, while fewer than the limit are in flight.
void StartPendingReads(UploadQueue& queue)
{
    int32_t inFlight = 0;
    ScopedMutexLock lock(queue.mutex);
    for (AsyncUploadRequest* request = queue.head; request != nullptr && inFlight < kMaxReadsInFlight; request = request->next)
    {
        if (!request->reading)
            StartRead(*request);
        if (request->read.GetStatus() == kReadRequestInProgress)
            ++inFlight;
    }
}

GLTextureSettings SamplerOf(const AsyncTextureUploadRequest& description)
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
    const AsyncTextureUploadRequest& description = request.description;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const TextureFormat format = TextureFormat(description.format);
    const int32_t mipCount = std::max(int32_t(description.samplerWord & 0xFF), 1);
    if (dimension == 3)
    {
        if (!caps.has3DTextures)
            return true;
        device.UploadTexture3D(description.texture, request.data.data(), size_t(request.read.bytesRead), description.uploadWidth,
            description.uploadHeight, description.sliceCount, GetGraphicsFormatForTextureFormat(format, false), mipCount, 0);
    }
    else
    {
        // Slices of arrays, faces of cube arrays.
        if (dimension == 5 ? !caps.has3DAndArrayTextures : !caps.HasCubeMapArrays())
            return true;
        if (description.sliceSize == 0)
            return false;
        const bool sRGB = (description.flags & AsyncTextureUploadRequest::kColorSpaceMask) != 0;
        const int32_t graphicsFormat = GetGraphicsFormatForTextureFormat(format, sRGB);
        if (dimension == 5)
            device.UploadTexture2DArray(description.texture, request.data.data(), size_t(description.sliceSize), description.uploadWidth,
                description.uploadHeight, description.sliceCount, graphicsFormat, mipCount, 0);
        else
            device.UploadTextureCubeArray(description.texture, request.data.data(), size_t(description.sliceSize), description.uploadWidth,
                description.sliceCount, graphicsFormat, mipCount, 0);
    }
    ApplyTextureSettings(SamplerOf(description), description.texture, dimension, (description.flags & AsyncTextureUploadRequest::kHasMips) != 0,
        description.flags & AsyncTextureUploadRequest::kColorSpaceMask, 2,
        !IsPowerOfTwo(description.uploadWidth) || !IsPowerOfTwo(description.uploadHeight));
    return true;
}

// The upload of a texture's read levels. 2D data that needs converting first (padding, scaling,
// decompression before upload) and single cube maps have no upload step here.
bool UploadRead(GfxDevice& device, const AsyncUploadRequest& request)
{
    const AsyncTextureUploadRequest& description = request.description;
    const int32_t dimension = int32_t((description.samplerWord >> 14) & 0xF);
    if (request.read.bytesRead < description.dataSize)
        return false;
    if (dimension == 3 || dimension == 5 || dimension == 6)
        return UploadVolumeOrArray(device, request, dimension);
    if (dimension != 2 || (description.flags & (AsyncTextureUploadRequest::kConvert | AsyncTextureUploadRequest::kPaddedCopy)) != 0)
        return false;
    device.DeleteTexture(description.texture);
    Texture2DUploadRequest upload;
    upload.texture = description.texture;
    upload.pixels = request.data.data();
    upload.size = request.read.bytesRead;
    upload.width = description.uploadWidth;
    upload.height = description.uploadHeight;
    upload.mipCount = std::max(int32_t(description.samplerWord & 0xFF), 1);
    upload.format = TextureFormat(description.uploadFormat.format);
    upload.forcedFallbackFormat = description.forcedFallbackFormat;
    upload.usageMode = int32_t((description.samplerWord >> 18) & 0xF);
    upload.colorSpace = description.flags & AsyncTextureUploadRequest::kColorSpaceMask;
    upload.masterTextureLimit = Texture::GetMasterTextureLimit();
    upload.device = &device;
    upload.downscaleFallback = (description.flags & AsyncTextureUploadRequest::kDownscaleFallback) != 0;
    if (!UploadTexture2DData(upload))
        return false;
    const bool nonPowerOfTwo = !IsPowerOfTwo(description.uploadWidth) || !IsPowerOfTwo(description.uploadHeight);
    ApplyTextureSettings(SamplerOf(description), description.texture, dimension, (description.flags & AsyncTextureUploadRequest::kHasMips) != 0,
        upload.colorSpace, 2, nonPowerOfTwo);
    if (!description.name.empty())
        device.SetTextureName(description.texture, description.name.c_str());
    return true;
}

// A texture destroyed while its data was read is not uploaded.
void FinishRead(GfxDevice& device, const AsyncUploadRequest& request)
{
    const AsyncTextureUploadRequest& description = request.description;
    if (request.read.GetStatus() == kReadRequestFailed)
    {
        LogFormatted(kLogModeError, request.instanceID, __LINE__, "async texture load: failed to load %s from %s\n", description.name.c_str(),
            description.path.c_str());
        return;
    }
    if (Object::IDToPointer(request.instanceID) == nullptr)
        return;
    if (!UploadRead(device, request))
        LogFormatted(kLogModeError, request.instanceID, __LINE__, "AsyncResourceUpload failed.");
}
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

void GetPendingUpload(const Object& object, AsyncUploadRecord*& record, uint64_t& fence)
{
    record = nullptr;
    fence = 0;
    if (object.IsDerivedFrom(&Texture::s_TypeRecord))
        static_cast<const Texture&>(object).GetPendingUpload(record, fence);
}

bool FenceDiffers(const AsyncUploadRecord* record, uint64_t fence)
{
    return record == nullptr || record->fence != fence;
}

void QueueTextureUpload(Texture& texture, int32_t mipSkip, AsyncUploadRecord*& record, uint64_t& fence)
{
    UploadQueue& queue = GetUploadQueue();
    AsyncUploadRequest* request = TakeRequest(queue);
    texture.FillAsyncUploadRequest(request->description, mipSkip);
    request->instanceID = texture.GetInstanceID();
    request->reading = false;
    const StreamingInfo& stream = texture.GetStreamData();
    const AsyncTextureUploadRequest& description = request->description;
    request->withinStream = description.streamOffset >= stream.offset
        && description.dataSize <= uint64_t(stream.size) - std::min<uint64_t>(description.streamOffset - stream.offset, stream.size);
    // Odd while queued: a fresh record starts at 0 and each use moves it on twice.
    fence = request->fence.fetch_or(1) | 1;
    record = request;
    Enqueue(queue, request);
}

void AsyncResourceUpload(GfxDevice& device, int32_t timeSliceMS, int32_t bufferSizeMB)
{
    (void)bufferSizeMB;   // file data goes to each request's own buffer, not to a shared ring
    const uint64_t start = GetHighResolutionTicks();
    UploadQueue& queue = GetUploadQueue();
    while (AsyncUploadRequest* request = Head(queue))
    {
        if (!request->reading || request->read.GetStatus() == kReadRequestInProgress)
            break;
        // Failed reads end at once; an upload waits for a slice with time left.
        if (request->read.GetStatus() != kReadRequestFailed && !(ElapsedMilliseconds(start) < double(timeSliceMS)))
            break;
        FinishRead(device, *request);
        CompleteHead(queue);
    }
    StartPendingReads(queue);
}

void SyncAsyncResourceUpload(GfxDevice& device, AsyncUploadRequest* request, uint64_t fence, int32_t bufferSizeMB)
{
    const AsyncUploadRecord* record = request;
    UploadQueue& queue = GetUploadQueue();
    while (!FenceDiffers(record, fence))
    {
        StartPendingReads(queue);
        AsyncUploadRequest* head = Head(queue);
        if (head == nullptr)
            return;
        if (head->reading && head->read.GetStatus() == kReadRequestInProgress)
        {
            if (AsyncReadManager* reads = GetAsyncReadManager())
                reads->WaitForCompletion(head->read);
        }
        AsyncResourceUpload(device, 2, bufferSizeMB);
    }
}

void FinishUpload(const AsyncUploadRecord* record, uint64_t fence)
{
    if (FenceDiffers(record, fence) || !IsGfxDevice())
        return;
    const QualitySettings* quality = GetQualitySettings();
    const int32_t bufferSizeMB = quality != nullptr ? quality->GetCurrent().asyncUploadBufferSize : QualitySetting().asyncUploadBufferSize;
    // The device call carries the fence in its data word.
    AsyncUploadRequest* request = static_cast<AsyncUploadRequest*>(const_cast<AsyncUploadRecord*>(record));
    GetGfxDevice().SyncAsyncResourceUpload(request, reinterpret_cast<void*>(uintptr_t(fence)), bufferSizeMB);
}
}
