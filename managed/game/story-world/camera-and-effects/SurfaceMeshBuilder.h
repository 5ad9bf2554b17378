#pragma once
// Generates a flat, faceted surface under its object on request: a hexagon- or rectangle-shaped
// lattice of triangles in the horizontal plane, optionally jittered, every triangle with vertices
// of its own whose two texture coordinates pack the planar offsets to the triangle's other
// corners. The mesh is split into child chunks of at most 65535 vertices, so their indices fit in
// 16 bits. Every frame it only refreshes its material's scaled properties and the depth texture
// of the camera the material asks for.
#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "managed/engine-api/math/Vector3.h"
#include "managed/game/GameScript.h"

namespace VorelEngine
{
struct Camera;
struct Material;
}

struct SurfaceMeshBuilder : VorelEngine::MonoBehaviour
{
    static constexpr int32_t kChunkVertices = 65535;

    VorelEngine::Material* material;   // of the surface, and the source of its property values
    VorelEngine::Camera* depthCamera;  // the main camera when not set
    int32_t sizeX;        // hexagon: 2 sizeX + 1 rows; rectangle: 2 sizeX + 1 points wide
    int32_t sizeZ;        // hexagon: added to every row's length; rectangle: 2 sizeZ + 1 rows
    float scale;          // factor of the scaled material properties
    float jitter;         // random displacement of the lattice points; 0 or less: none
    int32_t layout;       // 0 hexagon, any other value rectangle
    bool rebuildRequested;
    float pendingScale;   // one-shot overrides of scale and of both sizes; -1 when none
    int32_t pendingSize;

    void ctor();
    void SetUp();
    void Tick();
    // Removes the generated chunks.
    void EventHandler1() { ClearChunks(); }
    // Takes the pending overrides and rebuilds at once.
    void EventHandler2();
    void EnableDepthTexture();
    static void ApplyMaterial(VorelEngine::Material* surface, float factor);
    void ClearChunks();
    void BuildHexLattice();
    void BuildRectLattice();
    void AddVertex(System::Collections::Generic::List<VorelEngine::Vector3>* points, VorelEngine::Vector3 point, float spacing);
    // Gives each triangle of the list its own three vertices and makes the chunks from them.
    void Bake(System::Collections::Generic::List<VorelEngine::Vector3>* points, System::Collections::Generic::List<int32_t>* triangles, float rotation);
    // dx in the whole part and dz in the fraction, each in units of 0.0001 offset by 5.
    static float PackOffset(float dx, float dz);
};
