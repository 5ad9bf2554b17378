#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

struct BuiltinShaderParamValues;
struct BuiltinTextureRecord;

// Where a value bound to a shader came from.
enum ShaderValueSource : int32_t
{
    kShaderValueFromLocal = 0,
    kShaderValueFromGlobal = 1,
    kShaderValueFromBuiltin = 2,
    kShaderValueDefault = 4,
};

// A value found for binding: its elements, where they lie in their source (the value-buffer
// offset for a sheet, the table index for a built-in; kShaderValueNotInSheet for defaults, so
// that a later replay looks the name up again) and how many elements the source holds.
struct ShaderValueRef
{
    const uint8_t* data;
    uint32_t sourceOffset;
    int32_t count;
    ShaderValueSource source;
};

struct ShaderTextureRef
{
    ShaderTextureRecord record;
    uint32_t sourceOffset;
    ShaderValueSource source;
};

enum : uint32_t { kShaderValueNotInSheet = 0x80000000u };

// The value of a float, vector, matrix or buffer property: built-in ids read the built-in block
// and never the sheets; other ids read the local sheet, then the global one (both must exist);
// id -1 and names found nowhere give one element of zeros.
ShaderValueRef FindPropertyValue(ShaderPropertyKind kind, const ShaderPropertySheet* local, const ShaderPropertySheet* global,
    const BuiltinShaderParamValues& builtins, int32_t nameId);

// The texture to bind for a texture parameter of the dimension (1 accepts any): the built-in
// record for a built-in id, else the local then the global sheet's texture when its dimension
// suits, else the default texture record of the dimension.
ShaderTextureRef FindTextureForBinding(const ShaderPropertySheet* local, const ShaderPropertySheet* global,
    const BuiltinShaderParamValues& builtins, int32_t nameId, int32_t dimension);

// A built-in texture as a property's texture record: its six words are the record's first fields.
ShaderTextureRecord ToShaderTextureRecord(const BuiltinTextureRecord& builtin);

// The binding of a texture to a slot and sampler. A texture whose multisampling does not suit
// the sampler is reported and replaced by the default texture of its dimension.
GfxTextureParam BuildTextureParam(const ShaderTextureRecord& texture, int32_t index, int32_t samplerIndex, bool multiSampled);
