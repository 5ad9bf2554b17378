#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/Programs/GpuProgramParameters.h"
#include "Runtime/Shaders/SerializedShader.h"

class Shader;
struct SerializedTagMap;

namespace Tintrix
{
class SubProgram;

// The light mode (0-14) named by the tags' "LIGHTMODE" value; 13 for a value that names none,
// defaultMode without the tag.
int32_t GetLightModeFromTags(const SerializedTagMap& tags, int32_t defaultMode);
}

// Whether the current device can run programs of the type.
bool CheckGpuProgramTypeSupport(int32_t programType, const Shader* shader);

// Adds the vectors, then the matrices, to the parameters in the constant buffer (-1 global) and
// struct (-1 none); names of ordinary properties go into the property list.
void AddProgramValueParams(GpuProgramParameters& parameters, const dynamic_array<SerializedSubProgram::MatrixParameter>& matrices,
    const dynamic_array<SerializedSubProgram::VectorParameter>& vectors, int32_t cbIndex, int32_t structIndex,
    GpuProgramParameters::NameSet* propertyList);

// Expected sizes of the stereo constant buffers that Metal recognises.
enum : int32_t
{
    kStereoGlobalsSize = 1088,
    kStereoEyeIndexSize = 16,
    kStereoEyeIndicesSize = 32,
    kDrawCallInfoSize = 16,
};
