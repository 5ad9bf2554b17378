/*
 * Turns Metal program blobs into entry functions and hands a program's parameter values and
 * resources on to the device. Create parses the blob's header and stores the source, entry name
 * and stage; GetFunction compiles that stored source once for each output-remap key it is asked
 * for and caches the functions that come out. For a blob program the identity key is compiled
 * during creation, and its result decides whether the program counts as supported. ApplyParameters
 * works apart from this: it walks a value blob whose layout follows the parameter lists, converts
 * the floats into constant buffers, then binds textures and compute buffers.
 */
#include "Runtime/GfxDevice/metal/Resources/GpuProgramMetal.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Platform/Metal/MTLBuffer.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLLibrary.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/Frame/MetalFrame.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalGraphicsCaps.h"
#include "Runtime/GfxDevice/metal/Resources/BufferMetal.h"
#include "Runtime/GfxDevice/metal/State/MetalBufferBindings.h"
#include "Runtime/GfxDevice/metal/State/MetalConstantBuffers.h"
#include "Runtime/GfxDevice/metal/State/MetalEncoderState.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
const char* kPatchKernelName = "patchKernel";
const char* kNoFastMathMarker = "VOREL_DISABLE_FASTMATH";
// The parameter type of 16-bit integers, which only Metal programs declare.
const int32_t kMetalParamShort = 4;

// Copies the word out with memcpy, so the blob needs no particular alignment. The index counts
// words, not bytes: index 3 reads bytes 12 to 15. There is no bounds check here; callers compare
// against the blob's size first.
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

// The source as compiled with the key (its output remap defined first), on the device.
std::shared_ptr<MTLLibrary> CompileWithKey(MTLDevice& device, const char* source, size_t length, uint64_t remapKey, std::shared_ptr<MTLCompileError>* error)
{
    MTLCompileOptions options;
    // The marker counts wherever it stands in the source, even inside a comment. The search runs
    // to the NUL, so the source must be terminated although its length is passed too.
    options.fastMathEnabled = std::strstr(source, kNoFastMathMarker) == nullptr;
    std::string text;
    if (remapKey == kMetalIdentityRemapKey)
    {
        text.assign(source, length);
    }
    else
    {
        // Each hex digit of the key is one field, lowest digit first: digits 0 to 7 fill
        // XLT_REMAP_I and 8 to 15 fill XLT_REMAP_O. The key 0x0000000100000010 has a 1 in digits 1
        // and 8, giving {0,1,0,...} and {1,0,0,...}.
        int fields[16];
        for (int k = 0; k < 16; ++k)
            fields[k] = int((remapKey >> (4 * k)) & 0xF);
        char prefix[160];
        std::snprintf(prefix, sizeof(prefix), "#define XLT_REMAP_I {%d,%d,%d,%d,%d,%d,%d,%d}\n#define XLT_REMAP_O {%d,%d,%d,%d,%d,%d,%d,%d}", fields[0],
            fields[1], fields[2], fields[3], fields[4], fields[5], fields[6], fields[7], fields[8], fields[9], fields[10], fields[11], fields[12], fields[13],
            fields[14], fields[15]);
        // The defines take two lines ahead of the source, so the line numbers in compiler messages
        // for a remapped compile are two higher than in the stored source that gets printed.
        text = std::string(prefix) + "\n" + source;
    }
    return device.NewLibraryWithSource(text, options, error);
}

void PrintCompilerMessages(const MTLCompileError& error, const char* source)
{
    PrintToConsole("%s\n%s\n\n", !error.localizedDescription.empty() ? error.localizedDescription.c_str() : "<unknown>", error.localizedFailureReason.c_str());
    PrintTextByLines(source);
}

// The compiler's message lines joined into one ("; " between them).
std::string JoinedLines(const std::string& text)
{
    std::string joined;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // Empty lines add neither text nor separator, so "a\n\nb\n" becomes "a; b".
        if (end > start)
            joined += (joined.empty() ? "" : "; ") + text.substr(start, end - start);
        start = end + 1;
    }
    return joined;
}
}

GpuProgramMetal::GpuProgramMetal()
{
    // Serials start at 1. Relaxed order is enough because the counter only has to hand out
    // distinct numbers and publishes no other data.
    static std::atomic<uint32_t> s_LastSerial{0};
    m_Serial = s_LastSerial.fetch_add(1, std::memory_order_relaxed) + 1;
    kind = kGpuProgramKindMetal;
}

GpuProgramMetal::~GpuProgramMetal()
{
    m_PipelineCache.Clear();
}

GpuProgramMetal* GpuProgramMetal::Create(int32_t type, const dynamic_array<uint8_t>& blob, const char* owner)
{
    GpuProgramMetal* program = new GpuProgramMetal();
    // Stored before any compile, since a failure inside CreateFromSource already needs it for its
    // message.
    if (owner != nullptr)
        program->m_Owner = owner;
    const size_t size = blob.size();
    if (size == 0)
        return program;
    const uint8_t* data = blob.data();
    MetalProgramHeader header;
    // Presets for the older blob form, which has no magic: one word with the source offset, then
    // the name at byte 4. A blob with the magic overwrites both below.
    header.version = 0;
    header.nameOffset = 4;
    const bool hasMagic = size >= 4 && ReadWord(data, 0) == MetalProgramHeader::kMagic;
    size_t headerSize = 4;
    if (hasMagic)
    {
        // With the magic the header is eight words, or nine from version 2 on. The version is word
        // 2, so it is read only when at least 12 bytes exist; a shorter blob keeps the 32 and
        // fails the size check that follows.
        headerSize = 32;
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
    // Tested before the name, so a blob without source returns quietly, with no error and no
    // unsupported flag, even if its name offset is bad as well.
    if (header.sourceOffset >= size)
        return program;
    // The NUL may lie anywhere from the name to the end of the blob. Without one, assigning the
    // name as a C string would read past the blob.
    if (header.nameOffset >= size || std::memchr(data + header.nameOffset, 0, size - header.nameOffset) == nullptr)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Metal: the entry-point name of a program blob of %zu bytes lies outside it or is not terminated", size);
        program->unsupported = 1;
        return program;
    }
    header.magic = MetalProgramHeader::kMagic;
    // Must be in place before the compile: GetFunction fills in missing tessellation settings in
    // m_Header, and a later assignment would overwrite them.
    program->m_Header = header;
    program->CreateFromSource(type, reinterpret_cast<const char*>(data + header.nameOffset), reinterpret_cast<const char*>(data + header.sourceOffset),
        size - header.sourceOffset);
    return program;
}

void GpuProgramMetal::CreateFromSource(int32_t type, const char* entryName, const char* source, size_t length)
{
    // Both stage fields are set before GetFunction, which reads stage to decide on patch handling,
    // while a compile failure reads m_ProgramStage to name the stage.
    stage = m_ProgramStage = type == kGpuProgramMetalVertex ? 1 : 2;
    m_Source.assign(source, length);
    m_EntryName.assign(entryName);
    if (GetFunction(kMetalIdentityRemapKey) == nullptr)
        unsupported = 1;
}

// Expects a program that has compiled nothing yet, such as the one Create gives for an empty blob:
// an identity function already in the cache would be returned in place of one from the new source.
// The stage is kept as given in m_ProgramStage, while the inherited field is narrowed to 1 or 2,
// so 5 is stored as 5 and 2.
bool GpuProgramMetal::CreateFromSourceForStage(int32_t programStage, const char* source, size_t length, const char* entryName)
{
    stage = programStage == 1 ? 1 : 2;
    m_ProgramStage = programStage;
    m_Source.assign(source, length);
    m_EntryName.assign(entryName);
    return GetFunction(kMetalIdentityRemapKey) != nullptr;
}

std::shared_ptr<MTLFunction> GpuProgramMetal::GetFunction(uint64_t remapKey)
{
    // The cache holds only functions that came out. A key that failed has no entry, so asking for
    // it again compiles again, though the compile error itself is logged once.
    auto found = m_Functions.find(remapKey);
    if (found != m_Functions.end())
        return found->second;
    MTLDevice* device = GetMetalDevice();
    if (device == nullptr)
        return nullptr;
    std::shared_ptr<MTLCompileError> error;
    std::shared_ptr<MTLLibrary> library = CompileWithKey(*device, m_Source.c_str(), m_Source.size(), remapKey, &error);
    if (library == nullptr)
    {
        ReportCompileFailure(error != nullptr ? error->localizedFailureReason : std::string());
        return nullptr;
    }
    // A library together with an error object means the compile succeeded with warnings; they are
    // printed and the function is still used.
    if (error != nullptr)
        PrintCompilerMessages(*error, m_Source.c_str());
    std::shared_ptr<MTLFunction> function = GetEntryPointFunction(*library, m_EntryName.c_str());
    if (function != nullptr)
        m_Functions.emplace(remapKey, function);
    // Patch settings are taken from the compiled function, so they can be settled only here. Other
    // keys of the same program pass through again, but values already filled in are nonzero and
    // even and stay as they are.
    if (function != nullptr && stage == 1 && TessellationSupported() && function->PatchType() != MTLPatchTypeNone)
    {
        m_IsPatchFunction = true;
        // Zero means the blob gave no count. The default fits as many whole patches as 32 control
        // points allow: 3 points give 10 patches, 4 give 8. A function reporting no control points
        // leaves 0 instead of dividing by it.
        if (m_Header.tessPatchesPerGroup == 0)
        {
            const int64_t points = function->PatchControlPointCount();
            m_Header.tessPatchesPerGroup = points != 0 ? uint32_t(32 / points) : 0;
        }
        if (m_Header.tessMaxFactor == 0)
            m_Header.tessMaxFactor = 64;
        // Keeps the maximum factor even by rounding an odd one up, so 7 becomes 8.
        if ((m_Header.tessMaxFactor & 1) != 0)
            ++m_Header.tessMaxFactor;
        // The kernel is optional and comes from the same library as the vertex function. Each
        // newly compiled key that has one replaces the kernel held before.
        if (std::shared_ptr<MTLFunction> kernel = library->NewFunctionWithName(kPatchKernelName))
        {
            m_HasPatchKernel = true;
            m_PatchKernel = std::move(kernel);
        }
    }
    return function;
}

std::shared_ptr<MTLLibrary> GpuProgramMetal::CompileLibrary(const char* source, size_t length, uint64_t remapKey, MTLDevice* device)
{
    if (device == nullptr)
        device = GetMetalDevice();
    if (device == nullptr)
        return nullptr;
    std::shared_ptr<MTLCompileError> error;
    std::shared_ptr<MTLLibrary> library = CompileWithKey(*device, source, length, remapKey, &error);
    // Unlike GetFunction, this has no program to remember a report, so the messages are printed on
    // each call that produces any.
    if (error != nullptr)
        PrintCompilerMessages(*error, source);
    return library;
}

void GpuProgramMetal::ReportCompileFailure(const std::string& reasons)
{
    if (m_ReportedCompileFailure)
        return;
    // Set once for the whole program, not for each key: the same source would mostly repeat the
    // same messages under another remap.
    m_ReportedCompileFailure = true;
    const char* stageName = m_ProgramStage == 1 ? "vertex" : "fragment";
    const std::string messages = reasons.empty() ? std::string("no message") : JoinedLines(reasons);
    if (m_Owner.empty())
        LogFormatted(kLogModeError, 0, __LINE__, "Metal: the %s program '%s' does not compile: %s", stageName, m_EntryName.c_str(), messages.c_str());
    else
        LogFormatted(kLogModeError, 0, __LINE__, "Metal: %s: the %s program '%s' does not compile: %s", m_Owner.c_str(), stageName, m_EntryName.c_str(),
            messages.c_str());
    PrintTextByLines(m_Source.c_str());
}

std::shared_ptr<MTLFunction> GpuProgramMetal::GetEntryPointFunction(const MTLLibrary& library, const char* name)
{
    std::shared_ptr<MTLFunction> function = library.NewFunctionWithName(name);
    if (function == nullptr)
        PrintToConsole("Metal: Failed to get shader entry point '%s'\n", name);
    return function;
}

void GpuProgramMetal::SetName(const char* name)
{
    m_Name = name != nullptr ? name : "";
    // Labels only a kernel that is already there, so the name has to be set after the compile that
    // finds it.
    if (m_PatchKernel != nullptr && !m_Name.empty() && GetGraphicsCaps().metal[kMetalCapsFunctionLabels])
        m_PatchKernel->SetLabel(m_Name.c_str());
}

const std::shared_ptr<MTLRenderPipelineState>& GpuProgramMetal::GetPipelineState(const metal::PipeKey& key, const MetalAttachmentFormatSet& formats)
{
    // The lookup goes by the key alone; the formats are used only when a state is built. Passes
    // whose formats differ therefore need different keys, or the second would get the first one's
    // state.
    return m_PipelineCache.Get(key, [&formats](const metal::PipeKey& newKey) -> std::shared_ptr<MTLRenderPipelineState> {
        MTLDevice* device = GetMetalDevice();
        return device != nullptr ? CreateMetalRenderPipelineState(*device, newKey, formats) : nullptr;
    });
}

namespace
{
int32_t TruncateToInt32(float value)
{
    // Converting a NaN or an out-of-range float to an integer is undefined in C++, so these cases
    // are settled first: NaN gives 0 and values beyond the range give its nearest end.
    if (std::isnan(value))
        return 0;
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
    // NaN stays NaN: 0x7E00 sets the full exponent and the top mantissa bit, so the result cannot
    // turn into infinity when the payload's upper bits are zero.
    if (magnitude > 0x7F800000)
        return uint16_t(sign | 0x7E00 | ((magnitude >> 13) & 0x3FF));
    if (magnitude >= 0x477FF000)  // 65520 and above round to infinity
        return uint16_t(sign | 0x7C00);
    if (magnitude >= 0x38800000)  // normal halves
    {
        // Moves the exponent from bias 127 to 15 and keeps the top 10 of 23 mantissa bits. Bit
        // 0x1000 is the highest one dropped, worth exactly half a step, so testing it alone rounds
        // halfway values up in magnitude. 1 + 2^-11 is 0x3F801000: it gives 0x3C00, then 0x3C01. A
        // carry out of the mantissa runs into the exponent, which is the correct next half.
        uint32_t half = ((magnitude >> 23) - 127 + 15) << 10 | ((magnitude >> 13) & 0x3FF);
        if ((magnitude & 0x1000) != 0)
            ++half;
        return uint16_t(sign | half);
    }
    // Below 2^-14 a half counts in steps of 2^-24, so scaling by 2^24 gives its bits directly:
    // 2^-24 becomes 1. A value that rounds up to 1024 becomes 0x0400, the smallest normal half.
    float absolute;
    std::memcpy(&absolute, &magnitude, 4);
    return uint16_t(sign | uint16_t(std::lround(absolute * 16777216.0f)));
}
}

// Works in place because each loop runs forward, reads a value before writing its result and
// writes no further than the bytes already read. Running backwards or widening an output type
// would overwrite values not yet converted.
size_t ConvertMetalParameterValues(int32_t type, const float* values, size_t count, uint8_t* out)
{
    switch (type)
    {
        case kShaderParamFloat:
            std::memmove(out, values, count * 4);
            return count * 4;
        case kShaderParamBool:
            // Negative zero compares equal to zero and gives 0; NaN compares unequal and gives 1.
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
                // Wraps instead of saturating once the value is a 32-bit integer: 65537 is 0x10001
                // and stores 1, while -1.9 truncates to -1 and stores 0xFFFF.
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

namespace
{
// Compared with the low half of an entry's header, so a section can name parameters 0 to 65534
// only.
const uint32_t kSectionEnd = 0xFFFF;
const uint32_t kBufferListEnd = 0xFFFFFFFFu;
const size_t kStackStaging = 2000;

uint32_t ReadU32(const uint8_t*& position)
{
    uint32_t value;
    std::memcpy(&value, position, 4);
    position += 4;
    return value;
}

// Bytes of one element in the blob and values it hands on.
void ElementShape(const ValueParameter& parameter, uint32_t& blobBytes, uint32_t& values)
{
    // A matrix takes 64 bytes for 16 values, a scalar 4 bytes for one. Vectors take 16 bytes
    // whatever their width; those of two hand on 2 values and the others 4, so a vector of three
    // carries its fourth along.
    if (parameter.rowCount > 1 || (parameter.flags & kValueParamMatrix) != 0)
    {
        blobBytes = 64;
        values = 16;
    }
    else if (parameter.colCount == 1)
    {
        blobBytes = 4;
        values = 1;
    }
    else
    {
        blobBytes = 16;
        values = parameter.colCount == 2 ? 2 : 4;
    }
}

// Walks one value section; returns false when an entry names no parameter (the rest of the blob
// cannot be read then).
template <class Visit>
bool WalkSection(const uint8_t*& position, const dynamic_array<ValueParameter>& parameters, Visit&& visit)
{
    for (;;)
    {
        const uint32_t header = ReadU32(position);
        // The low half is the parameter's index in the list and the high half its element count:
        // 0x00030002 means three elements of parameter 2.
        const uint32_t index = header & 0xFFFF;
        if (index == kSectionEnd)
            return true;
        // The size of an entry comes from its parameter, so with an unknown index there is no way
        // to find where the next entry starts.
        if (index >= parameters.size())
            return false;
        const uint32_t elements = header >> 16;
        uint32_t blobBytes, values;
        ElementShape(parameters[index], blobBytes, values);
        visit(parameters[index], position, elements, blobBytes, values);
        position += size_t(elements) * blobBytes;
    }
}
}

void GpuProgramMetal::ApplyParameters(const GpuProgramParameters& parameters, const uint8_t* blob, MetalConstantBufferManager& buffers, GfxDeviceMetal& device)
{
    if (blob == nullptr)
        return;
    const uint8_t* position = blob;
    // Values outside constant buffers are not written anywhere, but their section comes first and
    // must be walked to reach the next one.
    const auto skip = [](const ValueParameter&, const uint8_t*, uint32_t, uint32_t, uint32_t) {};
    if (!WalkSection(position, parameters.values, skip))
        return;
    for (const ConstantBuffer& constantBuffer : parameters.constantBuffers)
    {
        // A negative index means the manager has no such buffer. Its section is still walked, with
        // the visitor doing nothing, so that the following sections are read from the right place.
        const int32_t index = buffers.FindConstantBuffer(constantBuffer.GetKey());
        const bool walked = WalkSection(position, constantBuffer.values,
            [&](const ValueParameter& parameter, const uint8_t* data, uint32_t elements, uint32_t blobBytes, uint32_t values) {
                if (index < 0 || elements == 0)
                    return;
                const size_t count = size_t(elements) * values;
                uint8_t stack[kStackStaging];
                // Up to 500 values fit the stack array; larger arrays use a temporary allocation,
                // which is released at the end of this visit.
                uint8_t* staging = count * 4 <= sizeof(stack) ? stack
                                                              : static_cast<uint8_t*>(AllocateWithLabel(count * 4, 16, kMemTempAlloc, 0, __FILE__, __LINE__));
                // Values taken consecutively: vectors of two hand on the first two of each 16 bytes.
                float* floats = reinterpret_cast<float*>(staging);
                for (uint32_t element = 0; element < elements; ++element)
                    std::memcpy(floats + size_t(element) * values, data + size_t(element) * blobBytes, values * 4);
                // In place: every type's output is at most as wide as its input.
                const size_t written = ConvertMetalParameterValues(parameter.type, floats, count, staging);
                // Summed in 64 bits so that a large offset cannot wrap around. In a 256-byte
                // buffer 16 bytes at offset 240 end at 256 and fit; at 248 they end at 264 and the
                // whole value is skipped, not just its tail.
                const uint64_t end = uint64_t(uint32_t(parameter.index)) + written;
                if (parameter.index < 0 || end > buffers.GetBuffer(index).size)
                {
                    if (!m_ReportedValueOverflow)
                        LogFormatted(kLogModeError, 0, __LINE__, "Metal: a value of %zu bytes at offset %d passes the end of its %u-byte constant buffer in program '%s'; it is skipped",
                            written, parameter.index, buffers.GetBuffer(index).size, m_Name.c_str());
                    m_ReportedValueOverflow = true;
                }
                else
                {
                    buffers.WriteConstantBuffer(index, uint32_t(parameter.index), staging, uint32_t(written));
                }
                if (staging != stack)
                    FreeWithLabel(staging, kMemTempAlloc);
            });
        if (!walked)
            return;
    }
    // Returns the position behind the texture section, where the compute-buffer list starts: pairs
    // of parameter index and buffer id, closed by a lone end word.
    position = GpuProgramParameters::BindTextures(position, device, m_ProgramStage);
    for (;;)
    {
        const uint32_t parameterIndex = ReadU32(position);
        if (parameterIndex == kBufferListEnd)
            break;
        const uint32_t id = ReadU32(position);
        // Checked only after both words are read, so a skipped pair still leaves the position at
        // the next one.
        if (id == 0 || parameterIndex >= parameters.buffers.size())
            continue;
        BufferMetal* buffer = device.FindComputeBuffer(id);
        if (buffer == nullptr || buffer->storage.buffer == nullptr)
            continue;
        buffer->storage.frame = MetalFrameIndex.load(std::memory_order_relaxed);
        device.GetBufferBindings().SetBuffer(m_ProgramStage == 1 ? 1 : 2, parameters.buffers[parameterIndex].index, buffer->storage.buffer,
            buffer->storage.offset, false);
        // A buffer with a counter is marked as written when it is bound, whether or not the
        // program changes it, along with the command buffer that was current then.
        if (buffer->hasCounter)
        {
            buffer->pendingCounterCommandBuffer = GetMetalEncoderState().CommandBuffer();
            buffer->gpuWritten = true;
        }
    }
}
