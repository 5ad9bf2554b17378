/*
 * Registers the mesh collider class and defines the type record behind it.
 */
#include "Runtime/Dynamics/MeshCollider.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord MeshCollider::s_TypeRecord {};

void RegisterMeshColliderType()
{
    RegisterObjectClass<MeshCollider>({ "MeshCollider", "", "Physics", 64, kConcreteClass });
}
