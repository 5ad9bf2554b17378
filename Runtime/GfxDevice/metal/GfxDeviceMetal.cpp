/*
 * Drives rendering through Metal: the frame cycle, the render passes, and the buffers, textures
 * and surfaces they use. Setting targets only records them in m_ActiveTargets; Clear or
 * EnsureRenderPass later opens an encoder for them through BeginRenderPass, and EndRenderPass
 * closes it. The encoder state is global and calls back into the device through static hooks that
 * read m_ActiveTargets, so the targets must still describe the pass when its encoder ends.
 * PresentFrame submits the frame's command buffer and limits how many frames the GPU may lag
 * behind; BeginFrameInto points the targets at the back buffer and renews the per-frame memory.
 */
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Platform/Metal/AutoreleasePool.h"
#include "Platform/Metal/MTLBuffer.h"
#include "Platform/Metal/MTLCommandEncoder.h"
#include "Platform/Metal/MTLCommandQueue.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLTexture.h"
#include "PlatformDependent/iPhonePlayer/Display/GLESPlatform.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Camera/DeviceMatricesState.h"
#include "Runtime/GfxDevice/GfxAsyncReadbackData.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/Frame/MetalBlitter.h"
#include "Runtime/GfxDevice/metal/Frame/MetalClearShaders.h"
#include "Runtime/GfxDevice/metal/Frame/MetalFrame.h"
#include "Runtime/GfxDevice/metal/Frame/MetalStoreAction.h"
#include "Runtime/GfxDevice/metal/Frame/RenderSurfaceMetal.h"
#include "Runtime/GfxDevice/metal/MetalClasses.h"
#include "Runtime/GfxDevice/metal/MetalGraphicsCaps.h"
#include "Runtime/GfxDevice/metal/Resources/BufferMetal.h"
#include "Runtime/GfxDevice/metal/Resources/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/Resources/MetalDynamicVBO.h"
#include "Runtime/GfxDevice/metal/Resources/MetalFormats.h"
#include "Runtime/GfxDevice/metal/Resources/MetalScratchBuffer.h"
#include "Runtime/GfxDevice/metal/Resources/TexturesMetal.h"
#include "Runtime/GfxDevice/metal/State/MetalConstantBuffers.h"
#include "Runtime/GfxDevice/metal/State/MetalEncoderState.h"
#include "Runtime/GfxDevice/metal/State/MetalTextureBindings.h"
#include "Runtime/Graphics/Formats/GraphicsFormat.h"
#include "Runtime/Graphics/Formats/TextureSize.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Misc/NativePluginList.h"
#include "Runtime/Misc/PlayerLoop/FramePresentation.h"
#include "Runtime/Strings/StringUtility.h"

namespace
{
// 4 << 20 is 4194304 bytes, or 4 MiB, and is used for the frame scratch buffer and the
// tessellation one.
const uint32_t kScratchBufferSize = 4u << 20;
const int32_t kBufferedFrames = 4;

GfxDeviceMetal* s_Instance = nullptr;

// Assigning a fresh record drops every texture reference the old one held, so the fields that
// differ from the defaults have to be set after it.
void ResetBackBufferRecord(RenderSurfaceMetal& record, bool color)
{
    record = RenderSurfaceMetal();
    record.samples = 1;
    record.dimension = 2;
    record.colorSurface = color;
    record.backBuffer = true;
}

BufferMetal* AsMetal(GfxBuffer* buffer)
{
    return static_cast<BufferMetal*>(buffer);
}
}

// Returns null when the shell gives no Metal device. The device is published through
// SetMetalDevice before that test, so a failed start also leaves the global device null. The
// capabilities are filled in before the object is made, since code run by the constructor may
// already ask for them.
GfxDeviceMetal* CreateGfxDeviceMetal()
{
    const MetalShellCalls& shell = GetMetalShellCalls();
    LookUpMetalClasses(shell.getMetalBundle != nullptr ? shell.getMetalBundle() : nullptr);
    if (shell.initMainDisplayRendering != nullptr)
        shell.initMainDisplayRendering();
    MTLDevice* device = shell.getMetalDevice != nullptr ? shell.getMetalDevice() : nullptr;
    SetMetalDevice(device);
    if (device == nullptr)
        return nullptr;
    if (shell.addMetalShims != nullptr)
        shell.addMetalShims(device);
    InitMetalGraphicsCaps(GetGraphicsCaps(), *device);
    return NewObjectWithLabel<GfxDeviceMetal>(kMemGfxDevice, kMemGfxDevice);
}

GfxDeviceMetal* GetGfxDeviceMetal()
{
    return s_Instance;
}

namespace
{
// A Metal readback record adds nothing to the common one.
struct AsyncReadbackDataMetal : GfxAsyncReadbackData
{
};
}

GfxDeviceMetal::GfxDeviceMetal(MemLabelId label)
    : GfxDeviceMetalBase(label)
    , m_AsyncDataPool(label, sizeof(AsyncReadbackDataMetal), 256 * sizeof(AsyncReadbackDataMetal), 16)
{
    s_Instance = this;
    m_FrameSemaphore = std::make_shared<CappedSemaphore>(kBufferedFrames, 0);
    // The semaphore gets four slots at the start. PresentFrame takes one per frame and the command
    // buffer's completion handler gives it back, so a fifth frame waits until one of the four
    // before it is done.
    m_FrameSemaphore->Signal(kBufferedFrames);
    ResetBackBufferRecord(*GetMetalBackBufferColor(), true);
    ResetBackBufferRecord(*GetMetalBackBufferDepth(), false);
    m_BackBufferColor = GetMetalBackBufferColor();
    m_BackBufferDepth = GetMetalBackBufferDepth();
    m_FrameScratch = NewObjectWithLabel<MetalScratchBuffer>(kMemGfxDevice, 0, kScratchBufferSize, 16u, 4u);
    m_TessellationScratch = NewObjectWithLabel<MetalScratchBuffer>(kMemGfxDevice, 5, kScratchBufferSize, 1u, 4u);
    m_TextureBindings = NewObjectWithLabel<MetalTextureBindings>(kMemGfxDevice, GetMetalDevice());
    // The constant buffer manager is given the frame scratch buffer itself, so that buffer has to
    // be made first.
    m_ConstantBuffers = NewObjectWithLabel<MetalConstantBufferManager>(kMemGfxDevice, *m_FrameScratch);
    // The hooks are static functions that get this device as a plain pointer. The encoder state
    // they are set on is global, so the destructor has to take them off again.
    GetMetalEncoderState().SetSubmitHook(FlushFrameScratch, this);
    GetMetalEncoderState().SetEndOfEncoderCallback(EndOfEncoder, this);
    GetMetalEncoderState().SetBeforeEndOfEncoderCallback(BeforeEndOfEncoder, this);
    InitPerFrameBuffers();
    m_Stereo.Initialize(this, this);
    InvokeGfxDeviceEventCallbacks(GetMetalDevice(), kGfxRendererMetal, 0);
}

GfxDeviceMetal::~GfxDeviceMetal()
{
    InvokeGfxDeviceEventCallbacks(nullptr, kGfxRendererMetal, 1);
    ReleaseDynamicVBO();
    MetalBlitter::Get().Reset();
    DeleteObjectWithLabel(m_ClearShaders, kMemGfxDevice);
    m_ClearShaders = nullptr;
    DestroyBuiltinParamValues();
    MetalEncoderState& encoder = GetMetalEncoderState();
    // The hooks come off before the scratch buffers and bindings are deleted. FlushFrameScratch
    // uses m_FrameScratch and m_ConstantBuffers, and the encoders are ended further down, when
    // both are gone.
    encoder.SetSubmitHook(nullptr, nullptr);
    encoder.SetEndOfEncoderCallback(nullptr, nullptr);
    encoder.SetBeforeEndOfEncoderCallback(nullptr, nullptr);
    DeleteObjectWithLabel(m_FrameScratch, kMemGfxDevice);
    DeleteObjectWithLabel(m_TessellationScratch, kMemGfxDevice);
    DeleteObjectWithLabel(m_TextureBindings, kMemGfxDevice);
    m_TextureBindings = nullptr;
    DeleteObjectWithLabel(m_ConstantBuffers, kMemGfxDevice);
    m_ConstantBuffers = nullptr;
    m_BufferBindings.Reset();
    m_LastPipeline.reset();
    m_FrameScratch = m_TessellationScratch = nullptr;
    ReleaseRetiredScratchBuffers(true);
    s_Instance = nullptr;
    m_ComputeBuffers.clear();
    m_DelayedReleases.clear();
    // Completion handlers hold their own reference to the semaphore, so it lives on after this
    // device while a submitted command buffer may still signal it.
    m_FrameSemaphore->MarkDestroyed();
    // What the encoder state holds belongs to this device's frames.
    encoder.EndRenderEncoder();
    encoder.EndComputeEncoder();
    encoder.SetMainSurfaceQueue(nullptr);
    // The back buffer records are global and outlive the device. Resetting them releases textures
    // that belong to it.
    ResetBackBufferRecord(*GetMetalBackBufferColor(), true);
    ResetBackBufferRecord(*GetMetalBackBufferDepth(), false);
    SetMetalDevice(nullptr);
}

DynamicVBO* GfxDeviceMetal::CreateDynamicVBO()
{
    return NewObjectWithLabel<MetalDynamicVBO>(kMemGfxDevice, *this, *m_FrameScratch);
}

// The plugin gets two calls with the same record: the first lets it set textureData, the second
// comes after the upload. The second call is made even when no data was given, so the plugin can
// pair them. Without a registered texture neither call is made.
void GfxDeviceMetal::UpdateTextureFromPluginCallback(GfxPluginEventAndDataCallback callback, GfxTextureUpdateRecord* record)
{
    if (callback == nullptr || record == nullptr)
        return;
    const MetalTextureEntry* entry = TexturesMetal::GetEntry(TextureID { record->textureID });
    if (entry == nullptr || entry->texture == nullptr)
        return;
    const TextureFormat format = TextureFormat(GetReadbackTextureFormat(entry->texture->PixelFormat()));
    record->format = uint32_t(format);
    record->width = uint32_t(entry->texture->Width());
    record->height = uint32_t(entry->texture->Height());
    record->rowBytes = uint32_t(GetRowBytesFromWidthAndFormat(1, format));
    // Cleared so that a pointer left from an earlier use of the record is not taken for new data.
    // Null after the first call means there is nothing to upload.
    record->textureData = nullptr;
    callback(kGfxPluginTextureUpdateBegin, record);
    if (record->textureData != nullptr)
        TexturesMetal::UploadTextureSubData2D(TextureID { record->textureID }, static_cast<const uint8_t*>(record->textureData), 0, 0, 0,
            int32_t(record->width), int32_t(record->height), format);
    callback(kGfxPluginTextureUpdateEnd, record);
}

// Set as the submit hook, so it runs around the submission of a command buffer. The scratch buffer
// is flushed first, then the constant blocks are closed.
void GfxDeviceMetal::FlushFrameScratch(void* device)
{
    GfxDeviceMetal& self = *static_cast<GfxDeviceMetal*>(device);
    self.m_FrameScratch->Flush();
    self.m_ConstantBuffers->CloseBlocks();
}

// Makes the given surfaces the back buffer and the active targets, both to be cleared by the first
// pass, and only then moves the per-frame memory on to the new frame. No encoder is opened here.
void GfxDeviceMetal::BeginFrameInto(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    SetBackBufferColorDepthSurface(color, depth);
    RenderSurfaceMetal& backColor = *GetMetalBackBufferColor();
    RenderSurfaceMetal& backDepth = *GetMetalBackBufferDepth();
    backColor.loadAction = backDepth.loadAction = kGfxLoadActionClear;
    if (GetGraphicsCaps().metal[kMetalCapsDepthResolve])
        backColor.renderFlags = backDepth.renderFlags = 0;
    GfxRenderTargetSetup setup;
    setup.color[0] = &backColor;
    setup.depth = &backDepth;
    setup.colorCount = 1;
    setup.mipLevel = 0;
    // -1 stands for no cube face. PlaceAttachment reads the face only for cube surfaces, and there
    // clamps it to 0.
    setup.cubeFace = -1;
    setup.depthSlice = 0;
    setup.colorLoadAction[0] = kGfxLoadActionClear;
    setup.depthLoadAction = kGfxLoadActionClear;
    SetRenderTargets(setup);
    m_FrameScratch->NewFrame();
    m_TessellationScratch->NewFrame();
    m_ConstantBuffers->BeginFrame();
    ReleaseRetiredScratchBuffers(false);
    // Without force this does its work in every tenth frame only, so queued objects may outlive
    // their last use by several frames.
    RunDelayedReleases(false);
}

// Ends the pass, reports the statistics, waits for a free frame slot, submits, and then lets the
// shell end this frame and start the next. The main surface buffers are asked for after the
// shell's start call, so the next frame uses what the shell has at that point.
void GfxDeviceMetal::PresentFrame()
{
    MetalEncoderState& encoder = GetMetalEncoderState();
    encoder.EndRenderEncoder();

    VorelFrameStats stats = {};
    const DisplayFrameStats& timing = GetDisplayFrameStats();
    // The copy stops at the smaller of the two sizes, so neither structure is overrun if one of
    // them grows.
    std::memcpy(stats.displayTiming, &timing, std::min(sizeof(stats.displayTiming), sizeof(timing)));
    stats.drawCalls = m_FrameStats.drawCalls;
    stats.batches = m_FrameStats.batches;
    stats.triangles = m_FrameStats.triangles;
    stats.vertices = m_FrameStats.vertices;
    NotifyPresentFrameStats(stats);

    // Blocks while four submitted frames are still unfinished, which keeps the CPU from running
    // further ahead of the GPU.
    m_FrameSemaphore->WaitForSignal();
    if (const std::shared_ptr<MTLCommandBuffer>& commandBuffer = encoder.CommandBuffer())
    {
        // Errors are not inspected: a failed buffer still completes its frame.
        const uint32_t frame = MetalFrameIndex.load();
        // The handler captures copies of the frame number and of the shared pointer. By the time
        // it runs the global frame index may have moved on and the device may be gone.
        std::shared_ptr<CappedSemaphore> semaphore = m_FrameSemaphore;
        commandBuffer->AddCompletedHandler([frame, semaphore](MTLCommandBuffer&) {
            MetalCompletedFrameIndex.store(frame);
            semaphore->Signal(1);
        });
    }
    else
    {
        // Without a command buffer no handler will ever return the slot taken above, so it is
        // given back at once. Otherwise a few empty frames would use up all four slots and the
        // wait would block for good.
        m_FrameSemaphore->Signal(1);
    }
    // The submission has to follow AddCompletedHandler, because Metal accepts completion handlers
    // only before a command buffer is committed.
    encoder.SubmitCommandBuffer(kMetalSubmitNoWait);

    const MetalShellCalls& shell = GetMetalShellCalls();
    if (shell.endFrameRendering != nullptr)
        shell.endFrameRendering();
    if (shell.startFrameRendering != nullptr)
        shell.startFrameRendering();
    RenderSurfaceBase* color = shell.getMainSurfaceColorBuffer != nullptr ? shell.getMainSurfaceColorBuffer() : nullptr;
    RenderSurfaceBase* depth = shell.getMainSurfaceDepthBuffer != nullptr ? shell.getMainSurfaceDepthBuffer() : nullptr;
    BeginMetalFrame(color, depth);
}

void GfxDeviceMetal::FlushCommands()
{
    MetalEncoderState& encoder = GetMetalEncoderState();
    encoder.EndRenderEncoder();
    encoder.SubmitCommandBuffer(kMetalSubmitNoWait);
}

// Submits what has been recorded without waiting for the GPU, then opens a command buffer so that
// the work that follows has one to go into.
void GfxDeviceMetal::FinishRendering()
{
    FlushCommands();
    GetMetalEncoderState().OpenCommandBuffer();
}

// Keeps the object alive past its last use by the CPU. The entry carries the current frame index,
// which RunDelayedReleases compares with the last frame the GPU completed. Null is ignored.
void GfxDeviceMetal::ReleaseWhenGPUDone(std::shared_ptr<const MTLObject> object)
{
    if (object != nullptr)
        m_DelayedReleases.push_back({std::move(object), MetalFrameIndex.load()});
}

// Drops entries from frames older than the last completed one. In frame 20 with frame 17
// completed, an object queued in frame 12 goes and one queued in frame 17 stays, to be looked at
// again in frame 30. Force skips the ten-frame rhythm but not the comparison, so it frees nothing
// the GPU may still use.
void GfxDeviceMetal::RunDelayedReleases(bool force)
{
    if (!force && MetalFrameIndex.load() % 10 != 0)
        return;
    const uint32_t completed = MetalCompletedFrameIndex.load();
    std::erase_if(m_DelayedReleases, [completed](const DelayedRelease& entry) { return entry.frame < completed; });
}

// Makes the record only. The buffer has no storage until InitializeBuffer is called with it.
GfxBuffer* GfxDeviceMetal::CreateBuffer(const GfxBufferDesc& desc)
{
    BufferMetal* buffer = NewObjectWithLabel<BufferMetal>(kMemGfxDevice);
    buffer->desc = desc;
    return buffer;
}

void GfxDeviceMetal::InitializeBuffer(GfxBuffer* buffer, const void* data, uint32_t flags)
{
    (void)flags;
    BufferMetal* metal = AsMetal(buffer);
    if (metal == nullptr)
        return;
    // The id is taken out of the table and entered again near the end, so FindComputeBuffer does
    // not return the buffer while its storage is being replaced.
    if (metal->HasComputeUsage())
        m_ComputeBuffers.erase(metal->desc.bufferID);
    metal->InitializeStorage();
    // Storage is taken here for static buffers and for buffers without data. A dynamic buffer that
    // comes with data skips this step and goes straight to Upload.
    if (data == nullptr || !metal->isDynamic)
    {
        metal->scratch->Allocate(metal->StorageSize(), 1, &metal->storage);
        if (metal->storage.contents != nullptr)
            metal->storage.frame = MetalFrameIndex.load();
    }
    if (data != nullptr)
    {
        metal->Upload(data, 0);
        CountBufferUpload(*metal, metal->desc.size);
    }
    if (metal->HasComputeUsage())
    {
        SetBufferName(metal, FormatString("Compute_%d", metal->desc.bufferID).c_str());
        // Only the counter is cleared when data was given: the data must survive.
        if (metal->storage.contents != nullptr)
            std::memset(metal->storage.contents + metal->storage.offset, 0, data != nullptr ? metal->dataOffset : metal->StorageSize());
        m_ComputeBuffers[metal->desc.bufferID] = metal;
    }
    else if (data == nullptr && metal->storage.contents != nullptr)
    {
        // Other buffers without data start out as zeros too, since scratch memory may still hold
        // bytes of an earlier use. With data nothing is cleared, as Upload has just filled the
        // storage.
        std::memset(metal->storage.contents + metal->storage.offset, 0, metal->StorageSize());
    }
    RegisterBuffer(metal);
}

void GfxDeviceMetal::UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags)
{
    (void)flags;
    BufferMetal* metal = AsMetal(buffer);
    if (metal == nullptr)
        return;
    // Null data is still passed on to Upload, but it is not counted as uploaded bytes.
    metal->Upload(data, 0);
    if (data != nullptr)
        CountBufferUpload(*metal, metal->desc.size);
}

// Opens a range for writing and returns where to write, or null without a buffer. The caller
// closes it with EndBufferWrite.
void* GfxDeviceMetal::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    BufferMetal* metal = AsMetal(buffer);
    return metal != nullptr ? metal->BeginWrite(offset, size) : nullptr;
}

void GfxDeviceMetal::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    BufferMetal* metal = AsMetal(buffer);
    if (metal == nullptr)
        return;
    metal->EndWrite();
    // Counts the bytes the caller reports as written, which can be fewer than the size asked for
    // in BeginBufferWrite.
    CountBufferUpload(*metal, bytesWritten);
}

void GfxDeviceMetal::CountBufferUpload(const BufferMetal& buffer, uint64_t bytes)
{
    // Slot 1 counts index buffers and slot 0 buffers with another target.
    BufferUploadCount& count = m_BufferUploads[buffer.desc.target == GfxBufferDesc::kTargetIndex ? 1 : 0];
    count.count += 1;
    count.bytes += bytes;
}

// The record is constructed in place in a pool block; null is returned when the pool has no block
// to give. It must go back through DeleteAsyncReadbackData, not through delete.
GfxAsyncReadbackData* GfxDeviceMetal::CreateAsyncReadbackData()
{
    void* block = m_AsyncDataPool.AllocateBlock();
    return block != nullptr ? new (block) AsyncReadbackDataMetal() : nullptr;
}

void GfxDeviceMetal::DeleteAsyncReadbackData(GfxAsyncReadbackData* data)
{
    if (data == nullptr)
        return;
    // The destructor is called by hand because Free only takes the memory back. It has to run
    // first, while the block still belongs to the record.
    data->~GfxAsyncReadbackData();
    m_AsyncDataPool.Free(data);
}

void GfxDeviceMetal::DeleteBuffer(GfxBuffer* buffer)
{
    BufferMetal* metal = AsMetal(buffer);
    if (metal == nullptr)
        return;
    UnregisterBuffer(metal);
    auto registered = m_ComputeBuffers.find(metal->desc.bufferID);
    // The entry is erased only if it still points to this buffer. Another buffer may have been
    // registered under the same id since, and that one must stay findable.
    if (registered != m_ComputeBuffers.end() && registered->second == metal)
        m_ComputeBuffers.erase(registered);
    DeleteObjectWithLabel(metal, kMemGfxDevice);
}

void GfxDeviceMetal::SetBufferName(GfxBuffer* buffer, const char* name)
{
    BufferMetal* metal = AsMetal(buffer);
    if (metal == nullptr)
        return;
    metal->name = name != nullptr ? name : "";
    metal->ApplyLabel();
}

// Stamps the storage with the current frame before handing it out, because native code may use it
// in this frame. The pointer comes through the autorelease pool, so the caller does not own it and
// has to retain it to keep it longer.
void* GfxDeviceMetal::GetNativeBufferPointer(GfxBuffer* buffer)
{
    BufferMetal* metal = AsMetal(buffer);
    if (metal == nullptr)
        return nullptr;
    metal->storage.frame = MetalFrameIndex.load();
    return Autorelease(metal->storage.buffer).get();
}

BufferMetal* GfxDeviceMetal::FindComputeBuffer(uint32_t bufferId) const
{
    auto found = m_ComputeBuffers.find(bufferId);
    return found != m_ComputeBuffers.end() ? found->second : nullptr;
}

void GfxDeviceMetal::EndOfEncoder(void*)
{
    TexturesMetal::RefreshSharedNativeTextures();
}

namespace
{
// Format 0 and values outside the table give kTexFormatNone instead of reading past the table.
// IsSRGB below treats the same values as not sRGB.
TextureFormat TextureFormatOf(int32_t graphicsFormat)
{
    return graphicsFormat > 0 && graphicsFormat < kGraphicsFormatCount ? TextureFormat(GetTextureFormat(graphicsFormat)) : kTexFormatNone;
}

bool IsSRGB(int32_t graphicsFormat)
{
    return graphicsFormat > 0 && graphicsFormat < kGraphicsFormatCount && IsSRGBFormat(graphicsFormat);
}
}

// The engine passes one graphics format, while the Metal texture code wants a texture format and a
// separate sRGB flag. This and the other upload calls split it with the two helpers above.
void GfxDeviceMetal::UploadTexture2D(TextureID texture, int32_t dimension, const uint8_t* data, size_t, int32_t width, int32_t height, int32_t format,
    int32_t mipCount, uint32_t, int32_t)
{
    TexturesMetal::UploadTexture2D(texture, dimension, TextureFormatOf(format), data, width, height, mipCount, IsSRGB(format));
}

void GfxDeviceMetal::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t, int32_t mip, int32_t x, int32_t y, int32_t width,
    int32_t height, int32_t format)
{
    TexturesMetal::UploadTextureSubData2D(texture, data, mip, x, y, width, height, TextureFormatOf(format));
}

void GfxDeviceMetal::UploadTextureCube(TextureID texture, const uint8_t* data, size_t, int32_t faceDataSize, int32_t faceSize, int32_t format,
    int32_t mipCount, uint32_t)
{
    // A negative face size is raised to 0 before the cast, since it would turn into a huge size_t.
    // Cube faces are square, so the one face size serves as width and height.
    TexturesMetal::UploadTexture(texture, kMetalTextureDimCube, TextureFormatOf(format), data, size_t(std::max(faceDataSize, 0)), faceSize, faceSize, 1,
        mipCount, IsSRGB(format));
}

void GfxDeviceMetal::UploadTexture3D(TextureID texture, const uint8_t* data, size_t, int32_t width, int32_t height, int32_t depth, int32_t format,
    int32_t mipCount, uint32_t)
{
    TexturesMetal::UploadTexture(texture, kMetalTextureDim3D, TextureFormatOf(format), data, 0, width, height, depth, mipCount, IsSRGB(format));
}

void GfxDeviceMetal::UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t elementSize, int32_t width, int32_t height,
    int32_t elementCount, int32_t format, int32_t mipCount, uint32_t)
{
    TexturesMetal::UploadTexture(texture, kMetalTextureDim2DArray, TextureFormatOf(format), data, elementSize, width, height, elementCount, mipCount,
        IsSRGB(format));
}

void GfxDeviceMetal::UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t elementSize, int32_t width, int32_t cubeCount,
    int32_t format, int32_t mipCount, uint32_t)
{
    TexturesMetal::UploadTexture(texture, kMetalTextureDimCubeArray, TextureFormatOf(format), data, elementSize, width, width, cubeCount, mipCount,
        IsSRGB(format));
}

void GfxDeviceMetal::DeleteTexture(TextureID texture)
{
    TexturesMetal::DeleteTexture(texture);
}

void GfxDeviceMetal::RegisterNativeTexture(TextureID id, void* nativeTexture, int32_t)
{
    // Native code hands over a texture of this device; the entry keeps it alive from here on.
    MTLTexture* texture = static_cast<MTLTexture*>(nativeTexture);
    // weak_from_this gives an empty pointer when no shared_ptr owns the texture, where
    // shared_from_this would throw. In that case, as for a null argument, a null texture is
    // registered under the id.
    TexturesMetal::RegisterTexture(id, texture != nullptr ? texture->weak_from_this().lock() : nullptr);
}

void GfxDeviceMetal::UnregisterNativeTexture(TextureID id)
{
    TexturesMetal::DeleteTexture(id);
}

bool GfxDeviceMetal::CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t format)
{
    return surface != nullptr && RenderSurfaceMetal::CreateColorSurface(*static_cast<RenderSurfaceMetal*>(surface), format);
}

bool GfxDeviceMetal::CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t depthFormat)
{
    return surface != nullptr && RenderSurfaceMetal::CreateDepthSurface(*static_cast<RenderSurfaceMetal*>(surface), depthFormat);
}

void GfxDeviceMetal::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    if (surface != nullptr)
        RenderSurfaceMetal::Destroy(*static_cast<RenderSurfaceMetal*>(surface));
}

// The textures are released while the record still exists; the base class then frees the record.
// Null is allowed.
void GfxDeviceMetal::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    RenderSurfaceMetal::ReleaseTextures(*static_cast<RenderSurfaceMetal*>(surface));
    GfxDeviceMetalBase::DeallocRenderSurface(surface);
}

void GfxDeviceMetal::SetRenderSurfaceLoadFlags(RenderSurfaceBase* surface, uint32_t flags)
{
    RenderSurfaceMetal* metal = static_cast<RenderSurfaceMetal*>(surface);
    if (metal == nullptr)
        return;
    // A surface being rendered into cannot switch to its single-sample texture mid-way on devices
    // that cannot store and resolve at once.
    if ((flags & kSurfaceMetalRenderSingleSample) != 0 && !GetGraphicsCaps().metal[kMetalCapsStoreAndResolve] && metal->texture != nullptr)
    {
        // Compares textures and not records, because two surfaces can share one texture, as they
        // do after ResolveColorSurface.
        const auto rendersInto = [&](const RenderSurfaceBase* target) {
            return target != nullptr && static_cast<const RenderSurfaceMetal*>(target)->texture == metal->texture;
        };
        bool active = rendersInto(m_ActiveTargets.depth);
        for (int32_t index = 0; index < m_ActiveTargets.colorCount && index < kMaxColorRenderTargets; ++index)
            active = active || rendersInto(m_ActiveTargets.color[index]);
        // Only the single-sample bit is removed; the other flags are still set. For example 0x6
        // becomes 0x2.
        if (active)
            flags &= ~uint32_t(kSurfaceMetalRenderSingleSample);
    }
    RenderSurfaceMetal::SetRenderFlags(*metal, flags);
}

// Records the bindings first and then flushes the stage once for all of them. With a null array
// nothing is recorded, but the flush still happens.
void GfxDeviceMetal::SetTextures(int32_t shaderStage, int32_t count, const GfxTextureParam* textures)
{
    for (int32_t index = 0; index < count && textures != nullptr; ++index)
        m_TextureBindings->SetTexture(shaderStage, textures[index].textureIndex, textures[index].samplerIndex, textures[index].textureID);
    m_TextureBindings->FlushStage(shaderStage, shaderStage, GetMetalEncoderState().RenderEncoder().get(), false);
}

void GfxDeviceMetal::SetTextureParams(TextureID texture, const GfxTextureSamplingParams& params)
{
    TexturesMetal::SetTextureParams(texture, params);
}

// Copies no pixels: the destination takes over the source's resolve texture, or its plain texture
// when there is none. Both surfaces then share that texture, so later rendering into it shows in
// both. The destination's id is registered again, or lookups by id would still find its old
// texture.
void GfxDeviceMetal::ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    if (source == nullptr || destination == nullptr)
        return;
    RenderSurfaceMetal& from = *static_cast<RenderSurfaceMetal*>(source);
    RenderSurfaceMetal& to = *static_cast<RenderSurfaceMetal*>(destination);
    to.texture = from.secondTexture != nullptr ? from.secondTexture : from.texture;
    if (to.textureID.IsValid() && to.texture != nullptr)
        TexturesMetal::RegisterTexture(to.textureID, to.texture);
}

// Metal allows one open encoder per command buffer, so the render encoder has to end before a blit
// encoder can be used. The caller checks for null and calls EndEncoding when done. Drawing after a
// blit needs a new pass.
std::shared_ptr<MTLBlitCommandEncoder> GfxDeviceMetal::BeginBlit()
{
    MetalEncoderState& state = GetMetalEncoderState();
    state.EndRenderEncoder();
    return state.GetBlitEncoder();
}

// Copies from the depth surface that is active at the time of the call; the first argument is not
// used. The targets therefore have to be unchanged since the depth was rendered.
void GfxDeviceMetal::ResolveDepthSurface(RenderSurfaceBase*, RenderSurfaceBase* destination)
{
    const RenderSurfaceMetal* active = static_cast<const RenderSurfaceMetal*>(GetActiveRenderDepthSurface());
    RenderSurfaceMetal* to = static_cast<RenderSurfaceMetal*>(destination);
    if (active == nullptr || active->texture == nullptr || to == nullptr || to->texture == nullptr)
        return;
    const std::shared_ptr<MTLTexture>& depth = active->texture;
    // The copy covers the whole source at its own size, so a smaller destination could not hold
    // it. A larger one is filled from its top left corner.
    if (to->texture->Width() < depth->Width() || to->texture->Height() < depth->Height())
        return;
    std::shared_ptr<MTLBlitCommandEncoder> blit = BeginBlit();
    if (blit == nullptr)
        return;
    blit->CopyFromTexture(depth, 0, 0, MTLRegion::Make2D(0, 0, depth->Width(), depth->Height()), to->texture, 0, 0, 0, 0, 0);
    blit->EndEncoding();
}

void GfxDeviceMetal::GenerateRenderSurfaceMips(RenderSurfaceBase* surface)
{
    RenderSurfaceMetal* metal = static_cast<RenderSurfaceMetal*>(surface);
    // Metal generates mipmaps only for textures with more than one level, so surfaces without the
    // mip chain flag are left alone.
    if (metal == nullptr || (metal->flags & kSurfaceMetalMipChain) == 0 || metal->texture == nullptr)
        return;
    std::shared_ptr<MTLBlitCommandEncoder> blit = BeginBlit();
    if (blit == nullptr)
        return;
    blit->GenerateMipmaps(metal->texture);
    blit->EndEncoding();
}

// Marks the contents as not needed. Load action 2 makes a later pass skip loading them and store
// action 3 skips storing them. The active targets are changed as well, because BeforeEndOfEncoder
// reads their store actions when the open pass ends on devices that defer that choice.
void GfxDeviceMetal::DiscardContents(RenderSurfaceBase*& surface)
{
    if (surface == nullptr)
        return;
    surface->loadAction = 2;
    GfxRenderTargetSetup& targets = m_ActiveTargets;
    for (int32_t index = 0; index < targets.colorCount && index < kMaxColorRenderTargets; ++index)
    {
        if (targets.color[index] == surface)
            targets.colorStoreAction[index] = 3;
    }
    if (targets.depth == surface)
        targets.depthStoreAction = 3;
}

namespace
{
bool DeviceHas(MetalCapsFlag flag)
{
    return GetGraphicsCaps().metal[flag];
}

// Values other than 1 and 2 load the old contents, so an unknown action never loses an image.
uint32_t LoadActionFor(uint8_t engineLoadAction)
{
    switch (engineLoadAction)
    {
        case 1:
            return MTLLoadActionClear;
        case 2:
            return MTLLoadActionDontCare;
        default:
            return MTLLoadActionLoad;
    }
}

// Level, slice and depth plane of an attachment of the set-up.
void PlaceAttachment(MTLRenderPassAttachmentDescriptor& attachment, const RenderSurfaceBase& surface, const GfxRenderTargetSetup& setup)
{
    const uint64_t levels = attachment.texture->MipmapLevelCount();
    // The level is clamped into the texture's chain: with 4 levels, level 5 becomes 3 and level -1
    // becomes 0. The attachment must already have its texture, whose level count is read just
    // above.
    attachment.level = uint64_t(std::clamp<int64_t>(setup.mipLevel, 0, int64_t(levels) - 1));
    attachment.slice = attachment.depthPlane = 0;
    // Array surfaces (5 and 6) choose their layer by slice, volumes (3) by depth plane and cubes
    // (4) by face. A 2D surface keeps 0 for both, whatever the set-up says.
    if (surface.dimension == 5 || surface.dimension == 6)
        attachment.slice = uint64_t(std::max(setup.depthSlice, 0));
    else if (surface.dimension == 3)
        attachment.depthPlane = uint64_t(std::max(setup.depthSlice, 0));
    else if (surface.dimension == 4)
        attachment.slice = uint64_t(std::clamp(setup.cubeFace, 0, 5));
}

// The full size of a colour surface at a set-up's mip level, the level clamped into the surface's
// texture as PlaceAttachment clamps it (into the chain the size allows while there is no texture),
// so that a level outside the chain shifts by no more than the chain is long.
RectInt FullTargetRect(const RenderSurfaceBase* color, int32_t mipLevel)
{
    if (color == nullptr)
        return RectInt{};
    const MTLTexture* texture = static_cast<const RenderSurfaceMetal*>(color)->texture.get();
    const int32_t levels = texture != nullptr ? int32_t(texture->MipmapLevelCount()) : CalculateMipMapCount3D(color->width, color->height, 1);
    const int32_t level = std::clamp(mipLevel, 0, std::max(levels, 1) - 1);
    // An 8 by 4 surface has 4 levels. At level 3 the shifts give 1 and 0, and the lower limit of 1
    // makes the rect 1 by 1.
    return RectInt{0, 0, std::max(1, color->width >> level), std::max(1, color->height >> level)};
}

// Load and store actions take no part in the comparison, so two set-ups that differ only in those
// count as the same targets.
bool SameTargets(const GfxRenderTargetSetup& a, const GfxRenderTargetSetup& b)
{
    return std::equal(std::begin(a.color), std::end(a.color), std::begin(b.color)) && a.depth == b.depth && a.colorCount == b.colorCount &&
        a.mipLevel == b.mipLevel && a.cubeFace == b.cubeFace && a.depthSlice == b.depthSlice;
}
}

// The pointer leads to a member that the next pass overwrites and EndRenderPass resets, so it
// should not be kept beyond the current pass.
const MTLRenderPassDescriptor* GfxDeviceMetal::GetOpenPassDescriptor() const
{
    return GetMetalEncoderState().PassOpen() ? &m_PassDescriptor : nullptr;
}

void GfxDeviceMetal::SetRenderTargetsImpl(const GfxRenderTargetSetup& setup)
{
    // Setting the same targets again keeps the open pass and its contents. BeginRenderPassImpl
    // calls SetRenderTargetsMetal directly and so starts anew even on the same targets.
    if (SameTargets(setup, m_ActiveTargets))
        return;
    SetRenderTargetsMetal(setup);
}

void GfxDeviceMetal::SetRenderTargetsMetal(const GfxRenderTargetSetup& setup)
{
    // Has to run before m_ActiveTargets is overwritten, as it compares the old targets with the
    // new ones.
    if (DeviceHas(kMetalCapsNotFamily3))
        RenderSurfaceMetal::ClearSwitchedRenderFlags(m_ActiveTargets.color, m_ActiveTargets.colorCount, m_ActiveTargets.depth, setup.color, setup.depth, false);
    // The old pass ends while m_ActiveTargets still names its surfaces; the store actions and the
    // mip generation depend on them. The call leaves the back buffer as target, which the next
    // line replaces.
    EndRenderPass(false);
    m_ActiveTargets = setup;
    const RectInt full = FullTargetRect(setup.color[0], setup.mipLevel);
    m_Viewport = m_AppliedViewport = full;
    m_ScissorRect = full;
    // The pending clear values belong to the old targets. A caller with values of its own, such as
    // BeginRenderPassImpl, has to set them after this call.
    std::memset(m_ClearColors, 0, sizeof(m_ClearColors));
    m_ClearDepth = 0.0f;
    m_ClearStencil = 0;
}

// Opens the pass without clear flags, so each attachment follows the load action of its set-up,
// and the pending clear values apply where that action is a clear. It does nothing while a pass is
// open.
void GfxDeviceMetal::EnsureRenderPass()
{
    if (!GetMetalEncoderState().PassOpen())
        BeginRenderPass(0, ColorRGBAf(0, 0, 0, 0), 0.0f, 0);
}

// Builds a pass descriptor from the active targets and opens an encoder for it. Flags 1, 2 and 4
// clear colour, depth and stencil; a part that is not flagged uses its load action and the pending
// clear value. If no encoder can be had, the function returns with the device's pass state
// unchanged.
void GfxDeviceMetal::BeginRenderPass(uint32_t clearFlags, const ColorRGBAf& clearColor, float depth, uint32_t stencil)
{
    // A reference, not a copy: the depth store action changed further down has to stay in
    // m_ActiveTargets, where BeforeEndOfEncoder reads it.
    GfxRenderTargetSetup& setup = m_ActiveTargets;
    const bool deferred = DeviceHas(kMetalCapsDeferredStoreActions);
    const bool storeAndResolve = DeviceHas(kMetalCapsStoreAndResolve);
    MTLRenderPassDescriptor descriptor;
    for (int32_t index = 0; index < setup.colorCount && index < kMaxColorRenderTargets; ++index)
    {
        RenderSurfaceMetal* surface = static_cast<RenderSurfaceMetal*>(setup.color[index]);
        if (surface == nullptr)
            continue;
        // The first pass into the display's surface takes its drawable, once a frame.
        AcquireDisplayDrawable(*surface);
        if (surface->texture == nullptr)
            continue;
        // The attachment index equals the target index, so a missing surface leaves a gap and the
        // colours after it keep their place.
        MTLRenderPassColorAttachmentDescriptor& attachment = descriptor.colorAttachments[index];
        attachment.texture = surface->texture;
        if (surface->samples > 1 && (surface->flags & kSurfaceMetalNoDepthResolve) == 0)
        {
            const MetalTextureEntry* entry = TexturesMetal::GetEntry(surface->textureID);
            // The resolve texture registered under the surface's id comes first; the surface's own
            // one is used when the entry has none.
            attachment.resolveTexture = entry != nullptr && entry->resolvedTexture != nullptr ? entry->resolvedTexture : surface->secondTexture;
        }
        if ((surface->renderFlags & kSurfaceMetalRenderSingleSample) != 0 && !storeAndResolve && attachment.resolveTexture != nullptr)
        {
            // For the single-sample request the pass renders straight into the resolve texture. It
            // then has nothing to resolve, so the resolve attachment must be emptied.
            attachment.texture = attachment.resolveTexture;
            attachment.resolveTexture.reset();
        }
        PlaceAttachment(attachment, *surface, setup);
        const bool clear = (clearFlags & 1) != 0;
        const float* colour = clear ? &clearColor.r : m_ClearColors[index];
        for (int channel = 0; channel < 4; ++channel)
            attachment.clearColor[channel] = colour[channel];
        attachment.loadAction = clear ? uint32_t(MTLLoadActionClear) : LoadActionFor(setup.colorLoadAction[index]);
        // Where the device can defer the choice, the store action is left unknown and
        // BeforeEndOfEncoder settles it at the end of the pass. A DiscardContents during the pass
        // can then still take effect.
        attachment.storeAction = deferred ? uint32_t(MTLStoreActionUnknown)
                                          : StoreActionFor(setup.colorStoreAction[index], surface->renderFlags, attachment.resolveTexture != nullptr);
    }

    RenderSurfaceMetal* depthSurface = static_cast<RenderSurfaceMetal*>(setup.depth);
    if (depthSurface != nullptr)
    {
        const bool singleSample = (depthSurface->renderFlags & kSurfaceMetalRenderSingleSample) != 0 && !storeAndResolve;
        if (depthSurface->samples > 1)
        {
            // The single-sample depth texture is made when first needed, in the format the surface
            // was last given, or in the device's default when it has none.
            if (singleSample && depthSurface->depthCompanion == nullptr)
                RenderSurfaceMetal::CreateDepthCompanions(*depthSurface, depthSurface->depthFormat != 0 ? int32_t(depthSurface->depthFormat) : m_DepthResolveDefault);
            // Multisampled depth is never stored.
            depthSurface->storeAction = 3;
            setup.depthStoreAction = 3;
        }
        const uint32_t depthStore = setup.depthStoreAction == 3 ? uint32_t(MTLStoreActionDontCare) : uint32_t(MTLStoreActionStore);
        if (depthSurface->texture != nullptr)
        {
            MTLRenderPassDepthAttachmentDescriptor& attachment = descriptor.depthAttachment;
            attachment.texture = singleSample && depthSurface->depthCompanion != nullptr ? depthSurface->depthCompanion : depthSurface->texture;
            PlaceAttachment(attachment, *depthSurface, setup);
            // A clear to depth 1 is stored as 0, and the pending value 0 that
            // SetRenderTargetsMetal leaves is stored as 1.
            const bool clear = (clearFlags & 2) != 0;
            // Depth runs reversed: the engine's depth d is stored as 1 - d.
            attachment.clearDepth = 1.0 - double(clear ? depth : m_ClearDepth);
            attachment.loadAction = clear ? uint32_t(MTLLoadActionClear) : LoadActionFor(setup.depthLoadAction);
            attachment.storeAction = depthStore;
            // Depth is resolved when there is a companion to resolve into, the surface was not
            // asked to be single-sampled, and the device has depth resolve but not store and
            // resolve.
            if (depthSurface->depthCompanion != nullptr && !singleSample && (depthSurface->renderFlags & kSurfaceMetalRenderSingleSample) == 0 &&
                DeviceHas(kMetalCapsDepthResolve) && !storeAndResolve)
            {
                attachment.storeAction = MTLStoreActionMultisampleResolve;
                attachment.resolveTexture = depthSurface->depthCompanion;
            }
            // This replaces a resolve action set just above, but the resolve texture stays in the
            // attachment. BeforeEndOfEncoder recognises by it that the depth has to be resolved.
            if (deferred)
                attachment.storeAction = MTLStoreActionUnknown;
        }
        // The stencil is a texture of its own here, so a depth-only surface gets no stencil
        // attachment. It shares the depth's load and store actions but is never resolved.
        if (depthSurface->secondTexture != nullptr)
        {
            MTLRenderPassStencilAttachmentDescriptor& attachment = descriptor.stencilAttachment;
            attachment.texture = singleSample && depthSurface->stencilCompanion != nullptr ? depthSurface->stencilCompanion : depthSurface->secondTexture;
            PlaceAttachment(attachment, *depthSurface, setup);
            const bool clear = (clearFlags & 4) != 0;
            attachment.clearStencil = clear ? stencil : m_ClearStencil;
            attachment.loadAction = clear ? uint32_t(MTLLoadActionClear) : LoadActionFor(setup.depthLoadAction);
            attachment.storeAction = deferred ? uint32_t(MTLStoreActionUnknown) : depthStore;
        }
    }

    MetalEncoderState& state = GetMetalEncoderState();
    state.OpenCommandBuffer();
    // A compute encoder left open would keep the command buffer from opening a render encoder.
    state.EndComputeEncoder();
    if (state.CommandBuffer() == nullptr)
        return;
    std::shared_ptr<MTLRenderCommandEncoder> encoder = state.CommandBuffer()->RenderCommandEncoder(descriptor);
    if (encoder == nullptr)
        return;
    m_PassDescriptor = descriptor;
    state.SetRenderEncoder(encoder);
    // The id stands for the combination of attachment formats of this pass.
    m_FormatSetId = m_FormatSets.GetId(MetalFormatSetRegistry::FormatsOf(descriptor, setup.colorCount));
    // A new Metal encoder starts with default state and remembers nothing of the last one. The
    // cached state is therefore marked invalid, and textures and viewport are applied again.
    InvalidateState();
    m_TextureBindings->ApplyAllToRenderEncoder(encoder.get());
    encoder->SetViewport(m_AppliedViewport.x, m_AppliedViewport.y, m_AppliedViewport.width, m_AppliedViewport.height, 0.0, 1.0);
}

// Settles store actions that BeginRenderPass left unknown; Metal requires this before the encoder
// ends. It does nothing on devices that do not defer them.
void GfxDeviceMetal::BeforeEndOfEncoder(void* device, MTLRenderCommandEncoder& encoder)
{
    GfxDeviceMetal& self = *static_cast<GfxDeviceMetal*>(device);
    if (!DeviceHas(kMetalCapsDeferredStoreActions))
        return;
    const GfxRenderTargetSetup& setup = self.m_ActiveTargets;
    const MTLRenderPassDescriptor& pass = encoder.PassDescriptor();
    for (uint64_t index = 0; index < MTLRenderPassDescriptor::kMaxColorAttachments; ++index)
    {
        const MTLRenderPassColorAttachmentDescriptor& attachment = pass.colorAttachments[index];
        if (attachment.texture == nullptr || attachment.storeAction != MTLStoreActionUnknown)
            continue;
        // An attachment beyond the set-up's colour count has no surface to ask, so its render
        // flags count as 0.
        const RenderSurfaceMetal* surface = int32_t(index) < setup.colorCount ? static_cast<const RenderSurfaceMetal*>(setup.color[index]) : nullptr;
        encoder.SetColorStoreAction(StoreActionFor(setup.colorStoreAction[index], surface != nullptr ? surface->renderFlags : 0, attachment.resolveTexture != nullptr),
            index);
    }
    const bool keepDepth = setup.depthStoreAction != 3;
    if (pass.depthAttachment.texture != nullptr && pass.depthAttachment.storeAction == MTLStoreActionUnknown)
    {
        // The resolve texture is tested before keepDepth. Multisampled depth has store action 3,
        // so with the tests swapped it would be thrown away and never resolved.
        encoder.SetDepthStoreAction(pass.depthAttachment.resolveTexture != nullptr ? uint32_t(MTLStoreActionMultisampleResolve)
                                    : keepDepth                                   ? uint32_t(MTLStoreActionStore)
                                                                                  : uint32_t(MTLStoreActionDontCare));
    }
    if (pass.stencilAttachment.texture != nullptr && pass.stencilAttachment.storeAction == MTLStoreActionUnknown)
        encoder.SetStencilStoreAction(keepDepth ? uint32_t(MTLStoreActionStore) : uint32_t(MTLStoreActionDontCare));
}

// Without an open pass it returns at once and leaves the targets alone, even when keepTargets is
// false. Otherwise it ends the encoder, brings the automatic mip chains up to date and goes back
// to the back buffer unless the targets are to be kept.
void GfxDeviceMetal::EndRenderPass(bool keepTargets)
{
    MetalEncoderState& state = GetMetalEncoderState();
    if (!state.PassOpen())
        return;
    // The targets must not change before this call, because the hook that settles the store
    // actions reads them as the encoder ends.
    state.EndRenderEncoder();
    m_PassDescriptor = MTLRenderPassDescriptor();
    // Surfaces that keep their mip chain up to date get it generated after each pass.
    for (int32_t index = 0; index < m_ActiveTargets.colorCount && index < kMaxColorRenderTargets; ++index)
    {
        RenderSurfaceMetal* surface = static_cast<RenderSurfaceMetal*>(m_ActiveTargets.color[index]);
        // Both bits are needed, 0x2 and 0x80, which makes 0x82 together. A surface with only 0x2
        // has mips but waits for GenerateRenderSurfaceMips.
        if (surface != nullptr && surface->texture != nullptr && (surface->flags & (kSurfaceMetalMipChain | kSurfaceMetalAutoMips)) == (kSurfaceMetalMipChain | kSurfaceMetalAutoMips))
        {
            std::shared_ptr<MTLBlitCommandEncoder> blit = BeginBlit();
            if (blit != nullptr)
            {
                blit->GenerateMipmaps(surface->texture);
                blit->EndEncoding();
            }
        }
    }
    if (!keepTargets)
    {
        m_ActiveTargets.color[0] = GetMetalBackBufferColor();
        m_ActiveTargets.depth = GetMetalBackBufferDepth();
        m_ActiveTargets.colorCount = 1;
        m_ActiveTargets.mipLevel = 0;
    }
    // The viewport and scissor return to the full size of the targets now active, so a smaller
    // viewport does not carry over into the next pass.
    m_Viewport = m_ScissorRect = m_AppliedViewport = FullTargetRect(m_ActiveTargets.color[0], m_ActiveTargets.mipLevel);
}

void GfxDeviceMetal::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil)
{
    // Without an open pass the clear rides on the next pass's load actions. Inside a pass it is
    // drawn as a quad over the viewport, which clears depth to the far plane and stencil to 0
    // whatever the arguments say.
    if (!GetMetalEncoderState().PassOpen())
        BeginRenderPass(clearFlags, color, depth, stencil);
    else
        DrawClearQuad(clearFlags, color);
}

// The holder object is made once, while Create is called each time. When it returns false,
// DrawClearQuad leaves without having touched any state.
bool GfxDeviceMetal::CreateMetalClearShaders()
{
    if (m_ClearShaders == nullptr)
        m_ClearShaders = NewObjectWithLabel<MetalClearShaders>(kMemGfxDevice);
    return m_ClearShaders->Create();
}

// Clears inside an open pass by drawing, since load actions take effect only when a pass begins.
// The flags choose what the quad writes: colour through the write mask, depth through the depth
// write and stencil through the pass operation.
void GfxDeviceMetal::DrawClearQuad(uint32_t clearFlags, const ColorRGBAf& color)
{
    if (!CreateMetalClearShaders())
        return;
    // Everything the quad changes is saved here and put back in reverse order after it.
    const MetalConstantBufferManager::SavedContents savedContents = m_ConstantBuffers->SaveContents();
    GpuProgram* savedPrograms[kShaderStageCount];
    GpuProgramParameters* savedParameters[kShaderStageCount];
    std::copy(std::begin(m_Programs), std::end(m_Programs), savedPrograms);
    std::copy(std::begin(m_Parameters), std::end(m_Parameters), savedParameters);
    const DeviceBlendState* savedBlend = m_BlendState;
    const DeviceRasterState* savedRaster = m_RasterState;
    const DeviceDepthState* savedDepth = m_DepthState;
    const DeviceStencilState* savedStencil = m_StencilState;
    const int32_t savedStencilRef = m_StencilRef;
    const bool savedWireframe = m_Wireframe;
    {
        // Lives in this inner block so that the matrices are put back at its closing brace, before
        // the states and programs that follow it.
        DeviceMatricesState savedMatrices(*this);

        SetShadersThreadable(m_ClearShaders->vertexProgram.get(), &m_ClearShaders->vertexParameters, nullptr);
        if (m_ClearShaders->fragmentProgram != nullptr)
            SetShadersThreadable(m_ClearShaders->fragmentProgram.get(), &m_ClearShaders->fragmentParameters, nullptr);
        BlendStateDesc blend;
        // 15 enables all four channels and 0 none, so a clear of depth or stencil alone draws the
        // same quad without touching the colours.
        blend.targets[0].writeMask = (clearFlags & kGfxClearColor) != 0 ? 15 : 0;
        SetBlendState(CreateBlendState(blend));
        DepthStateDesc depth;
        depth.depthFunc = 8;  // always
        depth.depthWrite = (clearFlags & kGfxClearDepth) != 0 ? 1 : 0;
        SetDepthState(CreateDepthState(depth));
        StencilStateDesc stencil;
        stencil.stencilEnable = 1;
        stencil.front.passOp = stencil.back.passOp = (clearFlags & kGfxClearStencil) != 0 ? 1 : 0;  // zero, else keep
        SetStencilState(CreateStencilState(stencil), 0);
        // Culling off: the quad clears whatever the winding flips are.
        RasterStateDesc raster;
        raster.cullMode = 0;
        SetRasterState(CreateRasterState(raster));
        // In wireframe mode only the edges of the quad would be drawn and the inside would stay
        // uncleared.
        SetWireframe(false);
        // The far distance of 100 belongs to the -100 in the vertices below. If one changes
        // without the other, the quad no longer lies on the far plane and clears depth to another
        // value.
        SetOrthoProjectionUnitSquare(*this, -1.0f, 100.0f);

        // The unit square at the far plane, carrying the clear colour.
        const float corners[4][2] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
        ImmediateBegin(kPrimitiveQuads, (1u << kVertexChannelPosition) | (1u << kVertexChannelColor));
        for (const float* corner : corners)
        {
            // The colour is given before each vertex because a vertex takes the colour that is
            // current when it is added.
            ImmediateColor(color.r, color.g, color.b, color.a);
            ImmediateVertex(corner[0], corner[1], -100.0f);
        }
        ImmediateEnd();
        SetWireframe(savedWireframe);
    }
    SetRasterState(savedRaster);
    SetStencilState(savedStencil, savedStencilRef);
    SetDepthState(savedDepth);
    SetBlendState(savedBlend);
    BeginProgramSet();
    for (int32_t stage = 1; stage < kShaderStageCount; ++stage)
        if (savedPrograms[stage] != nullptr)
            SetShadersThreadable(savedPrograms[stage], savedParameters[stage], nullptr);
    m_ConstantBuffers->RestoreContents(savedContents);
}

// Keeps the rect as asked for in m_Viewport and the one flipped for the target in
// m_AppliedViewport. Without an open pass nothing is sent to Metal; BeginRenderPass applies the
// flipped rect when it opens the encoder.
void GfxDeviceMetal::SetViewport(const RectInt& rect)
{
    m_Viewport = rect;
    RectInt flipped = rect;
    FlipRectForRenderSurface(m_ActiveTargets.color[0], flipped);
    m_AppliedViewport = flipped;
    if (const std::shared_ptr<MTLRenderCommandEncoder>& encoder = GetMetalEncoderState().RenderEncoder())
        encoder->SetViewport(flipped.x, flipped.y, flipped.width, flipped.height, 0.0, 1.0);
}

namespace
{
// A texture with more than one sample gets a suffix: the name "Main" gives "Main MSAA", and its
// resolve texture then becomes "Main MSAA resolved".
void LabelTexture(const std::shared_ptr<MTLTexture>& texture, const char* name)
{
    if (texture != nullptr)
        texture->SetLabel(std::string(name) + (texture->SampleCount() > 1 ? " MSAA" : ""));
}

void LabelResolved(const std::shared_ptr<MTLTexture>& resolve, const std::shared_ptr<MTLTexture>& from)
{
    if (resolve != nullptr && from != nullptr)
        resolve->SetLabel(from->Label() + " resolved");
}
}

void GfxDeviceMetal::SetTextureName(TextureID texture, const char* name)
{
    MetalTextureEntry* entry = TexturesMetal::GetEntry(texture);
    if (entry == nullptr || name == nullptr)
        return;
    // The texture has to be labelled before its resolve texture, whose label is built from it.
    LabelTexture(entry->texture, name);
    LabelResolved(entry->resolvedTexture, entry->texture);
}

void GfxDeviceMetal::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    RenderSurfaceMetal* metal = static_cast<RenderSurfaceMetal*>(surface);
    if (metal == nullptr || name == nullptr || RenderSurfaceMetal::IsPlaceholder(*metal))
        return;
    LabelTexture(metal->texture, name);
    // In a colour surface secondTexture is the resolve texture, so it is labelled after the first
    // and the work ends there. In a depth surface it is the stencil texture, which takes the name
    // itself.
    if (metal->colorSurface)
    {
        LabelResolved(metal->secondTexture, metal->texture);
        return;
    }
    LabelTexture(metal->secondTexture, name);
    LabelResolved(metal->depthCompanion, metal->texture);
    LabelResolved(metal->stencilCompanion, metal->secondTexture);
}

// Turns a render pass description into a target set-up and pending clear values, then applies the
// first subpass. The encoder is not opened here: the load actions and clear values wait for
// BeginRenderPass.
void GfxDeviceMetal::BeginRenderPassImpl(const RenderPassSetup& setup)
{
    GfxRenderTargetSetup targets;
    float clearColors[kMaxColorRenderTargets][4] = {};
    float clearDepth = 0.0f;
    uint32_t clearStencil = 0;
    for (size_t index = 0; index < setup.attachments.size(); ++index)
    {
        const RenderPassSetup::Attachment& attachment = setup.attachments[index];
        if (int32_t(index) == setup.depthAttachment)
        {
            targets.depth = attachment.surface;
            targets.depthLoadAction = uint8_t(attachment.loadAction);
            targets.depthStoreAction = uint8_t(attachment.storeAction);
            clearDepth = attachment.GetClearDepth();
            clearStencil = attachment.GetClearStencil();
            continue;
        }
        // Colour attachments beyond the limit are left out, but the loop goes on, because the
        // depth attachment may still follow.
        if (targets.colorCount >= kMaxColorRenderTargets)
            continue;
        // Colour slots are packed without the depth attachment. With colour, depth, colour and
        // depthAttachment 1, the two colours get slots 0 and 1.
        const int32_t color = targets.colorCount++;
        targets.color[color] = attachment.surface;
        targets.colorLoadAction[color] = uint8_t(attachment.loadAction);
        targets.colorStoreAction[color] = uint8_t(attachment.storeAction);
        const float* channels = &attachment.clearColor.r;
        std::copy(channels, channels + 4, clearColors[color]);
    }
    if (!setup.attachments.empty())
    {
        // Mip level, cube face and slice are taken from the first attachment and hold for the
        // whole set-up.
        targets.mipLevel = setup.attachments[0].GetMipLevel();
        targets.cubeFace = setup.attachments[0].GetCubeFace();
        targets.depthSlice = setup.attachments[0].GetDepthSlice();
    }
    // Only the address is kept, so the caller's set-up has to stay alive until EndRenderPassImpl.
    // NextSubPassImpl reads it for each subpass.
    m_RenderPass = &setup;
    SetRenderTargetsMetal(targets);
    // Copied after SetRenderTargetsMetal, which sets the pending clear values to zero.
    std::memcpy(m_ClearColors, clearColors, sizeof(m_ClearColors));
    m_ClearDepth = clearDepth;
    m_ClearStencil = clearStencil;
    NextSubPassImpl();
}

// Packs the subpass's inputs and outputs into two words of eight 4-bit slots, entry 0 in the
// highest bits. Entries the subpass does not name map to themselves. With depth at index 1,
// outputs {2, 0} become slots 1 and 0 and give 0x10234567. Outside a pass, or for a subpass index
// out of range, the words stay as they are.
void GfxDeviceMetal::NextSubPassImpl()
{
    const int32_t current = GetCurrentSubPass();
    if (m_RenderPass == nullptr || current < 0 || current >= int32_t(m_RenderPass->subPasses.size()))
        return;
    const RenderPassSetup::SubPass& subPass = m_RenderPass->subPasses[current];
    const int32_t depthIndex = m_RenderPass->depthAttachment;
    // Attachment indices count the depth attachment; the colour slots do not.
    const auto slotOf = [depthIndex](int32_t attachment) { return depthIndex >= 0 && attachment > depthIndex ? attachment - 1 : attachment; };
    uint32_t output = 0;
    uint32_t input = 0;
    for (int32_t entry = 0; entry < 8; ++entry)
    {
        const int32_t outputSlot = entry < int32_t(subPass.colors.size()) ? slotOf(subPass.colors[entry]) : entry;
        int32_t inputSlot = entry;
        // Slot 7 stands for the depth attachment as an input, so the input list {1} with depth at
        // index 1 gives 0x71234567.
        if (entry < int32_t(subPass.inputs.size()))
            inputSlot = subPass.inputs[entry] == depthIndex ? 7 : slotOf(subPass.inputs[entry]);
        output |= uint32_t(outputSlot & 0xF) << (28 - 4 * entry);
        input |= uint32_t(inputSlot & 0xF) << (28 - 4 * entry);
    }
    m_FramebufferFetchRemap[0] = input;
    m_FramebufferFetchRemap[1] = output;
}

void GfxDeviceMetal::EndRenderPassImpl()
{
    m_RenderPass = nullptr;
    // 0x01234567 maps each slot to itself, so drawing outside a render pass is not remapped.
    m_FramebufferFetchRemap[0] = m_FramebufferFetchRemap[1] = 0x01234567;
}
