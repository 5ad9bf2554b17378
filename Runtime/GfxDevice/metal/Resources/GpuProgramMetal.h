#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/Programs/GpuProgram.h"
#include "Runtime/GfxDevice/metal/State/MetalPipeline.h"
#include "Runtime/GfxDevice/metal/State/MetalStateCache.h"

class GfxDeviceMetal;
class MetalConstantBufferManager;
class MTLDevice;
class MTLFunction;
class MTLLibrary;
class MTLRenderPipelineState;

// The first bytes of a Metal program blob: little-endian words.
struct MetalProgramHeader
{
    enum : uint32_t { kMagic = 0xF00DCAFE };

    uint32_t magic = kMagic;
    uint32_t nameOffset = 36;        // of the NUL-terminated entry-point name
    uint32_t version = 2;
    uint32_t sourceOffset = 0;       // the source runs to the end of the blob
    uint32_t tessPartitionMode = 0;
    uint32_t tessOutputWindingOrder = 0;
    uint32_t tessMaxFactor = 0;      // 0: not given
    uint32_t tessPatchesPerGroup = 0;
    uint32_t stageInputBufferIndex = 0;  // from version 2
};
static_assert(sizeof(MetalProgramHeader) == 36);

// A Metal vertex or fragment program: Metal source compiled at run time, one entry function per
// output-remap key (the key of the pass it renders in). The device's owner thread only.
class GpuProgramMetal : public GpuProgram
{
public:
    // Never null. An empty blob, or one whose source offset is not inside it, gives a program
    // without function; a blob too short for its header, or whose entry name lies outside it or
    // lacks its NUL, gives one flagged unsupported, with an error. `owner` says whose program it
    // is in messages (as "shader 'Name' pass 'Pass'"); may be null.
    static GpuProgramMetal* Create(int32_t type, const dynamic_array<uint8_t>& blob, const char* owner = nullptr);
    // The program for the type's stage (23 vertex, else fragment) compiled with the identity key;
    // unsupported when no entry function came out.
    void CreateFromSource(int32_t type, const char* entryName, const char* source, size_t length);
    // Stage 1 vertex, any other fragment; the unsupported flag is left alone. True when the entry
    // function came out.
    bool CreateFromSourceForStage(int32_t stage, const char* source, size_t length, const char* entryName);

    ~GpuProgramMetal() override;

    // The entry function compiled with the key (cached), or null. A source that does not compile
    // is logged once per program, as one error line naming its owner and the compiler's messages.
    std::shared_ptr<MTLFunction> GetFunction(uint64_t remapKey);
    // Null when the source does not compile; the compiler's messages and the source are printed
    // whenever it has any, also with a library (warnings). On the current Metal device unless one
    // is given.
    static std::shared_ptr<MTLLibrary> CompileLibrary(const char* source, size_t length, uint64_t remapKey, MTLDevice* device = nullptr);
    // Null, with a message, when the library lacks the function.
    static std::shared_ptr<MTLFunction> GetEntryPointFunction(const MTLLibrary& library, const char* name);
    const std::shared_ptr<MTLFunction>& GetPatchKernel() const { return m_PatchKernel; }
    // On the key's vertex program: the pipeline state for the key in a pass of the formats, made
    // on the first request; a failure is kept as null and not retried.
    const std::shared_ptr<MTLRenderPipelineState>& GetPipelineState(const metal::PipeKey& key, const MetalAttachmentFormatSet& formats);
    uint32_t GetPipelineStateCount() const { return m_PipelineCache.GetCount(); }

    // Writes the value blob's constant-buffer values into the manager's buffers (converted to the
    // parameters' types) and binds its textures and compute buffers for the program's stage. A
    // value reaching past its buffer's end is skipped, with an error once per program.
    void ApplyParameters(const GpuProgramParameters& parameters, const uint8_t* blob, MetalConstantBufferManager& buffers, GfxDeviceMetal& device);
    // The identity-key vertex function has a patch type (and tessellation is supported).
    bool IsPatchFunction() const { return m_IsPatchFunction; }

    const MetalProgramHeader& GetHeader() const { return m_Header; }
    int32_t GetProgramStage() const { return m_ProgramStage; }
    bool HasPatchKernel() const { return m_HasPatchKernel; }
    const core::string& GetSource() const { return m_Source; }
    const core::string& GetEntryName() const { return m_EntryName; }
    size_t GetFunctionCount() const { return m_Functions.size(); }
    // Unique among the programs made in this process (it wraps after 2^32 of them); pipeline keys
    // hold it beside the program's address, which a later program may reuse.
    uint32_t GetSerial() const { return m_Serial; }
    // The debug name (SetGpuProgramName); labels pipeline states. Empty until set.
    const core::string& GetName() const { return m_Name; }
    // Also labels the patch kernel (where functions take labels), whose pipeline takes the label.
    void SetName(const char* name);

    // Strides of the tessellation stage-input data, written by the pipeline build.
    int32_t controlPointStride = 0;
    int32_t perPatchStride = 0;

private:
    GpuProgramMetal();
    // The one error line for a source that does not compile, then the source on the console.
    void ReportCompileFailure(const std::string& reasons);

    MetalProgramHeader m_Header;
    uint32_t m_Serial;
    bool m_HasPatchKernel = false;
    bool m_IsPatchFunction = false;
    bool m_ReportedValueOverflow = false;
    bool m_ReportedCompileFailure = false;
    int32_t m_ProgramStage = 0;
    core::string m_Source{kMemString};
    core::string m_EntryName{kMemString};
    core::string m_Name{kMemString};
    core::string m_Owner{kMemString};   // "shader '...' pass '...'" for messages; may be empty
    std::unordered_map<uint64_t, std::shared_ptr<MTLFunction>> m_Functions;
    std::shared_ptr<MTLFunction> m_PatchKernel;
    MetalStateCache<metal::PipeKey, MTLRenderPipelineState> m_PipelineCache;
};

// The stand-in for a vertex program that came without a blob: binds nothing.
class GpuProgramDummyMetal : public GpuProgram
{
public:
    ~GpuProgramDummyMetal() override {}
};

// Parameter values as a constant buffer holds them, by parameter type: 0 floats copied, 2 one-byte
// booleans (0 only for 0.0), 3 half floats (nearest, halfway away from zero), 4 16-bit integers
// (truncated toward zero, low 16 bits), 1 and others 32-bit integers (truncated toward zero).
// Returns the bytes written to out, which holds count * 4 bytes and may be the values themselves.
size_t ConvertMetalParameterValues(int32_t type, const float* values, size_t count, uint8_t* out);
