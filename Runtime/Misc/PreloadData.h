#pragma once

#include "Runtime/BaseClasses/NamedObject.h"

// The list of assets a scene or bundle loads ahead.
class PreloadData : public NamedObject
{
    DECLARE_OBJECT_CLASS(PreloadData, NamedObject)
public:
    explicit PreloadData(MemLabelId label) : NamedObject(label) {}
};

void RegisterPreloadDataType();
