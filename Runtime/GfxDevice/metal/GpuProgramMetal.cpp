#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"

GpuProgramMetal::GpuProgramMetal()
{
    kind = kGpuProgramKindMetal;
}

GpuProgramMetal::~GpuProgramMetal()
{
}

GpuProgramMetal* GpuProgramMetal::Create(int32_t type, const dynamic_array<uint8_t>& source)
{
    (void)source;
    GpuProgramMetal* program = new GpuProgramMetal();
    program->stage = type == kGpuProgramMetalVertex ? 1 : 2;
    return program;
}
