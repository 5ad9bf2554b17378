#pragma once

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/GpuProgram.h"

// A GLSL program of the OpenGL ES device. Its parameters live in the creation record, which the
// program asks for them; the device reflects them from the linked program's uniforms.
class GlslGpuProgramGLES : public GpuProgram
{
public:
    GlslGpuProgramGLES(const dynamic_array<uint8_t>& source, GpuProgramCreationParams& params);
    ~GlslGpuProgramGLES() override;

    GpuProgramParameters* GetParameters() const { return m_Parameters; }

private:
    GpuProgramParameters* m_Parameters;   // owned by the creation record
};
