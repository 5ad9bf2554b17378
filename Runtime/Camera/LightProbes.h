#pragma once

#include "Runtime/BaseClasses/NamedObject.h"

// Baked lighting sampled at points in the scene.
class LightProbes : public NamedObject
{
    DECLARE_OBJECT_CLASS(LightProbes, NamedObject)
public:
    explicit LightProbes(MemLabelId label) : NamedObject(label) {}
};

void RegisterLightProbesType();
