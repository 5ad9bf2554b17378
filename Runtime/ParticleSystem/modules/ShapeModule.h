#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/ParticleSystem/MultiModeParameter.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModule.h"

// Shape kinds that follow another renderer's transform.
enum : int32_t
{
    kShapeMeshRenderer = 13,
    kShapeSkinnedMeshRenderer = 14,
    kShapeSpriteRenderer = 20,
};

class ShapeModule : public ParticleSystemModule
{
public:
    explicit ShapeModule(MemLabelId label);
    void ResetDefaults();

    int32_t type = 4;  // shape kind; cone by default
    bool alignToDirection = false;
    MultiModeParameter radius;
    MultiModeParameter arc;
    // Surface sampling data of mesh shapes.
    dynamic_array<float> vertexAreas;
    dynamic_array<float> triangleAreas;
    dynamic_array<uint32_t> triangles;
    dynamic_array<uint32_t> vertexColors;
};
