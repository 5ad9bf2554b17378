#pragma once

#include <string>
#include <vector>

#include "Tools/DataBuilder/Shaders/ShaderWriter.h"

// Shader platform and program types of the stored Metal programs (the Metal device's).
enum : uint32_t { kBuiltinShaderPlatformMetal = 14, kMetalProgramTypeVertex = 23, kMetalProgramTypeFragment = 24 };

// The two stages of one variant of a Metal program: blob entries whose code is the program blob
// the Metal device compiles (header, entry name, source), with the vertex inputs, constant buffers
// and texture and sampler bindings read from the source as the device's program set-up needs them.
struct MetalProgramEntries
{
    ShaderBlobEntry vertex;
    ShaderBlobEntry fragment;
};

// Builds the entries of the source with "#define NAME 1" first for each of defines, keywords
// enabled. The source holds exactly one vertex and one fragment function; each constant buffer
// is a `constant NAME_Type& NAME [[buffer(n)]]` argument whose struct has float, float2, float4
// and float4x4 members (arrays of float4 and float4x4 too); stage-in members are named by their
// vertex channel (POSITION0, NORMAL0, TANGENT0, COLOR0, TEXCOORD0 ... TEXCOORD7, BLENDWEIGHT0,
// BLENDINDICES0); the sampler of texture NAME is `sampler_NAME`. False, with error set, when the
// source does not compile or breaks these rules.
bool MakeMetalProgramEntries(const std::string& source, const std::vector<std::string>& defines, const std::vector<std::string>& keywords,
    MetalProgramEntries& entries, std::string& error);

// The program blob of one stage: the header, the NUL-terminated entry name, then the source.
std::vector<uint8_t> MakeMetalProgramBlob(const std::string& entryName, const std::string& source);
