#pragma once

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/Programs/GpuProgram.h"

// A Metal vertex or fragment program.
class GpuProgramMetal : public GpuProgram
{
public:
    // Never null; the stage follows the type (23 vertex, 24 fragment).
    static GpuProgramMetal* Create(int32_t type, const dynamic_array<uint8_t>& source);

    ~GpuProgramMetal() override;

private:
    GpuProgramMetal();
};

// The stand-in for a vertex program that came without a blob: binds nothing.
class GpuProgramDummyMetal : public GpuProgram
{
public:
    ~GpuProgramDummyMetal() override {}
};
