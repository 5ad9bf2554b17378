// A GL call tracer that the lit-frame benchmark preloads into the player (LD_PRELOAD): it sorts
// each drawn frame's GL work into the frame's passes and writes one line per pass and frame to the
// file VOREL_PASS_TRACE names. A pass is a run of draws of one kind: the casters of one shadow
// map tile (a depth-only target smaller than the screen, the tile told by its viewport), the
// camera's depth (a depth-only target of the screen's size), the screen-space shadows, opaque, the
// deferred lights, the deferred reflections and resolve, transparent and particles (blended
// without depth writes), the UI, the GI's albedo, blits. Programs are told by the shader file
// whose first line their source starts with (the files of VOREL_PASS_TRACE_SHADERS). At each
// pass's end the tracer waits for the driver (glFinish), so each pass is timed on its own: its
// wall time from its first call to that wait, and the processor time the driver's threads and the
// calling thread spent on it, which a busy machine disturbs less (the software rasteriser's
// timer queries span every pass of a target it draws at once, so they cannot part them). With
// VOREL_PASS_TRACE_PIXELS=1 every fragment stage instead counts
// the fragments it shades into an atomic counter after the depth and stencil tests, and the
// lines hold those counts; the times of such a run mean nothing. A frame ends at the present's
// read-back of the whole screen. Benchmark tooling only: the player never loads it by itself.
#include <dlfcn.h>

#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <GLES3/gl32.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace
{
struct PassRow
{
    std::string name;
    long draws = 0;
    long pixels = 0;
    double wallMs = 0.0;
    double cpuMs = 0.0;
};

// The processor clocks of the calling thread and of the rasteriser's threads (named llvmpipe-N),
// which the driver starts with its first context.
std::vector<clockid_t> DriverClocks()
{
    std::vector<clockid_t> clocks = { CLOCK_THREAD_CPUTIME_ID };
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr)
        return clocks;
    while (dirent* entry = readdir(tasks))
    {
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string name;
        if (std::getline(comm, name) && name.rfind("llvmpipe", 0) == 0)
        {
            // The clock of another thread of the process, as the C library's per-thread clocks are made.
            const pid_t thread = pid_t(std::atoi(entry->d_name));
            clocks.push_back(clockid_t((~unsigned(thread) << 3) | 6u));
        }
    }
    closedir(tasks);
    return clocks;
}

double ProcessorMs(const std::vector<clockid_t>& clocks)
{
    double total = 0.0;
    for (clockid_t clock : clocks)
    {
        timespec time {};
        if (clock_gettime(clock, &time) == 0)
            total += double(time.tv_sec) * 1e3 + double(time.tv_nsec) / 1e6;
    }
    return total;
}

// The shader files by their first line, which every program's source starts with.
std::map<std::string, std::string> ShaderFilesByFirstLine(const char* folder)
{
    std::map<std::string, std::string> files;
    DIR* directory = folder != nullptr ? opendir(folder) : nullptr;
    if (directory == nullptr)
        return files;
    while (dirent* entry = readdir(directory))
    {
        const std::string name = entry->d_name;
        if (name.size() < 5 || name.compare(name.size() - 5, 5, ".glsl") != 0)
            continue;
        std::ifstream file(std::string(folder) + "/" + name);
        std::string first;
        std::getline(file, first);
        files[first] = name;
    }
    closedir(directory);
    return files;
}

// The pass a program's draws belong to whatever they draw into; null for the programs whose pass
// the target and blending tell.
const char* PassOfShaderFile(const std::string& file)
{
    static const std::pair<const char*, const char*> kPasses[] = {
        { "ScreenSpaceShadows.glsl", "screen-space shadows" },
        { "LitAdd.glsl", "opaque" },
        { "DeferredLight.glsl", "deferred lights" },
        { "StencilWrite.glsl", "deferred lights" },
        { "DeferredReflections.glsl", "deferred reflections and resolve" },
        { "DeferredResolve.glsl", "deferred reflections and resolve" },
        { "UIDefault.glsl", "UI" },
        { "Font.glsl", "UI" },
        { "GUIRoundedRect.glsl", "UI" },
        { "GUITexture.glsl", "UI" },
        { "GUITextureClip.glsl", "UI" },
        { "GUITextureClipText.glsl", "UI" },
        { "Meta.glsl", "GI albedo" },
        { "BlitCopy.glsl", "blits" },
    };
    for (const auto& [name, pass] : kPasses)
    {
        if (file == name)
            return pass;
    }
    return nullptr;
}

// In pixel-count mode: the program's source at a version with atomic counters, a fragment stage
// counting each fragment that passes the depth and stencil tests before it runs its own main.
std::string CountingSource(std::string source, bool fragment)
{
    const size_t version = source.find("#version 300 es");
    const size_t main = source.find("void main()");
    if (version == std::string::npos || main == std::string::npos)
        return source;
    source.replace(version, 15, "#version 310 es");
    if (!fragment)
        return source;
    source.replace(main, 11, "void vorelTraceMain()");
    source.insert(source.find('\n', version) + 1,
        "layout(early_fragment_tests) in;\nlayout(binding = 0, offset = 0) uniform highp atomic_uint vorelTracePixels;\n");
    return source + "\nvoid main()\n{\n    atomicCounterIncrement(vorelTracePixels);\n    vorelTraceMain();\n}\n";
}

class PassTracer
{
public:
    PassTracer()
    {
        const char* output = std::getenv("VOREL_PASS_TRACE");
        m_Output = output != nullptr ? output : "";
        const char* pixels = std::getenv("VOREL_PASS_TRACE_PIXELS");
        m_CountPixels = pixels != nullptr && std::strcmp(pixels, "1") == 0;
        m_ShaderFiles = ShaderFilesByFirstLine(std::getenv("VOREL_PASS_TRACE_SHADERS"));
    }

    bool Active() const { return !m_Output.empty(); }
    bool CountsPixels() const { return Active() && m_CountPixels; }

    void ShaderCreated(GLuint shader, GLenum type) { m_FragmentShaders[shader] = type == GL_FRAGMENT_SHADER; }

    // The source to compile: the program's own, or in pixel-count mode the counting one.
    std::string ShaderSource(GLuint shader, const std::string& source)
    {
        const std::string first = source.substr(0, source.find('\n'));
        const auto file = m_ShaderFiles.find(first);
        m_ShaderNames[shader] = file != m_ShaderFiles.end() ? file->second : std::string();
        return CountsPixels() ? CountingSource(source, m_FragmentShaders[shader]) : source;
    }

    void ShaderAttached(GLuint program, GLuint shader)
    {
        const std::string& name = m_ShaderNames[shader];
        if (!name.empty())
            m_ProgramNames[program] = name;
    }

    void ProgramUsed(GLuint program) { m_Program = program; }
    void FramebufferBound() { m_TargetKnown = false; }
    void Viewport(GLint x, GLint y, GLsizei width, GLsizei height) { m_Viewport[0] = x, m_Viewport[1] = y, m_Viewport[2] = width, m_Viewport[3] = height; }

    void Draw()
    {
        Enter(PassOfDraw());
        ++m_Rows[m_Current].draws;
    }

    // A clear of a depth-only target belongs to its pass; the driver does any other clear's work
    // with the draws after it, so it belongs to theirs.
    void Clear()
    {
        if (DepthOnlyTarget())
            Enter(PassOfDraw());
    }

    void Blit() { Enter("blits"); }

    // The present's read-back of the whole screen ends the frame.
    void ReadBack(GLsizei width, GLsizei height)
    {
        if (width * height < m_ScreenWidth * m_ScreenHeight)
            return;
        Close();
        m_ScreenWidth = width, m_ScreenHeight = height;
        WriteFrame();
    }

private:
    bool DepthOnlyTarget()
    {
        if (m_TargetKnown)
            return m_DepthOnly;
        GLint framebuffer = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
        GLint colourType = GL_NONE, drawBuffer = GL_NONE;
        if (framebuffer != 0)
        {
            glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &colourType);
            glGetIntegerv(GL_DRAW_BUFFER0, &drawBuffer);
        }
        m_DepthOnly = framebuffer != 0 && (colourType == GL_NONE || drawBuffer == GL_NONE);
        m_TargetKnown = true;
        return m_DepthOnly;
    }

    std::string PassOfDraw()
    {
        if (DepthOnlyTarget())
        {
            if (m_Viewport[2] == m_ScreenWidth && m_Viewport[3] == m_ScreenHeight)
                return "depth";
            const int tile = m_Viewport[2] > 0 && m_Viewport[3] > 0 ? m_Viewport[0] / m_Viewport[2] + 2 * (m_Viewport[1] / m_Viewport[3]) : 0;
            return "shadow casters, tile " + std::to_string(tile);
        }
        const auto program = m_ProgramNames.find(m_Program);
        if (const char* pass = program != m_ProgramNames.end() ? PassOfShaderFile(program->second) : nullptr)
            return pass;
        GLboolean depthWrites = GL_TRUE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
        return glIsEnabled(GL_BLEND) && !depthWrites ? "transparent and particles" : "opaque";
    }

    void Enter(const std::string& pass)
    {
        if (pass == m_Current)
            return;
        Close();
        m_Current = pass;
        if (m_Rows.find(pass) == m_Rows.end())
        {
            m_Order.push_back(pass);
            m_Rows[pass].name = pass;
        }
        if (m_Clocks.empty())
            m_Clocks = DriverClocks();
        if (m_CountPixels && m_Counter == 0)
            MakeCounter();
        m_Start = std::chrono::steady_clock::now();
        m_StartCpuMs = ProcessorMs(m_Clocks);
    }

    void Close()
    {
        if (m_Current.empty())
            return;
        glFinish();
        PassRow& row = m_Rows[m_Current];
        row.wallMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_Start).count();
        row.cpuMs += ProcessorMs(m_Clocks) - m_StartCpuMs;
        if (m_CountPixels)
            row.pixels += TakeCount();
        m_Current.clear();
    }

    void MakeCounter()
    {
        const GLuint zero = 0;
        glGenBuffers(1, &m_Counter);
        glBindBuffer(GL_ATOMIC_COUNTER_BUFFER, m_Counter);
        glBufferData(GL_ATOMIC_COUNTER_BUFFER, sizeof(zero), &zero, GL_DYNAMIC_READ);
        glBindBufferBase(GL_ATOMIC_COUNTER_BUFFER, 0, m_Counter);
    }

    // The fragments counted since the last take; the counter starts again from 0.
    long TakeCount()
    {
        glBindBuffer(GL_ATOMIC_COUNTER_BUFFER, m_Counter);
        auto* count = static_cast<GLuint*>(glMapBufferRange(GL_ATOMIC_COUNTER_BUFFER, 0, sizeof(GLuint), GL_MAP_READ_BIT | GL_MAP_WRITE_BIT));
        if (count == nullptr)
            return 0;
        const long taken = long(*count);
        *count = 0;
        glUnmapBuffer(GL_ATOMIC_COUNTER_BUFFER);
        return taken;
    }

    void WriteFrame()
    {
        if (FILE* file = std::fopen(m_Output.c_str(), "a"))
        {
            std::fprintf(file, "frame %d\n", m_Frame);
            for (const std::string& pass : m_Order)
            {
                const PassRow& row = m_Rows[pass];
                std::fprintf(file, "pass\t%s\t%ld\t%ld\t%.4f\t%.4f\n", row.name.c_str(), row.draws, row.pixels, row.wallMs, row.cpuMs);
            }
            std::fclose(file);
        }
        ++m_Frame;
        m_Rows.clear();
        m_Order.clear();
    }

    std::string m_Output;
    bool m_CountPixels = false;
    std::map<std::string, std::string> m_ShaderFiles;
    std::map<GLuint, bool> m_FragmentShaders;
    std::map<GLuint, std::string> m_ShaderNames;
    std::map<GLuint, std::string> m_ProgramNames;
    GLuint m_Program = 0;
    bool m_TargetKnown = false;
    bool m_DepthOnly = false;
    GLint m_Viewport[4] = {};
    GLsizei m_ScreenWidth = 1, m_ScreenHeight = 1;   // the last presented frame's size
    std::string m_Current;                           // empty between passes
    std::map<std::string, PassRow> m_Rows;
    std::vector<std::string> m_Order;                // the frame's passes by first appearance
    std::chrono::steady_clock::time_point m_Start;
    std::vector<clockid_t> m_Clocks;                 // found at the first pass, once the driver runs
    double m_StartCpuMs = 0.0;
    GLuint m_Counter = 0;
    int m_Frame = 0;
};

PassTracer& Tracer()
{
    static PassTracer s_Tracer;
    return s_Tracer;
}

template<typename Function>
Function Next(const char* name)
{
    void* function = dlsym(RTLD_NEXT, name);
    if (function == nullptr)
        function = reinterpret_cast<void*>(eglGetProcAddress(name));
    return reinterpret_cast<Function>(function);
}
}

// Each entry point notes what the tracer needs, then calls the driver's own.
#define VOREL_NEXT(name) static const auto next = Next<decltype(&name)>(#name)

extern "C" {
GLuint glCreateShader(GLenum type)
{
    VOREL_NEXT(glCreateShader);
    const GLuint shader = next(type);
    Tracer().ShaderCreated(shader, type);
    return shader;
}

void glShaderSource(GLuint shader, GLsizei count, const GLchar* const* strings, const GLint* lengths)
{
    VOREL_NEXT(glShaderSource);
    std::string source;
    for (GLsizei index = 0; index < count; ++index)
        source += lengths != nullptr && lengths[index] >= 0 ? std::string(strings[index], size_t(lengths[index])) : std::string(strings[index]);
    const std::string traced = Tracer().ShaderSource(shader, source);
    const GLchar* text = traced.c_str();
    next(shader, 1, &text, nullptr);
}

void glAttachShader(GLuint program, GLuint shader)
{
    VOREL_NEXT(glAttachShader);
    Tracer().ShaderAttached(program, shader);
    next(program, shader);
}

void glUseProgram(GLuint program)
{
    VOREL_NEXT(glUseProgram);
    Tracer().ProgramUsed(program);
    next(program);
}

void glBindFramebuffer(GLenum target, GLuint framebuffer)
{
    VOREL_NEXT(glBindFramebuffer);
    next(target, framebuffer);
    Tracer().FramebufferBound();
}

void glDrawBuffers(GLsizei count, const GLenum* buffers)
{
    VOREL_NEXT(glDrawBuffers);
    next(count, buffers);
    Tracer().FramebufferBound();
}

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    VOREL_NEXT(glViewport);
    Tracer().Viewport(x, y, width, height);
    next(x, y, width, height);
}

void glClear(GLbitfield mask)
{
    VOREL_NEXT(glClear);
    if (Tracer().Active())
        Tracer().Clear();
    next(mask);
}

void glBlitFramebuffer(GLint x0, GLint y0, GLint x1, GLint y1, GLint toX0, GLint toY0, GLint toX1, GLint toY1, GLbitfield mask, GLenum filter)
{
    VOREL_NEXT(glBlitFramebuffer);
    if (Tracer().Active())
        Tracer().Blit();
    next(x0, y0, x1, y1, toX0, toY0, toX1, toY1, mask, filter);
}

void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels)
{
    VOREL_NEXT(glReadPixels);
    if (Tracer().Active())
        Tracer().ReadBack(width, height);
    next(x, y, width, height, format, type, pixels);
}

#define VOREL_TRACED_DRAW(name, parameters, arguments) \
    void name parameters \
    { \
        VOREL_NEXT(name); \
        if (Tracer().Active()) \
            Tracer().Draw(); \
        next arguments; \
    }

VOREL_TRACED_DRAW(glDrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count))
VOREL_TRACED_DRAW(glDrawArraysInstanced, (GLenum mode, GLint first, GLsizei count, GLsizei instances), (mode, first, count, instances))
VOREL_TRACED_DRAW(glDrawElements, (GLenum mode, GLsizei count, GLenum type, const void* indices), (mode, count, type, indices))
VOREL_TRACED_DRAW(glDrawElementsInstanced, (GLenum mode, GLsizei count, GLenum type, const void* indices, GLsizei instances), (mode, count, type, indices, instances))
VOREL_TRACED_DRAW(glDrawElementsBaseVertex, (GLenum mode, GLsizei count, GLenum type, const void* indices, GLint base), (mode, count, type, indices, base))
VOREL_TRACED_DRAW(glDrawElementsInstancedBaseVertex, (GLenum mode, GLsizei count, GLenum type, const void* indices, GLsizei instances, GLint base),
    (mode, count, type, indices, instances, base))
}
