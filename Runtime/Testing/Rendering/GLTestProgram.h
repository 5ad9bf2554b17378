#pragma once

#include "Runtime/GfxDevice/opengles/Programs/GLShaderOperations.h"

// A program linked from GLSL vertex and fragment sources on the layer's context, or 0 when either
// fails (the shader code logs why).
inline GLuint LinkTestProgram(GLApiLayer& layer, const char* vertexSource, const char* fragmentSource)
{
    GLuint vertex = CompileShader(layer, 0, vertexSource);
    GLuint fragment = CompileShader(layer, 4, fragmentSource);
    GLuint program = 0;
    if (CheckShaderCompiled(layer, vertex) && CheckShaderCompiled(layer, fragment))
    {
        program = CreateProgram(layer, vertex, 0, 0, 0, fragment);
        LinkProgram(layer, program);
    }
    DeleteShader(layer, vertex);
    DeleteShader(layer, fragment);
    return program != 0 && CheckProgramLinked(layer, program) ? program : 0;
}
