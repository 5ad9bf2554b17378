#pragma once

#include "Runtime/BaseClasses/NamedObject.h"

// Base of the controllers an animator plays.
class RuntimeAnimatorController : public NamedObject
{
    DECLARE_OBJECT_CLASS(RuntimeAnimatorController, NamedObject)
public:
    explicit RuntimeAnimatorController(MemLabelId label) : NamedObject(label) {}
};

void RegisterRuntimeAnimatorControllerType();
