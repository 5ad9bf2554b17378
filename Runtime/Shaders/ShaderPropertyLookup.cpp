/*
 * Resolves a property id to the value or texture that gets bound to a shader. Built-in ids go
 * straight to the built-in parameter block, while other ids try the local sheet, then the global
 * one, and end at a default. Value lookups return a pointer into the source they found, so that
 * source must stay unchanged while the result is used; texture lookups return a copy of the
 * record. BuildTextureParam then turns such a record into the binding for a slot and sampler.
 */
#include "Runtime/Shaders/ShaderPropertyLookup.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Programs/BuiltinShaderParams.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Shaders/FastPropertyName.h"

namespace
{
// One element of the largest kind, for names found nowhere.
const float kZeros[16] = {};

// A built-in id packs a kind and a table index, which are split by the two masks. A vector slot
// also serves the other non-matrix kinds, which get one element.
ShaderValueRef FindBuiltinValue(ShaderPropertyKind kind, const BuiltinShaderParamValues& builtins, int32_t nameId)
{
    const uint32_t builtinKind = static_cast<uint32_t>(nameId) & kBuiltinPropertyKindMask;
    const int32_t index = static_cast<int32_t>(static_cast<uint32_t>(nameId) & kBuiltinPropertyIndexMask);
    if (builtinKind == kBuiltinPropertyVector && index < kBuiltinVectorCount && kind != kShaderPropertyMatrix)
    {
        // The element count is cut to the slots left in the table, so reading that many elements
        // stays inside it. A declared array of 8 that started 3 slots before the end would give 3.
        const int32_t available = kind == kShaderPropertyVector ? std::min(GetBuiltinVectorArraySize(index), kBuiltinVectorCount - index) : 1;
        return { reinterpret_cast<const uint8_t*>(&builtins.vectors[index]), static_cast<uint32_t>(index), available, kShaderValueFromBuiltin };
    }
    if (builtinKind == kBuiltinPropertyMatrix && index < kBuiltinMatrixCount && kind == kShaderPropertyMatrix)
    {
        const int32_t available = std::min(GetBuiltinMatrixArraySize(index), kBuiltinMatrixCount - index);
        return { reinterpret_cast<const uint8_t*>(&builtins.matrices[index]), static_cast<uint32_t>(index), available, kShaderValueFromBuiltin };
    }
    // A built-in id of the wrong kind or out of range reads zeros. The source still says built-in,
    // but the offset marks that there is no slot to go back to.
    return { reinterpret_cast<const uint8_t*>(kZeros), kShaderValueNotInSheet, 1, kShaderValueFromBuiltin };
}

// Leaves found untouched when it returns false, so the caller can try the next sheet with the same
// variable.
bool FindInSheet(ShaderPropertyKind kind, const ShaderPropertySheet* sheet, int32_t nameId, ShaderValueSource source, ShaderValueRef& found)
{
    if (sheet == nullptr)
        return false;
    const int32_t index = sheet->FindPropertyIndex(nameId, kind);
    if (index < 0)
        return false;
    // The offset is kept besides the pointer because it counts from the buffer's start and so does
    // not depend on where the buffer lies.
    const uint32_t offset = sheet->GetValueOffset(index);
    found = { sheet->GetValueBuffer() + offset, offset, sheet->GetArraySize(index), source };
    return true;
}

bool TextureSuits(const ShaderTextureRecord& texture, int32_t dimension)
{
    return dimension == 1 || texture.dimension == dimension;
}

// The device's record of a built-in texture id when it holds a texture of the dimension.
bool FindBuiltinTexture(const BuiltinShaderParamValues& builtins, int32_t nameId, int32_t dimension, ShaderTextureRef& found)
{
    // The id may also be a record's defaultName, which need not be a built-in texture id, so it is
    // checked here as well.
    if (!IsBuiltinPropertyName(nameId) || (static_cast<uint32_t>(nameId) & kBuiltinPropertyKindMask) != kBuiltinPropertyTexture)
        return false;
    const uint32_t index = static_cast<uint32_t>(nameId) & kBuiltinPropertyIndexMask;
    if (index >= uint32_t(kBuiltinTextureCount))
        return false;
    const ShaderTextureRecord record = ToShaderTextureRecord(builtins.textures[index]);
    if (!TextureSuits(record, dimension))
        return false;
    found = { record, index, kShaderValueFromBuiltin };
    return true;
}

// The sheet's texture when it holds one of the dimension; else the built-in texture its
// property names as default ("white", "bump", ...), as the shader declared it.
bool FindTextureInSheet(const ShaderPropertySheet* sheet, const BuiltinShaderParamValues& builtins, int32_t nameId, int32_t dimension,
    ShaderValueSource source, ShaderTextureRef& found)
{
    if (sheet == nullptr)
        return false;
    const int32_t index = sheet->FindPropertyIndex(nameId, kShaderPropertyTexture);
    if (index < 0)
        return false;
    const uint32_t offset = sheet->GetValueOffset(index);
    ShaderTextureRecord record;
    // Copied out of the byte buffer, so the value needs no particular alignment there.
    memcpy(&record, sheet->GetValueBuffer() + offset, sizeof(record));
    // A built-in default found here ends the search, so a local property's default wins over a
    // texture in the global sheet. When the default does not suit either, false lets the caller go
    // on to that sheet.
    if (!TextureSuits(record, dimension))
        return FindBuiltinTexture(builtins, record.defaultName, dimension, found);
    found = { record, offset, source };
    return true;
}

// The texture bound where a texture is missing or unusable: none yet of its dimension.
ShaderTextureRecord DefaultTextureRecord(int32_t dimension)
{
    // Fields other than the dimension keep the record's initial values.
    ShaderTextureRecord record;
    record.dimension = dimension;
    return record;
}
}

ShaderValueRef FindPropertyValue(ShaderPropertyKind kind, const ShaderPropertySheet* local, const ShaderPropertySheet* global,
    const BuiltinShaderParamValues& builtins, int32_t nameId)
{
    if (IsBuiltinPropertyName(nameId))
        return FindBuiltinValue(kind, builtins, nameId);
    ShaderValueRef found;
    // The order of the two calls gives the local sheet precedence, as the global one is read when
    // the first call fails. The kind is part of the search, so a name held locally as a float does
    // not hide a global vector.
    if (nameId != -1 && (FindInSheet(kind, local, nameId, kShaderValueFromLocal, found) || FindInSheet(kind, global, nameId, kShaderValueFromGlobal, found)))
        return found;
    return { reinterpret_cast<const uint8_t*>(kZeros), kShaderValueNotInSheet, 1, kShaderValueDefault };
}

ShaderTextureRef FindTextureForBinding(const ShaderPropertySheet* local, const ShaderPropertySheet* global,
    const BuiltinShaderParamValues& builtins, int32_t nameId, int32_t dimension)
{
    ShaderTextureRef found;
    if (IsBuiltinPropertyName(nameId))
    {
        // A built-in id with no suitable texture goes on to the default below without trying the
        // sheets.
        if (FindBuiltinTexture(builtins, nameId, dimension, found))
            return found;
    }
    else if (nameId != -1)
    {
        if (FindTextureInSheet(local, builtins, nameId, dimension, kShaderValueFromLocal, found)
            || FindTextureInSheet(global, builtins, nameId, dimension, kShaderValueFromGlobal, found))
            return found;
    }
    return { DefaultTextureRecord(dimension), kShaderValueNotInSheet, kShaderValueDefault };
}

ShaderTextureRecord ToShaderTextureRecord(const BuiltinTextureRecord& builtin)
{
    const int32_t* words = builtin.words;
    ShaderTextureRecord record;
    // The order must match the built-in record's word layout. The companion indices are not set
    // from it, as a built-in texture has no vectors in a sheet.
    record.textureID = words[0];
    record.dimension = words[1];
    record.declaredDimension = words[2];
    record.secondHandle = words[3];
    record.multiSampled = words[4];
    record.defaultName = words[5];
    return record;
}

GfxTextureParam BuildTextureParam(const ShaderTextureRecord& texture, int32_t index, int32_t samplerIndex, bool multiSampled)
{
    GfxTextureParam param;
    param.textureIndex = index;
    param.samplerIndex = samplerIndex;
    const bool textureMultiSampled = texture.multiSampled != 0;
    // Both directions of mismatch are refused, each with its own message.
    if (textureMultiSampled != multiSampled)
    {
        if (textureMultiSampled)
            LogFormatted(kLogModeError, 0, __LINE__, "%s", "A multisampled texture being bound to a non-multisampled sampler. Disabling in order to avoid undefined behavior. Please use Texture2DMS in the shader.");
        else
            LogFormatted(kLogModeError, 0, __LINE__, "%s", "A non-multisampled texture being bound to a multisampled sampler. Disabling in order to avoid undefined behavior. Please enable the bindMS flag on the texture.");
        // The flag follows the texture, not the sampler: a multisampled texture on a plain sampler
        // gives flag 1 with the default texture's id.
        param.multiSampled = textureMultiSampled ? 1 : 0;
        param.textureID.m_ID = static_cast<uint32_t>(DefaultTextureRecord(texture.dimension).textureID);
        return param;
    }
    param.multiSampled = multiSampled ? 1 : 0;
    // Id 0 means no texture, so the default of the same dimension is bound instead.
    const int32_t id = texture.textureID != 0 ? texture.textureID : DefaultTextureRecord(texture.dimension).textureID;
    param.textureID.m_ID = static_cast<uint32_t>(id);
    return param;
}
