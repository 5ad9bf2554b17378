#pragma once

#include "Runtime/BaseClasses/NamedObject.h"

// A shader asset with its programs.
class Shader : public NamedObject
{
    DECLARE_OBJECT_CLASS(Shader, NamedObject)
public:
    explicit Shader(MemLabelId label) : NamedObject(label) {}
};

void RegisterShaderType();

// The shader materials fall back to when theirs cannot be used: the built-in error shader
// "Hidden/InternalErrorShader", made at run time when the default resources do not hold it.
// Looked up once and cached for the life of the object.
Shader* GetErrorShader();
