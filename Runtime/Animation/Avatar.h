#pragma once

#include "Runtime/BaseClasses/NamedObject.h"

// The skeleton mapping of an animated model.
class Avatar : public NamedObject
{
    DECLARE_OBJECT_CLASS(Avatar, NamedObject)
public:
    explicit Avatar(MemLabelId label) : NamedObject(label) {}
};

void RegisterAvatarType();
