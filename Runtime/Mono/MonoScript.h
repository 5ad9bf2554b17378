#pragma once

#include "Runtime/Scripting/TextAsset.h"

// Names the managed class of a script component.
class MonoScript : public TextAsset
{
    DECLARE_OBJECT_CLASS(MonoScript, TextAsset)
public:
    explicit MonoScript(MemLabelId label) : TextAsset(label) {}
};

void RegisterMonoScriptType();
