#pragma once

#include <cstdint>

#include "Runtime/Math/Vector3f.h"

class GameObject;
class Material;
class Mesh;

// Scene pieces of the frame benchmarks; the caller destroys what they make.

// A game object at the position with a mesh renderer of the mesh and the one material.
GameObject* MakeMeshRendererObject(Mesh* mesh, Material* material, const Vector3f& position);
// A light of the type at the position, turned by the Euler angles (degrees), with that range.
GameObject* MakeLightObject(int32_t type, const Vector3f& position, const Vector3f& angles, float range);
