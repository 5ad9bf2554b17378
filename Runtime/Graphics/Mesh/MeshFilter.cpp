/*
 * Keeps the mesh renderer of a game object on the mesh named here. A change through SetMesh or
 * SetMeshID is pushed to the renderer at once, while loading and the arrival of a component go
 * through ShareMeshWithRenderer, which covers the two components appearing in either order. Each
 * of these paths ends by sending the changed message, after the renderer has its new mesh.
 */
#include "Runtime/Graphics/Mesh/MeshFilter.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/SerializedData/TypeTrees/RenamedFieldTable.h"

TypeRecord MeshFilter::s_TypeRecord {};

namespace
{
MeshRenderer* FindMeshRenderer(const Component& component)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    // The renderer is looked up at each use instead of being stored, so no pointer can outlive a
    // removed component.
    return gameObject != nullptr ? static_cast<MeshRenderer*>(gameObject->QueryComponentByType(&MeshRenderer::s_TypeRecord)) : nullptr;
}

void SendMeshFilterChanged(Component& component)
{
    MessageData data;
    component.SendMessage(kMeshFilterChanged, data);
}

void OnDidAddComponent(void* receiver, int32_t, MessageData&)
{
    static_cast<MeshFilter*>(receiver)->ShareMeshWithRenderer();
}
}

void MeshFilter::SetMesh(Mesh* mesh)
{
    // A null mesh is stored as id 0, which also clears the renderer's mesh.
    SetMeshID(mesh != nullptr ? mesh->GetInstanceID() : 0);
}

Mesh* MeshFilter::GetMesh() const
{
    return m_Mesh;
}

void MeshFilter::SetMeshID(InstanceID id)
{
    m_Mesh.SetInstanceID(id);
    if (MeshRenderer* renderer = FindMeshRenderer(*this))
        renderer->SetMeshID(id);
    SendMeshFilterChanged(*this);
}

void MeshFilter::ShareMeshWithRenderer()
{
    // Without a game object there is neither a renderer to update nor anyone to tell.
    if (GetGameObjectPtr() == nullptr)
        return;
    MeshRenderer* renderer = FindMeshRenderer(*this);
    // Skips a renderer that already has the mesh, sparing it the renewed lookup and bounds update.
    // The message below is sent either way.
    if (renderer != nullptr && renderer->GetMeshID() != m_Mesh.GetInstanceID())
        renderer->SetMeshID(m_Mesh.GetInstanceID());
    SendMeshFilterChanged(*this);
}

void MeshFilter::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    ShareMeshWithRenderer();
}

void MeshFilter::WillDestroyComponent()
{
    MeshRenderer* renderer = FindMeshRenderer(*this);
    // A renderer already without a mesh needs no change, and then no message goes out.
    if (renderer != nullptr && renderer->GetMeshID() != 0)
    {
        renderer->SetMeshID(0);
        SendMeshFilterChanged(*this);
    }
    Super::WillDestroyComponent();
}

void MeshFilter::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(&s_TypeRecord, kDidAddComponent, OnDidAddComponent, nullptr);
    // Lets data stored under the field name m_LodMesh load into m_Mesh.
    RegisterRenamedField("MeshFilter", "m_LodMesh", "m_Mesh");
}

template<class TransferFunction>
void MeshFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh");
}

IMPLEMENT_OBJECT_SERIALIZE(MeshFilter)

void RegisterMeshFilterType()
{
    ClassCallbacks callbacks;
    callbacks.initialize = MeshFilter::InitializeClass;
    RegisterObjectClass<MeshFilter>({ "MeshFilter", "", "Core", 33, kConcreteClass }, callbacks);
}
