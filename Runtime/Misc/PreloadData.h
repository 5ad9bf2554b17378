#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Containers/DynamicArray.h"

// The list of assets a scene or bundle loads ahead.
class PreloadData : public NamedObject
{
    DECLARE_OBJECT_CLASS(PreloadData, NamedObject)
public:
    explicit PreloadData(MemLabelId label) : NamedObject(label), m_Assets(label) {}

    dynamic_array<InstanceID> m_Assets;  // the assets to load ahead, by instance id
};

void RegisterPreloadDataType();
