#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/ParticleSystem/Parameters/MultiModeParameter.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModule.h"

class ParticleArrays;
struct Matrix4x4f;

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

    // Placement of new particles. Until the shapes are built these leave the particles where
    // emission put them: at the emitter, moving along its forward axis.
    // Main thread, before the update job: takes what the shape reads of other objects.
    void PrepareForEmission(const Matrix4x4f& worldToSimulation) { (void)worldToSimulation; }
    // Places particles [first, first + count); may mark one dead by its age.
    void Emit(ParticleArrays& particles, size_t first, size_t count) { (void)particles; (void)first; (void)count; }
    // After the update: lets go of the mesh data taken for emission.
    void ReleaseMeshData() {}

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
