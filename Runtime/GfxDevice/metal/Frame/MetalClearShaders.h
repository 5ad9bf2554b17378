#pragma once

#include <memory>

#include "Runtime/GfxDevice/Programs/GpuProgramParameters.h"

class GpuProgramMetal;

// The device's clear program pair ("mtlClearVertexShader", "mtlClearFragmentShader"), which draws
// the clear quad of a clear inside an open pass, and the parameter records it binds with: the
// vertex stage reads object-to-world and view-projection from its 128-byte "VGlobals" buffer, which
// the built-in matrix upload fills; the fragment stage reads nothing.
struct MetalClearShaders
{
    MetalClearShaders();
    ~MetalClearShaders();

    // Compiles the programs on the current Metal device once; true when the vertex program exists.
    bool Create();

    std::unique_ptr<GpuProgramMetal> vertexProgram;
    std::unique_ptr<GpuProgramMetal> fragmentProgram;
    GpuProgramParameters vertexParameters;
    GpuProgramParameters fragmentParameters;
};
