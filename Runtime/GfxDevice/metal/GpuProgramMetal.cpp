/*
 * Turns a program blob into compiled Metal functions and converts float parameter values into the
 * bytes of a shader parameter type. Create reads the blob's header, then CreateFromSource stores
 * source and entry name and compiles the identity variant at once through GetFunction. Other remap
 * keys take the same path later: GetFunction compiles the stored source again through
 * CompileLibrary, looks up the entry point and caches the function by key. The conversion helpers
 * at the end use none of the program's state.
 */
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLLibrary.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/MetalFrame.h"
#include "Runtime/GfxDevice/metal/MetalGraphicsCaps.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
const char* kPatchKernelName = "patchKernel";
const char* kNoFastMathMarker = "VOREL_DISABLE_FASTMATH";
// The parameter type of 16-bit integers, which only Metal programs declare.
const int32_t kMetalParamShort = 4;

// Copies the word out because blob data need not be aligned. index counts words, and the caller
// must have checked that the word lies inside the data.
uint32_t ReadWord(const uint8_t* data, size_t index)
{
    uint32_t word;
    std::memcpy(&word, data + index * 4, 4);
    return word;
}

bool TessellationSupported()
{
    return GetGraphicsCaps().metal[kMetalCapsFeatureSet7];
}
}

GpuProgramMetal::GpuProgramMetal()
{
    kind = kGpuProgramKindMetal;
}

GpuProgramMetal::~GpuProgramMetal()
{
    m_PipelineCache.Clear();
}

// Blobs come in two layouts. With the magic in word 0 the header takes 32 bytes, or 36 from
// version 2 on, and holds both offsets. Without it, word 0 is the source offset and the name
// starts at byte 4: a blob beginning with 16 has its name at 4 and its source at 16.
GpuProgramMetal* GpuProgramMetal::Create(int32_t type, const dynamic_array<uint8_t>& blob)
{
    GpuProgramMetal* program = new GpuProgramMetal();
    const size_t size = blob.size();
    if (size == 0)
        return program;
    const uint8_t* data = blob.data();
    MetalProgramHeader header;
    header.version = 0;
    header.nameOffset = 4;
    const bool hasMagic = size >= 4 && ReadWord(data, 0) == MetalProgramHeader::kMagic;
    size_t headerSize = 4;
    if (hasMagic)
    {
        headerSize = 32;
        // The version occupies bytes 8 to 11, hence the test for 12 bytes first; a shorter blob
        // fails the size check below anyway.
        if (size >= 12 && ReadWord(data, 2) >= 2)
            headerSize = 36;
    }
    if (size < headerSize)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Metal: program blob of %zu bytes is shorter than its %zu-byte header", size, headerSize);
        program->unsupported = 1;
        return program;
    }
    if (hasMagic)
    {
        header.nameOffset = ReadWord(data, 1);
        header.version = ReadWord(data, 2);
        header.sourceOffset = ReadWord(data, 3);
        header.tessPartitionMode = ReadWord(data, 4);
        header.tessOutputWindingOrder = ReadWord(data, 5);
        header.tessMaxFactor = ReadWord(data, 6);
        header.tessPatchesPerGroup = ReadWord(data, 7);
        header.stageInputBufferIndex = header.version >= 2 ? ReadWord(data, 8) : 0;
    }
    else
    {
        header.sourceOffset = ReadWord(data, 0);
    }
    if (header.sourceOffset >= size)
        return program;
    // CreateFromSource copies the name as a C string, so without a terminator inside the blob that
    // copy would run past its end.
    if (header.nameOffset >= size || std::memchr(data + header.nameOffset, 0, size - header.nameOffset) == nullptr)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Metal: the entry-point name of a program blob of %zu bytes lies outside it or is not terminated", size);
        program->unsupported = 1;
        return program;
    }
    header.magic = MetalProgramHeader::kMagic;
    program->m_Header = header;
    program->CreateFromSource(type, reinterpret_cast<const char*>(data + header.nameOffset), reinterpret_cast<const char*>(data + header.sourceOffset),
        size - header.sourceOffset);
    return program;
}

void GpuProgramMetal::CreateFromSource(int32_t type, const char* entryName, const char* source, size_t length)
{
    stage = m_ProgramStage = type == kGpuProgramMetalVertex ? 1 : 2;
    m_Source.assign(source, length);
    m_EntryName.assign(entryName);
    if (GetFunction(kMetalIdentityRemapKey) == nullptr)
        unsupported = 1;
}

// Reports failure by its result, where CreateFromSource sets unsupported. m_ProgramStage keeps the
// value passed in, while stage becomes 1 or 2.
bool GpuProgramMetal::CreateFromSourceForStage(int32_t programStage, const char* source, size_t length, const char* entryName)
{
    stage = programStage == 1 ? 1 : 2;
    m_ProgramStage = programStage;
    m_Source.assign(source, length);
    m_EntryName.assign(entryName);
    return GetFunction(kMetalIdentityRemapKey) != nullptr;
}

// Failures are not cached, so a variant that did not compile is compiled again on the next call.
std::shared_ptr<MTLFunction> GpuProgramMetal::GetFunction(uint64_t remapKey)
{
    auto found = m_Functions.find(remapKey);
    if (found != m_Functions.end())
        return found->second;
    std::shared_ptr<MTLLibrary> library = CompileLibrary(m_Source.c_str(), m_Source.size(), remapKey);
    if (library == nullptr)
        return nullptr;
    std::shared_ptr<MTLFunction> function = GetEntryPointFunction(*library, m_EntryName.c_str());
    if (function != nullptr)
        m_Functions.emplace(remapKey, function);
    if (function != nullptr && stage == 1 && TessellationSupported() && function->PatchType() != MTLPatchTypeNone)
    {
        // Values from the blob win; only zeros are filled in. 3 control points give 32 / 3 = 10
        // patches per group, and a count of 0 gives 0 instead of a division by zero. The maximum
        // factor is then made even by rounding up, so 63 becomes 64.
        if (m_Header.tessPatchesPerGroup == 0)
        {
            const int64_t points = function->PatchControlPointCount();
            m_Header.tessPatchesPerGroup = points != 0 ? uint32_t(32 / points) : 0;
        }
        if (m_Header.tessMaxFactor == 0)
            m_Header.tessMaxFactor = 64;
        if ((m_Header.tessMaxFactor & 1) != 0)
            ++m_Header.tessMaxFactor;
        if (std::shared_ptr<MTLFunction> kernel = library->NewFunctionWithName(kPatchKernelName))
        {
            m_HasPatchKernel = true;
            m_PatchKernel = std::move(kernel);
        }
    }
    return function;
}

std::shared_ptr<MTLLibrary> GpuProgramMetal::CompileLibrary(const char* source, size_t length, uint64_t remapKey)
{
    MTLDevice* device = GetMetalDevice();
    if (device == nullptr)
        return nullptr;
    MTLCompileOptions options;
    // The marker counts wherever it occurs in the source, even in a comment. strstr relies on
    // source being null-terminated.
    options.fastMathEnabled = std::strstr(source, kNoFastMathMarker) == nullptr;
    std::string text;
    if (remapKey == kMetalIdentityRemapKey)
    {
        text.assign(source, length);
    }
    else
    {
        // Splits the key into sixteen 4-bit fields, lowest first: 0 to 7 fill XLT_REMAP_I, 8 to 15
        // XLT_REMAP_O. A key ending in hex 21 gives an input table that starts with 1, 2. At two
        // digits per field the text is 91 characters long, so it fits the prefix.
        int fields[16];
        for (int k = 0; k < 16; ++k)
            fields[k] = int((remapKey >> (4 * k)) & 0xF);
        char prefix[160];
        std::snprintf(prefix, sizeof(prefix), "#define XLT_REMAP_I {%d,%d,%d,%d,%d,%d,%d,%d}\n#define XLT_REMAP_O {%d,%d,%d,%d,%d,%d,%d,%d}", fields[0],
            fields[1], fields[2], fields[3], fields[4], fields[5], fields[6], fields[7], fields[8], fields[9], fields[10], fields[11], fields[12], fields[13],
            fields[14], fields[15]);
        text = std::string(prefix) + "\n" + source;
    }
    std::shared_ptr<MTLCompileError> error;
    std::shared_ptr<MTLLibrary> library = device->NewLibraryWithSource(text, options, &error);
    // Tests the error and not the library, so messages that accompany a usable library are printed
    // too.
    if (error != nullptr)
    {
        PrintToConsole("%s\n%s\n\n", !error->localizedDescription.empty() ? error->localizedDescription.c_str() : "<unknown>",
            error->localizedFailureReason.c_str());
        PrintTextByLines(source);
    }
    return library;
}

std::shared_ptr<MTLFunction> GpuProgramMetal::GetEntryPointFunction(const MTLLibrary& library, const char* name)
{
    std::shared_ptr<MTLFunction> function = library.NewFunctionWithName(name);
    if (function == nullptr)
        PrintToConsole("Metal: Failed to get shader entry point '%s'\n", name);
    return function;
}

const std::shared_ptr<MTLRenderPipelineState>& GpuProgramMetal::GetPipelineState(const metal::PipeKey& key, const MetalAttachmentFormatSet& formats)
{
    // formats goes to the builder and not to the lookup, so key alone has to tell pipeline states
    // apart.
    return m_PipelineCache.Get(key, [&formats](const metal::PipeKey& newKey) -> std::shared_ptr<MTLRenderPipelineState> {
        MTLDevice* device = GetMetalDevice();
        return device != nullptr ? CreateMetalRenderPipelineState(*device, newKey, formats) : nullptr;
    });
}

namespace
{
int32_t TruncateToInt32(float value)
{
    if (std::isnan(value))
        return 0;
    // As a float this constant rounds to 2147483648, so the test catches all values from 2^31 up,
    // whose cast to int32_t would be undefined.
    if (value >= 2147483647.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return int32_t(value);
}

// Round to nearest, an exact halfway value away from zero.
uint16_t FloatToHalf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const uint16_t sign = uint16_t((bits >> 16) & 0x8000);
    const uint32_t magnitude = bits & 0x7FFFFFFF;
    if (magnitude > 0x7F800000)
        return uint16_t(sign | 0x7E00 | ((magnitude >> 13) & 0x3FF));
    if (magnitude >= 0x477FF000)  // 65520 and above round to infinity
        return uint16_t(sign | 0x7C00);
    if (magnitude >= 0x38800000)  // normal halves
    {
        // Moves the exponent bias from 127 to 15 and keeps the top 10 mantissa bits; the highest
        // dropped bit decides the rounding. A carry into the exponent is correct: 2047.5 gives
        // 0x67FF, then 0x6800, which is 2048.
        uint32_t half = ((magnitude >> 23) - 127 + 15) << 10 | ((magnitude >> 13) & 0x3FF);
        if ((magnitude & 0x1000) != 0)
            ++half;
        return uint16_t(sign | half);
    }
    float absolute;
    std::memcpy(&absolute, &magnitude, 4);
    // Below 2^-14 halves are steps of 2^-24, so scaling by 2^24 yields the bits directly. Rounding
    // up to 1024 gives 0x400, the smallest normal half.
    return uint16_t(sign | uint16_t(std::lround(absolute * 16777216.0f)));
}
}

// Returns the bytes written, count times 1, 2 or 4 depending on the type; out must have that much
// room but needs no alignment.
size_t ConvertMetalParameterValues(int32_t type, const float* values, size_t count, uint8_t* out)
{
    switch (type)
    {
        case kShaderParamFloat:
            std::memcpy(out, values, count * 4);
            return count * 4;
        case kShaderParamBool:
            for (size_t i = 0; i < count; ++i)
                out[i] = values[i] == 0.0f ? 0 : 1;
            return count;
        case kShaderParamHalf:
            for (size_t i = 0; i < count; ++i)
            {
                const uint16_t half = FloatToHalf(values[i]);
                std::memcpy(out + i * 2, &half, 2);
            }
            return count * 2;
        case kMetalParamShort:
            for (size_t i = 0; i < count; ++i)
            {
                // Keeps the low 16 bits instead of clamping: 40000 is 0x9C40 and becomes -25536.
                const int16_t word = int16_t(uint16_t(uint32_t(TruncateToInt32(values[i])) & 0xFFFF));
                std::memcpy(out + i * 2, &word, 2);
            }
            return count * 2;
        default:
            for (size_t i = 0; i < count; ++i)
            {
                const int32_t word = TruncateToInt32(values[i]);
                std::memcpy(out + i * 4, &word, 4);
            }
            return count * 4;
    }
}
