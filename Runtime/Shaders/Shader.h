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
