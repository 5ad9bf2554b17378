#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"

// The asset at local id 1 of a scene's shared-assets file: the assets to read before the scene
// and the dependency names scene loading hands to the archive interface.
class PreloadData : public NamedObject
{
    DECLARE_OBJECT_CLASS(PreloadData, NamedObject)
public:
    explicit PreloadData(MemLabelId label);

    // m_Assets, in order.
    void GetAssets(dynamic_array<InstanceID>& output) const { output = m_Assets; }

    // Stored as "vector" of "PPtr<Object>", "vector" of "string" and "bool".
    DECLARE_OBJECT_SERIALIZE()

    dynamic_array<InstanceID> m_Assets;          // assets to read before the scene, in reading order
    dynamic_array<core::string> m_Dependencies;  // handed to the archive interface at scene load
    bool m_ExplicitDataLayout = false;           // set: the dependencies are not handed over

protected:
    ~PreloadData() override = default;
};

void RegisterPreloadDataType();
