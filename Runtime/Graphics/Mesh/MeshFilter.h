#pragma once

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"

class Mesh;

// Names the mesh of its game object and hands it to the game object's mesh renderer.
class MeshFilter : public Component
{
    DECLARE_OBJECT_CLASS(MeshFilter, Component)
public:
    explicit MeshFilter(MemLabelId label) : Component(label) {}

    // Stored after the Component part: "m_Mesh".
    DECLARE_OBJECT_SERIALIZE()

    // Stores the mesh, gives it to the mesh renderer of the game object, then sends
    // "OnMeshFilterChanged" to the game object.
    void SetMesh(Mesh* mesh);
    void SetMeshID(InstanceID id);
    Mesh* GetMesh() const;
    InstanceID GetMeshID() const { return m_Mesh.GetInstanceID(); }

    void AwakeFromLoad(int32_t mode) override;
    // Leaves the mesh renderer of the game object without a mesh.
    void WillDestroyComponent() override;

    // Gives the game object's mesh renderer this filter's mesh when it has another one, then
    // sends "OnMeshFilterChanged"; on loading and whenever a component joins the game object.
    void ShareMeshWithRenderer();

    static void InitializeClass();

private:

    PPtr<Mesh> m_Mesh;
};

void RegisterMeshFilterType();
