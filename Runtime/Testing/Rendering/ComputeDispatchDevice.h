/*
 * Records compute work as text, and sets up and tears down the graphics device around it. The
 * overrides of ComputeDispatchDevice format their arguments with Text and Hex, and Note appends
 * the finished line to calls. Handles are counters cast to pointers, which Number turns back into
 * the figures seen in the notes, so no program is ever built or run. ScopedDispatchDevice
 * publishes such a device directly or behind a client with a worker thread. Its End must run
 * before its own calls list is read, since the notes are copied there during teardown.
 */
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/Rendering/ScopedGraphicsCaps.h"

// A null device that notes, one line each, every compute-buffer and dispatch call with what it
// was given. Programs, constant buffers and compute-buffer ids are small numbers counted from 1
// in creation order, so runs that made the same objects note alike whichever thread called.
// Buffers and their ids are made on the calling thread even behind a render thread, so notes
// are taken under a lock.
class ComputeDispatchDevice : public GfxDeviceNull
{
public:
    ComputeDispatchDevice() : GfxDeviceNull(false) {}

    uint32_t CreateComputeBufferID() override
    {
        // The counter rises before Note takes its lock, so ids must be asked for by one thread at
        // a time. Freeing an id merely notes it, and the number is not handed out again.
        Note(Text("CreateComputeBufferID %u", ++m_BufferIDs));
        return m_BufferIDs;
    }
    void FreeComputeBufferID(uint32_t id) override { Note(Text("FreeComputeBufferID %u", id)); }
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override
    {
        // The id in the description is what identifies the buffer from here on: later notes read
        // it from buffer->desc.
        Note(Text("CreateBuffer size %u stride %u flags %x id %u", desc.size, desc.stride, desc.flags, desc.bufferID));
        return GfxDeviceNull::CreateBuffer(desc);
    }
    void InitializeBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override
    {
        Note(Text("InitializeBuffer %u %s %u", buffer->desc.bufferID, data != nullptr ? "data" : "null", flags));
        GfxDeviceNull::InitializeBuffer(buffer, data, flags);
    }
    void DeleteBuffer(GfxBuffer* buffer) override
    {
        // Noted first, because the id is read from the buffer that the base call then deletes.
        Note(Text("DeleteBuffer %u", buffer->desc.bufferID));
        GfxDeviceNull::DeleteBuffer(buffer);
    }
    void SetComputeBufferData(GfxBuffer* buffer, const void* data, size_t size, size_t offset) override
    {
        // Writes size, then offset, then the bytes: four bytes 01 00 00 00 at offset 8 of buffer 1
        // give "SetComputeBufferData 1 4 8 01000000". The hex is joined on outside Text, whose
        // line length is limited. The base is not called.
        Note(Text("SetComputeBufferData %u %zu %zu ", buffer->desc.bufferID, size, offset) + Hex(data, size));
    }
    void SetComputeBufferCounterValue(GfxBuffer* buffer, uint32_t value) override { Note(Text("SetComputeBufferCounterValue %u %u", buffer->desc.bufferID, value)); }
    void CopyComputeBufferCount(GfxBuffer* source, GfxBuffer* destination, uint32_t offset) override
    {
        Note(Text("CopyComputeBufferCount %u %u %u", source->desc.bufferID, destination->desc.bufferID, offset));
    }

    ComputeProgramHandle CreateComputeProgram(const uint8_t*, size_t, const char* name) override
    {
        // The handle is the program's number and must not be dereferenced. Counting from 1 keeps
        // the first handle distinct from null. The program bytes are ignored.
        Note(Text("CreateComputeProgram %d %s", ++m_Programs, name != nullptr ? name : "null"));
        return reinterpret_cast<ComputeProgramHandle>(uintptr_t(m_Programs));
    }
    void DestroyComputeProgram(ComputeProgramHandle& program) override
    {
        // The number is noted before the handle is cleared. As the handle is a reference, the
        // caller's own variable becomes null; a handle that was already null is noted as 0.
        Note(Text("DestroyComputeProgram %zu", Number(program)));
        program = nullptr;
    }
    void CreateComputeConstantBuffers(int32_t count, const uint32_t* sizes, ComputeBufferHandle* out) override
    {
        std::string line = "CreateComputeConstantBuffers";
        for (int32_t i = 0; i < count; ++i)
        {
            // Numbers continue across calls: a request for two buffers yields handles 1 and 2, and
            // the next request for one yields 3. The out array must have room for count handles.
            line += Text(" %u", sizes[i]);
            out[i] = reinterpret_cast<ComputeBufferHandle>(uintptr_t(++m_ConstantBuffers));
        }
        Note(line);
    }
    void DestroyComputeConstantBuffers(int32_t count, ComputeBufferHandle* buffers) override
    {
        std::string line = "DestroyComputeConstantBuffers";
        for (int32_t i = 0; i < count; ++i)
        {
            line += Text(" %zu", Number(buffers[i]));
            buffers[i] = nullptr;
        }
        Note(line);
    }
    void SetComputeUniform(ComputeProgramHandle& program, const ComputeParameterDesc& parameter, size_t size, const void* data) override
    {
        Note(Text("SetComputeUniform %zu %d %zu ", Number(program), parameter.nameId, size) + Hex(data, size));
    }
    // Each dirty buffer's bytes follow the bind points.
    void UpdateComputeConstantBuffers(int32_t count, ComputeBufferHandle* buffers, uint32_t dirtyMask, const void* data, const uint32_t* sizes,
        const uint32_t* offsets, const int32_t* bindPoints) override
    {
        std::string line = Text("UpdateComputeConstantBuffers %d %x", count, dirtyMask);
        // All the buffers are listed as number@bind point, whether dirty or not.
        for (int32_t i = 0; i < count; ++i)
            line += Text(" %zu@%d", Number(buffers[i]), bindPoints[i]);
        for (int32_t i = 0; i < count; ++i)
        {
            // Bit i of the mask belongs to buffer i. With two buffers of 16 bytes at offsets 0 and
            // 16 and a mask of 2, just the bytes from 16 to 31 are printed. The shift limits count
            // to 32.
            if ((dirtyMask & (1u << i)) != 0)
                line += " " + Hex(static_cast<const uint8_t*>(data) + offsets[i], sizes[i]);
        }
        Note(line);
    }
    void UpdateComputeResources(const ComputeResourceBindings& b) override
    {
        // The four section words are written even when a section is empty, so a line always has
        // the same shape. Without bindings it reads "UpdateComputeResources textures samplers
        // buffers random-writes".
        std::string line = "UpdateComputeResources textures";
        for (int32_t i = 0; i < b.textureCount; ++i)
            line += Text(" %u/%d@%d,%d", b.textureIDs[i].m_ID, b.textureDimensions[i], b.textureUnits[i], b.samplerUnits[i]);
        line += " samplers";
        for (int32_t i = 0; i < b.inlineSamplerCount; ++i)
            line += Text(" %x@%d", b.inlineSamplerValues[i], b.inlineSamplerUnits[i]);
        line += " buffers";
        for (int32_t i = 0; i < b.bufferCount; ++i)
            line += Text(" %zu@%d,%d", Number(b.bufferHandles[i]), b.bufferUnits[i], b.bufferCounterUnits[i]);
        line += " random-writes";
        // A random-write entry shows a buffer number and a texture id side by side, with 0 for a
        // null buffer handle. Its unit is in hexadecimal, unlike the texture and buffer units
        // above, so 16 appears as 10.
        for (int32_t i = 0; i < b.randomWriteCount; ++i)
            line += Text(" %zu/%u/%d@%x,%d", Number(b.randomWriteBufferHandles[i]), b.randomWriteTextureIDs[i].m_ID, b.randomWriteTextureDimensions[i],
                b.randomWriteUnits[i], b.randomWriteCounterUnits[i]);
        Note(line);
    }
    void PrepareComputeDispatch(ComputeProgramHandle& program) override { Note(Text("PrepareComputeDispatch %zu", Number(program))); }
    void DispatchComputeProgram(ComputeProgramHandle& program, uint32_t x, uint32_t y, uint32_t z) override
    {
        Note(Text("DispatchComputeProgram %zu %u %u %u", Number(program), x, y, z));
    }
    void DispatchComputeProgramIndirect(ComputeProgramHandle& program, uint32_t id, uint32_t offset) override
    {
        // Notes the argument buffer's id and the offset into it; the group counts stored there are
        // not looked up.
        Note(Text("DispatchComputeProgramIndirect %zu %u %u", Number(program), id, offset));
    }

    // The noted lines that start with the prefix.
    std::vector<std::string> CallsStartingWith(const char* prefix) const
    {
        // Matches at the start of the line and keeps call order. "DispatchComputeProgram" also
        // finds the indirect dispatches; a trailing space in the prefix excludes them. No lock is
        // taken, so the device must be idle.
        std::vector<std::string> found;
        for (const std::string& line : calls)
        {
            if (line.rfind(prefix, 0) == 0)
                found.push_back(line);
        }
        return found;
    }

    std::vector<std::string> calls;

private:
    template<class... Args>
    static std::string Text(const char* format, Args... args)
    {
        // Holds 255 characters and the terminator; snprintf cuts longer text. Lists and byte dumps
        // are therefore assembled from several short calls.
        char line[256];
        snprintf(line, sizeof(line), format, args...);
        return line;
    }
    static std::string Hex(const void* data, size_t size)
    {
        std::string text;
        // Null data and a size of 0 both end up as "-", so the field is never blank in a note.
        for (size_t i = 0; data != nullptr && i < size; ++i)
            text += Text("%02x", static_cast<const uint8_t*>(data)[i]);
        return text.empty() ? "-" : text;
    }
    static size_t Number(const void* handle) { return size_t(reinterpret_cast<uintptr_t>(handle)); }
    void Note(const std::string& line)
    {
        // Lines are complete before they get here, so the lock is held just for the append. It
        // keeps lines from different threads whole, but does not fix their order between threads.
        std::lock_guard<std::mutex> lock(m_NotesMutex);
        calls.push_back(line);
    }

    std::mutex m_NotesMutex;
    uint32_t m_BufferIDs = 0;
    int32_t m_Programs = 0;
    int32_t m_ConstantBuffers = 0;
};

// Makes a ComputeDispatchDevice (or a device derived from it) the real device, current itself
// (direct mode) or behind a threaded client with its render thread (mode 2), with compute in the
// capabilities and the global shader properties, for the scope. End keeps the device's notes in
// `calls`, read by the main thread once the render thread has been joined.
template<class Device>
class ScopedDispatchDevice
{
public:
    // Device must be default-constructible and have a calls list. The member caps is declared
    // first, so it is constructed before the device and before the compute flag is set below.
    explicit ScopedDispatchDevice(bool threaded) : real(NewObjectWithLabel<Device>(kMemGfxDevice))
    {
        GetGraphicsCaps().shaderCapabilities |= kShaderCapabilityCompute;
        if (threaded)
        {
            client = NewObjectWithLabel<GfxDeviceClient>(kMemGfxDevice, true);
            // The client gets its real device before the worker thread starts, so the thread does
            // not begin without one.
            client->SetRealDevice(real);
            client->GetWorker()->StartThread();
        }
        // In direct mode both arguments are the same device. The cast gives the two arms of the
        // conditional a common type, as the client and Device pointers do not convert to each
        // other.
        PublishGfxDevice(client != nullptr ? static_cast<GfxDevice*>(client) : real, real);
        // Made when absent and left in place by End, so later scopes find it and skip this step.
        if (GetGlobalShaderPassContext() == nullptr)
            InitializeGlobalShaderPassContext();
    }
    ~ScopedDispatchDevice() { End(); }
    ScopedDispatchDevice(const ScopedDispatchDevice&) = delete;
    ScopedDispatchDevice& operator=(const ScopedDispatchDevice&) = delete;

    // Destroys the current device (the client joins its render thread), then the real one.
    void End()
    {
        // A null real device means End has already run, which lets a test call it early and the
        // destructor call it again.
        if (real == nullptr)
            return;
        // In direct mode the real device is the one destroyed below, so its notes are copied
        // first; anything noted during that destruction is not in the copy.
        if (client == nullptr)
            calls = real->calls;
        DestroyGfxDevice();
        if (client != nullptr)
        {
            // The render thread has finished here, so the list is complete and can be read without
            // the lock. The real device outlived the client, so the global pointer is cleared
            // before it is deleted.
            calls = real->calls;
            SetRealGfxDevice(nullptr);
            DeleteObjectWithLabel(real, kMemGfxDevice);
        }
        client = nullptr;
        real = nullptr;
    }

    ScopedCaps caps;
    // Owned by the scope until End, and null afterwards, as is client. The client is also null
    // throughout in direct mode.
    Device* real;
    GfxDeviceClient* client = nullptr;
    // Empty until End fills it; before that, the notes are in real->calls.
    std::vector<std::string> calls;
};
using ScopedComputeDispatchDevice = ScopedDispatchDevice<ComputeDispatchDevice>;
