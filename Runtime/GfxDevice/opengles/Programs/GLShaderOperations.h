#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/opengles/Api/GLEntryPoints.h"

class GLApiLayer;

// Drains GL's error queue and reports each error (label + ": " + text when a label is given) as
// an assert-type log entry with the caller's file and line. After eleven reports it says so on
// the console and leaves the rest pending. True only when GL reported no error.
bool CheckGLErrors(const GLApiLayer& layer, const char* label, const char* file, int32_t line);

// stage: 0 vertex, 1 hull, 2 domain, 3 geometry, 4 fragment, 5 compute. The status is checked
// separately.
GLuint CompileShader(GLApiLayer& layer, int32_t stage, const char* source);
// A failed compile prints the log (or logs that there is none) and deletes the shader.
bool CheckShaderCompiled(GLApiLayer& layer, GLuint& shader);
void DeleteShader(GLApiLayer& layer, GLuint& shader);
// Attaches every non-zero shader in stage order; linking is separate.
GLuint CreateProgram(GLApiLayer& layer, GLuint vertex, GLuint hull, GLuint domain, GLuint geometry, GLuint fragment);
GLuint CreateComputeProgram(GLApiLayer& layer, GLuint compute);
void LinkProgram(GLApiLayer& layer, GLuint program);
// A failed link logs the log (or that there is none) and deletes the program.
bool CheckProgramLinked(GLApiLayer& layer, GLuint& program);
void DetachShaders(GLApiLayer& layer, GLuint program, GLuint vertex, GLuint hull, GLuint domain, GLuint geometry, GLuint fragment);
// Deleting the current program also makes the layer forget it.
void DeleteProgram(GLApiLayer& layer, GLuint& program);
