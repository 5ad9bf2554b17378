#pragma once
// A component that rewrites the geometry of the graphic on its object, in place, each time the
// graphic builds it.
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace VorelEngine
{
struct Mesh;
}

namespace VorelEngine::UI
{
struct VertexHelper;

// The mesh form of ModifyMesh is deprecated: it serves old components only. This is its mark.
constexpr const char* kModifyMeshMeshFormDeprecated = "use IMeshModifier.ModifyMesh (VertexHelper verts) instead";

struct IMeshModifier : OrvaneObject
{
    enum : int32_t { kSlotModifyMeshMesh, kSlotModifyMesh };

    // Deprecated (kModifyMeshMeshFormDeprecated).
    void ModifyMesh(Mesh* mesh)
    {
        OrvaneCallInterface<void>(this, OrvaneClassOf<IMeshModifier>(), kSlotModifyMeshMesh, mesh);
    }
    void ModifyMesh(VertexHelper* verts) { OrvaneCallInterface<void>(this, OrvaneClassOf<IMeshModifier>(), kSlotModifyMesh, verts); }
};
}
