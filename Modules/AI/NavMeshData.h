#pragma once

#include "Runtime/BaseClasses/NamedObject.h"

// Baked navigation mesh data.
class NavMeshData : public NamedObject
{
    DECLARE_OBJECT_CLASS(NavMeshData, NamedObject)
public:
    explicit NavMeshData(MemLabelId label) : NamedObject(label) {}
};

void RegisterNavMeshDataType();
