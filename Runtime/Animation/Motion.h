#pragma once

#include "Runtime/BaseClasses/NamedObject.h"

// Base of the assets an animator state plays.
class Motion : public NamedObject
{
    DECLARE_OBJECT_CLASS(Motion, NamedObject)
public:
    explicit Motion(MemLabelId label) : NamedObject(label) {}
};

void RegisterMotionType();
