/*
 * Finds the parameters of a linked GLSL program and later carries their values to GL. Reflection
 * records uniforms, blocks, counters and storage blocks in GpuProgramParameters, where a value's
 * index is a uniform location or, inside a block, a byte offset. BuildGLSLUniformCache lays out a
 * word cache, SetValueParamsFromBuffer fills it from a prepared blob and stamps what changed, and
 * UploadGLSLUniforms sends entries with a recent enough stamp. Block values go through
 * SetConstantBufferParamsFromBuffer into the constant buffers instead. Cache entries, locations
 * and values are matched by position, so all three must come from the same list.
 */
#include "Runtime/GfxDevice/opengles/Programs/GLSLUniforms.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "Runtime/GfxDevice/opengles/Api/GLApiLayer.h"
#include "Runtime/GfxDevice/opengles/Api/GLEnums.h"
#include "Runtime/GfxDevice/opengles/Api/GLProcTypes.h"
#include "Runtime/GfxDevice/opengles/Api/GLTranslationTables.h"
#include "Runtime/GfxDevice/opengles/Buffers/ConstantBuffersGLES.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Shaders/FastPropertyName.h"

namespace
{
// GL cuts a longer name to 1023 characters and a terminator.
enum { kNameBufferSize = 1024 };
// A record header keeps the parameter index in its low 16 bits and the element count in its high
// 16 bits, so this end mark reads as parameter 0xFFFF with no elements.
const uint32_t kSectionEnd = 0x0000FFFFu;
const uint32_t kInvalidIndex = 0xFFFFFFFFu;
// Fills a fresh cache. Values are compared bit by bit, so an ordinary first value, even zero,
// differs from this pattern and counts as a change.
const uint32_t kQuietNaN = 0x7fc00000u;
// Marks a buffer image in the unit word of an image record; the low bits keep the unit number.
const int32_t kBufferImageUnitBit = 0x40000000;
// Marks a buffer parameter that is read through a texture unit, as opposed to a storage block
// binding.
const int32_t kBufferTextureBindingBit = int32_t(0x80000000u);
// The GetSamplerTypeDimension result that sends a sampler to AddBufferParam instead of
// AddTextureParam.
const int32_t kBufferTextureDimension = 7;

// GL names matrix types columns first, so GL_FLOAT_MAT2x3 stands in the table with 3 rows and 2
// columns.
struct GLShape
{
    GLenum type;
    int32_t baseType;   // ShaderParamType
    uint8_t rows;
    uint8_t columns;
};

// Value types a parameter can take; a matrix has more than one row.
const GLShape kValueShapes[] = {
    {GL_FLOAT, kShaderParamFloat, 1, 1}, {GL_FLOAT_VEC2, kShaderParamFloat, 1, 2},
    {GL_FLOAT_VEC3, kShaderParamFloat, 1, 3}, {GL_FLOAT_VEC4, kShaderParamFloat, 1, 4},
    {GL_INT, kShaderParamInt, 1, 1}, {GL_INT_VEC2, kShaderParamInt, 1, 2},
    {GL_INT_VEC3, kShaderParamInt, 1, 3}, {GL_INT_VEC4, kShaderParamInt, 1, 4},
    {GL_UNSIGNED_INT, kShaderParamUInt, 1, 1}, {GL_UNSIGNED_INT_VEC2, kShaderParamUInt, 1, 2},
    {GL_UNSIGNED_INT_VEC3, kShaderParamUInt, 1, 3}, {GL_UNSIGNED_INT_VEC4, kShaderParamUInt, 1, 4},
    {GL_BOOL, kShaderParamBool, 1, 1}, {GL_BOOL_VEC2, kShaderParamBool, 1, 2},
    {GL_BOOL_VEC3, kShaderParamBool, 1, 3}, {GL_BOOL_VEC4, kShaderParamBool, 1, 4},
    {GL_FLOAT_MAT2, kShaderParamFloat, 2, 2}, {GL_FLOAT_MAT3, kShaderParamFloat, 3, 3},
    {GL_FLOAT_MAT4, kShaderParamFloat, 4, 4}, {GL_FLOAT_MAT2x3, kShaderParamFloat, 3, 2},
    {GL_FLOAT_MAT2x4, kShaderParamFloat, 4, 2}, {GL_FLOAT_MAT3x2, kShaderParamFloat, 2, 3},
    {GL_FLOAT_MAT3x4, kShaderParamFloat, 4, 3}, {GL_FLOAT_MAT4x2, kShaderParamFloat, 2, 4},
    {GL_FLOAT_MAT4x3, kShaderParamFloat, 3, 4},
};

// Null means that the type is not a plain value; AddTyped then goes on to try it as a sampler or
// image.
const GLShape* FindValueShape(GLenum type)
{
    for (const GLShape& shape : kValueShapes)
    {
        if (shape.type == type)
            return &shape;
    }
    return nullptr;
}

// The GL float matrix type of the given shape (columns x rows), 0 when there is none.
GLenum MatrixTypeOf(int32_t rows, int32_t columns)
{
    for (const GLShape& shape : kValueShapes)
    {
        if (shape.rows == rows && shape.columns == columns && shape.rows > 1)
            return shape.type;
    }
    return 0;
}

// Sets isBuffer in every case, so the caller can read it whatever the result; buffer images count
// as images too.
bool IsImageType(GLenum type, bool& isBuffer)
{
    const GLenum images[] = {GL_IMAGE_2D, GL_IMAGE_3D, GL_IMAGE_CUBE, GL_IMAGE_2D_ARRAY, GL_INT_IMAGE_2D, GL_INT_IMAGE_3D,
        GL_INT_IMAGE_CUBE, GL_INT_IMAGE_2D_ARRAY, GL_UNSIGNED_INT_IMAGE_2D, GL_UNSIGNED_INT_IMAGE_3D, GL_UNSIGNED_INT_IMAGE_CUBE,
        GL_UNSIGNED_INT_IMAGE_2D_ARRAY};
    isBuffer = type == GL_IMAGE_BUFFER || type == GL_INT_IMAGE_BUFFER || type == GL_UNSIGNED_INT_IMAGE_BUFFER;
    return isBuffer || std::find(std::begin(images), std::end(images), type) != std::end(images);
}

bool EndsWith(const core::string& text, const char* suffix)
{
    // The length test comes first, because a text shorter than the suffix would make the
    // comparison start before its first character.
    const size_t length = std::strlen(suffix);
    return text.size() >= length && std::memcmp(text.c_str() + text.size() - length, suffix, length) == 0;
}

int32_t InternName(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

// A counter found among the uniforms, kept until ReflectStorageBlocks can pair it with the block
// of the same name. The name has already lost its "_counter" ending, and binding is -1 when the
// counter's buffer was not listed.
struct AtomicCounter
{
    core::string name;
    int32_t binding;
    int32_t offset;
};

// One reflection pass over a linked program.
class UniformReflector
{
public:
    UniformReflector(GLApiLayer& layer, GLuint program, GpuProgramParameters& parameters, GpuProgramParameters::NameSet* names,
        GLSLUniformIndexMap* indexMap)
        : m_Layer(layer), m_GL(layer.gl), m_Program(program), m_Parameters(parameters), m_Names(names), m_IndexMap(indexMap)
    {
        const GLLayerFeatures& features = layer.GetFeatures();
        // A feature counts only if its flag is set and a key entry point was loaded. The
        // reflection steps test these two members and not the pointers.
        m_HasUniformBuffers = features.hasUniformBuffers && m_GL.glGetActiveUniformsiv != nullptr;
        m_HasCompute = features.hasCompute && m_GL.glGetProgramInterfaceiv != nullptr;
    }

    void Run()
    {
        // The order matters. Uniforms refer to blocks and atomic buffers by index, so both lists
        // must be there first, and storage blocks need the counters that the uniform pass
        // collects. The index map comes last, as it follows the value list and matrix slots as
        // MakeReady leaves them.
        if (m_HasUniformBuffers)
            ReflectBlocks();
        if (m_HasCompute)
            ReflectAtomicBuffers();
        ReflectUniforms();
        if (m_HasCompute)
            ReflectStorageBlocks();
        m_Parameters.MakeReady();
        if (m_IndexMap != nullptr)
            FillIndexMap();
    }

private:
    void ReflectBlocks()
    {
        m_Parameters.constantBuffers.clear_dealloc();
        GLint count = 0;
        m_GL.glGetProgramiv(m_Program, GL_ACTIVE_UNIFORM_BLOCKS, &count);
        for (GLint block = 0; block < count; ++block)
        {
            // Each block is bound to the binding point of its own number, so bindIndex equals the
            // block index. One buffer is pushed per block, without gaps, which lets a uniform's GL
            // block index serve directly as an index into constantBuffers.
            CallGL<UniformBlockBindingProc>(m_GL.glUniformBlockBinding, m_Program, GLuint(block), GLuint(block));
            char name[kNameBufferSize] = {};
            GLsizei length = 0;
            CallGL<GetActiveUniformBlockNameProc>(m_GL.glGetActiveUniformBlockName, m_Program, GLuint(block), GLsizei(kNameBufferSize), &length, name);
            GLint size = 0;
            CallGL<GetActiveUniformBlockivProc>(m_GL.glGetActiveUniformBlockiv, m_Program, GLuint(block), GL_UNIFORM_BLOCK_DATA_SIZE, &size);
            ConstantBuffer buffer;
            buffer.nameId = InternName(name);
            buffer.size = size;
            buffer.bindIndex = block;
            buffer.kind = std::strncmp(name, "VorelInstancing", 15) == 0 ? kConstantBufferInstancing : kConstantBufferNormal;
            m_Parameters.constantBuffers.push_back(buffer);
        }
    }

    void ReflectAtomicBuffers()
    {
        GLint count = 0;
        CallGL<GetProgramInterfaceivProc>(m_GL.glGetProgramInterfaceiv, m_Program, GL_ATOMIC_COUNTER_BUFFER, GL_ACTIVE_RESOURCES, &count);
        // Pushed in GL's order, so the atomic buffer index that GL reports for a counter finds its
        // binding in this list.
        for (GLint index = 0; index < count; ++index)
            m_Parameters.atomicCounterBindings.push_back(ResourceBinding(GL_ATOMIC_COUNTER_BUFFER, GLuint(index)));
    }

    GLint ResourceBinding(GLenum interface, GLuint index) const
    {
        const GLenum property = GL_BUFFER_BINDING;
        GLint binding = 0;
        CallGL<GetProgramResourceivProc>(m_GL.glGetProgramResourceiv, m_Program, interface, index, 1, &property, 1, nullptr, &binding);
        return binding;
    }

    GLint ActiveUniformValue(GLuint index, GLenum property) const
    {
        // Stays -1 if GL writes nothing, which callers read as "in no block".
        GLint value = -1;
        CallGL<GetActiveUniformsivProc>(m_GL.glGetActiveUniformsiv, m_Program, 1, &index, property, &value);
        return value;
    }

    void ReflectUniforms()
    {
        GLint count = 0;
        m_GL.glGetProgramiv(m_Program, GL_ACTIVE_UNIFORMS, &count);
        for (GLint index = 0; index < count; ++index)
        {
            char name[kNameBufferSize] = {};
            GLsizei length = 0;
            GLint size = 0;
            GLenum type = 0;
            CallGL<GetActiveUniformProc>(m_GL.glGetActiveUniform, m_Program, GLuint(index), GLsizei(kNameBufferSize), &length, &size, &type, name);
            // Built-in uniforms are not parameters that the engine can set.
            if (std::strncmp(name, "gl_", 3) == 0)
                continue;
            ReflectUniform(GLuint(index), name, size, type);
        }
    }

    void ReflectUniform(GLuint index, const char* name, GLint size, GLenum type)
    {
        GLint location = m_GL.glGetUniformLocation(m_Program, name);
        GLint block = -1;
        // GL gives no location for a uniform inside a block or for an atomic counter. From here
        // on, location holds a byte offset for those, and block tells which buffer it lies in. For
        // a counter, block is an index into the atomic buffers and not into constantBuffers.
        if (location == -1 && m_HasUniformBuffers)
        {
            location = ActiveUniformValue(index, GL_UNIFORM_OFFSET);
            block = ActiveUniformValue(index, GL_UNIFORM_BLOCK_INDEX);
            if (block < 0 && m_HasCompute)
                block = ActiveUniformValue(index, GL_ATOMIC_COUNTER_BUFFER_INDEX);
        }
        // Only uniforms with a real location are noted; a block offset could equal some other
        // uniform's location and give FillIndexMap a wrong match.
        if (m_IndexMap != nullptr && block < 0 && location >= 0)
            m_LocationToIndex.push_back({location, int32_t(index)});

        core::string structName, memberName, parseError;
        int32_t element = 0;
        if (ParseStructMemberName(name, structName, memberName, element, parseError))
        {
            ReflectStructMember(index, name, size, type, location, block, structName, memberName, element, parseError);
            return;
        }

        // Counters have to leave here, since AddTyped would take their atomic buffer index for a
        // constant buffer index.
        if (type == GL_UNSIGNED_INT_ATOMIC_COUNTER)
        {
            RememberAtomicCounter(name, location, block);
            return;
        }
        AddTyped(index, name, size, type, location, block, -1);
    }

    // Adds one uniform of a value, sampler or image type; structIndex >= 0 adds a struct member.
    void AddTyped(GLuint index, const char* glName, GLint size, GLenum type, GLint location, GLint block, int32_t structIndex)
    {
        core::string name(glName);
        int32_t arraySize = 0;
        uint8_t extraFlags = 0;
        // A matrix can arrive as an array of vec4 whose name carries the shape.
        // "hlslcc_mtx4x4_Bones[0]" with size 12 has its digits at positions 10 and 12 and its real
        // name from position 13, so it becomes "_Bones", a 4x4 matrix with arraySize 12 / 4 = 3. A
        // single matrix of size 4 gets arraySize 1.
        if (std::strncmp(name.c_str(), "hlslcc_mtx", 10) == 0)
        {
            if (type != GL_FLOAT_VEC4)
            {
                LogFormatted(kLogModeError, 0, __LINE__, "GLSL: Invalid type in hlslcc vectorized matrix");
                return;
            }
            const int32_t rows = name.size() > 12 ? name[10] - '0' : 0;
            const int32_t columns = name.size() > 12 ? name[12] - '0' : 0;
            if (rows < 2 || rows > 4 || columns < 2 || columns > 4)
            {
                LogFormatted(kLogModeError, 0, __LINE__, "GLSL: Invalid matrix dimensions in shader!");
                return;
            }
            // From here on the uniform is handled as a real matrix. The range check above leaves
            // only shapes that the table holds, so a type is always found.
            type = MatrixTypeOf(rows, columns);
            arraySize = size / columns;
            name = name.substr(13);
            if (EndsWith(name, "[0]"))
                name = name.substr(0, name.size() - 3);
            // Tells UploadGLSLUniforms to send the matrix as vec4 elements, since GL rejects a
            // matrix call on a vec4 uniform.
            extraFlags = kValueParamVectorizedMatrix;
        }
        else
        {
            bool hasSuffix = false;
            if (IsArrayUniformName(name.c_str(), int32_t(name.size()), size, &hasSuffix))
            {
                // An array must be reported with its "[0]" ending, because the three characters
                // cut off below are taken to be exactly that.
                if (!hasSuffix)
                {
                    LogFormatted(kLogModeError, 0, __LINE__, "GLSL: unsupported array parameter '%s'", name.c_str());
                    return;
                }
                name = name.substr(0, name.size() - 3);
                arraySize = size;
            }
            else if (std::strncmp(name.c_str(), "hlslcc_zcmp", 11) == 0)
                name = name.substr(11);
        }

        // An index past the known blocks turns into -1, the mark for a value outside any constant
        // buffer.
        const int32_t cbIndex = block >= 0 && size_t(block) < m_Parameters.constantBuffers.size() ? block : -1;
        if (const GLShape* shape = FindValueShape(type))
        {
            if (shape->rows == 1)
                m_Parameters.AddVectorParam(name.c_str(), location, arraySize, shape->baseType, shape->columns, cbIndex, structIndex, m_Names);
            else
                m_Parameters.AddValueParam(name.c_str(), location, arraySize, kShaderParamFloat, shape->rows, shape->columns, cbIndex, structIndex,
                    uint8_t(kValueParamMatrix | extraFlags), m_Names);
            return;
        }
        // Struct members can only be plain values; a member of another type is dropped without a
        // message.
        if (structIndex >= 0)
            return;
        AddSamplerOrImage(index, name.c_str(), type, location);
    }

    void AddSamplerOrImage(GLuint index, const char* name, GLenum type, GLint location)
    {
        bool isBufferImage = false;
        if (IsImageType(type, isBufferImage))
        {
            GLint unit = 0;
            // An image keeps the unit given in the shader, so the unit is read back here, while
            // samplers below are assigned one.
            CallGL<GetUniformivProc>(m_GL.glGetUniformiv, m_Program, location, &unit);
            // Each image is stored as eight bytes in a plain byte list: the interned name, then
            // the unit with its buffer mark. A reader has to step through the list in the same
            // layout.
            const int32_t record[2] = {InternName(name), unit + (isBufferImage ? kBufferImageUnitBit : 0)};
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(record);
            for (size_t at = 0; at < sizeof(record); ++at)
                m_Parameters.imageUniforms.push_back(bytes[at]);
            return;
        }
        const int32_t dimension = GetSamplerTypeDimension(type);
        // An unknown sampler type leaves before a unit is taken, so the numbering has no gaps.
        if (dimension < 0)
            return;
        // Units are handed out from 0 in the order GL lists the samplers. glUniform1i writes to
        // the program in use, so the reflected program must be current while this runs.
        const int32_t unit = m_NextTextureUnit++;
        m_GL.glUniform1i(location, unit);
        if (dimension == kBufferTextureDimension)
            m_Parameters.AddBufferParam(name, unit | kBufferTextureBindingBit, m_Names, -1, -1);
        else
            m_Parameters.AddTextureParam(name, unit, -1, IsMultisampleSamplerType(type), dimension, m_Names);
        // Buffer textures are recorded here as well, so this list follows the order of assigned
        // units and not the texture parameters alone.
        if (m_IndexMap != nullptr)
            m_IndexMap->textures.push_back(int32_t(index));
    }

    // Handles one member of an array of structs inside a uniform block. Element 0 describes the
    // layout, element 1 is looked up only to measure the stride, and later elements only raise the
    // array size. Here offset is the byte offset within the block.
    void ReflectStructMember(GLuint index, const char* name, GLint size, GLenum type, GLint offset, GLint block,
        const core::string& structName, const core::string& memberName, int32_t element, const core::string& parseError)
    {
        if (!m_Layer.GetFeatures().hasInstancing)
        {
            LogFormatted(kLogModeScriptingWarning, 0, __LINE__, "GLSL: ignoring struct parameter '%s'.", name);
            return;
        }
        if (block < 0 || size_t(block) >= m_Parameters.constantBuffers.size())
        {
            LogFormatted(kLogModeError, 0, __LINE__, "GLSL: struct parameter '%s' resides outside of a uniform block.", name);
            return;
        }
        if (!parseError.empty())
        {
            LogFormatted(kLogModeError, 0, __LINE__, "GLSL: %s. Ignoring.", parseError.c_str());
            return;
        }

        ConstantBuffer& buffer = m_Parameters.constantBuffers[size_t(block)];
        const int32_t structId = InternName(structName.c_str());
        int32_t structIndex = -1;
        for (size_t at = 0; at < buffer.structs.size(); ++at)
        {
            if (buffer.structs[at].nameId == structId)
                structIndex = int32_t(at);
        }

        // Depends on GL listing a member of element 0 before this one, since that creates the
        // record. A member of element 4 raises arraySize to at least 5; the maximum keeps the
        // result independent of the order of the later elements.
        if (element > 0)
        {
            if (structIndex < 0)
                LogFormatted(kLogModeError, 0, __LINE__, "GLSL: unexpected struct parameter '%s'.", name);
            else
                buffer.structs[size_t(structIndex)].arraySize = std::max(buffer.structs[size_t(structIndex)].arraySize, element + 1);
            return;
        }

        // The stride is the distance between the same member in elements 0 and 1. If "S[0].b" lies
        // at 16 and "S[1].b" at 96, it is 80. Without an active element 1 there is nothing to
        // measure, so the member is refused.
        core::string secondName(structName);
        secondName += "[1].";
        secondName += memberName;
        const GLchar* names[1] = {secondName.c_str()};
        GLuint secondIndex = kInvalidIndex;
        CallGL<GetUniformIndicesProc>(m_GL.glGetUniformIndices, m_Program, 1, names, &secondIndex);
        if (secondIndex == kInvalidIndex)
        {
            LogFormatted(kLogModeError, 0, __LINE__, "GLSL: Cannot determine the struct size for '%s'.", name);
            return;
        }
        const GLint secondOffset = ActiveUniformValue(secondIndex, GL_UNIFORM_OFFSET);

        if (structIndex < 0)
        {
            StructParameter record;
            record.nameId = structId;
            record.offset = offset;
            record.stride = secondOffset - offset;
            record.arraySize = 1;
            buffer.structs.push_back(record);
            structIndex = int32_t(buffer.structs.size() - 1);
        }
        StructParameter& record = buffer.structs[size_t(structIndex)];
        // Member offsets are kept relative to the lowest one seen so far, and GL may list members
        // in any order. If the first member lay at 16 it has index 0; when one at 0 follows, the
        // first moves to 16 and the struct's offset drops to 0. Updating the record before
        // AddTyped keeps the new member's own offset from being negative.
        if (offset < record.offset)
        {
            for (StructMember& member : record.members)
                member.index += record.offset - offset;
            record.offset = offset;
        }
        AddTyped(index, memberName.c_str(), size, type, offset - record.offset, block, structIndex);
    }

    void RememberAtomicCounter(const char* name, GLint offset, GLint block)
    {
        if (!m_HasCompute)
            return;
        // A counter belongs to the buffer whose name it extends: "_Particles_counter" goes with
        // "_Particles". The minimum of 9 characters leaves at least one for the buffer's name once
        // the 8 of the ending are cut off; other counters are ignored.
        core::string counter(name);
        if (counter.size() < 9 || !EndsWith(counter, "_counter"))
            return;
        counter = counter.substr(0, counter.size() - 8);
        const int32_t binding = block >= 0 && size_t(block) < m_Parameters.atomicCounterBindings.size()
            ? m_Parameters.atomicCounterBindings[size_t(block)] : -1;
        m_Counters.push_back({counter, binding, offset});
    }

    void ReflectStorageBlocks()
    {
        struct StorageEntry
        {
            core::string name;
            int32_t counterBinding = -1;
            int32_t counterOffset = -1;
            bool present = false;
        };
        // Indexed by binding point, so that the buffers are added in binding order and not in the
        // order GL lists them.
        dynamic_array<StorageEntry> entries(kMemGfxDevice);
        GLint count = 0;
        CallGL<GetProgramInterfaceivProc>(m_GL.glGetProgramInterfaceiv, m_Program, GL_SHADER_STORAGE_BLOCK, GL_ACTIVE_RESOURCES, &count);
        for (GLint index = 0; index < count; ++index)
        {
            char name[kNameBufferSize] = {};
            GLsizei length = 0;
            CallGL<GetProgramResourceNameProc>(m_GL.glGetProgramResourceName, m_Program, GL_SHADER_STORAGE_BLOCK, GLuint(index),
                GLsizei(kNameBufferSize), &length, name);
            const GLint binding = ResourceBinding(GL_SHADER_STORAGE_BLOCK, GLuint(index));
            if (binding < 0)
                continue;
            // The list must grow before the reference below is taken, because growing can move the
            // entries.
            if (size_t(binding) >= entries.size())
                entries.resize_initialized(size_t(binding) + 1);
            StorageEntry& entry = entries[size_t(binding)];
            entry.name = name;
            entry.present = true;
            for (auto counter = m_Counters.begin(); counter != m_Counters.end(); ++counter)
            {
                if (counter->name == entry.name)
                {
                    entry.counterBinding = counter->binding;
                    entry.counterOffset = counter->offset;
                    // A matched counter is removed so that the last loop does not add it again.
                    // Erasing ends the use of the iterator, hence the break.
                    m_Counters.erase(counter);
                    break;
                }
            }
        }
        for (size_t binding = 0; binding < entries.size(); ++binding)
        {
            const StorageEntry& entry = entries[binding];
            m_Parameters.AddBufferParam(entry.name.c_str(), entry.present ? int32_t(binding) : 0, m_Names, entry.counterBinding, entry.counterOffset);
        }
        // What remains are counters without a storage block of their name. They are added with
        // index -1, so only the counter's binding and offset describe them.
        for (const AtomicCounter& counter : m_Counters)
            m_Parameters.AddBufferParam(counter.name.c_str(), -1, m_Names, counter.binding, counter.offset);
    }

    // Gives the GL uniform index for a location, or -1 if none was noted, as for values inside a
    // block.
    int32_t IndexAtLocation(int32_t location) const
    {
        for (const LocationIndex& entry : m_LocationToIndex)
        {
            if (entry.location == location)
                return entry.index;
        }
        return -1;
    }

    void FillIndexMap()
    {
        m_IndexMap->values.clear_dealloc();
        // One entry per value parameter, in the same order, so the position of a value also finds
        // its uniform index.
        for (const ValueParameter& value : m_Parameters.values)
            m_IndexMap->values.push_back(IndexAtLocation(value.index));
        for (int32_t slot = 0; slot < kBuiltinSlotCount; ++slot)
        {
            const BuiltinMatrixSlot& matrix = m_Parameters.builtinMatrixSlots[slot];
            // A slot that is unset or lies in a constant buffer has no uniform of its own and gets
            // -1.
            m_IndexMap->builtins[slot] = matrix.index >= 0 && matrix.cbKey == 0 ? IndexAtLocation(matrix.index) : -1;
        }
    }

    // Pairs a uniform's location with its active index, which GL numbers separately.
    struct LocationIndex
    {
        int32_t location;
        int32_t index;
    };

    GLApiLayer& m_Layer;
    const GLEntryPoints& m_GL;
    GLuint m_Program;
    GpuProgramParameters& m_Parameters;
    GpuProgramParameters::NameSet* m_Names;
    GLSLUniformIndexMap* m_IndexMap;
    bool m_HasUniformBuffers = false;
    bool m_HasCompute = false;
    // The next free texture unit; one reflector serves one program, so each program starts at 0.
    int32_t m_NextTextureUnit = 0;
    dynamic_array<AtomicCounter> m_Counters{kMemGfxDevice};
    dynamic_array<LocationIndex> m_LocationToIndex{kMemGfxDevice};
};

// Element sizes of the prepared-values blob: a float, a vector slot, a 4x4 matrix.
uint32_t BlobElementBytes(const ValueParameter& value)
{
    if ((value.flags & kValueParamMatrix) != 0)
        return 64;
    // A scalar takes 4 bytes, but vectors of two to four components all take a full 16-byte slot.
    return value.colCount == 1 ? 4 : 16;
}

// Converts one blob element to the words the parameter keeps: width words of a vector (ints
// converted from the floats), the upper-left 3x3 of a 4x4 matrix, or the whole 4x4 matrix.
// Returns the word count, 0 for shapes that are not written.
uint32_t PackElement(const ValueParameter& value, const float* source, uint32_t* out)
{
    if ((value.flags & kValueParamMatrix) != 0)
    {
        if (value.rowCount == 3 && value.colCount == 3)
        {
            // The source columns are four floats apart and the packed ones three, so the fourth
            // float of each column is dropped: source floats 4 to 6 become words 3 to 5.
            for (int32_t column = 0; column < 3; ++column)
                std::memcpy(out + column * 3, source + column * 4, 3 * sizeof(float));
            return 9;
        }
        if (value.rowCount == 4 && value.colCount == 4)
        {
            std::memcpy(out, source, 16 * sizeof(float));
            return 16;
        }
        return 0;
    }
    const uint32_t width = value.colCount;
    for (uint32_t component = 0; component < width; ++component)
    {
        if (value.type == kShaderParamFloat || value.type == kShaderParamHalf)
            std::memcpy(&out[component], &source[component], sizeof(float));
        else
        {
            // The blob holds every number as a float. The conversion cuts toward zero, so 2.9
            // becomes 2, and the integer's bits are stored in the word.
            const int32_t converted = int32_t(source[component]);
            std::memcpy(&out[component], &converted, sizeof(converted));
        }
    }
    return width;
}

uint32_t ReadU32(const uint8_t* position)
{
    // Copying the bytes avoids any demand on the alignment of the position.
    uint32_t value = 0;
    std::memcpy(&value, position, sizeof(value));
    return value;
}

// Walks one value section; calls write(parameter, element count, element data) per record.
template<typename Write>
const uint8_t* WalkValueSection(const uint8_t* position, const dynamic_array<ValueParameter>& values, Write write)
{
    for (uint32_t header = ReadU32(position); header != kSectionEnd; header = ReadU32(position))
    {
        position += sizeof(uint32_t);
        // A header of 0x00020005 means parameter 5 with two elements.
        const uint32_t parameter = header & 0xFFFFu;
        const uint32_t elements = header >> 16;
        if (parameter >= values.size())
        {
            LogFormatted(kLogModeError, 0, __LINE__, "GLSL: parameter value %u past the program's %u values", parameter, uint32_t(values.size()));
            // The size of a record follows from its parameter, so after an unknown one the next
            // header cannot be found. Callers get null and must not read on.
            return nullptr;
        }
        const ValueParameter& value = values[parameter];
        write(parameter, value, elements, reinterpret_cast<const float*>(position));
        // Steps over all elements in the blob, even if the callback used fewer or ignored the
        // record. Three vec2 elements move the position by 48 bytes.
        position += elements * BlobElementBytes(value);
    }
    // Points past the end mark, where the next part of the blob starts.
    return position + sizeof(uint32_t);
}
}

GLSLUniformIndexMap::GLSLUniformIndexMap()
{
    // Until reflection fills the map, -1 says that no uniform stands behind a slot.
    for (int32_t& builtin : builtins)
        builtin = -1;
}

// Makes a single pass; the reflector and its working lists are gone when this returns. The program
// must be linked and in use, because sampler units are written to it.
void ReflectGLSLUniforms(GLApiLayer& layer, GLuint program, GpuProgramParameters& parameters, GpuProgramParameters::NameSet* names,
    GLSLUniformIndexMap* indexMap)
{
    UniformReflector(layer, program, parameters, names, indexMap).Run();
}

// Lays the values out back to back, counted in 32-bit words and without padding. A float, a vec3
// and a 4x4 matrix get offsets 0, 1 and 4, and the cache holds 20 words. An arraySize of 0 still
// takes room for one element.
void BuildGLSLUniformCache(GLSLUniformCache& cache, const dynamic_array<ValueParameter>& values, dynamic_array<int32_t>& outLocations)
{
    cache.entries.clear_dealloc();
    outLocations.clear_dealloc();
    int32_t offset = 0;
    for (const ValueParameter& value : values)
    {
        cache.entries.push_back({value.nameId, offset, 0});
        outLocations.push_back(value.index);
        offset += value.rowCount * value.colCount * std::max(value.arraySize, 1);
    }
    cache.data.resize_initialized(size_t(offset), kQuietNaN);
}

// Writes to the program in use, which must be the one the locations came from. Entries whose stamp
// is equal to sinceStamp or newer are sent; older ones are skipped.
void UploadGLSLUniforms(GLApiLayer& layer, const GLSLUniformCache& cache, uint32_t sinceStamp, const dynamic_array<ValueParameter>& values,
    const dynamic_array<int32_t>& locations)
{
    const GLEntryPoints& gl = layer.gl;
    // The shortest list sets the limit, so a mismatch in length cannot lead past the end of one.
    const size_t count = std::min({cache.entries.size(), values.size(), locations.size()});
    for (size_t at = 0; at < count; ++at)
    {
        const GLSLUniformCache::Entry& entry = cache.entries[at];
        if (entry.stamp < sinceStamp)
            continue;
        const ValueParameter& value = values[at];
        const GLint location = locations[at];
        const GLsizei elements = std::max(value.arraySize, 1);
        const uint32_t* data = cache.data.data() + entry.offset;
        const float* floats = reinterpret_cast<const float*>(data);
        if (value.rowCount == 4 && value.colCount == 4)
        {
            // One 4x4 matrix declared as vec4 elements is four of them, so three matrices are sent
            // as twelve vectors.
            if ((value.flags & kValueParamVectorizedMatrix) != 0)
                gl.glUniform4fv(location, elements * 4, floats);
            else
                CallGL<UniformMatrixProc>(gl.glUniformMatrix4fv, location, elements, GLboolean(0), floats);
            continue;
        }
        // Also keeps width, the index into the four-entry tables below, between 0 and 3.
        if (value.rowCount != 1 || value.colCount < 1 || value.colCount > 4)
            continue;
        const int32_t width = value.colCount - 1;
        if (value.type == kShaderParamFloat)
        {
            const GLProc procs[4] = {gl.glUniform1fv, gl.glUniform2fv, gl.glUniform3fv, reinterpret_cast<GLProc>(gl.glUniform4fv)};
            CallGL<UniformFloatsProc>(procs[width], location, elements, floats);
        }
        else if (value.type == kShaderParamUInt)
        {
            const GLProc procs[4] = {gl.glUniform1uiv, gl.glUniform2uiv, gl.glUniform3uiv, gl.glUniform4uiv};
            CallGL<UniformUIntsProc>(procs[width], location, elements, reinterpret_cast<const GLuint*>(data));
        }
        else
        {
            const GLProc procs[4] = {gl.glUniform1iv, gl.glUniform2iv, gl.glUniform3iv, gl.glUniform4iv};
            CallGL<UniformIntsProc>(procs[width], location, elements, reinterpret_cast<const GLint*>(data));
        }
    }
}

// Updates the cache from one value section and returns the position after it, or null if the
// section names an unknown parameter. No GL call is made here; UploadGLSLUniforms sends the
// changes later.
const uint8_t* SetValueParamsFromBuffer(GLSLUniformCache& cache, uint32_t stamp, const uint8_t* position, const dynamic_array<ValueParameter>& values)
{
    return WalkValueSection(position, values, [&](uint32_t parameter, const ValueParameter& value, uint32_t elements, const float* source) {
        if (parameter >= cache.entries.size())
            return;
        GLSLUniformCache::Entry& entry = cache.entries[parameter];
        // Never takes more elements than the cache has room for, since the surplus would overwrite
        // the next value's words.
        const uint32_t count = std::min(elements, uint32_t(std::max(value.arraySize, 1)));
        const uint32_t elementFloats = BlobElementBytes(value) / sizeof(float);
        uint32_t* destination = cache.data.data() + entry.offset;
        bool changed = false;
        for (uint32_t element = 0; element < count; ++element)
        {
            uint32_t packed[16];
            const uint32_t words = PackElement(value, source + element * elementFloats, packed);
            if (words == 0)
                return;
            // The cache packs elements by their own width while the blob spaces them by slot. For
            // a vec3 array, element 2 is read from float 8 and stored at word 6.
            uint32_t* slot = destination + element * words;
            if (std::memcmp(slot, packed, words * sizeof(uint32_t)) != 0)
            {
                std::memcpy(slot, packed, words * sizeof(uint32_t));
                changed = true;
            }
        }
        // An entry with the same bits as before keeps its old stamp, so setting an unchanged value
        // again causes no new upload.
        if (changed)
            entry.stamp = stamp;
    });
}

// Does the same walk for values inside a constant buffer, where a value's index is its byte offset
// in that buffer. The bytes go straight to UpdateBytes, without a comparison here.
const uint8_t* SetConstantBufferParamsFromBuffer(ConstantBuffersGLES* buffers, int32_t index, const uint8_t* position,
    const dynamic_array<ValueParameter>& values)
{
    return WalkValueSection(position, values, [&](uint32_t, const ValueParameter& value, uint32_t elements, const float* source) {
        // With no target the records are ignored, but the walk goes on so that the caller still
        // gets the position after the section.
        if (buffers == nullptr || index < 0)
            return;
        const uint32_t count = std::min(elements, uint32_t(std::max(value.arraySize, 1)));
        const uint32_t elementFloats = BlobElementBytes(value) / sizeof(float);
        const bool isMatrix = (value.flags & kValueParamMatrix) != 0;
        const bool isArray = value.arraySize > 0;
        uint32_t offset = uint32_t(value.index);
        for (uint32_t element = 0; element < count; ++element)
        {
            // Cleared because an array element sends 16 bytes even if it fills fewer; the rest
            // must not be leftover stack data.
            uint32_t packed[16] = {};
            const uint32_t words = PackElement(value, source + element * elementFloats, packed);
            if (words == 0)
                return;
            // Array elements and matrix columns other than 3x3 each take a 16-byte slot; single
            // values take only their own width.
            const uint32_t bytes = isMatrix ? words * 4 : (isArray ? 16 : words * 4);
            buffers->UpdateBytes(index, offset, packed, bytes);
            // A float array with three elements at offset 32 is written at 32, 48 and 64.
            offset += bytes;
        }
    });
}
