/*
 * Turns device calls into text that tests can compare. Overrides format their arguments into a
 * line that Log appends to log, with objects shown by the names Named gave them at creation and
 * Name looks up again. Memory contents are reduced to a digest by Bytes, so a changed byte shows
 * up without printing the data. Some overrides also run the GfxDeviceNull version, notably where
 * buffers or surfaces must really exist; others end at the log. The name tables are guarded by a
 * mutex, but log itself is not, so logged calls must come from one thread at a time.
 */
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Strings/StringUtility.h"

// A null device that logs every call that changes what is drawn, one line each with its
// arguments, and names the objects it made by creation order of their kind ("blend#0",
// "surface#1", "buffer#2"), so that logs of runs that made the same objects compare equal line
// by line. Queries and ownership hand-overs stay out of the log; the hand-overs are counted.
// Buffers are made on the calling thread even while a render thread owns the device, so their
// creation is named under a lock and not logged.
class CallLogDevice : public GfxDeviceNull
{
public:
    CallLogDevice() : GfxDeviceNull(false)
    {
        // The back buffers are never allocated through this device, so two member records stand in
        // for them. Only the first is marked as a color surface.
        m_BackColorRecord.backBuffer = m_BackColorRecord.colorSurface = true;
        m_BackDepthRecord.backBuffer = true;
        // The base pointers refer to the member records, which lets Name recognise them by address
        // and print "backColor" and "backDepth" instead of a numbered surface.
        m_BackBufferColor = &m_BackColorRecord;
        m_BackBufferDepth = &m_BackDepthRecord;
    }
    // The records are members, so they are gone by the time the base destructor runs; clearing the
    // pointers here keeps the base from seeing dangling addresses.
    ~CallLogDevice() override { m_BackBufferColor = m_BackBufferDepth = nullptr; }

    // The base makes the object and Named then numbers and logs it: the first blend state gives
    // the line "Create blend#0", the second "Create blend#1". Each kind counts separately, so an
    // extra depth state does not shift the blend numbers.
    const DeviceBlendState* CreateBlendState(const BlendStateDesc& desc) override { return Named(GfxDeviceNull::CreateBlendState(desc), "blend"); }
    const DeviceDepthState* CreateDepthState(const DepthStateDesc& desc) override { return Named(GfxDeviceNull::CreateDepthState(desc), "depth"); }
    const DeviceStencilState* CreateStencilState(const StencilStateDesc& desc) override { return Named(GfxDeviceNull::CreateStencilState(desc), "stencil"); }
    const DeviceRasterState* CreateRasterState(const RasterStateDesc& desc) override { return Named(GfxDeviceNull::CreateRasterState(desc), "raster"); }
    // The state setters stop at the log and do not reach the base. A null state is written as
    // "null", and one that was not created through this device as "unknown".
    void SetBlendState(const DeviceBlendState* state) override { Log("SetBlendState " + Name(state)); }
    void SetDepthState(const DeviceDepthState* state) override { Log("SetDepthState " + Name(state)); }
    void SetRasterState(const DeviceRasterState* state) override { Log("SetRasterState " + Name(state)); }
    void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) override { Log(Format("SetStencilState %s %d", Name(state).c_str(), stencilRef)); }
    void SetWireframe(bool enable) override { Log(Format("SetWireframe %d", enable)); }
    void SetCullModeOverride(int32_t mode) override { Log(Format("SetCullModeOverride %d", mode)); }
    // Matrix calls go on to the base before they are logged. The values are printed with %g, six
    // significant digits, so 1.0000001 and 1 give the same line.
    void SetWorldMatrix(const Matrix4x4f& m) override { GfxDeviceNull::SetWorldMatrix(m); Log("SetWorldMatrix " + Floats(m.m_Data, 16)); }
    void SetViewMatrix(const Matrix4x4f& m) override { GfxDeviceNull::SetViewMatrix(m); Log("SetViewMatrix " + Floats(m.m_Data, 16)); }
    void SetProjectionMatrix(const Matrix4x4f& m) override { GfxDeviceNull::SetProjectionMatrix(m); Log("SetProjectionMatrix " + Floats(m.m_Data, 16)); }
    void UpdateViewProjectionMatrix() override { GfxDeviceNull::UpdateViewProjectionMatrix(); Log("UpdateViewProjectionMatrix"); }
    void SetViewport(const RectInt& r) override { GfxDeviceNull::SetViewport(r); Log(Format("SetViewport %d %d %d %d", r.x, r.y, r.width, r.height)); }
    void SetScissorRect(const RectInt& r) override { GfxDeviceNull::SetScissorRect(r); Log(Format("SetScissorRect %d %d %d %d", r.x, r.y, r.width, r.height)); }
    void DisableScissor() override { GfxDeviceNull::DisableScissor(); Log("DisableScissor"); }
    void SetTextures(int32_t stage, int32_t count, const GfxTextureParam* textures) override
    {
        // Pairs of texture index and texture id follow the stage: stage 0 with texture 5 at index
        // 0 and texture 7 at index 1 gives "SetTextures 0 0:5 1:7". A count of 0 leaves just the
        // stage.
        std::string line = Format("SetTextures %d", stage);
        for (int32_t i = 0; i < count; ++i)
            line += Format(" %d:%u", textures[i].textureIndex, textures[i].textureID.m_ID);
        Log(line);
    }
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override
    {
        // The sheet is serialized into a temporary blob of exactly the size it reports, and the
        // digest of that blob stands for all its values. Two sheets with equal counts but
        // different blobs therefore log differently.
        std::vector<uint8_t> blob(properties.GetBlobSize());
        properties.WriteBlob(blob.data());
        Log(Format("SetShaderPropertiesCopied %d %s", properties.GetPropertyCount(), Bytes(blob.data(), blob.size()).c_str()));
    }
    void SetTextureParams(TextureID texture, const GfxTextureSamplingParams& params) override { Log(Format("SetTextureParams %u %d %d", texture.m_ID, params.filter, params.anisotropy)); }
    void SetConstantBufferData(uint64_t key, const void* data, size_t size) override
    {
        // The key is in hexadecimal. Null data keeps its size in the line but has "-" for a
        // digest: key 0x1f with null and size 64 gives "SetConstantBufferData 1f null 64 -".
        Log(Format("SetConstantBufferData %llx %s %zu %s", (unsigned long long)key, data != nullptr ? "data" : "null", size, Bytes(data, size).c_str()));
    }
    // Passes false so that creation does not touch log, which has no lock of its own and may be in
    // use by the render thread at that moment. The name is still assigned, so later lines can
    // refer to the buffer.
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override { return Named(GfxDeviceNull::CreateBuffer(desc), "buffer", false); }
    void InitializeBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override
    {
        // The digest covers the buffer's whole described size, so non-null data must hold at least
        // desc.size bytes. Null data is hashed as size 0 and prints "-".
        GfxDeviceNull::InitializeBuffer(buffer, data, flags);
        Log(Format("InitializeBuffer %s %u %s", Name(buffer).c_str(), flags, Bytes(data, data != nullptr ? buffer->desc.size : 0).c_str()));
    }
    void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override
    {
        GfxDeviceNull::UpdateBuffer(buffer, data, flags);
        Log(Format("UpdateBuffer %s %u %s", Name(buffer).c_str(), flags, Bytes(data, data != nullptr ? buffer->desc.size : 0).c_str()));
    }
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override
    {
        // EndBufferWrite is told how many bytes were written but not where, so the offset is kept
        // here. There is one offset for the whole device: a second begin before the matching end
        // would replace it.
        m_WriteOffset = offset;
        return GfxDeviceNull::BeginBufferWrite(buffer, offset, size);
    }
    void EndBufferWrite(GfxBuffer* buffer, size_t bytes) override
    {
        // Reads the written bytes back from the buffer's own storage, starting at the remembered
        // offset. This relies on BeginBufferWrite having been called for the same buffer just
        // before.
        Log(Format("EndBufferWrite %s %zu %s", Name(buffer).c_str(), m_WriteOffset, Bytes(GetBufferData(buffer) + m_WriteOffset, bytes).c_str()));
    }
    // The name is logged before the base deletes the buffer. Its entry stays in m_Names, and a
    // later named object at the same address overwrites it.
    void DeleteBuffer(GfxBuffer* buffer) override { Log("DeleteBuffer " + Name(buffer)); GfxDeviceNull::DeleteBuffer(buffer); }
    void DrawBuffers(GfxBuffer* indexBuffer, int32_t indexSize, const VertexStreamSource* streams, int32_t streamCount,
        const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration*) override
    {
        // The line grows in three parts: index buffer and index size, then the vertex streams,
        // then the ranges. Buffer contents are hashed at the time of the draw, so a draw after
        // different updates differs even when its arguments are equal.
        std::string line = Format("DrawBuffers %s %d", Name(indexBuffer).c_str(), indexSize);
        // Buffers that dynamic geometry lends for one draw have no name; their bytes tell them apart.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 reports a false overlap when a literal is joined to a temporary string
        if (indexBuffer != nullptr)
            line += " " + Bytes(GetBufferData(indexBuffer), indexBuffer->desc.size);
#pragma GCC diagnostic pop
        for (int32_t i = 0; i < streamCount; ++i)
        {
            // A stream is written as name/stride followed by its digest, such as "buffer#1/32" for
            // a stride of 32. An absent buffer is "null" with no digest.
            line += Format(" %s/%u", Name(streams[i].buffer).c_str(), streams[i].stride);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 reports a false overlap when a literal is joined to a temporary string
            if (streams[i].buffer != nullptr)
                line += " " + Bytes(GetBufferData(streams[i].buffer), streams[i].buffer->desc.size);
#pragma GCC diagnostic pop
        }
        // Ranges read as [topology, first index byte, index count, vertex count]; a quad of
        // topology 0 from the start of the index buffer is "[0 0 6 4]".
        for (int32_t i = 0; i < rangeCount; ++i)
            line += Format(" [%d %d %d %d]", ranges[i].topology, ranges[i].firstIndexByte, ranges[i].indexCount, ranges[i].vertexCount);
        Log(line);
    }
    void DrawNullGeometry(int32_t topology, int32_t vertexCount, int32_t instanceCount) override { Log(Format("DrawNullGeometry %d %d %d", topology, vertexCount, instanceCount)); }
    void Clear(uint32_t flags, const ColorRGBAf& c, float depth, uint32_t stencil) override { Log(Format("Clear %u %g %g %g %g %g %u", flags, c.r, c.g, c.b, c.a, depth, stencil)); }
    // Color and depth surfaces share one kind and so one sequence: a color surface followed by a
    // depth surface become surface#0 and surface#1.
    RenderSurfaceBase* AllocRenderSurface(bool color) override { return Named(GfxDeviceNull::AllocRenderSurface(color), "surface"); }
    void DeallocRenderSurface(RenderSurfaceBase* surface) override { Log("DeallocRenderSurface " + Name(surface)); GfxDeviceNull::DeallocRenderSurface(surface); }
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* s, int32_t format) override
    {
        // The attempt is logged before the result is decided, so a creation that failSurfaces
        // makes fail still leaves its line.
        Log(Format("CreateColorRenderSurfacePlatform %s %dx%d %d client=%d", Name(s).c_str(), s->width, s->height, format, s->isClientRecord));
        return !failSurfaces;
    }
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* s, int32_t format) override
    {
        Log(Format("CreateDepthRenderSurfacePlatform %s %dx%d %d", Name(s).c_str(), s->width, s->height, format));
        return !failSurfaces;
    }
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* s) override { Log("DestroyRenderSurfacePlatform " + Name(s)); }
    void SetRenderTargetsImpl(const GfxRenderTargetSetup& setup) override
    {
        // The base takes the setup first. Targets are then listed in slot order with depth last,
        // for example "SetRenderTargets 1 surface#0 depth surface#1".
        GfxDeviceNull::SetRenderTargetsImpl(setup);
        std::string line = Format("SetRenderTargets %d", setup.colorCount);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 reports a false overlap when a literal is joined to a temporary string
        for (int32_t i = 0; i < setup.colorCount; ++i)
            line += " " + Name(setup.color[i]);
#pragma GCC diagnostic pop
        Log(line + " depth " + Name(setup.depth));
    }
    void UploadTexture2D(TextureID texture, int32_t, const uint8_t* data, size_t size, int32_t width, int32_t height, int32_t format, int32_t mipCount,
        uint32_t flags, int32_t) override
    {
        Log(Format("UploadTexture2D %u %dx%d %d %d %u %s", texture.m_ID, width, height, format, mipCount, flags, Bytes(data, size).c_str()));
    }
    void DeleteTexture(TextureID texture) override { Log(Format("DeleteTexture %u", texture.m_ID)); }
    void BeginFrame() override { GfxDeviceNull::BeginFrame(); Log("BeginFrame"); }
    void EndFrame() override { GfxDeviceNull::EndFrame(); Log("EndFrame"); }
    void PresentFrame() override { Log("PresentFrame"); }
    void FinishRendering() override { Log("FinishRendering"); }
    bool ReadScreenPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgba32) override
    {
        Log(Format("ReadScreenPixels %d %d %d %d", x, y, width, height));
        // Just the first byte of the caller's buffer is written, as a mark that the call arrived;
        // the remaining bytes keep what they held. The buffer must have room for at least that
        // byte.
        rgba32[0] = 77;
        return true;
    }
    // Hand-overs are counted in atomics, so threads can change and read the counts without a lock.
    void AcquireThreadOwnership() override { ++acquired; }
    void ReleaseThreadOwnership() override { ++released; }

    // Lines in call order. Read or clear it only while no other thread can be calling the device.
    std::vector<std::string> log;
    std::atomic<int> acquired = 0;
    std::atomic<int> released = 0;
    // Set to make both platform surface creations report failure, for testing how callers recover.
    bool failSurfaces = false;

private:
    // The formatted text is copied into a std::string before the temporary that FormatString
    // returned goes away. Class-type strings must be passed as c_str().
    template<class... Args>
    static std::string Format(const char* format, Args... args) { return FormatString(format, args...).c_str(); }
    static std::string Floats(const float* values, int32_t count)
    {
        std::string text;
        for (int32_t i = 0; i < count; ++i)
            text += Format("%g ", values[i]);
        return text;
    }
    // A short digest that still tells contents apart.
    static std::string Bytes(const void* data, size_t size)
    {
        // Null gives "-", while an empty but non-null block gives "0:" and the unchanged start
        // value, so the two remain distinct in the log.
        if (data == nullptr)
            return "-";
        uint64_t hash = 1469598103934665603ull;
        // Each byte is mixed in before the multiplication, which makes the result depend on byte
        // order as well as on values. The size is printed beside the hash.
        for (size_t i = 0; i < size; ++i)
            hash = (hash ^ static_cast<const uint8_t*>(data)[i]) * 1099511628211ull;
        return Format("%zu:%016llx", size, (unsigned long long)hash);
    }
    // Numbers an object, remembers its name by address and returns it unchanged, so creation
    // overrides can wrap the base call in one expression.
    template<class T>
    T* Named(T* object, const char* kind, bool logged = true)
    {
        std::lock_guard<std::mutex> lock(m_NamesMutex);
        // A kind seen for the first time starts at 0 in the map, and the count rises after use, so
        // numbering begins at #0. Numbers are not given back on deletion.
        const std::string name = Format("%s#%d", kind, m_KindCounts[kind]++);
        m_Names[object] = name;
        if (logged)
            Log("Create " + name);
        return object;
    }
    std::string Name(const void* object)
    {
        // The mutex is not recursive, so Name must not be called while Named holds it. The back
        // buffers are tested before the table because they were never given names there.
        std::lock_guard<std::mutex> lock(m_NamesMutex);
        if (object == nullptr)
            return "null";
        if (object == m_BackBufferColor)
            return "backColor";
        if (object == m_BackBufferDepth)
            return "backDepth";
        auto found = m_Names.find(object);
        return found != m_Names.end() ? found->second : "unknown";
    }
    void Log(const std::string& line) { log.push_back(line); }

    RenderSurfaceBase m_BackColorRecord;
    RenderSurfaceBase m_BackDepthRecord;
    std::mutex m_NamesMutex;
    // Keyed by address, not owning: an entry says which name was last given to that address, not
    // that the object is still alive.
    std::map<const void*, std::string> m_Names;
    std::map<std::string, int32_t> m_KindCounts;
    size_t m_WriteOffset = 0;
};
