#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Tools/DataBuilder/DataFolderWriter.h"

class Mesh;

// The built-in meshes, made by code: a unit cube, a sphere of radius 0.5, a 10 x 10 plane facing
// +y, a cylinder of radius 0.5 and height 2 along y, and a unit quad facing -z, each centred on its
// origin, with positions, normals and texture coordinate 0; and the deferred loops' light volumes
// (DeferredLightMeshes.h), whose normals point away from their centre and coordinates are 0.
enum PrimitiveMeshKind
{
    kPrimitiveCube,
    kPrimitiveSphere,
    kPrimitivePlane,
    kPrimitiveCylinder,
    kPrimitiveQuad,
    kPrimitiveIcosahedron,
    kPrimitiveIcosphere,
    kPrimitivePyramid,
};

struct PrimitiveVertex
{
    float position[3];
    float normal[3];
    float uv[2];
};

// A built-in mesh's vertices and triangle list (front faces clockwise), as its mesh object holds them.
struct PrimitiveGeometry
{
    std::vector<PrimitiveVertex> vertices;
    std::vector<uint16_t> indices;
};
PrimitiveGeometry MakePrimitiveGeometry(PrimitiveMeshKind kind);

// A new mesh object of that kind with the id given (0: a new id).
Mesh* MakePrimitiveMesh(PrimitiveMeshKind kind, InstanceID id = 0);

// The default resources' name and local id of each built-in mesh ("Cube.fbx", ...).
struct PrimitiveMeshEntry
{
    PrimitiveMeshKind kind;
    const char* resourceName;
    int64_t localID;
};
const std::vector<PrimitiveMeshEntry>& GetPrimitiveMeshEntries();
// The local id of the built-in mesh of that resource name; 0 when there is none.
int64_t FindPrimitiveMeshID(const std::string& resourceName);

// Every built-in mesh, bound to its local id of bindingPath; the caller destroys made.
void MakePrimitiveMeshes(const char* bindingPath, std::vector<DataFolderObject>& objects, std::vector<Object*>& made);
