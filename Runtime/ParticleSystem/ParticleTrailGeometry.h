#pragma once

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"

class ParticleArrays;
struct ParticleSystemModules;

// One system's trail job: what it reads, filled on the main thread when the trail chunk is
// reserved. The storage and module block are shared with the system's other render jobs.
struct TrailJobRecord
{
    MemLabelId label;
    ParticleArrays* particles = nullptr;
    ParticleSystemModules* modules = nullptr;
    uint32_t vertexStride = 0;
    // Trail points to camera space: storage space to camera, or world to camera when the
    // recorded points are already in world space.
    Matrix4x4f pointMatrix = Matrix4x4f::identity;
    Matrix4x4f cameraToWorld = Matrix4x4f::identity;
    Matrix4x4f localToWorld = Matrix4x4f::identity;  // the system's emitter matrix
    Vector3f systemScale = Vector3f(1.0f, 1.0f, 1.0f);
    bool meshMode = false;        // particles drawn as meshes: 3D sizes combine all three axes
    bool convertToWorld = false;  // world-space trail points of a locally simulated system
};

// The values a particle gives every trail point it owns or feeds.
struct TrailParticleValues
{
    float widthFactor = 1.0f;
    float widthRandom = 0.0f;
    float colorRandom = 0.0f;
    uint32_t color = 0xFFFFFFFFu;  // packed r, g, b, a
};

// The working arrays of one trail of up to `capacity` points (a multiple of 4, so the four-lane
// evaluations read initialised lanes): camera-space points, segment lengths, segment-to-width
// ratios, side directions, corner offsets, and the points themselves in their own space.
struct TrailStripArrays
{
    float* cameraPoints = nullptr;  // 4 floats per point
    float* lengths = nullptr;
    float* ratios = nullptr;
    float* sides = nullptr;         // 2 floats per point
    float* corners = nullptr;       // 2 floats per point; inner points only
    float* points = nullptr;        // 3 floats per point
    uint32_t capacity = 0;
};

// One trail vertex each, plain (24 bytes: position, colour, u, v) or lit (52 bytes: position,
// normal, tangent, colour, u, v); each returns the byte after it.
uint8_t* WriteTrailVertex(uint8_t* out, const Vector3f& position, uint32_t color, float u, float v);
uint8_t* WriteLitTrailVertex(uint8_t* out, const Vector3f& position, const Vector3f& normal, const float tangent[4], uint32_t color, float u, float v);
