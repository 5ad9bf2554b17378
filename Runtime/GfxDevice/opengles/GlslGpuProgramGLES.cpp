/*
 * Fetches the program's parameters from the creation record once, and never frees them.
 */
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"

GlslGpuProgramGLES::GlslGpuProgramGLES(const dynamic_array<uint8_t>& source, GpuProgramCreationParams& params)
    : m_Parameters(params.CreateParameters())
{
    (void)source;
}

GlslGpuProgramGLES::~GlslGpuProgramGLES()
{
}
