/*
 * Checks Metal programs from blob to entry function, the float conversion for constant buffers,
 * and what a shader does when its Metal source fails to compile. Blob() assembles headers, names
 * and sources byte by byte, so both well-formed and damaged layouts go through
 * GpuProgramMetal::Create. The program tests run against a bare MTLDevice whose compile count and
 * functions show what was compiled and with which text. The last test goes through a whole
 * graphics device and a parsed shader instead, and reads its results from the recorded log and
 * console.
 */
#include "Runtime/GfxDevice/metal/Resources/GpuProgramMetal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLLibrary.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/Frame/MetalFrame.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalTestFixture.h"
#include "Runtime/GfxDevice/metal/MetalGraphicsCaps.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/LogRecorder.h"

namespace
{
const char* kVertexSource = "struct In { float4 p [[attribute(0)]]; };\nvertex float4 vs_main(In in [[stage_in]]) { return in.p; }\n";
const char* kFragmentSource = "fragment half4 fs_main() { return 1; }\n";

// Makes its own MTLDevice the current one for the length of a test, because programs fetch the
// current device when they compile. The tessellation capability is global state, so its value is
// saved when the fixture is constructed and put back in TearDown for the tests that change it.
struct GpuProgramMetalTest : testing::Test
{
    void SetUp() override { SetMetalDevice(&device); }
    void TearDown() override
    {
        // Cleared before the device member is destroyed, so the global pointer never outlives what
        // it points to.
        SetMetalDevice(nullptr);
        GetGraphicsCaps().metal[kMetalCapsFeatureSet7] = savedTessellation;
    }

    std::unique_ptr<GpuProgramMetal> Make(int32_t type, const dynamic_array<uint8_t>& blob)
    {
        return std::unique_ptr<GpuProgramMetal>(GpuProgramMetal::Create(type, blob));
    }

    MTLDevice device;
    bool savedTessellation = GetGraphicsCaps().metal[kMetalCapsFeatureSet7];
};

// A blob with the given header words, the name after them and then the source.
dynamic_array<uint8_t> Blob(std::vector<uint32_t> words, const char* name, const char* source, bool fixOffsets = true)
{
    const size_t headerBytes = words.size() * 4;
    // With at least four words the offsets are computed: nine words put the name at byte 36, and
    // "vs_main" with its NUL puts the source at 44. Passing false keeps the given offsets, which
    // the damaged blobs depend on.
    if (fixOffsets && words.size() >= 4)
    {
        words[1] = uint32_t(headerBytes);
        words[3] = uint32_t(headerBytes + std::strlen(name) + 1);
    }
    dynamic_array<uint8_t> blob(kMemTempAlloc);
    blob.resize_uninitialized(headerBytes);
    std::memcpy(blob.data(), words.data(), headerBytes);
    // The name is written with its NUL, the source below without one, since a blob's source is
    // bounded by the end of the blob.
    for (const char* c = name; ; ++c)
    {
        blob.push_back(uint8_t(*c));
        if (*c == 0)
            break;
    }
    for (const char* c = source; *c != 0; ++c)
        blob.push_back(uint8_t(*c));
    return blob;
}

TEST_F(GpuProgramMetalTest, BlobsOfBothFormsCompileTheirEntryPoint)
{
    // None of the nine words is at its default here, so a field read from the wrong place would
    // show. The factor of 12 must come through unchanged, as the function is no patch function.
    const auto versionTwo = Make(kGpuProgramMetalVertex, Blob({0xF00DCAFE, 0, 2, 0, 1, 1, 12, 3, 7}, "vs_main", kVertexSource));
    EXPECT_TRUE(versionTwo->IsSupported());
    EXPECT_EQ(versionTwo->stage, 1);
    EXPECT_EQ(versionTwo->kind, kGpuProgramKindMetal);
    EXPECT_EQ(versionTwo->GetEntryName(), "vs_main");
    EXPECT_EQ(versionTwo->GetSource(), kVertexSource);
    EXPECT_EQ(versionTwo->GetHeader().stageInputBufferIndex, 7u);
    EXPECT_EQ(versionTwo->GetHeader().tessMaxFactor, 12u);
    EXPECT_EQ(versionTwo->GetFunctionCount(), 1u);

    // A version 1 header ends after eight words, so the ninth word, 9, must be ignored and the
    // stage-input index stay 0. The name is still found because it is located by its offset.
    const auto versionOne = Make(kGpuProgramMetalFragment, Blob({0xF00DCAFE, 0, 1, 0, 0, 0, 0, 0, 9}, "fs_main", kFragmentSource));
    EXPECT_TRUE(versionOne->IsSupported());
    EXPECT_EQ(versionOne->stage, 2);
    EXPECT_EQ(versionOne->GetHeader().stageInputBufferIndex, 0u);

    // The older form: word 0 the source offset, the name at byte 4.
    dynamic_array<uint8_t> old = Blob({12}, "fs_main", kFragmentSource, false);
    // The single header word takes 4 bytes and "fs_main" with its NUL 8 more, which is where the
    // source offset of 12 comes from.
    const auto older = Make(kGpuProgramMetalFragment, old);
    EXPECT_TRUE(older->IsSupported());
    EXPECT_EQ(older->GetEntryName(), "fs_main");
    EXPECT_EQ(older->GetHeader().magic, uint32_t(MetalProgramHeader::kMagic));
    EXPECT_EQ(older->GetHeader().version, 0u);
}

TEST_F(GpuProgramMetalTest, BadBlobsGiveProgramsWithoutFunction)
{
    // A null error means that nothing may be logged at all; otherwise exactly one entry must
    // contain the text.
    struct Case
    {
        const char* name;
        dynamic_array<uint8_t> blob;
        bool unsupported;
        const char* error;
    };
    // Five words and the NUL of the empty name make 21 bytes, while the version word of 2 calls
    // for a 36-byte header.
    dynamic_array<uint8_t> shortHeader = Blob({0xF00DCAFE, 36, 2, 40, 0}, "", "", false);
    // The source offset of 36 is valid, so the check on the name is reached and 500 fails it.
    dynamic_array<uint8_t> nameOutside = Blob({0xF00DCAFE, 500, 2, 36, 0, 0, 0, 0, 0}, "", kFragmentSource, false);
    // Name and source share the bytes after the header, which hold no NUL.
    dynamic_array<uint8_t> unterminated = Blob({0xF00DCAFE, 36, 2, 36, 0, 0, 0, 0, 0}, "fragment", kFragmentSource, false);
    // The eight letters of "fragment" fill bytes 36 to 43, so byte 44 is the NUL. Removing it
    // leaves none between the name and the end of the blob.
    unterminated.erase(unterminated.begin() + 44);
    // The name is in order here; only the source offset of 900 lies past the end, which gives a
    // program without function but no error.
    dynamic_array<uint8_t> sourceOutside = Blob({0xF00DCAFE, 36, 2, 900, 0, 0, 0, 0, 0}, "fs_main", kFragmentSource, false);
    // Too short even for the single word of the older form, so neither the magic nor an offset may
    // be read from it.
    dynamic_array<uint8_t> tiny(kMemTempAlloc);
    tiny.push_back(1);
    tiny.push_back(0);
    Case cases[] = {
        {"empty", dynamic_array<uint8_t>(kMemTempAlloc), false, nullptr},
        {"shorter than its header", std::move(shortHeader), true, "shorter than its 36-byte header"},
        {"two bytes", std::move(tiny), true, "shorter than its 4-byte header"},
        {"name outside", std::move(nameOutside), true, "lies outside it or is not terminated"},
        {"name without NUL", std::move(unterminated), true, "lies outside it or is not terminated"},
        {"source outside", std::move(sourceOutside), false, nullptr},
    };
    for (Case& item : cases)
    {
        LogRecorder log;
        const auto program = Make(kGpuProgramMetalFragment, item.blob);
        EXPECT_EQ(program->unsupported != 0, item.unsupported) << item.name;
        EXPECT_EQ(program->GetFunctionCount(), 0u) << item.name;
        // The device is shared by all cases, so a count of 0 each time shows that no blob so far
        // has reached the compiler.
        EXPECT_EQ(device.LibraryCompileCount(), 0u) << item.name;
        if (item.error == nullptr)
        {
            EXPECT_TRUE(log.entries.empty()) << item.name;
            continue;
        }
        ASSERT_EQ(log.entries.size(), 1u) << item.name;
        EXPECT_NE(log.entries[0].message.find(item.error), std::string::npos) << item.name << ": " << log.entries[0].message;
    }
}

TEST_F(GpuProgramMetalTest, RemapKeysCompilePrefixedSourcesCachedApart)
{
    const auto program = Make(kGpuProgramMetalFragment, Blob({0xF00DCAFE, 0, 2, 0, 0, 0, 0, 0, 0}, "fs_main", kFragmentSource));
    // Creation has already compiled this key, so the call is answered from the cache.
    const std::shared_ptr<MTLFunction> identity = program->GetFunction(kMetalIdentityRemapKey);
    ASSERT_NE(identity, nullptr);
    EXPECT_EQ(identity->LibrarySource(), kFragmentSource);
    EXPECT_TRUE(identity->FastMathEnabled());

    // Digits 1 and 8 of the key are 1 and the rest 0, which puts a 1 second in the input list and
    // first in the output list.
    const std::shared_ptr<MTLFunction> remapped = program->GetFunction(0x0000000100000010ull);
    ASSERT_NE(remapped, nullptr);
    EXPECT_NE(remapped, identity);
    EXPECT_EQ(remapped->LibrarySource(),
        std::string("#define XLT_REMAP_I {0,1,0,0,0,0,0,0}\n#define XLT_REMAP_O {1,0,0,0,0,0,0,0}\n") + kFragmentSource);
    EXPECT_EQ(program->GetFunction(0x0000000100000010ull), remapped);
    EXPECT_EQ(program->GetFunction(kMetalIdentityRemapKey), identity);
    // Two compiles for two keys: one during creation and one for the first remapped request. The
    // repeated requests added none.
    EXPECT_EQ(device.LibraryCompileCount(), 2u);
    EXPECT_EQ(program->GetFunctionCount(), 2u);
}

TEST_F(GpuProgramMetalTest, CompilerMessagesAndMissingEntryPoints)
{
    {
        ConsoleCapture console;
        const std::string source = std::string("// VOREL_DISABLE_FASTMATH\n#warning precision\n") + kFragmentSource;
        const auto warned = Make(kGpuProgramMetalFragment, Blob({0xF00DCAFE, 0, 2, 0, 0, 0, 0, 0, 0}, "fs_main", source.c_str()));
        EXPECT_TRUE(warned->IsSupported());
        EXPECT_FALSE(warned->GetFunction(kMetalIdentityRemapKey)->FastMathEnabled());
        // The three line ends are the one closing the compiler's message and the two that the
        // print format adds.
        EXPECT_TRUE(console.Contains("Compilation succeeded with warnings\nprogram_source:2: warning: precision\n\n\n"));
        EXPECT_TRUE(console.Contains("#warning precision"));  // the source, line by line
    }
    {
        ConsoleCapture console;
        // The source compiles, but it holds no function called "frag". That alone makes the
        // program unsupported.
        const auto missing = Make(kGpuProgramMetalFragment, Blob({0xF00DCAFE, 0, 2, 0, 0, 0, 0, 0, 0}, "frag", kFragmentSource));
        EXPECT_FALSE(missing->IsSupported());
        EXPECT_TRUE(console.Contains("Metal: Failed to get shader entry point 'frag'\n"));
    }
    {
        // One error line per program, whichever keys it is asked for, naming whose it is.
        LogRecorder log;
        ConsoleCapture console;
        const char* source = "#error nope\n#error again\nfragment half4 fs_main();";
        std::unique_ptr<GpuProgramMetal> broken(
            GpuProgramMetal::Create(kGpuProgramMetalFragment, Blob({0xF00DCAFE, 0, 2, 0, 0, 0, 0, 0, 0}, "fs_main", source), "shader 'Test/Broken' pass 'BASE'"));
        EXPECT_FALSE(broken->IsSupported());
        // A second key means a second failing compile, yet the single log entry checked below is
        // still the one from creation.
        EXPECT_EQ(broken->GetFunction(0x0000000100000010ull), nullptr);
        EXPECT_EQ(broken->GetFunctionCount(), 0u);
        ASSERT_EQ(log.entries.size(), 1u);
        EXPECT_EQ(log.entries[0].message,
            "Metal: shader 'Test/Broken' pass 'BASE': the fragment program 'fs_main' does not compile: program_source:1: error: nope; program_source:2: error: again");
        EXPECT_EQ(log.entries[0].type, kLogTypeError);
        EXPECT_TRUE(console.Contains("#error again"));  // the source, line by line, once
        // A new program has its own reported flag, so the same source is logged again. Without an
        // owner the message goes straight from "Metal:" to the stage.
        const auto unnamed = Make(kGpuProgramMetalFragment, Blob({0xF00DCAFE, 0, 2, 0, 0, 0, 0, 0, 0}, "fs_main", source));
        ASSERT_EQ(log.entries.size(), 2u);
        // Searching backwards from position 0 can match only at the start, so this tests the
        // message's beginning.
        EXPECT_EQ(log.entries[1].message.rfind("Metal: the fragment program 'fs_main' does not compile: program_source:1: error: nope", 0), 0u);
    }
    // Built-in programs keep the stage they are given and the unsupported flag.
    std::unique_ptr<GpuProgramMetal> builtin(GpuProgramMetal::Create(kGpuProgramMetalVertex, dynamic_array<uint8_t>(kMemTempAlloc)));
    EXPECT_FALSE(builtin->CreateFromSourceForStage(5, kFragmentSource, std::strlen(kFragmentSource), "nothing"));
    EXPECT_EQ(builtin->stage, 2);
    EXPECT_EQ(builtin->GetProgramStage(), 5);
    EXPECT_TRUE(builtin->IsSupported());
}

TEST_F(GpuProgramMetalTest, PatchFunctionsSettleTheirTessellationSettings)
{
    // Has to be set before the programs are made, because the capability is consulted while the
    // blob is being compiled.
    GetGraphicsCaps().metal[kMetalCapsFeatureSet7] = true;
    struct Case
    {
        uint32_t maxFactor, patchesPerGroup;
        const char* patch;
        bool kernel;
        uint32_t expectedFactor, expectedPerGroup;
    };
    // The first row gets both defaults: factor 64 and 32 / 3 = 10 patches. The second rounds its
    // odd 7 up to 8 and gets 32 / 4 = 8 patches. The third gives both values itself and keeps
    // them. Only the first has a patch kernel, as the others must work without one.
    const Case cases[] = {
        {0, 0, "triangle, 3", true, 64, 10},
        {7, 0, "quad, 4", false, 8, 8},
        {8, 5, "quad, 4", false, 8, 5},
    };
    for (const Case& item : cases)
    {
        const std::string source = std::string("struct P { float4 p [[attribute(0)]]; };\n[[patch(") + item.patch +
            ")]] vertex float4 ds(patch_control_point<P> in [[stage_in]]) { return 0; }\n" +
            (item.kernel ? "kernel void patchKernel(uint i [[thread_position_in_grid]]) {}\n" : "");
        const auto program = Make(kGpuProgramMetalVertex, Blob({0xF00DCAFE, 0, 2, 0, 0, 0, item.maxFactor, item.patchesPerGroup, 0}, "ds", source.c_str()));
        EXPECT_EQ(program->GetHeader().tessMaxFactor, item.expectedFactor) << item.patch;
        EXPECT_EQ(program->GetHeader().tessPatchesPerGroup, item.expectedPerGroup) << item.patch;
        EXPECT_EQ(program->HasPatchKernel(), item.kernel) << item.patch;
        EXPECT_EQ(program->GetPatchKernel() != nullptr, item.kernel) << item.patch;
    }
}

TEST(ConvertMetalParameterValues, EachTypeWritesItsWidth)
{
    struct Case
    {
        int32_t type;
        std::vector<float> values;
        std::vector<uint8_t> bytes;
    };
    const float nan = std::nanf("");
    // The expected bytes are little-endian. Type 2 takes -0.0 as false and NaN as true; type 4
    // keeps the low 16 bits, so 65537 stores 1; type 1 truncates toward zero, so -2.7 stores -2,
    // which is 0xFFFFFFFE.
    const Case cases[] = {
        {2, {0.0f, -0.0f, 2.5f, nan}, {0, 0, 1, 1}},
        {3, {1.0f, -2.0f}, {0x00, 0x3C, 0x00, 0xC0}},
        // 1 + 2^-11 lies halfway between two halves and rounds away from zero; 65520 to infinity.
        {3, {1.00048828125f, 65520.0f, 5.9604645e-08f}, {0x01, 0x3C, 0x00, 0x7C, 0x01, 0x00}},
        {4, {-1.9f, 65537.0f}, {0xFF, 0xFF, 0x01, 0x00}},
        {1, {-2.7f, 3.9f}, {0xFE, 0xFF, 0xFF, 0xFF, 0x03, 0x00, 0x00, 0x00}},
        {0, {1.0f}, {0x00, 0x00, 0x80, 0x3F}},
    };
    for (const Case& item : cases)
    {
        // Sized for the widest output and filled with 0xEE, then cut to the returned count, so the
        // comparison covers the return value as well as the bytes.
        std::vector<uint8_t> out(item.values.size() * 4, 0xEE);
        const size_t written = ConvertMetalParameterValues(item.type, item.values.data(), item.values.size(), out.data());
        out.resize(written);
        EXPECT_EQ(out, item.bytes) << "type " << item.type;
    }
    uint8_t half[2];
    ConvertMetalParameterValues(3, &nan, 1, half);
    // The exact payload of a NaN is left open. What counts is that all five exponent bits are set
    // and the mantissa is not zero, as a zero mantissa would mean infinity.
    EXPECT_EQ(half[1] & 0x7C, 0x7C);
    EXPECT_NE(half[0] | (half[1] & 0x03), 0);
}
}

namespace
{
// A variant of the given Metal program type as a shader's parsed form holds it.
SerializedSubProgram MetalVariant(int32_t type, const char* entry, const char* source)
{
    SerializedSubProgram variant;
    variant.m_GpuProgramType = type;
    // A version 2 header with nine words whose offsets Blob() fills in; the tessellation words
    // stay 0, meaning not given.
    variant.m_ProgramCode = Blob({0xF00DCAFE, 0, 2, 0, 0, 0, 0, 0, 0}, entry, source);
    return variant;
}

// A shader of one pass whose fragment source is given, loaded on the Metal device.
Shader* LoadOnePassShader(const char* name, const char* passName, const char* fragmentSource)
{
    SerializedPass pass;
    pass.m_Type = kSerializedPassNormal;
    pass.m_State.m_Name = passName;
    // Bits 1 and 2 announce the two program slots filled below: slot 1 holds the vertex program
    // and slot 2 the fragment program.
    pass.m_ProgramMask = (1u << 1) | (1u << 2);
    pass.m_Programs[1].m_SubPrograms.push_back(MetalVariant(kGpuProgramMetalVertex, "vs_main", kVertexSource));
    pass.m_Programs[2].m_SubPrograms.push_back(MetalVariant(kGpuProgramMetalFragment, "fs_main", fragmentSource));
    SerializedSubShader subShader;
    subShader.m_Passes.push_back(pass);
    Shader* shader = static_cast<Shader*>(Object::Produce(&Shader::s_TypeRecord, &Shader::s_TypeRecord, 0, kMemShader, kCreateObjectDefault));
    // The parsed form has to be complete before CreateRuntimeShader is called. The caller destroys
    // the returned shader.
    SerializedShader& parsed = *shader->GetParsedForm();
    parsed.m_Name = name;
    parsed.m_SubShaders.push_back(subShader);
    shader->CreateRuntimeShader();
    shader->PostLoadSetup();
    return shader;
}

// The log entries that carry the Metal compiler's messages.
size_t CompilerErrorLines(const LogRecorder& log)
{
    // Counts by the compiler's source prefix, so other entries logged while a shader loads do not
    // affect the result.
    size_t count = 0;
    for (const RecordedLogEntry& entry : log.entries)
        count += entry.message.find("program_source:") != std::string::npos ? 1 : 0;
    return count;
}
}

// Builds on the fixture for the whole graphics device, as loading a shader needs more than the
// bare MTLDevice used above.
class GpuProgramMetalShaderTest : public GfxDeviceMetalTest
{
};

// Through the shader's own program creation on the Metal device: a pass whose Metal source does
// not compile is logged once, naming the shader and the pass beside the compiler's message; the
// shader cannot draw with it and draws with the default (error) shader instead. A shader whose
// sources compile keeps its own runtime and logs nothing.
TEST_F(GpuProgramMetalShaderTest, ASourceThatDoesNotCompileIsLoggedOnceByShaderAndPassAndTheShaderFallsBack)
{
    // The device must exist before a shader is loaded, since its programs are created during the
    // load. The recorders start after it, so messages from device creation are not counted.
    Create();
    LogRecorder log;
    ConsoleCapture console;
    // Loaded first, while the log is still empty: the count of 0 belongs to this shader alone, and
    // the later count of 1 to the broken one.
    Shader* good = LoadOnePassShader("Test/Compiles", "FORWARDBASE", kFragmentSource);
    EXPECT_EQ(CompilerErrorLines(log), 0u);
    EXPECT_TRUE(good->HasOwnRuntime());

    Shader* broken = LoadOnePassShader("Test/Broken", "FORWARDBASE", "#error nope\nfragment half4 fs_main() { return 1; }\n");
    ASSERT_EQ(CompilerErrorLines(log), 1u);
    // Taken as the first entry of error type, so the check also requires that no other error comes
    // ahead of the compile failure.
    const RecordedLogEntry line = log.OfType(kLogTypeError).at(0);
    EXPECT_EQ(line.message, "Metal: shader 'Test/Broken' pass 'FORWARDBASE': the fragment program 'fs_main' does not compile: program_source:1: error: nope");
    EXPECT_FALSE(broken->HasOwnRuntime());
    EXPECT_EQ(broken->GetRuntime(), GetDefaultRuntimeShader());
    EXPECT_TRUE(console.Contains("Unsupported: 'Test/Broken' - Setting to default shader.")) << console.Text();
    Object::DestroySingleObject(broken);
    Object::DestroySingleObject(good);
}
