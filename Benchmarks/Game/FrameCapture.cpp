// A library the PlayerFrame benchmark preloads into the player (LD_PRELOAD) to record its drawn
// frames as FrameRecords. It stands in front of the GL library for the draws, clears, links and
// the present's read-back; at each draw it asks GL itself for the target, state, uniforms, vertex
// layout, buffers and textures, and puts back every binding it touched, so the frame it records
// is drawn as it would be without it. VOREL_FRAME_CAPTURE names the record file, rewritten at
// every present from frame VOREL_FRAME_CAPTURE_FROM on (0 when not set), so that it ends holding
// the last frame presented.
#include <GLES3/gl31.h>
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "Benchmarks/Game/FrameRecord.h"

namespace
{
// RTLD_NEXT looks past this library in load order, so the result is the GL library's own function
// and not the wrapper of the same name below. It is null when no later library has the name.
template<typename Function>
Function NextEntryPoint(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// The value stays 0 if GL rejects the name, which callers then read as nothing bound.
GLint Integer(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// Folds the bytes in order into 64 bits. Different contents can share a hash, so BufferIndex
// compares the bytes before it treats two buffers as one.
uint64_t Hash(const std::vector<uint8_t>& bytes)
{
    uint64_t hash = 1469598103934665603ull;
    for (uint8_t byte : bytes)
        hash = (hash ^ byte) * 1099511628211ull;
    return hash;
}

// The sampler types whose texture can be found through the 2D binding of a unit, which is the one
// binding SampledTexture asks for.
bool IsTwoDimensionalSampler(GLenum type)
{
    return type == GL_SAMPLER_2D || type == GL_SAMPLER_2D_SHADOW || type == GL_INT_SAMPLER_2D || type == GL_UNSIGNED_INT_SAMPLER_2D;
}

// Gathers one frame at a time in m_Record. Draws and clears append to it and refer to programs,
// buffers, textures and framebuffers by index, with the maps turning GL names into those indices.
// The present writes the record out and empties it along with the maps, so an index has meaning
// within a single frame. Link sources are kept apart because programs live across frames.
class FrameCapture
{
public:
    // An unset path becomes empty, which keeps Capturing false for the whole run. Text that is not
    // a number gives frame 0.
    FrameCapture()
    {
        const char* path = std::getenv("VOREL_FRAME_CAPTURE");
        const char* from = std::getenv("VOREL_FRAME_CAPTURE_FROM");
        m_Path = path != nullptr ? path : "";
        m_From = from != nullptr ? std::atoi(from) : 0;
    }

    // Taken by the exported wrappers around each call into this class. The methods do not lock,
    // and the mutex is not recursive, so none of them may go through a wrapper.
    std::mutex lock;

    // Frames count from 0 by finished presents: with a start of 3, three frames pass unrecorded
    // and the fourth is the first one written.
    bool Capturing() const { return !m_Path.empty() && m_Presents >= m_From; }

    // Keeps the first reason of a frame and drops later ones. Recording goes on afterwards, and
    // the mark goes when the record is reset at the present.
    void NoteUnsupported(const std::string& what)
    {
        if (m_Record.unsupported.empty())
            m_Record.unsupported = what;
    }

    // Before the link: the shaders are still attached then, and may be detached and deleted
    // right after it.
    void NoteLink(GLuint program)
    {
        GLuint shaders[4] = {};
        GLsizei count = 0;
        glGetAttachedShaders(program, 4, &count, shaders);
        FrameRecord::Program sources;
        for (GLsizei index = 0; index < count; ++index)
        {
            GLint type = 0;
            GLint length = 0;
            glGetShaderiv(shaders[index], GL_SHADER_TYPE, &type);
            glGetShaderiv(shaders[index], GL_SHADER_SOURCE_LENGTH, &length);
            // The reported length includes the terminating null, so a text of 5 characters reports
            // 6. At least one byte is kept so that an empty source still has room for its
            // terminator, and the resize below cuts the text at the first null.
            std::string source(size_t(length > 0 ? length : 1), '\0');
            glGetShaderSource(shaders[index], GLsizei(source.size()), nullptr, source.data());
            source.resize(std::strlen(source.c_str()));
            (type == GL_VERTEX_SHADER ? sources.vertexSource : sources.fragmentSource) = source;
        }
        // Kept whether or not a frame is being captured, since programs are usually linked long
        // before the first recorded frame. Linking the same name again replaces the entry.
        m_LinkedSources[program] = sources;
    }

    // Runs before the draw is passed on, so buffers and textures are read with the contents this
    // draw will use. ProgramIndex has to come before ReadAttributes, which takes the locations
    // from the program's entry in the record. The framebuffer comes before the uniforms, so a
    // texture that is attached is already known as a render target when a sampler names it.
    void NoteDraw(GLenum mode, GLint first, GLsizei count, GLenum indexType, uintptr_t indexOffset, bool indexed)
    {
        FrameRecord::Draw draw;
        draw.framebuffer = DrawFramebufferIndex();
        const GLuint program = GLuint(Integer(GL_CURRENT_PROGRAM));
        draw.program = ProgramIndex(program);
        draw.state = ReadState();
        ReadUniforms(program, draw);
        ReadAttributes(draw);
        draw.mode = mode;
        draw.first = first;
        draw.count = count;
        if (indexed)
        {
            const GLuint indexBuffer = GLuint(Integer(GL_ELEMENT_ARRAY_BUFFER_BINDING));
            if (indexBuffer == 0)
                NoteUnsupported("indices from client memory");
            // -1 stands for no buffer. With a buffer bound, the pointer passed to the draw is a
            // byte offset into it, which is why it is stored as a number.
            draw.indexBuffer = indexBuffer != 0 ? BufferIndex(indexBuffer) : -1;
            draw.indexType = indexType;
            draw.indexOffset = indexOffset;
        }
        m_Record.draws.push_back(std::move(draw));
    }

    void NoteClear(GLbitfield mask)
    {
        FrameRecord::Clear clear;
        clear.framebuffer = DrawFramebufferIndex();
        // The number of draws recorded so far places the clear among them: a value of 3 puts it
        // after draws 0 to 2 and before draw 3.
        clear.beforeDraw = int32_t(m_Record.draws.size());
        clear.mask = mask;
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear.colour);
        glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clear.depth);
        clear.stencil = Integer(GL_STENCIL_CLEAR_VALUE);
        // GL limits clears to the scissor box, and the clear's entry is given no box, so a clear
        // that the box may cut is marked.
        if (glIsEnabled(GL_SCISSOR_TEST) && !ScissorHoldsTarget())
            NoteUnsupported("a clear inside a scissor box");
        m_Record.clears.push_back(clear);
    }

    // A read of a whole renderbuffer is the present: the frame ends there.
    void NoteReadPixels(GLint x, GLint y, GLsizei width, GLsizei height)
    {
        GLint kind = 0;
        GLint name = 0;
        // With the default framebuffer bound, kind stays 0 and the read is not taken for a
        // present.
        if (Integer(GL_READ_FRAMEBUFFER_BINDING) != 0)
        {
            glGetFramebufferAttachmentParameteriv(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &kind);
            glGetFramebufferAttachmentParameteriv(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
        }
        if (kind != GL_RENDERBUFFER || x != 0 || y != 0)
            return;
        const FrameRecord::Renderbuffer storage = ReadRenderbuffer(GLuint(name));
        // A read of part of the storage is not a present, and the frame goes on.
        if (storage.width != width || storage.height != height)
            return;
        if (Capturing())
            EndFrame(GLuint(name), width, height);
        // Done at every present, captured or not. GL names can be reused and contents change
        // between frames, so no index or mark may carry over. m_LinkedSources stays, because a
        // program is not linked again for each frame.
        m_Record = FrameRecord();
        m_Programs.clear();
        m_Buffers.clear();
        m_Textures.clear();
        m_Renderbuffers.clear();
        m_Framebuffers.clear();
        ++m_Presents;
    }

private:
    // Finds which recorded framebuffer drew into the renderbuffer being presented, then writes the
    // record. A frame marked unsupported is written too, with its reason.
    void EndFrame(GLuint renderbuffer, int32_t width, int32_t height)
    {
        m_Record.width = width;
        m_Record.height = height;
        auto found = m_Renderbuffers.find(renderbuffer);
        // A renderbuffer that no draw or clear of the frame has met is not in the map, so the loop
        // does not run and the index stays negative.
        for (size_t index = 0; found != m_Renderbuffers.end() && index < m_Record.framebuffers.size(); ++index)
        {
            const FrameRecord::Attachment& colour = m_Record.framebuffers[index].colour;
            // The test for a negative index keeps the first match when several framebuffers share
            // the renderbuffer.
            if (colour.kind == GL_RENDERBUFFER && colour.index == found->second && m_Record.presentedFramebuffer < 0)
                m_Record.presentedFramebuffer = int32_t(index);
        }
        if (m_Record.presentedFramebuffer < 0)
            NoteUnsupported("a present of a renderbuffer no draw of the frame rendered into");
        WriteFrameRecord(m_Record, m_Path);
    }

    bool ScissorHoldsTarget() const
    {
        GLint box[4] = {};
        GLint viewport[4] = {};
        glGetIntegerv(GL_SCISSOR_BOX, box);
        glGetIntegerv(GL_VIEWPORT, viewport);
        // The box is compared with the viewport, and shared edges count as inside. A viewport of
        // 0, 0, 1280, 720 is held by an equal box, but not by one that starts at x = 1 or is 1279
        // wide.
        return box[0] <= viewport[0] && box[1] <= viewport[1] && box[0] + box[2] >= viewport[0] + viewport[2] && box[1] + box[3] >= viewport[1] + viewport[3];
    }

    // Settings that depend on a switch are read while the switch is on. Otherwise the fields keep
    // their defaults, so leftover GL values do not make equal states look different.
    FrameRecord::State ReadState()
    {
        FrameRecord::State state;
        glGetIntegerv(GL_VIEWPORT, state.viewport);
        GLboolean flags[4] = {};
        state.blend = glIsEnabled(GL_BLEND);
        if (state.blend)
        {
            // The first four names fill blendFunc in this order and the last two fill
            // blendEquation, so the order here has to match those fields.
            const GLenum names[6] = { GL_BLEND_SRC_RGB, GL_BLEND_DST_RGB, GL_BLEND_SRC_ALPHA, GL_BLEND_DST_ALPHA, GL_BLEND_EQUATION_RGB, GL_BLEND_EQUATION_ALPHA };
            for (int index = 0; index < 4; ++index)
                state.blendFunc[index] = uint32_t(Integer(names[index]));
            state.blendEquation[0] = uint32_t(Integer(names[4]));
            state.blendEquation[1] = uint32_t(Integer(names[5]));
        }
        // With the depth test off nothing is tested or written.
        state.depthTest = glIsEnabled(GL_DEPTH_TEST);
        if (state.depthTest)
        {
            state.depthFunc = uint32_t(Integer(GL_DEPTH_FUNC));
            glGetBooleanv(GL_DEPTH_WRITEMASK, flags);
            state.depthMask = flags[0];
        }
        state.cullFace = glIsEnabled(GL_CULL_FACE);
        state.cullMode = state.cullFace ? uint32_t(Integer(GL_CULL_FACE_MODE)) : 0;
        state.frontFace = uint32_t(Integer(GL_FRONT_FACE));
        glGetBooleanv(GL_COLOR_WRITEMASK, flags);
        std::memcpy(state.colourMask, flags, 4);
        state.polygonOffset = glIsEnabled(GL_POLYGON_OFFSET_FILL);
        if (state.polygonOffset)
        {
            glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &state.polygonOffsetFactor);
            glGetFloatv(GL_POLYGON_OFFSET_UNITS, &state.polygonOffsetUnits);
        }
        // A box that holds the whole viewport is recorded as no scissor test, and its coordinates
        // are then left out.
        state.scissorTest = glIsEnabled(GL_SCISSOR_TEST) && !ScissorHoldsTarget();
        if (state.scissorTest)
            glGetIntegerv(GL_SCISSOR_BOX, state.scissor);
        state.stencilTest = glIsEnabled(GL_STENCIL_TEST);
        if (state.stencilTest)
            ReadStencil(state);
        return state;
    }

    // GL keeps separate stencil settings for front and back faces, while the record has one set.
    // The front values are stored and the back ones compared with them, and any difference marks
    // the frame.
    void ReadStencil(FrameRecord::State& state)
    {
        state.stencilFunc = uint32_t(Integer(GL_STENCIL_FUNC));
        state.stencilReference = Integer(GL_STENCIL_REF);
        state.stencilValueMask = uint32_t(Integer(GL_STENCIL_VALUE_MASK));
        state.stencilOps[0] = uint32_t(Integer(GL_STENCIL_FAIL));
        state.stencilOps[1] = uint32_t(Integer(GL_STENCIL_PASS_DEPTH_FAIL));
        state.stencilOps[2] = uint32_t(Integer(GL_STENCIL_PASS_DEPTH_PASS));
        state.stencilWriteMask = uint32_t(Integer(GL_STENCIL_WRITEMASK));
        const bool backAlike = uint32_t(Integer(GL_STENCIL_BACK_FUNC)) == state.stencilFunc && Integer(GL_STENCIL_BACK_REF) == state.stencilReference &&
            uint32_t(Integer(GL_STENCIL_BACK_VALUE_MASK)) == state.stencilValueMask && uint32_t(Integer(GL_STENCIL_BACK_FAIL)) == state.stencilOps[0] &&
            uint32_t(Integer(GL_STENCIL_BACK_PASS_DEPTH_FAIL)) == state.stencilOps[1] &&
            uint32_t(Integer(GL_STENCIL_BACK_PASS_DEPTH_PASS)) == state.stencilOps[2] && uint32_t(Integer(GL_STENCIL_BACK_WRITEMASK)) == state.stencilWriteMask;
        if (!backAlike)
            NoteUnsupported("different stencil state for back faces");
    }

    void ReadUniforms(GLuint program, FrameRecord::Draw& draw)
    {
        GLint blocks = 0;
        GLint count = 0;
        glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &blocks);
        glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
        // Values inside a uniform block live in a buffer and have no location to query, so the
        // calls below cannot fetch them.
        if (blocks > 0)
            NoteUnsupported("uniform blocks");
        for (GLint index = 0; index < count; ++index)
        {
            char name[256] = {};
            GLint elements = 0;
            GLenum type = 0;
            glGetActiveUniform(program, GLuint(index), sizeof(name), nullptr, &elements, &type, name);
            const FrameRecord::UniformShape shape = FrameRecord::ShapeOf(type);
            // No components means ShapeOf does not know the type, so there is no size to reserve
            // and no query to choose. The uniform is left out and the frame marked.
            if (shape.components == 0)
            {
                NoteUnsupported(std::string("the type of uniform ") + name);
                continue;
            }
            FrameRecord::Uniform uniform;
            uniform.name = name;
            // GL reports an array under the name of its first element. "lights[0]" is stored as
            // "lights", from which the loop below builds "lights[0]", "lights[1]" and so on.
            if (uniform.name.size() > 3 && uniform.name.compare(uniform.name.size() - 3, 3, "[0]") == 0)
                uniform.name.resize(uniform.name.size() - 3);
            uniform.type = type;
            uniform.elements = elements;
            // One word for each component, elements one after another: two elements of four
            // components take 8 words, and element 1 starts at word 4.
            uniform.words.resize(size_t(elements) * size_t(shape.components));
            for (GLint element = 0; element < elements; ++element)
            {
                const std::string elementName = elements > 1 ? uniform.name + "[" + std::to_string(element) + "]" : uniform.name;
                const GLint location = glGetUniformLocation(program, elementName.c_str());
                void* words = uniform.words.data() + size_t(element) * size_t(shape.components);
                // GL has a separate query for each base type. Kind 0 reads floats, 1 signed
                // integers and anything else unsigned integers, into the same 32-bit words.
                if (shape.kind == 0)
                    glGetUniformfv(program, location, static_cast<GLfloat*>(words));
                else if (shape.kind == 1)
                    glGetUniformiv(program, location, static_cast<GLint*>(words));
                else
                    glGetUniformuiv(program, location, static_cast<GLuint*>(words));
            }
            // The value of a sampler uniform is a texture unit number, so a 3 leads to the texture
            // bound at unit 3. The unit is stored with the texture's index.
            if (IsTwoDimensionalSampler(type))
                draw.textures.push_back({ int32_t(uniform.words[0]), TextureIndex(SampledTexture(GLint(uniform.words[0])), false) });
            draw.uniforms.push_back(std::move(uniform));
        }
    }

    // The 2D binding belongs to the active unit, so the unit is switched for the query and then
    // put back. A sampler object would override the filter and wrap settings that ReadTexture
    // takes from the texture itself, so its use is marked.
    GLuint SampledTexture(GLint unit)
    {
        const GLint active = Integer(GL_ACTIVE_TEXTURE);
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        const GLuint texture = GLuint(Integer(GL_TEXTURE_BINDING_2D));
        if (Integer(GL_SAMPLER_BINDING) != 0)
            NoteUnsupported("sampler objects");
        glActiveTexture(GLenum(active));
        return texture;
    }

    // Each attribute the program reads, at the location its record names.
    void ReadAttributes(FrameRecord::Draw& draw)
    {
        for (int32_t location : m_Record.programs[size_t(draw.program)].attributeLocations)
            draw.attributes.push_back(ReadAttribute(GLuint(location)));
    }

    FrameRecord::Attribute ReadAttribute(GLuint location)
    {
        FrameRecord::Attribute attribute;
        attribute.location = int32_t(location);
        GLint value = 0;
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &value);
        attribute.enabled = value != 0;
        // With its array disabled, an attribute has one constant value for all vertices. That
        // value is stored, and the layout fields keep their defaults.
        if (!attribute.enabled)
        {
            glGetVertexAttribfv(location, GL_CURRENT_VERTEX_ATTRIB, attribute.current);
            return attribute;
        }
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_SIZE, &attribute.size);
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_TYPE, &value);
        attribute.type = uint32_t(value);
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &value);
        attribute.normalized = value != 0;
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_INTEGER, &value);
        attribute.integer = value != 0;
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &attribute.stride);
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_DIVISOR, &value);
        if (value != 0)
            NoteUnsupported("instanced attributes");
        void* pointer = nullptr;
        glGetVertexAttribPointerv(location, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
        // With a buffer bound, GL keeps the byte offset into that buffer in this pointer.
        attribute.offset = uint64_t(reinterpret_cast<uintptr_t>(pointer));
        glGetVertexAttribiv(location, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &value);
        if (value == 0)
            NoteUnsupported("vertices from client memory");
        attribute.buffer = value != 0 ? BufferIndex(GLuint(value)) : -1;
        return attribute;
    }

    // The buffer's bytes as they are now; one entry per distinct content.
    int32_t BufferIndex(GLuint buffer)
    {
        // The copy-read target is not part of the vertex array state, so binding here leaves the
        // draw's vertex and index buffers alone. The earlier binding is restored below.
        const GLint bound = Integer(GL_COPY_READ_BUFFER_BINDING);
        glBindBuffer(GL_COPY_READ_BUFFER, buffer);
        GLint64 size = 0;
        glGetBufferParameteri64v(GL_COPY_READ_BUFFER, GL_BUFFER_SIZE, &size);
        std::vector<uint8_t> bytes(size_t(size > 0 ? size : 0));
        // GL refuses to map zero bytes, so an empty buffer skips the mapping and is stored as an
        // empty entry without a mark. Mapping also fails for a buffer that the program itself has
        // mapped.
        const void* mapped = size > 0 ? glMapBufferRange(GL_COPY_READ_BUFFER, 0, GLsizeiptr(size), GL_MAP_READ_BIT) : nullptr;
        if (mapped != nullptr)
        {
            std::memcpy(bytes.data(), mapped, bytes.size());
            glUnmapBuffer(GL_COPY_READ_BUFFER);
        }
        else if (size > 0)
        {
            // The entry keeps its size with zero bytes, so the draw still has a valid index.
            NoteUnsupported("a buffer that cannot be read back");
        }
        glBindBuffer(GL_COPY_READ_BUFFER, GLuint(bound));
        // Looked up by content and not by name: a buffer rewritten between two draws gets two
        // entries, and two buffers with equal bytes share one. The list holds every entry with
        // this hash.
        std::vector<int32_t>& alike = m_Buffers[Hash(bytes)];
        for (int32_t index : alike)
        {
            if (m_Record.buffers[size_t(index)] == bytes)
                return index;
        }
        // The size before the push is the index the new entry will have.
        alike.push_back(int32_t(m_Record.buffers.size()));
        m_Record.buffers.push_back(std::move(bytes));
        return alike.back();
    }

    // The first use in a frame builds the entry from the sources kept at link time plus the active
    // attributes; later draws reuse its index.
    int32_t ProgramIndex(GLuint program)
    {
        auto found = m_Programs.find(program);
        if (found != m_Programs.end())
            return found->second;
        auto linked = m_LinkedSources.find(program);
        // Without a noted link the sources stay empty, but the entry is still added so that the
        // draw has an index to refer to.
        if (linked == m_LinkedSources.end())
            NoteUnsupported("a program linked before the capture started");
        FrameRecord::Program entry = linked != m_LinkedSources.end() ? linked->second : FrameRecord::Program();
        GLint count = 0;
        glGetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &count);
        for (GLint index = 0; index < count; ++index)
        {
            char name[256] = {};
            GLint elements = 0;
            GLenum type = 0;
            glGetActiveAttrib(program, GLuint(index), sizeof(name), nullptr, &elements, &type, name);
            const GLint location = glGetAttribLocation(program, name);
            // Built-in inputs such as gl_VertexID can be listed as active but have no location,
            // and no vertex array feeds them.
            if (location < 0)
                continue;
            // A matrix takes one location per column, while the entry holds a single location per
            // name.
            if (type == GL_FLOAT_MAT2 || type == GL_FLOAT_MAT3 || type == GL_FLOAT_MAT4)
                NoteUnsupported(std::string("the matrix attribute ") + name);
            entry.attributeNames.push_back(name);
            entry.attributeLocations.push_back(location);
        }
        m_Record.programs.push_back(std::move(entry));
        return m_Programs[program] = int32_t(m_Record.programs.size() - 1);
    }

    // A texture attached to a framebuffer the frame draws into is a render target, whose pixels
    // the raw program makes itself; any other has its pixels read back.
    int32_t TextureIndex(GLuint texture, bool renderTarget)
    {
        auto found = m_Textures.find(texture);
        if (found != m_Textures.end())
        {
            // Once a render target, the texture stays one for the rest of the frame, even if a
            // later use only samples it.
            m_Record.textures[size_t(found->second)].renderTarget |= renderTarget;
            return found->second;
        }
        FrameRecord::Texture entry;
        entry.renderTarget = renderTarget;
        // Name 0 means no texture is bound. It gets an entry with default values, so the sampler
        // still has an index.
        if (texture != 0)
            ReadTexture(texture, entry);
        m_Record.textures.push_back(std::move(entry));
        return m_Textures[texture] = int32_t(m_Record.textures.size() - 1);
    }

    void ReadTexture(GLuint texture, FrameRecord::Texture& entry)
    {
        // Works on whichever unit is active and puts its binding back, so the texture the draw
        // samples there is unchanged.
        const GLint bound = Integer(GL_TEXTURE_BINDING_2D);
        glBindTexture(GL_TEXTURE_2D, texture);
        GLint format = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &entry.width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &entry.height);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        entry.internalFormat = uint32_t(format);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &entry.minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &entry.magFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &entry.wrapS);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &entry.wrapT);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, &entry.compareMode);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, &entry.compareFunc);
        const GLenum swizzles[4] = { GL_TEXTURE_SWIZZLE_R, GL_TEXTURE_SWIZZLE_G, GL_TEXTURE_SWIZZLE_B, GL_TEXTURE_SWIZZLE_A };
        for (int channel = 0; channel < 4; ++channel)
            glGetTexParameteriv(GL_TEXTURE_2D, swizzles[channel], &entry.swizzle[channel]);
        glBindTexture(GL_TEXTURE_2D, GLuint(bound));
        // The flag must be set before this call, as TextureIndex does, or a render target's pixels
        // would be read back as well.
        if (!entry.renderTarget)
            ReadPixelsOf(texture, entry);
    }

    // Every level the texture has, each through a framebuffer of the capture's own.
    void ReadPixelsOf(GLuint texture, FrameRecord::Texture& entry)
    {
        // Calling glReadPixels by name could reach this library's own wrapper, which would wait
        // for the lock that is already held here and would count the read as a possible present.
        static auto readPixels = NextEntryPoint<void (*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*)>("glReadPixels");
        // Created on first use, when a GL context is sure to be current, and reused for later
        // textures.
        if (m_ReadFramebuffer == 0)
            glGenFramebuffers(1, &m_ReadFramebuffer);
        const GLint readBinding = Integer(GL_READ_FRAMEBUFFER_BINDING);
        const GLint packBuffer = Integer(GL_PIXEL_PACK_BUFFER_BINDING);
        const GLint alignment = Integer(GL_PACK_ALIGNMENT);
        const GLint rowLength = Integer(GL_PACK_ROW_LENGTH);
        const GLint bound = Integer(GL_TEXTURE_BINDING_2D);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_ReadFramebuffer);
        // With a pack buffer bound, the destination pointer would be taken as an offset into that
        // buffer and not as memory.
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        // Together with a row length of 0 this packs the rows without gaps, since 4 bytes per
        // pixel always end on a multiple of 4. The level sizes below rely on it.
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glBindTexture(GL_TEXTURE_2D, texture);
        // Ends at the first level without a size. A 64 x 64 texture with a full chain gives 7
        // levels, from 64 down to 1.
        for (GLint level = 0;; ++level)
        {
            GLint width = 0;
            GLint height = 0;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
            if (width <= 0 || height <= 0)
                break;
            glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, level);
            // Formats that cannot be rendered to, such as compressed ones, fail here. Levels read
            // before the failure stay in the entry.
            if (glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            {
                NoteUnsupported("a sampled texture that cannot be read back");
                break;
            }
            // Four bytes per pixel whatever the texture's own format, so a 64 x 64 level takes
            // 16,384 bytes.
            entry.levels.emplace_back(size_t(width) * size_t(height) * 4);
            readPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, entry.levels.back().data());
        }
        glBindTexture(GL_TEXTURE_2D, GLuint(bound));
        glPixelStorei(GL_PACK_ALIGNMENT, alignment);
        glPixelStorei(GL_PACK_ROW_LENGTH, rowLength);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(packBuffer));
        // Detached while the capture's framebuffer is still bound, so that it does not keep a
        // texture alive after the program deletes it.
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(readBinding));
    }

    FrameRecord::Renderbuffer ReadRenderbuffer(GLuint renderbuffer) const
    {
        const GLint bound = Integer(GL_RENDERBUFFER_BINDING);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        FrameRecord::Renderbuffer entry;
        GLint format = 0;
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &entry.width);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &entry.height);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_INTERNAL_FORMAT, &format);
        entry.internalFormat = uint32_t(format);
        glBindRenderbuffer(GL_RENDERBUFFER, GLuint(bound));
        return entry;
    }

    // Stores size and format once for each renderbuffer name in a frame. EndFrame later uses the
    // same map to find the presented one.
    int32_t RenderbufferIndex(GLuint renderbuffer)
    {
        auto found = m_Renderbuffers.find(renderbuffer);
        if (found != m_Renderbuffers.end())
            return found->second;
        m_Record.renderbuffers.push_back(ReadRenderbuffer(renderbuffer));
        return m_Renderbuffers[renderbuffer] = int32_t(m_Record.renderbuffers.size() - 1);
    }

    // Describes one attachment point and enters its renderbuffer or texture into the record on the
    // way. An empty point gives a default attachment.
    FrameRecord::Attachment AttachmentOf(GLenum target, GLenum point)
    {
        GLint kind = 0;
        GLint name = 0;
        glGetFramebufferAttachmentParameteriv(target, point, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &kind);
        if (kind == GL_NONE)
            return {};
        glGetFramebufferAttachmentParameteriv(target, point, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
        if (kind == GL_RENDERBUFFER)
            return { GL_RENDERBUFFER, RenderbufferIndex(GLuint(name)) };
        GLint level = 0;
        glGetFramebufferAttachmentParameteriv(target, point, GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL, &level);
        // The attachment stores a kind and an index but no level, so drawing into a smaller level
        // is marked.
        if (level != 0)
            NoteUnsupported("a render target below a texture's first level");
        return { GL_TEXTURE, TextureIndex(GLuint(name), true) };
    }

    int32_t DrawFramebufferIndex()
    {
        const GLint name = Integer(GL_DRAW_FRAMEBUFFER_BINDING);
        if (name == 0)
            NoteUnsupported("the default framebuffer");
        // A framebuffer whose first draw buffer is GL_NONE writes no colour, as in a depth-only
        // pass. Its colour attachment is then left out, even if one is attached.
        GLint drawBuffer = GL_COLOR_ATTACHMENT0;
        if (name != 0)
            glGetIntegerv(GL_DRAW_BUFFER0, &drawBuffer);
        FrameRecord::Framebuffer framebuffer;
        if (name != 0)
        {
            framebuffer.colour = drawBuffer == GL_NONE ? FrameRecord::Attachment() : AttachmentOf(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
            framebuffer.depth = AttachmentOf(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT);
            framebuffer.stencil = AttachmentOf(GL_DRAW_FRAMEBUFFER, GL_STENCIL_ATTACHMENT);
        }
        // The name alone is not enough, because a program can attach something else to the same
        // framebuffer object during a frame. Framebuffer 5 drawn with texture 0 and later with
        // texture 1 gives two entries.
        const auto key = std::make_tuple(name, framebuffer.colour.kind, framebuffer.colour.index, framebuffer.depth.kind, framebuffer.depth.index,
            framebuffer.stencil.kind, framebuffer.stencil.index);
        auto found = m_Framebuffers.find(key);
        if (found != m_Framebuffers.end())
            return found->second;
        m_Record.framebuffers.push_back(framebuffer);
        return m_Framebuffers[key] = int32_t(m_Record.framebuffers.size() - 1);
    }

    std::string m_Path;
    int m_From = 0;
    // Counts every present, including those before m_From, and is never reset.
    int m_Presents = 0;
    GLuint m_ReadFramebuffer = 0;
    FrameRecord m_Record;
    // Sources by program name, noted at each link and kept across frames.
    std::map<GLuint, FrameRecord::Program> m_LinkedSources;
    std::map<GLuint, int32_t> m_Programs;
    // Content hash to the indices in m_Record.buffers that have it; more than one index means a
    // collision.
    std::map<uint64_t, std::vector<int32_t>> m_Buffers;
    std::map<GLuint, int32_t> m_Textures;
    std::map<GLuint, int32_t> m_Renderbuffers;
    // The key is the framebuffer name followed by kind and index of the colour, depth and stencil
    // attachments.
    std::map<std::tuple<GLint, uint32_t, int32_t, uint32_t, int32_t, uint32_t, int32_t>, int32_t> m_Framebuffers;
};

// Built at the first intercepted call, which is when the environment variables are read. The
// language guarantees that it is built once, even if two threads arrive together.
FrameCapture& Capture()
{
    static FrameCapture s_Capture;
    return s_Capture;
}
}

// C linkage keeps the plain GL name and default visibility exports it. The dynamic linker needs
// both to bind the player's calls to these functions.
#define VOREL_CAPTURE_EXPORT extern "C" __attribute__((visibility("default")))

// Notes the sources with no check of Capturing, since a program linked now may be drawn in a
// later, recorded frame. The lock is released before the real link runs.
VOREL_CAPTURE_EXPORT void glLinkProgram(GLuint program)
{
    static auto next = NextEntryPoint<void (*)(GLuint)>("glLinkProgram");
    {
        std::lock_guard<std::mutex> guard(Capture().lock);
        Capture().NoteLink(program);
    }
    next(program);
}

// The draw is noted first and then passed on unchanged. An indexed draw has no first vertex, so 0
// is recorded for it.
VOREL_CAPTURE_EXPORT void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    static auto next = NextEntryPoint<void (*)(GLenum, GLsizei, GLenum, const void*)>("glDrawElements");
    {
        std::lock_guard<std::mutex> guard(Capture().lock);
        if (Capture().Capturing())
            Capture().NoteDraw(mode, 0, count, type, reinterpret_cast<uintptr_t>(indices), true);
    }
    next(mode, count, type, indices);
}

VOREL_CAPTURE_EXPORT void glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    static auto next = NextEntryPoint<void (*)(GLenum, GLint, GLsizei)>("glDrawArrays");
    {
        std::lock_guard<std::mutex> guard(Capture().lock);
        // Zeros stand in for the index type and offset, which NoteDraw ignores when the last
        // argument is false.
        if (Capture().Capturing())
            Capture().NoteDraw(mode, first, count, 0, 0, false);
    }
    next(mode, first, count);
}

VOREL_CAPTURE_EXPORT void glClear(GLbitfield mask)
{
    static auto next = NextEntryPoint<void (*)(GLbitfield)>("glClear");
    {
        std::lock_guard<std::mutex> guard(Capture().lock);
        // Noted before the clear runs, while the draw count still gives its place in the frame.
        if (Capture().Capturing())
            Capture().NoteClear(mask);
    }
    next(mask);
}

VOREL_CAPTURE_EXPORT void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels)
{
    static auto next = NextEntryPoint<void (*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*)>("glReadPixels");
    // The real read comes first, so the caller has its pixels before the capture does its own
    // queries and file writing. Capturing is not checked here, because the presents before the
    // first recorded frame have to be counted too.
    next(x, y, width, height, format, type, pixels);
    std::lock_guard<std::mutex> guard(Capture().lock);
    Capture().NoteReadPixels(x, y, width, height);
}

// Draws the record cannot hold yet: a frame that uses one is marked, and the raw program refuses it.
#define VOREL_UNRECORDED_DRAW(name, parameters, arguments) \
    VOREL_CAPTURE_EXPORT void name parameters \
    { \
        static auto next = NextEntryPoint<void(*) parameters>(#name); \
        { \
            std::lock_guard<std::mutex> guard(Capture().lock); \
            if (Capture().Capturing()) \
                Capture().NoteUnsupported(#name); \
        } \
        next arguments; \
    }

// Parameters and arguments are each wrapped in parentheses so that their commas stay inside one
// macro argument. Both lists must name the same values in the same order, as the second is what
// the real function receives.
VOREL_UNRECORDED_DRAW(glDrawArraysInstanced, (GLenum mode, GLint first, GLsizei count, GLsizei instances), (mode, first, count, instances))
VOREL_UNRECORDED_DRAW(glDrawElementsInstanced, (GLenum mode, GLsizei count, GLenum type, const void* indices, GLsizei instances),
    (mode, count, type, indices, instances))
VOREL_UNRECORDED_DRAW(glDrawRangeElements, (GLenum mode, GLuint start, GLuint end, GLsizei count, GLenum type, const void* indices),
    (mode, start, end, count, type, indices))
VOREL_UNRECORDED_DRAW(glDrawElementsBaseVertex, (GLenum mode, GLsizei count, GLenum type, const void* indices, GLint base),
    (mode, count, type, indices, base))
VOREL_UNRECORDED_DRAW(glDrawElementsInstancedBaseVertex, (GLenum mode, GLsizei count, GLenum type, const void* indices, GLsizei instances, GLint base),
    (mode, count, type, indices, instances, base))
VOREL_UNRECORDED_DRAW(glDrawArraysIndirect, (GLenum mode, const void* indirect), (mode, indirect))
VOREL_UNRECORDED_DRAW(glDrawElementsIndirect, (GLenum mode, GLenum type, const void* indirect), (mode, type, indirect))
