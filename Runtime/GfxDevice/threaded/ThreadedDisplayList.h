#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Core/ThreadSharedObject.h"
#include "Runtime/GfxDevice/Programs/GpuProgramParameters.h"

class GfxCommandReader;
class GfxCommandWriter;
class GfxDeviceClient;
class ShaderPropertySheet;
struct BuiltinShaderParamValues;

// What fetching one float, vector or matrix patch did: the elements it holds and how many of
// them came from the source (the rest are the kind's neutral value).
struct PatchFetchResult
{
    uint32_t elements;
    uint32_t copied;
};

// Copies the source elements of one float, vector or matrix patch to destination, which has
// room for patch.elements elements of elementSize bytes; fills nothing. A built-in name reads
// the built-in block, a name to look up again or a null sheet reads nothing.
PatchFetchResult FetchPatchValues(const ValuePatch& patch, uint8_t* destination, ValuePatchKind kind, uint32_t elementSize,
    const BuiltinShaderParamValues& builtins, const ShaderPropertySheet* properties);
// The kind wrappers: the fetch, then the elements not copied become 0.0 (floats, vectors) or
// identity matrices.
void FetchFloatPatch(const ValuePatch& patch, uint8_t* destination, const BuiltinShaderParamValues& builtins, const ShaderPropertySheet* properties);
void FetchVectorPatch(const ValuePatch& patch, uint8_t* destination, const BuiltinShaderParamValues& builtins, const ShaderPropertySheet* properties);
void FetchMatrixPatch(const ValuePatch& patch, uint8_t* destination, const BuiltinShaderParamValues& builtins, const ShaderPropertySheet* properties);
// One 16-byte texture binding; a texture the sheet lacks binds handle 0.
void FetchTexturePatch(const ValuePatch& patch, uint8_t* destination, const BuiltinShaderParamValues& builtins, const ShaderPropertySheet* properties);
// One 32-bit buffer handle; 0 for a name the sheet lacks.
void FetchBufferPatch(const ValuePatch& patch, uint8_t* destination, const ShaderPropertySheet* properties);

// A recorded piece of the command stream that can be performed again: on the render thread
// when one exists, else on the calling thread. Made by GfxDeviceClient::EndRecording with one
// reference; every threaded call holds another until the render thread has replayed it. Each
// call fetches the values its patches name again and writes them over the recorded ones.
class ThreadedDisplayList : public ThreadSharedObject<ThreadedDisplayList>
{
public:
    ThreadedDisplayList();

    // Copies the recorded bytes, which end with the end-of-list command, and the patches made
    // while recording them. Patches whose values would not fit inside the bytes are dropped.
    void Init(const void* bytes, size_t size, const ValuePatchLists& patches);

    // Performs the list once through the current device, which must be the threaded client.
    // properties may be null when no patch reads the sheet: it then acts as an empty sheet.
    virtual void Call(const ShaderPropertySheet* properties);
    void CallOn(GfxDeviceClient& client, const ShaderPropertySheet* properties = nullptr);

    // Writer side of a call: per kind with patches one item of the fetched values.
    void WritePatchValues(GfxCommandWriter& writer, const ShaderPropertySheet* properties, const BuiltinShaderParamValues& builtins) const;
    // The same items holding the values as recorded, for the first performance of a recording.
    void WriteRecordedValues(GfxCommandWriter& writer) const;
    // Reader side (render thread): copies the items the writer sent over the recorded bytes.
    void ReadPatchValues(GfxCommandReader& reader);
    // Without a render thread: fetches every patch straight into the recorded bytes.
    void PatchInPlace(const ShaderPropertySheet* properties, const BuiltinShaderParamValues& builtins);

    bool HasPatches() const;
    const dynamic_array<uint8_t>& GetRecordedBytes() const { return m_RecordedBytes; }
    const ValuePatchLists& GetPatches() const { return m_Patches; }

    bool shadersSet = false;                       // the recording bound shaders
    bool stageActive[6] = {};                      // per stage, as the recording left it
    int32_t stencilRef = 0;                        // the last stencil reference recorded

private:
    // Bytes of one kind's item: its total times the element size.
    size_t ItemSize(int32_t kind) const;
    // Per kind with patches one item; fill(kind, patch, destination) writes each patch's values.
    template<class Fill>
    void WriteItems(GfxCommandWriter& writer, Fill&& fill) const;

    dynamic_array<uint8_t> m_RecordedBytes;
    ValuePatchLists m_Patches;
};
