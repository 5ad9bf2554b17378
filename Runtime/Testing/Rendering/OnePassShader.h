#pragma once

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"

// A shader of passCount passes, each with a vertex and a fragment program, named name. The
// caller destroys it.
inline Shader* MakeShaderWithPasses(const char* name, int32_t passCount)
{
    Shader* shader = static_cast<Shader*>(Object::Produce(&Shader::s_TypeRecord, &Shader::s_TypeRecord, 0, kMemShader, kCreateObjectDefault));
    SerializedShader& parsed = *shader->GetParsedForm();
    parsed.m_Name = name;
    SerializedSubShader subShader;
    SerializedPass pass;
    pass.m_ProgramMask = (1u << 1) | (1u << 2);
    pass.m_Programs[1].m_SubPrograms.push_back(SerializedSubProgram());
    pass.m_Programs[2].m_SubPrograms.push_back(SerializedSubProgram());
    for (int32_t index = 0; index < passCount; ++index)
        subShader.m_Passes.push_back(pass);
    parsed.m_SubShaders.push_back(subShader);
    shader->CreateRuntimeShader();
    shader->PostLoadSetup();
    return shader;
}

// A shader of one pass with a vertex and a fragment program, named name. The caller destroys it.
inline Shader* MakeOnePassShader(const char* name)
{
    return MakeShaderWithPasses(name, 1);
}
