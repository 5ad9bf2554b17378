#include "Runtime/Shaders/Tintrix/Program.h"

namespace Tintrix
{
SubProgram::SubProgram(const core::string& shaderName, int32_t programType, const dynamic_array<uint8_t>& code,
    GpuProgramParameters::NameSet* programProperties, const ShaderKeywordSet& keywords)
    : m_Parameters(nullptr), m_Keywords(keywords), m_ProgramType(programType), m_Code(code), m_Name(shaderName), m_ProgramProperties(programProperties)
{
    for (int32_t& slot : m_AttributeMap)
        slot = -1;
}
SubProgram::~SubProgram() {}
void SubProgram::EnsureGpuProgram() {}
void SubProgram::ReleaseGpuProgram() {}
void SubProgram::SetAttribute(int32_t, int32_t) {}

VariantCache::VariantCache() {}
VariantCache::~VariantCache() {}
bool VariantCache::Find(const ShaderKeywordSet&, uint32_t, SubProgram*&) const { return false; }
void VariantCache::Insert(const ShaderKeywordSet&, uint32_t, SubProgram*) {}
void VariantCache::Reset() {}
uint32_t VariantCache::Hash(const ShaderKeywordSet&) { return 0; }

Program::Program(MemLabelId label, int32_t, int32_t stage)
    : ThreadSharedObject<Program>(label), m_SubPrograms(kMemDynamicArray), m_VariantKeywords(kMemDynamicArray), m_UnsupportedVariants(kMemDynamicArray), m_Stage(stage) {}
Program::~Program() {}
void Program::AddSubProgram(SubProgram*) {}
void Program::UpdateShadowVariantFlag() {}
SubProgram* Program::FindVariant(const ShaderKeywordSet&, ShaderKeywordSet*, int32_t& status) { status = 0; return nullptr; }
SubProgram* Program::FindBestVariant(const ShaderKeywordSet&) const { return nullptr; }
void Program::EnsureGpuProgram(SubProgram*, const ShaderKeywordSet&, ShaderKeywordSet*, int32_t& status) { status = 0; }
void Program::MarkVariantUnsupported(const ShaderKeywordSet&) {}
bool Program::HasVariantIn(const dynamic_array<ShaderKeywordSet>&) const { return false; }
void Program::RemoveVariantsIn(const dynamic_array<ShaderKeywordSet>&) {}
void Program::AppendUnsupportedVariantsTo(dynamic_array<ShaderKeywordSet>&) const {}
int32_t Program::GetUnsupportedVariantCount() const { return 0; }
int32_t ScoreVariant(const ShaderKeywordSet&, const ShaderKeywordSet&) { return 0; }
}
