#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Vector3f.h"

class Mesh;

// The shapes that cover a light's or a reflection probe's screen area in the deferred loops:
// point lights draw an icosahedron or, when large on screen, an icosphere scaled by their range;
// spot lights a pyramid scaled by range and cone; probe boxes a unit cube.
enum class DeferredLightMeshKind
{
    Icosahedron,
    Icosphere,
    Pyramid,
    Cube,
};

// The kind's name among the built-in resources ("icosahedron.fbx", ...).
const char* GetDeferredLightMeshName(DeferredLightMeshKind kind);

// The built-in mesh of that kind, its data sent to the device, or null with the resource error, logged once until the mesh
// is found. The reference is kept and looked up again once it no longer resolves. Main thread.
const Mesh* GetDeferredLightMesh(DeferredLightMeshKind kind);

// A light volume's triangle list, front faces (clockwise) outward.
struct DeferredLightMeshGeometry
{
    dynamic_array<Vector3f> positions;
    dynamic_array<uint16_t> indices;
};

// The shape the data builder writes for the kind: the icosahedron and the icosphere centred on
// the origin with every face at least 1 from it, so that they hold the unit sphere; the pyramid
// with its apex at the origin and its base the square of half-side 1 at z = 1, so that it holds
// a cone of cotangent 1 and length 1. False, with nothing made, for the cube: that is the
// default resources' primitive cube.
bool MakeDeferredLightMeshGeometry(DeferredLightMeshKind kind, DeferredLightMeshGeometry& geometry);
