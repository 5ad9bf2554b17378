/*
 * Wraps the GL calls that compile, link, check and delete shaders and programs. Compiling and
 * linking only issue the work; CheckShaderCompiled and CheckProgramLinked read the outcome
 * afterwards, report the info log and delete the object on failure. Deletes take the caller's
 * variable by reference and leave kGLUnknown in it, so repeating one does nothing. CheckGLErrors
 * stands apart from that sequence and can be called after any GL work.
 */
#include "Runtime/GfxDevice/opengles/Programs/GLShaderOperations.h"

#include "Runtime/Containers/DynamicArray.h"

#include "Runtime/GfxDevice/opengles/Api/GLApiLayer.h"
#include "Runtime/GfxDevice/opengles/Api/GLEnums.h"
#include "Runtime/GfxDevice/opengles/Api/GLTranslationTables.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
enum { kMaxReportedGLErrors = 10 };

const char* GLErrorText(GLenum error)
{
    switch (error)
    {
        case 0x500: return "GL_INVALID_ENUM: enum argument out of range";
        case 0x501: return "GL_INVALID_VALUE: Numeric argument out of range";
        case 0x502: return "GL_INVALID_OPERATION: Operation illegal in current state";
        case 0x503: return "GL_STACK_OVERFLOW_KHR: OpenGL stack overflow";
        case 0x504: return "GL_STACK_UNDERFLOW_KHR: OpenGL stack underflow";
        case 0x505: return "GL_OUT_OF_MEMORY: Not enough memory left to execute command";
        case 0x506: return "GL_INVALID_FRAMEBUFFER_OPERATION: Framebuffer is not complete or incompatible with command";
        default: return "Unknown error";
    }
}

typedef void (*GetObjectivProc)(GLuint, GLenum, GLint*);
typedef void (*GetInfoLogProc)(GLuint, GLsizei, GLsizei*, GLchar*);

// The object's status and, when it is not 1, its info log (empty when GL gives none).
bool ReadStatus(GetObjectivProc getiv, GetInfoLogProc getInfoLog, GLuint object, GLenum statusName, dynamic_array<char>& log)
{
    GLint status = 0;
    // Without the query entry point the status stays 0, so the object counts as failed and the log
    // stays empty.
    if (getiv)
        getiv(object, statusName, &status);
    if (status == 1)
        return true;
    GLint logLength = 0;
    if (getiv)
        getiv(object, GL_INFO_LOG_LENGTH, &logLength);
    if (logLength > 0 && getInfoLog)
    {
        // One character more than GL announces, all zero, so the text is terminated for the %s
        // prints even if GL writes less. An announced length of 20 gives 21 characters.
        log.resize_initialized(size_t(logLength) + 1, '\0');
        getInfoLog(object, logLength, nullptr, log.data());
    }
    return false;
}

// 0 is GL's name for no object, and kGLUnknown is what an earlier delete left in the variable.
// Neither may reach GL or the layer as a name to delete.
bool IsDeletableName(GLuint name)
{
    return name != 0 && name != kGLUnknown;
}
}

bool CheckGLErrors(const GLApiLayer& layer, const char* label, const char* file, int32_t line)
{
    const GLEntryPoints& gl = layer.gl;
    if (gl.glGetError == nullptr)
        return true;
    int32_t reported = 0;
    // GL can hold several error flags at once and each call returns and clears one, so the queue
    // is empty only when 0 comes back.
    for (GLenum error = gl.glGetError(); error != 0; error = gl.glGetError())
    {
        core::string message;
        if (label != nullptr)
        {
            message += label;
            message += ": ";
        }
        message += GLErrorText(error);
        LogString(message, 0, file != nullptr ? file : "", line, kLogModeAssert, 0);
        // The cap also ends the loop when glGetError keeps returning an error, as it can without a
        // usable context.
        if (++reported > kMaxReportedGLErrors)
        {
            PrintToConsole("GLES: error count exceeds %i, stop reporting errors\n", int(kMaxReportedGLErrors));
            break;
        }
    }
    return reported == 0;
}

GLuint CompileShader(GLApiLayer& layer, int32_t stage, const char* source)
{
    const GLEntryPoints& gl = layer.gl;
    // The 0 returned here does not pass CheckShaderCompiled, so a caller that checks the status
    // sees a failed compile.
    if (gl.glCreateShader == nullptr || gl.glShaderSource == nullptr || gl.glCompileShader == nullptr)
        return 0;
    const GLuint shader = gl.glCreateShader(GetGLShaderStage(stage));
    // The null length array tells GL that the source is a null-terminated string.
    gl.glShaderSource(shader, 1, &source, nullptr);
    gl.glCompileShader(shader);
    return shader;
}

bool CheckShaderCompiled(GLApiLayer& layer, GLuint& shader)
{
    dynamic_array<char> log;
    if (ReadStatus(layer.gl.glGetShaderiv, layer.gl.glGetShaderInfoLog, shader, GL_COMPILE_STATUS, log))
        return true;
    if (!log.empty())
        PrintToConsole("%s\n", log.data());
    else
        LogFormatted(kLogModeError, 0, __LINE__, "GLSL compilation failed, no infolog provided");
    DeleteShader(layer, shader);
    return false;
}

void DeleteShader(GLApiLayer& layer, GLuint& shader)
{
    if (!IsDeletableName(shader))
        return;
    if (layer.gl.glDeleteShader)
        layer.gl.glDeleteShader(shader);
    shader = kGLUnknown;
}

GLuint CreateProgram(GLApiLayer& layer, GLuint vertex, GLuint hull, GLuint domain, GLuint geometry, GLuint fragment)
{
    const GLEntryPoints& gl = layer.gl;
    if (gl.glCreateProgram == nullptr)
        return 0;
    const GLuint program = gl.glCreateProgram();
    for (GLuint shader : {vertex, hull, domain, geometry, fragment})
    {
        // A stage the program lacks is passed as 0 and skipped.
        if (shader != 0 && gl.glAttachShader)
            gl.glAttachShader(program, shader);
    }
    return program;
}

GLuint CreateComputeProgram(GLApiLayer& layer, GLuint compute)
{
    const GLEntryPoints& gl = layer.gl;
    if (gl.glCreateProgram == nullptr || gl.glAttachShader == nullptr)
        return 0;
    const GLuint program = gl.glCreateProgram();
    gl.glAttachShader(program, compute);
    // Unlike CreateProgram, this links at once, because a compute program has a single shader and
    // no attribute locations to bind first.
    LinkProgram(layer, program);
    return program;
}

void LinkProgram(GLApiLayer& layer, GLuint program)
{
    if (layer.gl.glLinkProgram)
        layer.gl.glLinkProgram(program);
}

bool CheckProgramLinked(GLApiLayer& layer, GLuint& program)
{
    dynamic_array<char> log;
    if (ReadStatus(layer.gl.glGetProgramiv, layer.gl.glGetProgramInfoLog, program, GL_LINK_STATUS, log))
        return true;
    if (!log.empty())
        LogFormatted(kLogModeError, 0, __LINE__, "-------- GLSL link error: %s\n\n", log.data());
    else
        LogFormatted(kLogModeError, 0, __LINE__, "-------- GLSL link failed, no info log provided.");
    DeleteProgram(layer, program);
    return false;
}

void DetachShaders(GLApiLayer& layer, GLuint program, GLuint vertex, GLuint hull, GLuint domain, GLuint geometry, GLuint fragment)
{
    // GL keeps a deleted shader alive while it is attached to a program, so detaching is what lets
    // a later delete free it. The linked executable does not need the shaders any more.
    for (GLuint shader : {vertex, hull, domain, geometry, fragment})
    {
        if (shader != 0 && layer.gl.glDetachShader)
            layer.gl.glDetachShader(program, shader);
    }
}

void DeleteProgram(GLApiLayer& layer, GLuint& program)
{
    if (!IsDeletableName(program))
        return;
    // Comes before the delete because GL may hand the same name out again, and the layer must not
    // still connect it with the old program.
    layer.ForgetProgram(program);
    if (layer.gl.glDeleteProgram)
        layer.gl.glDeleteProgram(program);
    program = kGLUnknown;
}
