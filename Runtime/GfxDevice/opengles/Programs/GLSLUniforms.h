#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/Programs/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/Api/GLEntryPoints.h"

class ConstantBuffersGLES;
class GLApiLayer;

// The current values of a program's default-block uniforms, one entry per value parameter in
// parameter order. A value occupies rows x columns x max(array size, 1) words of data; new words
// hold a quiet NaN so that the first write of any value counts as a change.
struct GLSLUniformCache
{
    struct Entry
    {
        int32_t nameId;
        int32_t offset;     // in words
        uint32_t stamp;     // of the last write that changed the value
    };

    dynamic_array<Entry> entries{kMemGfxDevice};
    dynamic_array<uint32_t> data{kMemGfxDevice};
};

// GL uniform indices of the reflected parameters, so that later variants of the program find the
// same uniforms by name: one per value parameter, one per built-in matrix (-1 when absent) and
// one per texture parameter.
struct GLSLUniformIndexMap
{
    GLSLUniformIndexMap();

    dynamic_array<int32_t> values{kMemGfxDevice};
    int32_t builtins[kBuiltinSlotCount];
    dynamic_array<int32_t> textures{kMemGfxDevice};
};

// Records the linked program's uniforms, uniform blocks, samplers, images, storage blocks and
// atomic counters in the parameters; samplers get texture units 0, 1, ... in reflection order and
// block i binding point i. The program must be current. Refusals concern one uniform each, are
// logged and never fail the program.
void ReflectGLSLUniforms(GLApiLayer& layer, GLuint program, GpuProgramParameters& parameters,
    GpuProgramParameters::NameSet* names, GLSLUniformIndexMap* indexMap);

// Sizes the cache for the default-block value parameters and copies their locations.
void BuildGLSLUniformCache(GLSLUniformCache& cache, const dynamic_array<ValueParameter>& values, dynamic_array<int32_t>& outLocations);

// Uploads every value whose stamp is not below sinceStamp (unsigned compare).
void UploadGLSLUniforms(GLApiLayer& layer, const GLSLUniformCache& cache, uint32_t sinceStamp,
    const dynamic_array<ValueParameter>& values, const dynamic_array<int32_t>& locations);

// Writes the value section of a prepared-values blob into the cache, stamping only entries whose
// words change; returns the position after the section's end marker.
const uint8_t* SetValueParamsFromBuffer(GLSLUniformCache& cache, uint32_t stamp, const uint8_t* position,
    const dynamic_array<ValueParameter>& values);

// Writes a constant buffer's value section into the device's shadow of the buffer (index -1
// drops the values, which are still read past); returns the position after the end marker.
const uint8_t* SetConstantBufferParamsFromBuffer(ConstantBuffersGLES* buffers, int32_t index, const uint8_t* position,
    const dynamic_array<ValueParameter>& values);
