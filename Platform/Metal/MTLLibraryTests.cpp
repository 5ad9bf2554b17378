/*
 * These tests compile small shader sources through MTLDevice::NewLibraryWithSource and check what
 * the returned library and its functions report. Each test makes its own device, so the compile
 * count starts fresh and no state passes between tests. Where errors matter, the caller hands in a
 * pointer that stays null when the compiler has nothing to say. Lookups by name then give the
 * function objects whose type, inputs, arguments and defines are compared with the source text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLLibrary.h"
#include "Platform/Metal/MTLSoftwareStages.h"

namespace
{
// Holds one function of each kind. The attribute indices run 0, 3, 1 so that a result sorted by
// index would differ from one kept in declaration order, and the comment contains text shaped like
// a vertex function to show that comments are not scanned.
const char* kLibraryProgram = R"(#include <metal_stdlib>
using namespace metal;
struct Inputs { float3 position [[attribute(0)]]; half4 color [[attribute(3)]]; float2 uv [[attribute(1)]]; };
struct Varyings { float4 position [[position]]; float2 uv; };
/* a comment naming vertex float4 fake(int) is not a function */
vertex Varyings vs_main(Inputs in [[stage_in]], constant float4x4& mvp [[buffer(1)]])
{
    Varyings out; out.position = mvp * float4(in.position, 1); out.uv = in.uv; return out;
}
fragment half4 fs_main(Varyings in [[stage_in]], texture2d<half> tex [[texture(2)]], sampler s [[sampler(0)]])
{
    return tex.sample(s, in.uv);
}
kernel void cs_main(device float* data [[buffer(0)]], uint id [[thread_position_in_grid]]) { data[id] = 0; }
)";

// Follows one clean compile from source to bindings. The options differ from their default so that
// the fast-math check proves they reach the function, and the error pointer must stay null because
// the program neither fails nor warns.
TEST(MTLLibrary, ScanFindsFunctionsTheirInputsAndBindings)
{
    MTLDevice device;
    std::shared_ptr<MTLCompileError> error;
    MTLCompileOptions options;
    options.fastMathEnabled = false;
    std::shared_ptr<MTLLibrary> library = device.NewLibraryWithSource(kLibraryProgram, options, &error);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(library->FunctionNames(), (std::vector<std::string> {"vs_main", "fs_main", "cs_main"}));
    EXPECT_EQ(library->NewFunctionWithName("fake"), nullptr);

    std::shared_ptr<MTLFunction> vertex = library->NewFunctionWithName("vs_main");
    ASSERT_NE(vertex, nullptr);
    // Two lookups of the same name must give different objects, so callers cannot use pointer
    // equality to tell whether two functions are the same.
    EXPECT_NE(vertex, library->NewFunctionWithName("vs_main"));
    EXPECT_EQ(vertex->FunctionType(), MTLFunctionTypeVertex);
    EXPECT_EQ(vertex->PatchType(), MTLPatchTypeNone);
    EXPECT_FALSE(vertex->FastMathEnabled());
    ASSERT_EQ(vertex->VertexAttributes().size(), 3u);
    // Inputs are expected in the order the struct declares them, so the second entry is color with
    // index 3, not uv with index 1.
    const std::vector<std::pair<uint64_t, uint32_t>> expected = {{0, MTLDataTypeFloat3}, {3, MTLDataTypeHalf4}, {1, MTLDataTypeFloat2}};
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(vertex->VertexAttributes()[i].attributeIndex, expected[i].first) << i;
        EXPECT_EQ(vertex->VertexAttributes()[i].attributeType, expected[i].second) << i;
    }
    EXPECT_EQ(vertex->VertexAttributes()[1].name, "color");
    ASSERT_EQ(vertex->Arguments().size(), 2u);
    EXPECT_EQ(vertex->Arguments()[1].kind, MTLFunctionArgumentBuffer);
    EXPECT_EQ(vertex->Arguments()[1].index, 1u);
    // The type text comes without its address space and reference mark: constant float4x4& is
    // reported as float4x4.
    EXPECT_EQ(vertex->Arguments()[1].type, "float4x4");
    EXPECT_EQ(vertex->Arguments()[1].name, "mvp");

    std::shared_ptr<MTLFunction> fragment = library->NewFunctionWithName("fs_main");
    EXPECT_EQ(fragment->FunctionType(), MTLFunctionTypeFragment);
    // The fragment function does have a stage-in parameter, but vertex attributes are filled for
    // vertex functions only.
    EXPECT_TRUE(fragment->VertexAttributes().empty());
    ASSERT_EQ(fragment->Arguments().size(), 3u);
    EXPECT_EQ(fragment->Arguments()[1].kind, MTLFunctionArgumentTexture);
    EXPECT_EQ(fragment->Arguments()[1].index, 2u);
    EXPECT_EQ(fragment->Arguments()[2].kind, MTLFunctionArgumentSampler);
    EXPECT_EQ(library->NewFunctionWithName("cs_main")->FunctionType(), MTLFunctionTypeKernel);
    // The source is kept whole, comment included, although the scan works on text with its
    // comments removed.
    EXPECT_EQ(library->Source(), kLibraryProgram);
    EXPECT_EQ(device.LibraryCompileCount(), 1u);
}

// The names the source defines go with each of its functions, for the stages of its variants.
TEST(MTLLibrary, FunctionsCarryTheNamesTheirLibraryDefines)
{
    MTLDevice device;
    // The three lines cover a define with a value, one without, and an indented one with
    // parameters, which must yield LERP alone without its parameter list.
    const std::string source = "#define SHADOWS_SCREEN 1\n#define VOREL_HDR_ON\n  #define LERP(a, b) a\nvertex float4 v() { return 0; }\nfragment float4 f() { return 0; }\n";
    std::shared_ptr<MTLLibrary> library = device.NewLibraryWithSource(source, MTLCompileOptions(), nullptr);
    ASSERT_NE(library, nullptr);
    for (const char* name : { "v", "f" })
    {
        std::shared_ptr<MTLFunction> function = library->NewFunctionWithName(name);
        ASSERT_NE(function, nullptr);
        ASSERT_NE(function->Defines(), nullptr);
        EXPECT_EQ(*function->Defines(), (std::vector<std::string> { "SHADOWS_SCREEN", "VOREL_HDR_ON", "LERP" }));
        MTLSoftwareStageResources resources;
        resources.defines = function->Defines();
        EXPECT_TRUE(resources.Defined("VOREL_HDR_ON"));
        EXPECT_FALSE(resources.Defined("SPOT"));
    }
}

// Covers both ways to declare control points: as a member of the stage-in struct, where they sit
// beside per-patch data, and as the stage-in parameter itself. The patch attribute also appears
// once on the line before vertex and once on the same line.
TEST(MTLLibrary, PatchFunctionsSplitControlPointAndPatchInputs)
{
    const char* source = R"(
struct ControlPoint { float4 position [[attribute(0)]]; float2 uv [[attribute(2)]]; };
struct PatchIn { patch_control_point<ControlPoint> points; float4 factors [[attribute(5)]]; };
[[patch(quad, 4)]]
vertex float4 ds_main(PatchIn in [[stage_in]], float2 uv [[position_in_patch]]) { return in.factors; }
[[patch(triangle, 3)]] vertex float4 tri_main(patch_control_point<ControlPoint> in [[stage_in]]) { return 0; }
kernel void patchKernel(uint id [[thread_position_in_grid]]) {}
)";
    MTLDevice device;
    std::shared_ptr<MTLLibrary> library = device.NewLibraryWithSource(source, MTLCompileOptions(), nullptr);
    ASSERT_NE(library, nullptr);
    std::shared_ptr<MTLFunction> quad = library->NewFunctionWithName("ds_main");
    EXPECT_EQ(quad->PatchType(), MTLPatchTypeQuad);
    EXPECT_EQ(quad->PatchControlPointCount(), 4);
    EXPECT_TRUE(quad->VertexAttributes().empty());
    // The control-point struct is expanded in place: position (0) and uv (2) come first as
    // control-point data, then factors (5) as patch data. The uv parameter marked
    // position_in_patch is not a stage input and adds nothing.
    ASSERT_EQ(quad->StageInputAttributes().size(), 3u);
    EXPECT_TRUE(quad->StageInputAttributes()[0].isPatchControlPointData);
    EXPECT_EQ(quad->StageInputAttributes()[1].attributeIndex, 2u);
    EXPECT_TRUE(quad->StageInputAttributes()[2].isPatchData);
    EXPECT_EQ(quad->StageInputAttributes()[2].attributeIndex, 5u);
    std::shared_ptr<MTLFunction> triangle = library->NewFunctionWithName("tri_main");
    EXPECT_EQ(triangle->PatchType(), MTLPatchTypeTriangle);
    EXPECT_EQ(triangle->PatchControlPointCount(), 3);
    ASSERT_EQ(triangle->StageInputAttributes().size(), 2u);
    EXPECT_TRUE(triangle->StageInputAttributes()[1].isPatchControlPointData);
    // A kernel whose name merely begins with patch must still be found as an ordinary function.
    EXPECT_NE(library->NewFunctionWithName("patchKernel"), nullptr);
}

// Runs a table of sources through one device and checks three outcomes: a clean compile without an
// error object, a library together with a warning, and an error without a library.
TEST(MTLLibrary, MarkersAndBrokenSourcesGiveErrorsOrWarnings)
{
    struct Case
    {
        const char* source;
        bool compiles;
        const char* reason;  // part of the failure reason
    };
    const Case cases[] = {
        {"vertex float4 a() { return 0; }\n#warning half precision\n", true, "program_source:2: warning: half precision"},
        {"// #error only in a comment\nvertex float4 a() { return 0; }\n", true, nullptr},
        {"\n#error no such feature\nvertex float4 a() { return 0; }\n", false, "program_source:2: error: no such feature"},
        {"vertex float4 a() {}\n/* never closed\n", false, "unterminated"},
        {"vertex float4 a(float x { }\n", false, "expected ')'"},
        {"vertex float4 a() {}\nfragment half4 a() {}\n", false, "redefinition of 'a'"},
    };
    MTLDevice device;
    for (const Case& item : cases)
    {
        std::shared_ptr<MTLCompileError> error;
        std::shared_ptr<MTLLibrary> library = device.NewLibraryWithSource(item.source, MTLCompileOptions(), &error);
        EXPECT_EQ(library != nullptr, item.compiles) << item.source;
        // A null reason means the source must compile silently, so there is no message to look
        // into.
        if (item.reason == nullptr)
        {
            EXPECT_EQ(error, nullptr) << item.source;
            continue;
        }
        ASSERT_NE(error, nullptr) << item.source;
        // Only part of the reason is matched, so a row need not spell out the full message.
        EXPECT_NE(error->localizedFailureReason.find(item.reason), std::string::npos) << error->localizedFailureReason;
        EXPECT_EQ(error->localizedDescription, item.compiles ? "Compilation succeeded with warnings" : "Compilation failed");
    }
}
}
