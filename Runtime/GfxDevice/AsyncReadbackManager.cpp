/*
 * Copies buffer and texture regions from the graphics device into CPU memory without blocking the
 * caller, and tells script delegates when the data has arrived. A request is checked, given a node
 * with destination memory and a device record, issued, and put in the active list. The per-frame
 * update polls the active nodes, calls their delegates and moves them to the finished list; the
 * following update recycles them into the pool. Pooled nodes live until the manager is destroyed,
 * so an old handle can still be compared with its node's version. Destroy belongs before the
 * device goes away, because waiting and deleting records need it.
 */
#include "Runtime/GfxDevice/AsyncReadbackManager.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/ComputeBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Formats/GraphicsFormat.h"
#include "Runtime/Graphics/Formats/TextureSize.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Graphics/Textures/Texture2DArray.h"
#include "Runtime/Graphics/Textures/Texture3D.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Color/ColorSpaceConversion.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
AsyncReadbackManager* s_Manager = nullptr;

// An int32_t copy of the enumerator, so that it can be both stored in a record's status and
// returned by the issue functions.
constexpr int32_t kFailed = GfxAsyncReadbackData::kStatusFailed;

// Valid for links that belong to a node. A list head is a bare AsyncReadbackLinks, so callers rule
// out the head, by IsEmpty or by the loop condition, before they cast.
AsyncReadbackNode* NodeOf(AsyncReadbackLinks* links)
{
    return static_cast<AsyncReadbackNode*>(links);
}

// Leaves the links pointing at themselves, so unlinking a node that is in no list changes nothing.
void Unlink(AsyncReadbackLinks* links)
{
    links->previous->next = links->next;
    links->next->previous = links->previous;
    links->previous = links;
    links->next = links;
}

// Adds at the tail. The links must be in no list, or their old neighbours would go on pointing at
// them. An empty list needs no special case: its previous is the head itself, so the head's next
// gets set.
void Append(AsyncReadbackLinks& list, AsyncReadbackLinks* links)
{
    links->previous = list.previous;
    links->next = &list;
    list.previous->next = links;
    list.previous = links;
}

bool IsEmpty(const AsyncReadbackLinks& list)
{
    return list.next == &list;
}

// Texture formats whose blocks cannot be read back region by region.
bool IsCompressedReadbackFormat(TextureFormat format)
{
    // Both ends of each range count as compressed. The question is put to the source texture's
    // format, not to the destination format of the request.
    return (format >= 10 && format <= 12) || (format >= 24 && format <= 59) || format == 64 || format == 65;
}

// The serialized format of a texture; a render texture's is the one its colour format stands for.
TextureFormat TextureFormatOf(const Texture& texture)
{
    if (const RenderTexture* renderTexture = dynamic_cast<const RenderTexture*>(&texture))
        return TextureFormat(GetTextureFormat(GetGraphicsFormatsForRenderTextureFormat(renderTexture->GetDescriptor().colorFormat).linear));
    if (const Texture2D* texture2D = dynamic_cast<const Texture2D*>(&texture))
        return texture2D->GetTextureFormat();
    if (const PlainPixelTexture* plain = dynamic_cast<const PlainPixelTexture*>(&texture))
        return plain->GetTextureFormat();
    return kTexFormatNone;
}

// For a render texture the sRGB flag of its descriptor decides, for other textures the stored
// colour space. IssueTexture uses the answer to choose between the two variants of the destination
// format.
bool SamplesAsSRGB(const Texture& texture)
{
    if (const RenderTexture* renderTexture = dynamic_cast<const RenderTexture*>(&texture))
        return (renderTexture->GetDescriptor().flags & RenderTextureDescriptor::kFlagSRGB) != 0;
    return texture.GetColorSpace() == 1;
}

// The depth of a 3D texture at level 0; 0 for other textures.
uint32_t VolumeDepthOf(const Texture& texture)
{
    if (const Texture3D* volume = dynamic_cast<const Texture3D*>(&texture))
        return uint32_t(std::max(volume->GetDepth(), 1));
    // The dimension of a render texture is not looked at here, so callers ask for a volume depth
    // only after GetDimension has answered 3.
    if (const RenderTexture* renderTexture = dynamic_cast<const RenderTexture*>(&texture))
        return uint32_t(std::max(renderTexture->GetDescriptor().volumeDepth, 1));
    return 0;
}

// Layers or slices of the whole texture: a 3D texture's level-0 depth, else its image count.
uint32_t LayerCountOf(const Texture& texture)
{
    if (texture.GetDimension() == 3)
        return VolumeDepthOf(texture);
    if (const Texture2DArray* array = dynamic_cast<const Texture2DArray*>(&texture))
        return uint32_t(std::max(array->GetDepth(), 1));
    return uint32_t(std::max(texture.GetImageCount(), 1));
}

uint32_t MipExtent(uint32_t size, uint32_t mip)
{
    // Shifting a 32-bit value by 32 or more is undefined in C++, hence the early answer. A size of
    // 256 gives 64 at mip 2 and 1 at mip 8, and never drops below 1.
    return mip >= 32 ? 1u : std::max(size >> mip, 1u);
}

// Returns size when the range fits and 0 when it is refused, so a request for zero bytes has to
// count as a refusal too.
uint32_t ValidateBuffer(ComputeBuffer* buffer, uint32_t size, uint32_t offset)
{
    if (buffer == nullptr)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "AsyncGPUReadback - ComputeBuffer is NULL");
        return 0;
    }
    // The object can exist with no device buffer behind it; that is refused before its count and
    // stride are used.
    if (buffer->GetBuffer() == nullptr || buffer->GetBufferID() == 0)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "AsyncGPUReadback - ComputeBufferID is invalid");
        return 0;
    }
    // In 64 bits: a size and offset from a script must not wrap round to something that fits.
    const uint64_t sourceSize = buffer->GetCount() * buffer->GetStride();
    // With a 64-byte source, offset 16 and size 48 end exactly at 64 and pass, while offset 8 and
    // size 60 reach 68 and are refused.
    if (size == 0 || sourceSize < uint64_t(size) + offset)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "AsyncGPUReadback - Out of bounds arguments - src offset:%u dst size:%u src size:%u", offset, size,
            uint32_t(sourceSize));
        return 0;
    }
    return size;
}
}

void AsyncReadbackRequest::Initialize(uint32_t size)
{
    // Must come first: Release sets capacity and destination back to zero, and would wipe the new
    // values if it ran after them.
    Release();
    capacity = size;
    desc = GfxAsyncReadbackRequestDesc();
    if (size <= kInlineCapacity)
        destination = inlineStorage;
    else
    {
        // The label is kept in the request because Release has to free the block with the same
        // one.
        destinationLabel = kMemTempBackgroundJobAlloc;
        destination = AllocateWithLabel(size, 16, destinationLabel, 0, __FILE__, __LINE__);
        if (s_Manager != nullptr)
            ++s_Manager->m_Allocations;
    }
    // Without a device the record stays null, and GetStatus then reports the request as failed.
    data = IsGfxDevice() ? GetGfxDevice().CreateAsyncReadbackData() : nullptr;
}

// Expects Initialize to have run. Checks the range again, since it can be called on a request
// whose memory was sized for something else, then hands the copy to the device. A refusal leaves
// desc empty.
int32_t AsyncReadbackRequest::IssueBuffer(ComputeBuffer* buffer, uint32_t size, uint32_t offset)
{
    desc = GfxAsyncReadbackRequestDesc();
    const uint32_t bytes = ValidateBuffer(buffer, size, offset);
    if (bytes == 0)
        return kFailed;
    if (data == nullptr)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "AsyncGPUReadback - Buffer has been disposed");
        return kFailed;
    }
    if (capacity < bytes || destination == nullptr)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "AsyncGPUReadback - Not enough space in the destination buffer: %u/%u", bytes, capacity);
        // The status is stored in the record as well as returned, so later calls to GetStatus see
        // the failure and the update does not treat the request as in flight.
        return data->status = kFailed;
    }
    GfxAsyncReadbackRequestDesc issued;
    issued.resourceID = buffer->GetBufferID();
    issued.destination = destination;
    // A buffer is described as a single row of bytes: x is the byte offset and width the byte
    // count, with height and depth 1.
    issued.x = offset;
    issued.width = bytes;
    issued.height = 1;
    issued.depth = 1;
    const uint64_t sourceSize = buffer->GetCount() * buffer->GetStride();
    if (sourceSize > UINT32_MAX || !issued.IsValid(sourceSize, 1, 1, 1))
        return data->status = kFailed;
    // The device gets the address of the member rather than of the local, which would be gone as
    // soon as this method returns.
    desc = issued;
    layerDataSize = bytes;
    GetGfxDevice().RequestAsyncReadback(data, &desc);
    return data->status;
}

// Follows the same steps as IssueBuffer, and also settles the format and dimension that the device
// is told. ValidateTextureRequest does not look at the dimension, so a texture of an unsupported
// one gets as far as this method and fails here.
int32_t AsyncReadbackRequest::IssueTexture(Texture* texture, uint32_t mipIndex, uint32_t x, uint32_t width, uint32_t y, uint32_t height,
    uint32_t z, uint32_t depth, TextureFormat destinationFormat)
{
    desc = GfxAsyncReadbackRequestDesc();
    const uint32_t bytes = AsyncReadbackManager::ValidateTextureRequest(texture, mipIndex, x, width, y, height, z, depth, destinationFormat);
    if (bytes == 0)
        return kFailed;
    if (data == nullptr)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "AsyncGPUReadback - Buffer has been disposed");
        return kFailed;
    }
    const int32_t dimension = texture->GetDimension();
    if (dimension < 2 || dimension > 6)
    {
        LogFormatted(kLogModeError, texture->GetInstanceID(), __LINE__, "AsyncGPUReadback - Invalid texture dimension: %d", dimension);
        return data->status = kFailed;
    }
    if (capacity < bytes || destination == nullptr)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "AsyncGPUReadback - Not enough space in the destination buffer: %u/%u", bytes, capacity);
        return data->status = kFailed;
    }
    const GraphicsFormatPair formats = GetGraphicsFormatsForTextureFormat(destinationFormat);
    // The sRGB variant is chosen when the project's colour space is 1, the texture is sampled as
    // sRGB and the destination format has such a variant. Otherwise the linear one is used.
    const bool sRGB = GetActiveColorSpace() == 1 && SamplesAsSRGB(*texture) && formats.sRGB != 0;
    GfxAsyncReadbackRequestDesc issued;
    issued.resourceID = texture->GetTextureID().m_ID;
    issued.destination = destination;
    issued.graphicsFormat = uint32_t(sRGB ? formats.sRGB : formats.linear);
    // The descriptor counts dimensions from one lower than the texture does: 2 becomes 1 and 6
    // becomes 5.
    issued.dimension = uint32_t(dimension - 1);
    issued.x = x;
    issued.y = y;
    issued.z = z;
    issued.width = width;
    issued.height = height;
    issued.depth = depth;
    issued.mipIndex = mipIndex;
    // The level-0 depth is passed here together with the mip index in the descriptor, whereas
    // ValidateTextureRequest compares with the depth already reduced to the mip.
    const uint32_t layers = dimension == 3 ? VolumeDepthOf(*texture) : LayerCountOf(*texture);
    if (!issued.IsValid(uint32_t(texture->GetGPUWidth()), uint32_t(texture->GetGPUHeight()), layers,
            uint32_t(texture->GetMipmapCount())))
        return data->status = kFailed;
    desc = issued;
    // Divides without remainder, because bytes was computed as one layer's size times depth. Depth
    // cannot be 0 here, as validation refuses it.
    layerDataSize = bytes / depth;
    GetGfxDevice().RequestAsyncReadback(data, &desc);
    return data->status;
}

void AsyncReadbackRequest::Release()
{
    if (data != nullptr)
    {
        if (IsGfxDevice())
        {
            GfxDevice& device = GetGfxDevice();
            // The device may still be writing to the destination, so a copy in flight has to be
            // waited for before the memory is freed below.
            if (data->status == GfxAsyncReadbackData::kStatusInFlight)
                device.UpdateAsyncReadbackData(data, true);
            device.DeleteAsyncReadbackData(data);
        }
        data = nullptr;
    }
    // Inline storage is part of the request itself and must not reach the allocator.
    if (destination != nullptr && destination != inlineStorage)
        FreeWithLabel(destination, destinationLabel);
    destination = nullptr;
    desc = GfxAsyncReadbackRequestDesc();
    layerDataSize = 0;
    capacity = 0;
}

// Replaces any delegate set before; a null one just clears it. A strong handle keeps the delegate
// from being collected while the copy runs. When the status is already settled no handle is
// stored, so the next update has nothing to call and the delegate hears of the request once.
void AsyncReadbackNode::SetCallback(ScriptingObjectPtr delegate)
{
    GCHandle::Release(callback);
    if (delegate == nullptr)
        return;
    if (request.GetStatus() == GfxAsyncReadbackData::kStatusInFlight)
        GCHandle::AcquireStrong(callback, delegate);
    else
        AsyncReadbackManager::InvokeCallback(AsyncReadbackRequestHandle { this, version }, delegate);
}

// Makes the single manager and hooks it into the player loop and the domain unload. A second call
// keeps the existing manager and registers nothing again.
void AsyncReadbackManager::Create()
{
    if (s_Manager != nullptr)
        return;
    s_Manager = NewObjectWithLabel<AsyncReadbackManager>(kMemDefault);
    GetPlayerLoopStepTable().nativeSteps[kPlayerLoopStepUpdateAsyncReadbackManager] = &AsyncReadbackManager::Update;
    GetGlobalCallbacks().beforeDomainUnload.Register(&AsyncReadbackManager::ReleaseAll);
}

void AsyncReadbackManager::Destroy()
{
    if (s_Manager == nullptr)
        return;
    // Both hooks go before the manager is deleted. The loop step is cleared only if it still holds
    // this class's function, so a replacement put there by someone else stays.
    GetGlobalCallbacks().beforeDomainUnload.Unregister(&AsyncReadbackManager::ReleaseAll);
    PlayerLoopNativeFunction& step = GetPlayerLoopStepTable().nativeSteps[kPlayerLoopStepUpdateAsyncReadbackManager];
    if (step == &AsyncReadbackManager::Update)
        step = nullptr;
    DeleteObjectWithLabel(s_Manager, kMemDefault);
    s_Manager = nullptr;
}

AsyncReadbackManager* AsyncReadbackManager::Get()
{
    return s_Manager;
}

AsyncReadbackManager::AsyncReadbackManager() = default;

AsyncReadbackManager::~AsyncReadbackManager()
{
    // Sends every listed node through Recycle, which leaves them all in the pool; emptying the
    // pool afterwards therefore deletes them all.
    ReleaseRequests();
    while (!IsEmpty(m_Pool))
    {
        AsyncReadbackNode* node = NodeOf(m_Pool.next);
        Unlink(node);
        DeleteObjectWithLabel(node, kMemDefault);
    }
}

// Returns a node that is in no list; the caller has to append it. Nodes are taken from the front
// of the pool and recycled ones join at the back, so the one that has been free longest is reused
// first.
AsyncReadbackNode* AsyncReadbackManager::TakeNode()
{
    if (!IsEmpty(m_Pool))
    {
        AsyncReadbackNode* node = NodeOf(m_Pool.next);
        Unlink(node);
        return node;
    }
    ++m_Allocations;
    return NewObjectWithLabel<AsyncReadbackNode>(kMemDefault);
}

// Ends the life of a request, whichever list its node is in. The version moves on here, so a
// handle that was given version 3 no longer matches once the node reads 4, even after the node
// serves a new request.
void AsyncReadbackManager::Recycle(AsyncReadbackNode* node)
{
    node->request.Release();
    ++node->version;
    GCHandle::Release(node->callback);
    Unlink(node);
    Append(m_Pool, node);
}

// Gives callers the same check that RequestBuffer and IssueBuffer run, so their answers cannot
// differ.
uint32_t AsyncReadbackManager::ValidateBufferRequest(ComputeBuffer* buffer, uint32_t size, uint32_t offset)
{
    return ValidateBuffer(buffer, size, offset);
}

// Needs no manager and changes nothing but the log. The checks run from the texture itself to the
// region, so each later one can rely on the earlier ones, and the first that fails logs its error
// and ends the call.
uint32_t AsyncReadbackManager::ValidateTextureRequest(Texture* texture, uint32_t mipIndex, uint32_t x, uint32_t width, uint32_t y,
    uint32_t height, uint32_t z, uint32_t depth, TextureFormat destinationFormat)
{
    if (texture == nullptr)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "AsyncGPUReadback - Texture is NULL");
        return 0;
    }
    const int32_t instanceID = texture->GetInstanceID();
    if (texture->GetTextureID().m_ID == 0)
    {
        LogFormatted(kLogModeError, instanceID, __LINE__, "AsyncGPUReadback - TextureID is invalid");
        return 0;
    }
    if (IsCompressedReadbackFormat(TextureFormatOf(*texture)))
    {
        LogFormatted(kLogModeError, instanceID, __LINE__, "AsyncGPUReadback - Compressed texture format is not supported");
        return 0;
    }
    // Compared as 64-bit signed values, so a large unsigned index cannot turn negative and pass.
    if (int64_t(mipIndex) >= int64_t(texture->GetMipmapCount()))
    {
        LogFormatted(kLogModeError, instanceID, __LINE__, "AsyncGPUReadback - Invalid mipIndex: %u", mipIndex);
        return 0;
    }
    if (width == 0 || height == 0 || depth == 0)
    {
        LogFormatted(kLogModeError, instanceID, __LINE__, "AsyncGPUReadback - width, height and depth cannot be 0");
        return 0;
    }
    const uint32_t mipWidth = MipExtent(uint32_t(std::max(texture->GetGPUWidth(), 0)), mipIndex);
    const uint32_t mipHeight = MipExtent(uint32_t(std::max(texture->GetGPUHeight(), 0)), mipIndex);
    // A volume gets shallower with each mip, while an array keeps all its layers. A volume 16 deep
    // has 4 slices at mip 2; an array of 16 still has 16 layers.
    const uint32_t layers = texture->GetDimension() == 3 ? MipExtent(VolumeDepthOf(*texture), mipIndex) : LayerCountOf(*texture);
    // Sums in 64 bits, so that an offset near the top of the range cannot wrap into bounds.
    if (mipWidth < uint64_t(x) + width || mipHeight < uint64_t(y) + height || layers < uint64_t(z) + depth)
    {
        LogFormatted(kLogModeError, instanceID, __LINE__,
            "AsyncGPUReadback - Out of bounds arguments - src offset:(%u,%u,%u) dst dim:(%u,%u,%u) src dim:(%u,%u,%u)", x, y, z, width, height,
            depth, mipWidth, mipHeight, layers);
        return 0;
    }
    // Sized by the destination format: a 4 by 4 region in a format of 4 bytes per pixel with depth
    // 1 takes 64 bytes. A total that does not fit the 32-bit result is refused, as is an image
    // size of 0.
    const uint64_t bytes = CalculateImageSize(int32_t(width), int32_t(height), destinationFormat) * depth;
    if (bytes == 0 || bytes > UINT32_MAX)
    {
        LogFormatted(kLogModeError, instanceID, __LINE__,
            "AsyncGPUReadback - Out of bounds arguments - src offset:(%u,%u,%u) dst dim:(%u,%u,%u) src dim:(%u,%u,%u)", x, y, z, width, height,
            depth, mipWidth, mipHeight, layers);
        return 0;
    }
    return uint32_t(bytes);
}

// Validates before taking a node, so a refused request uses neither a node nor a device record.
AsyncReadbackRequestHandle AsyncReadbackManager::RequestBuffer(ComputeBuffer* buffer, uint32_t size, uint32_t offset)
{
    const uint32_t bytes = ValidateBuffer(buffer, size, offset);
    if (bytes == 0)
        return AsyncReadbackRequestHandle();
    AsyncReadbackNode* node = TakeNode();
    node->request.Initialize(bytes);
    node->request.IssueBuffer(buffer, size, offset);
    // The node is listed whatever IssueBuffer answered. One that failed at once passes through the
    // next update like the others and is recycled by the one after.
    Append(m_Active, node);
    return AsyncReadbackRequestHandle { node, node->version };
}

AsyncReadbackRequestHandle AsyncReadbackManager::RequestTexture(Texture* texture, uint32_t mipIndex, uint32_t x, uint32_t width, uint32_t y,
    uint32_t height, uint32_t z, uint32_t depth, TextureFormat destinationFormat)
{
    // The byte count has to be known before Initialize, which uses it to choose between inline and
    // heap memory.
    const uint32_t bytes = ValidateTextureRequest(texture, mipIndex, x, width, y, height, z, depth, destinationFormat);
    if (bytes == 0)
        return AsyncReadbackRequestHandle();
    AsyncReadbackNode* node = TakeNode();
    node->request.Initialize(bytes);
    node->request.IssueTexture(texture, mipIndex, x, width, y, height, z, depth, destinationFormat);
    Append(m_Active, node);
    return AsyncReadbackRequestHandle { node, node->version };
}

// The request may hold a null node, which is how a delegate learns of a refusal.
void AsyncReadbackManager::InvokeCallback(AsyncReadbackRequestHandle request, ScriptingObjectPtr delegate)
{
    if (delegate == nullptr)
        return;
    ScriptingInvocation invocation(delegate, "Invoke");
    invocation.arguments.AddStruct(&request);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);   // an exception is logged by the invocation
}

void AsyncReadbackManager::Update()
{
    // Runs as a plain function from the player loop's step table, so it looks the manager up
    // itself and does nothing without one.
    if (s_Manager != nullptr)
        s_Manager->UpdateRequests();
}

void AsyncReadbackManager::ReleaseAll()
{
    if (s_Manager != nullptr)
        s_Manager->ReleaseRequests();
}

void AsyncReadbackManager::UpdateRequests()
{
    if (IsEmpty(m_Active) && IsEmpty(m_Finished))
        return;
    // Recycling comes before polling. In the other order, requests that finish in this update
    // would be recycled at once and their data lost before scripts could read it in the frame.
    while (!IsEmpty(m_Finished))
        Recycle(NodeOf(m_Finished.next));
    GfxDevice* device = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    for (AsyncReadbackLinks* links = m_Active.next; links != &m_Active;)
    {
        AsyncReadbackNode* node = NodeOf(links);
        // Steps on before the node is handled, because moving it to the finished list rewrites its
        // next pointer. The delegate may also append new requests to the active list while this
        // loop runs.
        links = links->next;
        AsyncReadbackRequest& request = node->request;
        if (request.data != nullptr && device != nullptr)
            device->UpdateAsyncReadbackData(request.data, false);
        // A request without a record counts as failed, so it leaves the active list here too.
        if (request.GetStatus() == GfxAsyncReadbackData::kStatusInFlight)
            continue;
        // A handle of -1 holds nothing and is not looked up.
        ScriptingObjectPtr target = node->callback.handle != -1 ? GetScriptingGCHandleTarget(node->callback) : nullptr;
        if (target != nullptr)
            InvokeCallback(AsyncReadbackRequestHandle { node, node->version }, target);
        // Released after the call, so the delegate stays referenced while it runs.
        GCHandle::Release(node->callback);
        Unlink(node);
        Append(m_Finished, node);
    }
}

void AsyncReadbackManager::ReleaseRequests()
{
    while (!IsEmpty(m_Finished))
        Recycle(NodeOf(m_Finished.next));
    // Recycle moves the node into the pool, so each pass shortens the list and the loop ends. For
    // copies in flight it blocks in Release until the device is done.
    while (!IsEmpty(m_Active))
        Recycle(NodeOf(m_Active.next));
}
