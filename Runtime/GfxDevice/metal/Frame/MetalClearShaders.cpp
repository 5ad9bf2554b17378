/*
 * Compiles a vertex and a fragment program from one embedded Metal source, then fills in by hand
 * the records that describe the vertex program's inputs. Those records repeat what the source
 * declares, namely attribute numbers, buffer index, buffer size and matrix offsets, so a change on
 * one side has to be made on the other. Create does the work on the first successful call and
 * returns at once after that.
 */
#include "Runtime/GfxDevice/metal/Frame/MetalClearShaders.h"

#include <cstring>

#include "Runtime/GfxDevice/metal/Resources/GpuProgramMetal.h"
#include "Runtime/Shaders/FastPropertyName.h"

namespace
{
// Both entry points in one source; the two matrices are stored as four float4 columns each.
const char* const kClearSource = R"(#include <metal_stdlib>
using namespace metal;

struct VGlobals_Type
{
    float4 hlslcc_mtx4x4vorel_ObjectToWorld[4];
    float4 hlslcc_mtx4x4vorel_MatrixVP[4];
};

struct ClearVertexInput
{
    float4 POSITION0 [[attribute(0)]];
    half4 COLOR0 [[attribute(3)]];
};

struct ClearVertexOutput
{
    float4 mtl_Position [[position]];
    half4 COLOR0 [[user(COLOR0)]];
};

vertex ClearVertexOutput mtlClearVertexShader(constant VGlobals_Type& VGlobals [[buffer(0)]], ClearVertexInput input [[stage_in]])
{
    ClearVertexOutput output;
    float4 world = input.POSITION0.yyyy * VGlobals.hlslcc_mtx4x4vorel_ObjectToWorld[1];
    world = VGlobals.hlslcc_mtx4x4vorel_ObjectToWorld[0] * input.POSITION0.xxxx + world;
    world = VGlobals.hlslcc_mtx4x4vorel_ObjectToWorld[2] * input.POSITION0.zzzz + world;
    world = world + VGlobals.hlslcc_mtx4x4vorel_ObjectToWorld[3];
    float4 clip = world.yyyy * VGlobals.hlslcc_mtx4x4vorel_MatrixVP[1];
    clip = VGlobals.hlslcc_mtx4x4vorel_MatrixVP[0] * world.xxxx + clip;
    clip = VGlobals.hlslcc_mtx4x4vorel_MatrixVP[2] * world.zzzz + clip;
    output.mtl_Position = VGlobals.hlslcc_mtx4x4vorel_MatrixVP[3] * world.wwww + clip;
    output.COLOR0 = input.COLOR0;
    return output;
}

struct ClearFragmentInput
{
    half4 COLOR0 [[user(COLOR0)]];
};

struct ClearFragmentOutput
{
    half4 SV_Target0 [[color(0)]];
};

fragment ClearFragmentOutput mtlClearFragmentShader(ClearFragmentInput input [[stage_in]])
{
    ClearFragmentOutput output;
    output.SV_Target0 = input.COLOR0;
    return output;
}
)";

const char* const kClearProgramName = "Hidden/InternalClearMetal";
// Two matrices of 16 four-byte floats: 2 * 64 = 128, the size of VGlobals_Type.
const int32_t kGlobalsBytes = 128;

std::unique_ptr<GpuProgramMetal> CompileClearProgram(int32_t stage, const char* entryName)
{
    std::unique_ptr<GpuProgramMetal> program(GpuProgramMetal::Create(stage == 1 ? kGpuProgramMetalVertex : kGpuProgramMetalFragment,
        dynamic_array<uint8_t>(kMemTempAlloc)));
    // On failure the unique_ptr releases the half-made program, and the caller sees null.
    if (!program->CreateFromSourceForStage(stage, kClearSource, std::strlen(kClearSource), entryName))
        return nullptr;
    program->SetName(kClearProgramName);
    return program;
}
}

// Defaulted here rather than in the header, because unique_ptr needs the complete GpuProgramMetal
// to destroy it and the header only declares the class.
MetalClearShaders::MetalClearShaders() = default;
MetalClearShaders::~MetalClearShaders() = default;

bool MetalClearShaders::Create()
{
    // The vertex program marks the work as done. When its compile failed it stays null, so a later
    // call tries again.
    if (vertexProgram != nullptr)
        return true;
    vertexProgram = CompileClearProgram(1, "mtlClearVertexShader");
    fragmentProgram = CompileClearProgram(2, "mtlClearFragmentShader");
    if (vertexProgram == nullptr)
        return false;
    // Position (channel 0) at attribute 0, colour (channel 3) at attribute 3.
    vertexProgram->channelMask = 9;
    // The mask 9 is bit 0 plus bit 3, 1 + 8. The loop gives the same two channels their attribute
    // numbers and every other channel -1.
    for (int32_t channel = 0; channel < kGpuProgramAttributeCount; ++channel)
        vertexProgram->attributeIndices[channel] = channel == 0 || channel == 3 ? channel : -1;

    FastPropertyName globalsName;
    globalsName.Init("VGlobals");
    ConstantBuffer globals;
    globals.nameId = globalsName.index;
    globals.size = kGlobalsBytes;
    // Matches [[buffer(0)]] on the vertex function's VGlobals argument.
    globals.bindIndex = 0;
    globals.kind = 2;  // not filled from property sheets
    vertexParameters.constantBuffers.push_back(globals);
    GpuProgramParameters::NameSet names(kMemTempAlloc);
    // Object-to-world fills bytes 0 to 63, four columns of 16 bytes, so view-projection starts at
    // 64. The names leave out the hlslcc_mtx4x4 prefix that the source puts before them.
    vertexParameters.AddMatrixParam("vorel_ObjectToWorld", 0, 0, kShaderParamFloat, 4, 4, 0, -1, &names);
    vertexParameters.AddMatrixParam("vorel_MatrixVP", 64, 0, kShaderParamFloat, 4, 4, 0, -1, &names);
    vertexParameters.MakeReady();
    // Nothing was added to these: the fragment function only passes the interpolated colour on.
    fragmentParameters.MakeReady();
    return true;
}
