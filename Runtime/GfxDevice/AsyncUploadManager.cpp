#include "Runtime/GfxDevice/AsyncUploadManager.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "Runtime/BaseClasses/Object.h"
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
    // 2D data that does not fit the device is converted on a job once read: the copies scaled
    // to and padded to the device size.
    bool processing = false;
    JobFence processed;
    SharedTextureData* scaled = nullptr;
    SharedTextureData* padded = nullptr;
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

void ReleaseConverted(AsyncUploadRequest& request);

// Ends the oldest request: its fence moves on and it goes back to the free list.
void CompleteHead(UploadQueue& queue)
{
    ScopedMutexLock lock(queue.mutex);
    AsyncUploadRequest* request = queue.head;
    queue.head = request->next;
    if (queue.head == nullptr)
        queue.tail = nullptr;
    request->reading = false;
    request->processing = false;
    ReleaseConverted(*request);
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

// The bytes read: every face of a cube map's plain data (the description sizes one face).
uint64_t ReadSize(const AsyncTextureUploadRequest& description)
{
    const int32_t dimension = int32_t((description.samplerWord >> 14) & 0xF);
    if (dimension == 4 && !IsCrunchedTextureFormat(TextureFormat(description.format)))
        return description.dataSize * 6;
    return description.dataSize;
}

void StartRead(AsyncUploadRequest& request)
{
    const AsyncTextureUploadRequest& description = request.description;
    // Sizes come from the stored texture: nothing larger than its stream is allocated.
    const uint64_t size = ReadSize(description);
    request.data.resize_uninitialized(request.withinStream ? size_t(size) : 0);
    request.read.path = description.path;
    request.read.buffer = request.data.data();
    request.read.size = size;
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

bool HasMips(const AsyncTextureUploadRequest& description)
{
    return (description.flags & AsyncTextureUploadRequest::kHasMips) != 0;
}

int32_t MipCountOf(const AsyncTextureUploadRequest& description)
{
    return std::max(int32_t(description.samplerWord & 0xFF), 1);
}

// One 2D level set to one device texture, then its sampler.
bool Upload2D(GfxDevice& device, const AsyncTextureUploadRequest& description, TextureID texture, const uint8_t* pixels, uint64_t size, int32_t width,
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
    upload.colorSpace = description.flags & AsyncTextureUploadRequest::kColorSpaceMask;
    upload.masterTextureLimit = Texture::GetMasterTextureLimit();
    upload.device = &device;
    upload.padded = padded;
    upload.downscaleFallback = (description.flags & AsyncTextureUploadRequest::kDownscaleFallback) != 0;
    if (!UploadTexture2DData(upload))
        return false;
    ApplyTextureSettings(SamplerOf(description), texture, 2, HasMips(description), upload.colorSpace, 2,
        !IsPowerOfTwo(width) || !IsPowerOfTwo(height));
    return true;
}

bool NeedsConversion(const AsyncTextureUploadRequest& description)
{
    return int32_t((description.samplerWord >> 14) & 0xF) == 2
        && (description.flags & (AsyncTextureUploadRequest::kConvert | AsyncTextureUploadRequest::kPaddedCopy)) != 0
        && !IsCrunchedTextureFormat(TextureFormat(description.format));
}

// The conversion job of 2D data that does not fit the device as read: the data padded to the
// device size, and unless usage mode 6 uploads only that, the levels scaled to it (block
// formats from decoded texels). Touches only its request.
void ConvertReadJob(void* userData)
{
    AsyncUploadRequest& request = *static_cast<AsyncUploadRequest*>(userData);
    const AsyncTextureUploadRequest& description = request.description;
    const int32_t mipCount = MipCountOf(description);
    SharedTextureData* read = NewObjectWithLabel<SharedTextureData>(kMemTempAlloc, kMemTempAlloc, description.uploadWidth, description.uploadHeight,
        TextureFormat(description.format), description.dataSize, 1, mipCount, false, false);
    read->pixels.assign_external(request.data.data(), size_t(description.dataSize));
    request.padded = MakeTextureDataCopyForGPU(*read, description.sourceFormat.width, description.sourceFormat.height, mipCount, false);
    if (int32_t((description.samplerWord >> 18) & 0xF) != 6)
        request.scaled = MakeTextureDataCopyForGPU(*read, description.uploadFormat.width, description.uploadFormat.height, mipCount, true);
    read->Release();
}

void ReleaseConverted(AsyncUploadRequest& request)
{
    for (SharedTextureData** copy : {&request.scaled, &request.padded})
    {
        if (*copy != nullptr)
            (*copy)->Release();
        *copy = nullptr;
    }
}

// Converted 2D data: the scaled levels go to the texture and the padded ones to its padded-copy
// id; usage mode 6 has only the padded data, on the texture. Crunched data is not converted.
bool UploadConverted2D(GfxDevice& device, const AsyncUploadRequest& request)
{
    const AsyncTextureUploadRequest& description = request.description;
    if (request.padded == nullptr)
        return false;
    const int32_t mipCount = MipCountOf(description);
    const SharedTextureData& padded = *request.padded;
    if (request.scaled == nullptr)
        return Upload2D(device, description, description.texture, padded.pixels.data(), padded.imageSize, padded.width, padded.height, mipCount,
            padded.format, description.uploadWidth < padded.width || description.uploadHeight < padded.height);
    const SharedTextureData& scaled = *request.scaled;
    if (!Upload2D(device, description, description.texture, scaled.pixels.data(), scaled.imageSize, scaled.width, scaled.height, mipCount, scaled.format,
            false))
        return false;
    if ((description.flags & AsyncTextureUploadRequest::kPaddedCopy) == 0)
        return true;
    return Upload2D(device, description, description.paddedTexture, padded.pixels.data(), padded.imageSize, padded.width, padded.height, mipCount,
        padded.format, false);
}

// Six faces of one chain each; faces read whole lose their skipped top levels here, packed to
// the front of the buffer.
bool UploadCube(GfxDevice& device, AsyncUploadRequest& request)
{
    const AsyncTextureUploadRequest& description = request.description;
    const TextureFormat format = TextureFormat(description.format);
    int32_t width = description.uploadWidth;
    int32_t mipCount = MipCountOf(description);
    uint64_t faceSize = description.dataSize;
    const bool crunched = IsCrunchedTextureFormat(format);
    if (crunched)
        faceSize = description.dataSize / 6;
    else if (description.mipArgument != 0)
    {
        const int32_t skipped = CalculateSkippedMipLevels(width, width, mipCount, description.mipArgument, false);
        const uint64_t offset = CalculateMipMapOffset(width, width, format, skipped);
        const uint64_t length = faceSize - offset;
        for (uint64_t face = 0; face < 6; ++face)
            std::memmove(request.data.data() + face * length, request.data.data() + face * faceSize + offset, size_t(length));
        faceSize = length;
        mipCount -= skipped;
        width = std::max(1, width >> skipped);
    }
    const uint64_t dataSize = crunched ? description.dataSize : faceSize * 6;
    const int32_t colorSpace = description.flags & AsyncTextureUploadRequest::kColorSpaceMask;
    device.DeleteTexture(description.texture);
    if (!UploadCubemapData(description.texture, request.data.data(), dataSize, faceSize, width, width, mipCount,
            GetGraphicsFormatForTextureFormat(format, colorSpace != 0), crunched ? uint32_t(kUploadCrunched) : 0u, device))
        return false;
    ApplyTextureSettings(SamplerOf(description), description.texture, 4, HasMips(description), colorSpace, 2,
        !IsPowerOfTwo(width));
    return true;
}

// Reads finished in queue order get their conversion job; the scan stops at the first read
// still running.
void StartConversions(UploadQueue& queue)
{
    ScopedMutexLock lock(queue.mutex);
    for (AsyncUploadRequest* request = queue.head; request != nullptr; request = request->next)
    {
        if (!request->reading || request->read.GetStatus() == kReadRequestInProgress)
            return;
        if (request->processing || request->read.GetStatus() != kReadRequestCompleted || !NeedsConversion(request->description))
            continue;
        request->processing = true;
        ScheduleJob(request->processed, ConvertReadJob, request);
    }
}

// The upload of a texture's read levels.
bool UploadRead(GfxDevice& device, AsyncUploadRequest& request)
{
    const AsyncTextureUploadRequest& description = request.description;
    const int32_t dimension = int32_t((description.samplerWord >> 14) & 0xF);
    if (request.read.bytesRead < ReadSize(description))
        return false;
    if (dimension == 3 || dimension == 5 || dimension == 6)
        return UploadVolumeOrArray(device, request, dimension);
    bool uploaded;
    if (dimension == 4)
        uploaded = UploadCube(device, request);
    else if (dimension != 2)
        return false;
    else if ((description.flags & (AsyncTextureUploadRequest::kConvert | AsyncTextureUploadRequest::kPaddedCopy)) != 0)
        uploaded = UploadConverted2D(device, request);
    else
        uploaded = Upload2D(device, description, description.texture, request.data.data(), request.read.bytesRead, description.uploadWidth,
            description.uploadHeight, MipCountOf(description), TextureFormat(description.uploadFormat.format), false);
    if (uploaded && !description.name.empty())
        device.SetTextureName(description.texture, description.name.c_str());
    return uploaded;
}

// A texture destroyed while its data was read is not uploaded.
void FinishRead(GfxDevice& device, AsyncUploadRequest& request)
{
    const AsyncTextureUploadRequest& description = request.description;
    if (request.read.GetStatus() == kReadRequestFailed)
    {
        LogFormatted(kLogModeError, request.instanceID, __LINE__, "async texture load: failed to load %s from %s\n", description.name.c_str(),
            description.path.c_str());
        return;
    }
    // Looked up without reading it: a texture still waiting to be integrated would be awoken here,
    // and its awakening finishes this very upload inside the queue's walk.
    if (Object::IDToPointerThreadSafe(request.instanceID, kIDToPointerNoLoad) == nullptr)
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
        && ReadSize(description) <= uint64_t(stream.size) - std::min<uint64_t>(description.streamOffset - stream.offset, stream.size);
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
    StartConversions(queue);
    while (AsyncUploadRequest* request = Head(queue))
    {
        if (!request->reading || request->read.GetStatus() == kReadRequestInProgress)
            break;
        if (request->processing && !IsJobFenceDone(request->processed))
            break;
        if (request->processing)
            CompleteJobFence(request->processed);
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
        if (head->processing)
            WaitJobFence(head->processed);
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
