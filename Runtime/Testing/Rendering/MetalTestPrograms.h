#pragma once

#include <cstring>
#include <memory>

#include "Platform/Metal/MTLSoftwareStages.h"
#include "Runtime/GfxDevice/Programs/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/Resources/GpuProgramMetal.h"
#include "Runtime/Shaders/FastPropertyName.h"

// A Metal program compiled from source on the current Metal device (unsupported without one),
// reading vertex channel 0 at attribute 0.
inline std::unique_ptr<GpuProgramMetal> MakeMetalTestProgram(int32_t type, const char* entry, const char* source)
{
    std::unique_ptr<GpuProgramMetal> program(GpuProgramMetal::Create(type, dynamic_array<uint8_t>(kMemTempAlloc)));
    program->CreateFromSource(type, entry, source, std::strlen(source));
    program->channelMask = 1;
    for (int32_t channel = 0; channel < kGpuProgramAttributeCount; ++channel)
        program->attributeIndices[channel] = channel == 0 ? 0 : -1;
    return program;
}

// Fixture programs for pixel comparisons with the OpenGL ES device, each with a GLSL twin (the flat
// colour's is kGLESFlatColorProgram). Positions come in OpenGL ES clip space; the Metal programs
// move depth to Metal's reversed 0 to 1, as the device's projection would. The C++ stages stand in
// for the Metal functions when the stand-in rasterises.

// The flat colour: "_Color" from the fragment stage's "FGlobals" constant buffer.
inline const char kMetalFlatColorSource[] = R"(#include <metal_stdlib>
using namespace metal;
struct FlatInput { float4 position [[attribute(0)]]; };
struct FGlobals_Type { float4 _Color; };
vertex float4 fixtureFlatVertex(FlatInput in [[stage_in]]) { return float4(in.position.xy, (1.0 - in.position.z) * 0.5, 1.0); }
fragment float4 fixtureFlatFragment(constant FGlobals_Type& FGlobals [[buffer(0)]]) { return FGlobals._Color; }
)";
// The texture "_MainTex" at texture and sampler 0, read at texture coordinate 0 (channel 4).
inline const char kMetalTexturedSource[] = R"(#include <metal_stdlib>
using namespace metal;
struct TexturedInput { float4 position [[attribute(0)]]; float2 uv [[attribute(4)]]; };
struct TexturedVaryings { float4 position [[position]]; float2 uv; };
vertex TexturedVaryings fixtureTexturedVertex(TexturedInput in [[stage_in]])
{
    TexturedVaryings out;
    out.position = float4(in.position.xy, (1.0 - in.position.z) * 0.5, 1.0);
    out.uv = in.uv;
    return out;
}
fragment float4 fixtureTexturedFragment(TexturedVaryings in [[stage_in]], texture2d<float> _MainTex [[texture(0)]], sampler sampler_MainTex [[sampler(0)]])
{
    return _MainTex.sample(sampler_MainTex, in.uv);
}
)";
inline const char kGLESTexturedTwin[] =
    "#ifdef VERTEX\n#version 300 es\n"
    "in vec4 in_POSITION0;\n"
    "in vec2 in_TEXCOORD0;\n"
    "out vec2 uv;\n"
    "void main() { gl_Position = in_POSITION0; uv = in_TEXCOORD0; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n#version 300 es\n"
    "precision highp float;\n"
    "uniform sampler2D _MainTex;\n"
    "in vec2 uv;\n"
    "out vec4 fragColor;\n"
    "void main() { fragColor = texture(_MainTex, uv); }\n"
    "#endif\n";

inline void RegisterMetalFixtureStages()
{
    const auto place = [](const float* position, float* out) {
        const float placed[4] = {position[0], position[1], (1.0f - position[2]) * 0.5f, 1.0f};
        std::memcpy(out, placed, sizeof(placed));
    };
    MTLSoftwareStages::RegisterVertex("fixtureFlatVertex", 0, [place](const MTLSoftwareVertexIn& in, MTLSoftwareVertexOut& out) {
        place(in.attributes[0], out.position);
    });
    MTLSoftwareStages::RegisterFragment("fixtureFlatFragment", [](const MTLSoftwareFragmentIn& in, MTLSoftwareFragmentOut& out) {
        const uint8_t* globals = in.resources->Buffer(0);
        if (globals == nullptr)
            return false;
        std::memcpy(out.colors[0], globals, 4 * sizeof(float));
        return true;
    });
    MTLSoftwareStages::RegisterVertex("fixtureTexturedVertex", 2, [place](const MTLSoftwareVertexIn& in, MTLSoftwareVertexOut& out) {
        place(in.attributes[0], out.position);
        out.varyings[0] = in.attributes[4][0];
        out.varyings[1] = in.attributes[4][1];
    });
    MTLSoftwareStages::RegisterFragment("fixtureTexturedFragment", [](const MTLSoftwareFragmentIn& in, MTLSoftwareFragmentOut& out) {
        in.resources->Sample(0, 0, in.varyings[0], in.varyings[1], out.colors[0]);
        return true;
    });
}

// A vertex and fragment pair of the fixture source with the parameter records the engine's shader
// compiler would give them: channel 0 at attribute 0 and channel 4 at attribute 4; a fragment
// "FGlobals" of one float4 "_Color" when the fragment reads a colour; a texture "_MainTex" at 0.
struct MetalFixtureProgram
{
    std::unique_ptr<GpuProgramMetal> vertex;
    std::unique_ptr<GpuProgramMetal> fragment;
    GpuProgramParameters vertexParameters;
    GpuProgramParameters fragmentParameters;

    MetalFixtureProgram(const char* source, const char* vertexEntry, const char* fragmentEntry, bool readsColor, bool readsTexture)
        : vertex(MakeMetalTestProgram(kGpuProgramMetalVertex, vertexEntry, source))
        , fragment(MakeMetalTestProgram(kGpuProgramMetalFragment, fragmentEntry, source))
    {
        vertex->channelMask = 1 | 1 << 4;
        vertex->attributeIndices[4] = 4;
        GpuProgramParameters::NameSet names(kMemTempAlloc);
        if (readsColor)
        {
            FastPropertyName globalsName;
            globalsName.Init("FGlobals");
            ConstantBuffer globals;
            globals.nameId = globalsName.index;
            globals.size = 16;
            globals.bindIndex = 0;
            fragmentParameters.constantBuffers.push_back(globals);
            fragmentParameters.AddVectorParam("_Color", 0, 0, kShaderParamFloat, 4, 0, -1, &names);
        }
        if (readsTexture)
            fragmentParameters.AddTextureParam("_MainTex", 0, 0, false, 2, &names);
        vertexParameters.MakeReady();
        fragmentParameters.MakeReady();
    }
};
