/*
 * Replays one recorded frame through raw OpenGL ES 3 calls in a context that has no window. Start
 * copies the record, makes a GL object for its textures, renderbuffers, framebuffers, programs and
 * buffers under the same indices, then sorts the draws into passes. DrawFrame runs those passes in
 * a fixed order and reads the pixels back, and can be called again and again after one successful
 * Start. m_State, m_CurrentProgram, m_BoundTextures and m_UniformValues mirror what the context
 * holds and carry over from draw to draw and frame to frame, so a GL call that changes tracked
 * state must update its mirror too. Stop, run by the destructor, releases the objects.
 */
#include "Benchmarks/Game/RawFrameBaseline.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <sstream>

namespace
{
// Indexed by the Pass enum in Describe, so the names must stay in that enum's order, with one for
// each value before kPassCount.
const char* const kPassNames[] = {
    "camera depth", "shadow casters", "screen-space shadows", "opaque", "added lights", "transparent", "overlay",
};

// Gives a shader the caller must delete, or 0 with the driver's log in error. The log is cut to
// fit 1024 bytes with its terminator.
GLuint CompileStage(GLenum stage, const std::string& source, std::string& error)
{
    const GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == 0)
    {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        error = log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Builds one program from its two recorded sources. It gives 0 with error filled on failure, and
// no shader or program object outlives a failed call.
GLuint LinkProgram(const FrameRecord::Program& recorded, std::string& error)
{
    const GLuint vertexShader = CompileStage(GL_VERTEX_SHADER, recorded.vertexSource, error);
    // The fragment stage is tried only once the vertex stage has compiled, so error keeps the log
    // of the first stage that failed.
    const GLuint fragmentShader = vertexShader != 0 ? CompileStage(GL_FRAGMENT_SHADER, recorded.fragmentSource, error) : 0;
    if (fragmentShader == 0)
    {
        // Deleting shader 0 is silently ignored by GL, so this also holds when it was the vertex
        // stage that failed.
        glDeleteShader(vertexShader);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    // Locations bound by name take effect only at the next link, so this must come before
    // glLinkProgram. MakeVertexArray uses the recorded locations as they are, and without this the
    // linker could place the attributes elsewhere.
    for (size_t index = 0; index < recorded.attributeNames.size() && index < recorded.attributeLocations.size(); ++index)
        glBindAttribLocation(program, GLuint(recorded.attributeLocations[index]), recorded.attributeNames[index].c_str());
    glLinkProgram(program);
    // The program still holds both shaders, so this only marks them. They are freed when the
    // program itself is deleted.
    glDeleteShader(vertexShader);
    glDeleteShader(fragmentShader);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == 0)
    {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof(log), nullptr, log);
        error = log;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// The client format and channel count that hold a sampled texture's pixels; 0 channels for a
// format the read-back RGBA bytes cannot give.
struct PixelLayout
{
    GLenum format;
    int channels;
};

// Covers formats of one byte per channel, since uploads go out as GL_UNSIGNED_BYTE. The sRGB
// format shares the RGBA layout because its bytes are sent as stored and it is the texture's
// internal format that makes sampling decode them.
PixelLayout LayoutOf(GLenum internalFormat)
{
    switch (internalFormat)
    {
        case GL_R8: return { GL_RED, 1 };
        case GL_RG8: return { GL_RG, 2 };
        case GL_RGB8: return { GL_RGB, 3 };
        case GL_RGBA8: case GL_SRGB8_ALPHA8: return { GL_RGBA, 4 };
        default: return { GL_NONE, 0 };
    }
}

// Switches a capability only when the mirrored value differs, then updates the mirror. After Start
// fills the state with 0xFF, current is 255 and matches neither 0 nor 1, so the first call for
// each capability reaches GL.
void Enable(GLenum capability, uint8_t& current, uint8_t wanted)
{
    if (current == wanted)
        return;
    if (wanted != 0)
        glEnable(capability);
    else
        glDisable(capability);
    current = wanted;
}

// Compares bytes rather than values, which suits plain number arrays. Two floats that are equal
// but stored differently, such as 0 and -0, count as different and cost one extra GL call.
template<typename T, size_t N>
bool Differs(const T (&current)[N], const T (&wanted)[N])
{
    return std::memcmp(current, wanted, sizeof(current)) != 0;
}

template<typename T, size_t N>
void Copy(T (&current)[N], const T (&wanted)[N])
{
    std::memcpy(current, wanted, sizeof(current));
}

// A uniform's recorded words through the call its type takes.
void SetUniform(GLint location, const FrameRecord::Uniform& uniform)
{
    // The count is in array elements, not words: a GL_FLOAT_MAT4 with 2 elements reads 32 words.
    // The glUniform calls act on the program in use, so DrawItem must call glUseProgram first.
    const GLsizei count = uniform.elements;
    const GLfloat* floats = reinterpret_cast<const GLfloat*>(uniform.words.data());
    const GLint* ints = reinterpret_cast<const GLint*>(uniform.words.data());
    const GLuint* uints = uniform.words.data();
    switch (uniform.type)
    {
        case GL_FLOAT: glUniform1fv(location, count, floats); break;
        case GL_FLOAT_VEC2: glUniform2fv(location, count, floats); break;
        case GL_FLOAT_VEC3: glUniform3fv(location, count, floats); break;
        case GL_FLOAT_VEC4: glUniform4fv(location, count, floats); break;
        case GL_FLOAT_MAT2: glUniformMatrix2fv(location, count, GL_FALSE, floats); break;
        case GL_FLOAT_MAT3: glUniformMatrix3fv(location, count, GL_FALSE, floats); break;
        case GL_FLOAT_MAT4: glUniformMatrix4fv(location, count, GL_FALSE, floats); break;
        case GL_INT_VEC2: case GL_BOOL_VEC2: glUniform2iv(location, count, ints); break;
        case GL_INT_VEC3: case GL_BOOL_VEC3: glUniform3iv(location, count, ints); break;
        case GL_INT_VEC4: case GL_BOOL_VEC4: glUniform4iv(location, count, ints); break;
        case GL_UNSIGNED_INT: glUniform1uiv(location, count, uints); break;
        case GL_UNSIGNED_INT_VEC2: glUniform2uiv(location, count, uints); break;
        case GL_UNSIGNED_INT_VEC3: glUniform3uiv(location, count, uints); break;
        case GL_UNSIGNED_INT_VEC4: glUniform4uiv(location, count, uints); break;
        default: glUniform1iv(location, count, ints); break;  // int, bool and the samplers' units
    }
}

// The first comment line of a program's source, which says what the shader is for.
std::string ProgramTitle(const FrameRecord::Program& program)
{
    std::istringstream lines(program.vertexSource);
    for (std::string line; std::getline(lines, line);)
    {
        // The title runs from after the slashes to the first colon, or to column 67 if that comes
        // sooner. For "// Sky: gradient" the colon is at 6, so 6 - 3 = 3 characters give "Sky".
        // With no colon, find gives npos and the title is at most 64 characters. The prefix holds
        // no colon, so the subtraction cannot go below zero.
        if (line.rfind("// ", 0) == 0)
            return line.substr(3, std::min(line.find(':'), size_t(67)) - 3);
    }
    return "(no comment)";
}
}

RawFrameBaseline::~RawFrameBaseline()
{
    Stop();
}

// The steps depend on each other: a context first, then textures, the targets that attach them,
// programs and buffers, and last SortDraws, which needs the programs for uniform locations and the
// buffers for vertex arrays.
bool RawFrameBaseline::Start(const FrameRecord& record, std::string& error)
{
    if (!record.unsupported.empty() || record.width <= 0 || record.height <= 0)
    {
        error = "the recorded frame cannot be drawn: " + (record.unsupported.empty() ? std::string("it has no size") : record.unsupported);
        return false;
    }
    // The later steps and every DrawFrame read this member rather than the argument.
    m_Record = record;
    // The surfaceless platform needs no window system. There is then no default framebuffer to
    // draw to, so all drawing goes to framebuffer objects and the result is read back by Present.
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0;
    EGLint minor = 0;
    if (display == EGL_NO_DISPLAY || eglInitialize(display, &major, &minor) != EGL_TRUE)
    {
        error = "no surfaceless EGL display";
        return false;
    }
    m_Display = display;
    const EGLint configAttributes[] = { EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_NONE };
    EGLConfig config = nullptr;
    EGLint count = 0;
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttributes[] = { EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE };
    // The order inside this condition matters, since each call uses what the one before it gave.
    // eglChooseConfig also succeeds when nothing matches, so count has to be checked before config
    // is used.
    if (eglChooseConfig(display, configAttributes, &config, 1, &count) != EGL_TRUE || count == 0 ||
        (m_Context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes)) == EGL_NO_CONTEXT ||
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_Context) != EGL_TRUE)
    {
        m_Context = nullptr;
        error = "no OpenGL ES 3 context";
        return false;
    }
    if (!MakeTextures(error) || !MakeTargets(error) || !MakePrograms(error))
        return false;
    MakeBuffers();
    if (!SortDraws(error))
        return false;
    // Every field unlike any real value, so that the first draw sets the whole state.
    std::memset(static_cast<void*>(&m_State), 0xFF, sizeof(m_State));
    // Four bytes per pixel, as Present reads RGBA: a 1280 by 720 frame takes 3,686,400 bytes. Both
    // buffers are sized once here, so drawing a frame does not allocate them again.
    m_ReadBack.resize(size_t(record.width) * size_t(record.height) * 4);
    m_Frame.resize(m_ReadBack.size());
    // GL keeps an error until it is asked for, so one check here covers the targets, programs,
    // buffers and vertex arrays made since MakeTextures made its own check.
    if (glGetError() != GL_NO_ERROR)
    {
        error = "the raw frame's objects could not all be made";
        return false;
    }
    return true;
}

// Fills m_Textures index for index with the record. Entries the record gives no size stay 0, and
// binding texture 0 leaves a unit with nothing bound, as in the recorded frame.
bool RawFrameBaseline::MakeTextures(std::string& error)
{
    m_Textures.assign(m_Record.textures.size(), 0);
    // The pixel rows below are packed without padding. Under GL's default alignment of 4, a row of
    // three RGB pixels, 9 bytes, would be read as 12 and the following rows would be skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (size_t index = 0; index < m_Record.textures.size(); ++index)
    {
        const FrameRecord::Texture& recorded = m_Record.textures[index];
        if (recorded.width <= 0 || recorded.height <= 0)
            continue;  // a unit with nothing bound
        const PixelLayout layout = LayoutOf(recorded.internalFormat);
        // Only sampled pictures are uploaded, so a render target may have a format LayoutOf does
        // not know, such as a depth format.
        if (!recorded.renderTarget && layout.channels == 0)
        {
            error = "a sampled texture of a format the raw frame cannot upload: " + std::to_string(recorded.internalFormat);
            return false;
        }
        // A render target may come with no recorded levels, yet glTexStorage2D demands at least
        // one.
        const GLsizei levels = GLsizei(std::max<size_t>(1, recorded.levels.size()));
        glGenTextures(1, &m_Textures[index]);
        glBindTexture(GL_TEXTURE_2D, m_Textures[index]);
        glTexStorage2D(GL_TEXTURE_2D, levels, recorded.internalFormat, recorded.width, recorded.height);
        for (size_t level = 0; !recorded.renderTarget && level < recorded.levels.size(); ++level)
        {
            // Each level halves the size but does not go below 1. A 256 by 64 picture has 2 by 1
            // at level 7, where 64 >> 7 alone would give 0.
            const GLsizei width = std::max(1, recorded.width >> level);
            const GLsizei height = std::max(1, recorded.height >> level);
            const std::vector<uint8_t>& rgba = recorded.levels[level];
            std::vector<uint8_t> pixels(size_t(width) * size_t(height) * size_t(layout.channels));
            // Keeps the first channels of each four-byte pixel: for GL_RG8, pixel 5 copies bytes
            // 20 and 21 to bytes 10 and 11. Both bounds are checked, so if the recorded bytes run
            // short the remaining pixels stay zero.
            for (size_t pixel = 0; pixel * 4 < rgba.size() && pixel * size_t(layout.channels) < pixels.size(); ++pixel)
                std::memcpy(&pixels[pixel * size_t(layout.channels)], &rgba[pixel * 4], size_t(layout.channels));
            glTexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, 0, width, height, layout.format, GL_UNSIGNED_BYTE, pixels.data());
        }
        // Filtering, wrapping, comparison and swizzle are set on the texture itself, so binding it
        // in DrawItem brings them along and no sampler objects are needed.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, recorded.minFilter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, recorded.magFilter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, recorded.wrapS);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, recorded.wrapT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, recorded.compareMode);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, recorded.compareFunc);
        const GLenum swizzles[4] = { GL_TEXTURE_SWIZZLE_R, GL_TEXTURE_SWIZZLE_G, GL_TEXTURE_SWIZZLE_B, GL_TEXTURE_SWIZZLE_A };
        for (int channel = 0; channel < 4; ++channel)
            glTexParameteri(GL_TEXTURE_2D, swizzles[channel], recorded.swizzle[channel]);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    if (glGetError() != GL_NO_ERROR)
    {
        error = "the recorded frame's textures could not be made";
        return false;
    }
    return true;
}

// Must run after MakeTextures, because framebuffers attach the textures by their recorded index.
bool RawFrameBaseline::MakeTargets(std::string& error)
{
    m_Renderbuffers.assign(m_Record.renderbuffers.size(), 0);
    for (size_t index = 0; index < m_Record.renderbuffers.size(); ++index)
    {
        const FrameRecord::Renderbuffer& recorded = m_Record.renderbuffers[index];
        glGenRenderbuffers(1, &m_Renderbuffers[index]);
        glBindRenderbuffer(GL_RENDERBUFFER, m_Renderbuffers[index]);
        glRenderbufferStorage(GL_RENDERBUFFER, recorded.internalFormat, recorded.width, recorded.height);
    }
    // The kind tells which list the index points into: GL_RENDERBUFFER means m_Renderbuffers, any
    // other nonzero kind means m_Textures at level 0, and 0 leaves the point empty.
    auto attach = [this](GLenum point, const FrameRecord::Attachment& attachment) {
        if (attachment.kind == GL_RENDERBUFFER)
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, point, GL_RENDERBUFFER, m_Renderbuffers[size_t(attachment.index)]);
        else if (attachment.kind != 0)
            glFramebufferTexture2D(GL_FRAMEBUFFER, point, GL_TEXTURE_2D, m_Textures[size_t(attachment.index)], 0);
    };
    m_Framebuffers.assign(m_Record.framebuffers.size(), 0);
    for (size_t index = 0; index < m_Record.framebuffers.size(); ++index)
    {
        const FrameRecord::Framebuffer& recorded = m_Record.framebuffers[index];
        glGenFramebuffers(1, &m_Framebuffers[index]);
        glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffers[index]);
        attach(GL_COLOR_ATTACHMENT0, recorded.colour);
        // Depth and stencil are attached apart, so a packed depth-stencil image is simply attached
        // at both points, while a depth-only one leaves the stencil point empty.
        attach(GL_DEPTH_ATTACHMENT, recorded.depth);
        attach(GL_STENCIL_ATTACHMENT, recorded.stencil);
        // A target with no colour gets GL_NONE for drawing and reading. The others read from
        // attachment 0, which is where Present's glReadPixels takes its pixels from.
        const GLenum drawBuffer = recorded.colour.kind != 0 ? GL_COLOR_ATTACHMENT0 : GL_NONE;
        glDrawBuffers(1, &drawBuffer);
        glReadBuffer(drawBuffer);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        {
            error = "a recorded target cannot be made complete";
            return false;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

// Any program that fails to build stops the start, so DrawItem can count on a nonzero name for
// each draw. The driver's log is wrapped with the program's index and title to make it findable.
bool RawFrameBaseline::MakePrograms(std::string& error)
{
    m_Programs.assign(m_Record.programs.size(), 0);
    // The uniform caches start empty. SortDraws gives them their size, and an empty entry differs
    // from any recorded words, so a uniform's first use is sent.
    m_UniformValues.assign(m_Record.programs.size(), {});
    for (size_t index = 0; index < m_Record.programs.size(); ++index)
    {
        m_Programs[index] = LinkProgram(m_Record.programs[index], error);
        if (m_Programs[index] == 0)
        {
            error = "recorded program " + std::to_string(index) + " (" + ProgramTitle(m_Record.programs[index]) + "): " + error;
            return false;
        }
    }
    return true;
}

void RawFrameBaseline::MakeBuffers()
{
    m_Buffers.assign(m_Record.buffers.size(), 0);
    if (!m_Buffers.empty())
        glGenBuffers(GLsizei(m_Buffers.size()), m_Buffers.data());
    for (size_t index = 0; index < m_Buffers.size(); ++index)
    {
        // The copy target is used for uploads because it is not part of any vertex array's state.
        // Binding to GL_ELEMENT_ARRAY_BUFFER instead would change the vertex array bound at the
        // time.
        glBindBuffer(GL_COPY_WRITE_BUFFER, m_Buffers[index]);
        glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(m_Record.buffers[index].size()), m_Record.buffers[index].data(), GL_STATIC_DRAW);
    }
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
}

// Infers the pass from where a draw goes and how it blends, as the record carries no pass name
// here. The tests run from target to state and the first match wins, so their order matters.
// kPassCount means no pass fits, which SortDraws turns into an error.
RawFrameBaseline::Pass RawFrameBaseline::PassOf(const FrameRecord::Draw& draw) const
{
    const FrameRecord::Framebuffer& target = m_Record.framebuffers[size_t(draw.framebuffer)];
    const FrameRecord::State& state = draw.state;
    // Both kinds of depth-only pass draw into a depth texture. One set up for comparison sampling
    // is taken for the shadow map, one without it for the camera's depth.
    if (target.colour.kind == 0 && target.depth.kind == GL_TEXTURE)
        return m_Record.textures[size_t(target.depth.index)].compareMode != GL_NONE ? kShadowCasters : kCameraDepth;
    if (target.colour.kind == GL_TEXTURE)
        return kScreenSpaceShadows;
    // From here on the draw must go to the framebuffer that is presented, and only its state tells
    // the remaining passes apart.
    if (draw.framebuffer != m_Record.presentedFramebuffer)
        return kPassCount;
    if (state.blend == 0)
        return kOpaque;
    // Source and destination both taken in full is additive blending, which marks the added
    // lights. Only the colour factors are looked at, not the alpha ones.
    if (state.blendFunc[0] == GL_ONE && state.blendFunc[1] == GL_ONE)
        return kLights;
    // Other blended draws count as transparent if the depth test can reject their pixels. With the
    // test off, or set to GL_ALWAYS, they lie over everything and count as overlay.
    return state.depthTest != 0 && state.depthFunc != GL_ALWAYS ? kTransparent : kOverlay;
}

// Groups the draws by pass and readies each one's vertex array and uniform locations. Draws keep
// their recorded order within a pass, which blending relies on.
bool RawFrameBaseline::SortDraws(std::string& error)
{
    for (size_t index = 0; index < m_Record.draws.size(); ++index)
    {
        const FrameRecord::Draw& draw = m_Record.draws[index];
        const Pass pass = PassOf(draw);
        // All draws of a pass must share one framebuffer, because BeginPass binds only that of the
        // pass's first draw. A second target would otherwise be drawn into the wrong image.
        if (pass == kPassCount || (!m_Passes[pass].empty() && m_Record.draws[size_t(m_Passes[pass].front().draw)].framebuffer != draw.framebuffer))
        {
            error = "recorded draw " + std::to_string(index) + " (" + ProgramTitle(m_Record.programs[size_t(draw.program)]) + ") fits no pass of the raw frame";
            return false;
        }
        Item item;
        item.draw = int32_t(index);
        item.vertexArray = MakeVertexArray(draw);
        const GLuint program = m_Programs[size_t(draw.program)];
        // One location is pushed per uniform, even when it is -1 because the linked program does
        // not use that name. This keeps the list in step with draw.uniforms, and ApplyUniforms
        // skips the negative ones.
        for (const FrameRecord::Uniform& uniform : draw.uniforms)
            item.uniformLocations.push_back(glGetUniformLocation(program, uniform.name.c_str()));
        std::vector<std::vector<uint32_t>>& values = m_UniformValues[size_t(draw.program)];
        // Draws of one program share its cache, grown to the longest uniform list among them.
        // Entries go by position, so the cache relies on these draws listing their uniforms in the
        // same order.
        values.resize(std::max(values.size(), draw.uniforms.size()));
        // Grows the table to reach the highest unit used: a binding on unit 5 needs 6 entries. New
        // entries hold ~0u for "not known", so the first binding on a unit goes through.
        for (const FrameRecord::TextureBinding& binding : draw.textures)
            m_BoundTextures.resize(std::max(m_BoundTextures.size(), size_t(binding.unit) + 1), ~0u);
        m_Passes[pass].push_back(std::move(item));
    }
    return true;
}

// Records the vertex layout once, so that at draw time a single bind restores it. The caller owns
// the vertex array, and Stop deletes it through the pass items.
uint32_t RawFrameBaseline::MakeVertexArray(const FrameRecord::Draw& draw) const
{
    GLuint vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    for (const FrameRecord::Attribute& attribute : draw.attributes)
    {
        // A disabled attribute reads one constant value instead of a buffer. That value belongs to
        // the context rather than the vertex array, so DrawItem sets it.
        if (attribute.enabled == 0)
            continue;
        // The pointer calls below capture whichever buffer is bound here, so the bind has to come
        // first for each attribute. With a buffer bound, the pointer argument is a byte offset
        // into it.
        glBindBuffer(GL_ARRAY_BUFFER, m_Buffers[size_t(attribute.buffer)]);
        const void* offset = reinterpret_cast<const void*>(uintptr_t(attribute.offset));
        // The integer form hands whole numbers to the shader unchanged, while the other converts
        // them to floats. Integer shader inputs need the first.
        if (attribute.integer != 0)
            glVertexAttribIPointer(GLuint(attribute.location), attribute.size, attribute.type, attribute.stride, offset);
        else
            glVertexAttribPointer(GLuint(attribute.location), attribute.size, attribute.type, attribute.normalized, attribute.stride, offset);
        glEnableVertexAttribArray(GLuint(attribute.location));
    }
    // The index buffer binding is stored in the vertex array, so it is made while that is still
    // bound, and the array is unbound before other buffers are touched.
    if (draw.indexBuffer >= 0)
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_Buffers[size_t(draw.indexBuffer)]);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return vertexArray;
}

// The order carries the data: the shadow mask needs the camera's depth and the shadow map, and the
// blended passes need the opaque colours beneath them. Present comes last, and its read-back into
// memory waits until the GPU has finished the frame.
void RawFrameBaseline::DrawFrame()
{
    DrawCameraDepth();
    DrawShadowCasters();
    DrawScreenSpaceShadows();
    DrawOpaque();
    DrawLights();
    DrawTransparent();
    DrawOverlay();
    Present();
}

// The camera's depth (and the stencil packed with it), which the screen-space shadow pass reads.
void RawFrameBaseline::DrawCameraDepth()
{
    if (BeginPass(kCameraDepth, GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT))
        DrawItems(kCameraDepth);
}

// One clear of the whole map, then each cascade's casters in its own viewport of it.
void RawFrameBaseline::DrawShadowCasters()
{
    if (BeginPass(kShadowCasters, GL_DEPTH_BUFFER_BIT))
        DrawItems(kShadowCasters);
}

// The mask cleared to lit, then the shadows collected over the outlines they can fall in.
void RawFrameBaseline::DrawScreenSpaceShadows()
{
    if (BeginPass(kScreenSpaceShadows, GL_COLOR_BUFFER_BIT))
        DrawItems(kScreenSpaceShadows);
}

void RawFrameBaseline::DrawOpaque()
{
    // Clears all three buffers, as this is the first pass to draw into the presented framebuffer.
    // The passes after it give BeginPass a mask of 0 and build on what it leaves.
    if (BeginPass(kOpaque, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT))
        DrawItems(kOpaque);
}

void RawFrameBaseline::DrawLights()
{
    if (BeginPass(kLights, 0))
        DrawItems(kLights);
}

// The particles move every frame, so their vertices are streamed afresh each time.
void RawFrameBaseline::DrawTransparent()
{
    if (!BeginPass(kTransparent, 0))
        return;
    // Remembers the buffers already sent this frame. Several attributes or draws may share one,
    // and insert reports false for a repeat, so each is uploaded once per frame.
    std::set<int32_t> streamed;
    for (const Item& item : m_Passes[kTransparent])
    {
        for (const FrameRecord::Attribute& attribute : m_Record.draws[size_t(item.draw)].attributes)
        {
            if (attribute.enabled == 0 || !streamed.insert(attribute.buffer).second)
                continue;
            const std::vector<uint8_t>& bytes = m_Record.buffers[size_t(attribute.buffer)];
            glBindBuffer(GL_COPY_WRITE_BUFFER, m_Buffers[size_t(attribute.buffer)]);
            // This replaces the buffer's storage but keeps its name, so the vertex arrays made at
            // the start still point to it. All uploads are done before the pass's first draw.
            glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(bytes.size()), bytes.data(), GL_STREAM_DRAW);
        }
    }
    DrawItems(kTransparent);
}

void RawFrameBaseline::DrawOverlay()
{
    if (BeginPass(kOverlay, 0))
        DrawItems(kOverlay);
}

// The present: read the colour back and turn it top row first.
void RawFrameBaseline::Present()
{
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_Framebuffers[size_t(m_Record.presentedFramebuffer)]);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, m_Record.width, m_Record.height, GL_RGBA, GL_UNSIGNED_BYTE, m_ReadBack.data());
    const size_t rowBytes = size_t(m_Record.width) * 4;
    // GL gives the bottom row first, so rows are copied in reverse: in a frame 720 high, output
    // row 0 comes from row 719 of the read-back. This needs a second buffer of the same size.
    for (int32_t row = 0; row < m_Record.height; ++row)
        std::memcpy(m_Frame.data() + size_t(row) * rowBytes, m_ReadBack.data() + size_t(m_Record.height - 1 - row) * rowBytes, rowBytes);
}

bool RawFrameBaseline::BeginPass(Pass pass, uint32_t clearMask)
{
    if (m_Passes[pass].empty())
        return false;
    // The first draw speaks for the whole pass, since SortDraws lets in only draws with the same
    // framebuffer.
    const int32_t firstDraw = m_Passes[pass].front().draw;
    const int32_t framebuffer = m_Record.draws[size_t(firstDraw)].framebuffer;
    glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffers[size_t(framebuffer)]);
    if (clearMask == 0)
        return true;
    // The values of the player's last clear of this target before the pass.
    FrameRecord::Clear values;
    // A later match overwrites an earlier one. With clears of this target before draws 0 and 40, a
    // pass starting at draw 40 takes the second. If none matches, the defaults of
    // FrameRecord::Clear are used.
    for (const FrameRecord::Clear& clear : m_Record.clears)
    {
        if (clear.framebuffer == framebuffer && clear.beforeDraw <= firstDraw)
            values = clear;
    }
    // glClear obeys the scissor test and the write masks, so a leftover from the last draw could
    // limit it. Each one that matters is opened first and noted in m_State, so that ApplyState
    // puts back what the next draw wants.
    Enable(GL_SCISSOR_TEST, m_State.scissorTest, 0);
    if ((clearMask & GL_COLOR_BUFFER_BIT) != 0)
    {
        const uint8_t allChannels[4] = { 1, 1, 1, 1 };
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        Copy(m_State.colourMask, allChannels);
        glClearColor(values.colour[0], values.colour[1], values.colour[2], values.colour[3]);
    }
    if ((clearMask & GL_DEPTH_BUFFER_BIT) != 0)
    {
        glDepthMask(GL_TRUE);
        m_State.depthMask = 1;
        glClearDepthf(values.depth);
    }
    if ((clearMask & GL_STENCIL_BUFFER_BIT) != 0)
    {
        glStencilMask(0xFF);
        m_State.stencilWriteMask = 0xFF;
        glClearStencil(values.stencil);
    }
    glClear(clearMask);
    return true;
}

void RawFrameBaseline::DrawItems(Pass pass)
{
    for (const Item& item : m_Passes[pass])
        DrawItem(item);
}

// The program must be in use before ApplyUniforms, whose calls go to the current one. The other
// steps only have to come before the draw call.
void RawFrameBaseline::DrawItem(const Item& item)
{
    const FrameRecord::Draw& draw = m_Record.draws[size_t(item.draw)];
    ApplyState(draw.state);
    const GLuint program = m_Programs[size_t(draw.program)];
    // m_CurrentProgram starts at 0, which no built program has, so the first draw always selects
    // its program.
    if (program != m_CurrentProgram)
    {
        glUseProgram(program);
        m_CurrentProgram = program;
    }
    ApplyUniforms(item, draw);
    for (const FrameRecord::TextureBinding& binding : draw.textures)
    {
        const GLuint texture = m_Textures[size_t(binding.texture)];
        // Skipping the bind skips glActiveTexture as well, so no code here may count on which unit
        // is active.
        if (m_BoundTextures[size_t(binding.unit)] == texture)
            continue;
        glActiveTexture(GLenum(GL_TEXTURE0 + binding.unit));
        glBindTexture(GL_TEXTURE_2D, texture);
        m_BoundTextures[size_t(binding.unit)] = texture;
    }
    for (const FrameRecord::Attribute& attribute : draw.attributes)
    {
        if (attribute.enabled == 0)
            glVertexAttrib4fv(GLuint(attribute.location), attribute.current);
    }
    // This brings back the attribute layout and the index buffer together, which is why
    // glDrawElements below needs only a byte offset.
    glBindVertexArray(item.vertexArray);
    if (draw.indexBuffer >= 0)
        glDrawElements(draw.mode, draw.count, draw.indexType, reinterpret_cast<const void*>(uintptr_t(draw.indexOffset)));
    else
        glDrawArrays(draw.mode, draw.first, draw.count);
}

// GL keeps uniform values in the program object, so the cache stays true while other programs are
// in use. When draws go from program A to B and back to A, only values that differ from A's last
// draw are sent.
void RawFrameBaseline::ApplyUniforms(const Item& item, const FrameRecord::Draw& draw)
{
    std::vector<std::vector<uint32_t>>& values = m_UniformValues[size_t(draw.program)];
    for (size_t index = 0; index < draw.uniforms.size(); ++index)
    {
        const FrameRecord::Uniform& uniform = draw.uniforms[index];
        if (item.uniformLocations[index] < 0 || values[index] == uniform.words)
            continue;
        SetUniform(item.uniformLocations[index], uniform);
        values[index] = uniform.words;
    }
}

// Sets only what differs from the state the context holds; what a disabled test ignores stays
// as it was.
void RawFrameBaseline::ApplyState(const FrameRecord::State& wanted)
{
    FrameRecord::State& current = m_State;
    if (Differs(current.viewport, wanted.viewport))
    {
        glViewport(wanted.viewport[0], wanted.viewport[1], wanted.viewport[2], wanted.viewport[3]);
        Copy(current.viewport, wanted.viewport);
    }
    Enable(GL_BLEND, current.blend, wanted.blend);
    // While blending is off, neither the context nor the mirror is touched. The mirror still tells
    // what GL holds, and the factors are compared again once a draw turns blending on.
    if (wanted.blend != 0 && Differs(current.blendFunc, wanted.blendFunc))
    {
        glBlendFuncSeparate(wanted.blendFunc[0], wanted.blendFunc[1], wanted.blendFunc[2], wanted.blendFunc[3]);
        Copy(current.blendFunc, wanted.blendFunc);
    }
    if (wanted.blend != 0 && Differs(current.blendEquation, wanted.blendEquation))
    {
        glBlendEquationSeparate(wanted.blendEquation[0], wanted.blendEquation[1]);
        Copy(current.blendEquation, wanted.blendEquation);
    }
    Enable(GL_DEPTH_TEST, current.depthTest, wanted.depthTest);
    if (wanted.depthTest != 0 && current.depthFunc != wanted.depthFunc)
        glDepthFunc(current.depthFunc = wanted.depthFunc);
    // With the depth test off GL writes no depth whatever the mask says, so the mask can wait.
    // BeginPass sets it on its own before a depth clear.
    if (wanted.depthTest != 0 && current.depthMask != wanted.depthMask)
        glDepthMask(current.depthMask = wanted.depthMask);
    Enable(GL_CULL_FACE, current.cullFace, wanted.cullFace);
    if (wanted.cullFace != 0 && current.cullMode != wanted.cullMode)
        glCullFace(current.cullMode = wanted.cullMode);
    // Not tied to culling, because the winding also decides gl_FrontFacing in shaders and which
    // stencil face applies.
    if (current.frontFace != wanted.frontFace)
        glFrontFace(current.frontFace = wanted.frontFace);
    if (Differs(current.colourMask, wanted.colourMask))
    {
        glColorMask(wanted.colourMask[0], wanted.colourMask[1], wanted.colourMask[2], wanted.colourMask[3]);
        Copy(current.colourMask, wanted.colourMask);
    }
    Enable(GL_POLYGON_OFFSET_FILL, current.polygonOffset, wanted.polygonOffset);
    if (wanted.polygonOffset != 0 && (current.polygonOffsetFactor != wanted.polygonOffsetFactor || current.polygonOffsetUnits != wanted.polygonOffsetUnits))
        glPolygonOffset(current.polygonOffsetFactor = wanted.polygonOffsetFactor, current.polygonOffsetUnits = wanted.polygonOffsetUnits);
    Enable(GL_SCISSOR_TEST, current.scissorTest, wanted.scissorTest);
    if (wanted.scissorTest != 0 && Differs(current.scissor, wanted.scissor))
    {
        glScissor(wanted.scissor[0], wanted.scissor[1], wanted.scissor[2], wanted.scissor[3]);
        Copy(current.scissor, wanted.scissor);
    }
    Enable(GL_STENCIL_TEST, current.stencilTest, wanted.stencilTest);
    // The rest concerns only the stencil test. New state that must apply without it belongs above
    // this return.
    if (wanted.stencilTest == 0)
        return;
    if (current.stencilFunc != wanted.stencilFunc || current.stencilReference != wanted.stencilReference || current.stencilValueMask != wanted.stencilValueMask)
    {
        // Sets front and back faces alike. The three values go in one call, so a change in any of
        // them resends all three.
        glStencilFunc(wanted.stencilFunc, wanted.stencilReference, wanted.stencilValueMask);
        current.stencilFunc = wanted.stencilFunc;
        current.stencilReference = wanted.stencilReference;
        current.stencilValueMask = wanted.stencilValueMask;
    }
    if (Differs(current.stencilOps, wanted.stencilOps))
    {
        glStencilOp(wanted.stencilOps[0], wanted.stencilOps[1], wanted.stencilOps[2]);
        Copy(current.stencilOps, wanted.stencilOps);
    }
    if (current.stencilWriteMask != wanted.stencilWriteMask)
        glStencilMask(current.stencilWriteMask = wanted.stencilWriteMask);
}

// The sets drop repeats, so a pass of 30 shadow draws spread over 4 areas of the map reads "30
// draws in 4 viewports", with each program title listed once in alphabetical order.
std::string RawFrameBaseline::Describe() const
{
    std::ostringstream text;
    for (int pass = 0; pass < kPassCount; ++pass)
    {
        std::set<std::string> programs;
        std::set<std::vector<int32_t>> viewports;
        for (const Item& item : m_Passes[pass])
        {
            const FrameRecord::Draw& draw = m_Record.draws[size_t(item.draw)];
            programs.insert(ProgramTitle(m_Record.programs[size_t(draw.program)]));
            viewports.insert(std::vector<int32_t>(draw.state.viewport, draw.state.viewport + 4));
        }
        text << "  " << kPassNames[pass] << ": " << m_Passes[pass].size() << " draws in " << viewports.size() << " viewports";
        for (const std::string& program : programs)
            text << "; " << program;
        text << "\n";
    }
    return text.str();
}

// Does nothing without a context, so it may run after a failed start or a second time. The deletes
// act on the current context and must therefore come before it is released. Entries still 0 from a
// start that stopped halfway are ignored by GL.
void RawFrameBaseline::Stop()
{
    // The display stays initialised: other contexts of the process may share it.
    if (m_Context == nullptr)
        return;
    for (GLuint program : m_Programs)
        glDeleteProgram(program);
    for (int pass = 0; pass < kPassCount; ++pass)
    {
        for (const Item& item : m_Passes[pass])
            glDeleteVertexArrays(1, &item.vertexArray);
    }
    if (!m_Buffers.empty())
        glDeleteBuffers(GLsizei(m_Buffers.size()), m_Buffers.data());
    if (!m_Framebuffers.empty())
        glDeleteFramebuffers(GLsizei(m_Framebuffers.size()), m_Framebuffers.data());
    if (!m_Renderbuffers.empty())
        glDeleteRenderbuffers(GLsizei(m_Renderbuffers.size()), m_Renderbuffers.data());
    if (!m_Textures.empty())
        glDeleteTextures(GLsizei(m_Textures.size()), m_Textures.data());
    // A context that is still current is only marked by eglDestroyContext, so it is released first
    // to be destroyed at once.
    eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(m_Display, m_Context);
    m_Context = nullptr;
    m_Display = nullptr;
}
