#include "Runtime/Shaders/GpuPrograms/GpuProgramCreation.h"

#include "Runtime/Shaders/Shader.h"

namespace Tintrix
{
int32_t GetLightModeFromTags(const SerializedTagMap&, int32_t defaultMode) { return defaultMode; }
}

bool CheckGpuProgramTypeSupport(int32_t, const Shader*) { return true; }

void AddProgramValueParams(GpuProgramParameters&, const dynamic_array<SerializedSubProgram::MatrixParameter>&,
    const dynamic_array<SerializedSubProgram::VectorParameter>&, int32_t, int32_t, GpuProgramParameters::NameSet*)
{
}

Tintrix::SubProgram* Shader::CreateGpuProgramsFromBlob(const SerializedSubProgram&, dynamic_array<int32_t>*, Shader*) { return nullptr; }
