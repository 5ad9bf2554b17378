/*
 * Keeps a renderer component, its node in the renderer scene and the managers that follow it in
 * step. The enable switches, loading and refreshes lead to UpdateSceneMembership, which adds or
 * removes the node; m_SceneHandle then tells every other method whether there is a node to write
 * to. Setters store their value first and copy it to the node only while in the scene, since
 * entering copies the stored state anyway. Changes that affect world data mark the transform as
 * changed, so the update systems recompute it. For drawing, FlattenRowNode and AddAsRenderNode
 * copy the state into render nodes. InitializeClass registers the callbacks that this relies on.
 */
#include "Runtime/Graphics/Renderer.h"

#include "Runtime/2D/Sorting/SortingGroupManager.h"
#include "Runtime/Animation/Bindings/RendererPropertyBindings.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/Camera/Lighting/LightProbeProxyVolumeManager.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbeAnchorManager.h"
#include "Runtime/BaseClasses/Managers/TagManager.h"
#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Camera/RenderNodePreparation.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Math/Stored/StoredVector4.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Streaming/TextureStreamingManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

TypeRecord Renderer::s_TypeRecord {};

namespace
{
// Negative until InitializeClass registers the system; SetParentHierarchyInterest does nothing
// before that.
TransformHierarchySystemHandle s_ParentHierarchySystem = -1;
// Made on first demand by GetIdentityTransform and shared by all renderers that need it.
GameObject* s_IdentityGameObject = nullptr;

// The stored form of the static-batch range.
struct StaticBatchInfo
{
    uint16_t firstSubMesh;
    uint16_t subMeshCount;

    static const char* GetTypeString() { return "StaticBatchInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(firstSubMesh, "firstSubMesh");
        transfer.Transfer(subMeshCount, "subMeshCount");
    }
};

// Passes the vector through its stored form. Only a reading transfer copies the result back, so
// writing leaves the live value untouched.
template<class TransferFunction>
void TransferVector4(TransferFunction& transfer, Vector4f& value, const char* name, int32_t metaFlags)
{
    StoredVector4 stored { value.x, value.y, value.z, value.w };
    transfer.Transfer(stored, name, metaFlags);
    if constexpr (TransferFunction::IsReading())
        value = Vector4f(stored.x, stored.y, stored.z, stored.w);
}

bool SupportsWillRenderObject(const GameObject& gameObject)
{
    // The message index picks one bit of the game object's 32-bit mask: index 5 tests 0x20. The
    // range check keeps the shift defined, as shifting by 32 or more or by a negative count is
    // not.
    const int32_t index = kWillRenderObject.messageIndex;
    return (kWillRenderObject.options & kSupportedMessagesMaskBit) != 0 && index >= 0 && index < 32 &&
        (gameObject.GetSupportedMessages() & (1u << index)) != 0;
}

// How many renderers of the game object are in the scene.
int32_t CountRenderersInScene(const GameObject& gameObject)
{
    int32_t count = 0;
    for (uint32_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component& component = gameObject.GetComponentAtIndex(i);
        if (component.IsDerivedFrom(&Renderer::s_TypeRecord) && static_cast<Renderer&>(component).IsInScene())
            ++count;
    }
    return count;
}

// Interest belongs to the transform, not to a renderer, so all renderers of a game object share
// one setting. Callers therefore switch it on with the first renderer in the scene and off with
// the last.
void SetParentHierarchyInterest(GameObject& gameObject, bool interested)
{
    Transform* transform = gameObject.QueryTransform();
    if (transform == nullptr || s_ParentHierarchySystem < 0)
        return;
    const TransformAccess access = transform->GetTransformAccess();
    TransformHierarchyChangeDispatch::SetSystemInterested(*access.hierarchy, access.index, s_ParentHierarchySystem, interested);
}

// Visits renderers of every derived type, in the scene or not; callers that touch scene nodes have
// to check IsInScene themselves.
template<class Function>
void ForEachRenderer(GameObject& gameObject, Function function)
{
    for (uint32_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Component& component = gameObject.GetComponentAtIndex(i);
        if (component.IsDerivedFrom(&Renderer::s_TypeRecord))
            function(static_cast<Renderer&>(component));
    }
}

// A new parent can place the object under a different sorting group, so every sorting entry of its
// renderers drops the group id it held.
void OnParentHierarchyChanged(const TransformAccess* transforms, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        Transform* transform = transforms[i].hierarchy->transforms[transforms[i].index];
        if (transform == nullptr || transform->GetGameObjectPtr() == nullptr)
            continue;
        ForEachRenderer(*transform->GetGameObjectPtr(), [](Renderer& renderer) {
            for (int32_t entry = 0; entry < renderer.GetSortingEntryCount(); ++entry)
                renderer.SetSortingGroupID(kNoSortingGroup, entry);
        });
    }
}

// Gives the whole subtree one mask, the one passed in for the root, and does not read the masks of
// the children's own game objects. A transform without a game object is skipped, but its children
// are still visited.
void SetSceneMaskRecursive(Transform& transform, uint64_t mask)
{
    if (GameObject* gameObject = transform.GetGameObjectPtr())
    {
        ForEachRenderer(*gameObject, [mask](Renderer& renderer) {
            if (renderer.IsInScene())
                GetRendererScene().GetNode(renderer.GetSceneHandle()).sceneCullingMask = mask;
        });
    }
    for (uint32_t i = 0; i < transform.GetChildCount(); ++i)
        SetSceneMaskRecursive(*transform.GetChild(static_cast<int32_t>(i)), mask);
}

void OnRootAddedToScene(Transform* root)
{
    if (root != nullptr && root->GetGameObjectPtr() != nullptr)
        SetSceneMaskRecursive(*root, root->GetGameObjectPtr()->GetCullSceneMask());
}

// The receiver can be cast to Renderer because InitializeClass registers this callback for the
// Renderer type. Outside the scene there is no node to update.
void OnLayersChanged(void* receiver, int32_t, MessageData&)
{
    Renderer& renderer = *static_cast<Renderer*>(receiver);
    if (renderer.IsInScene())
        GetRendererScene().GetNode(renderer.GetSceneHandle()).layer = renderer.GetLayer();
}

void OnCullSceneChanged(void* receiver, int32_t, MessageData&)
{
    Renderer& renderer = *static_cast<Renderer*>(receiver);
    if (renderer.IsInScene() && renderer.GetGameObjectPtr() != nullptr)
        GetRendererScene().GetNode(renderer.GetSceneHandle()).sceneCullingMask = renderer.GetGameObject().GetCullSceneMask();
}
}

Renderer::Renderer(MemLabelId label, RendererType type)
    : Component(label)
    , BaseRenderer(type)
    , m_Materials(label)
    , m_PerMaterialProperties(label)
{
    // The arguments are shift, mask and value: mask 3 covers a two-bit field and mask 7 a
    // three-bit one. These three fields start at 1.
    SetFlagBits(kMotionVectorsShift, 3, 1);
    SetFlagBits(kReflectionProbeUsageShift, 3, 1);
    SetFlagBits(kLightProbeUsageShift, 7, 1);
}

// Only gives up the property sheet references. Leaving the scene has to happen earlier, in
// CleanupBeforeDestroy.
Renderer::~Renderer()
{
    ClearCustomProperties();
}

// Materials

void Renderer::SetMaterialCount(int32_t count)
{
    if (count < 0 || count == GetMaterialCount())
        return;
    m_Materials.resize_initialized(static_cast<size_t>(count), PPtr<Material>());
    if (!m_PerMaterialProperties.empty() && m_PerMaterialProperties.size() != static_cast<size_t>(count))
    {
        // Shrinking releases the sheets about to be cut off, as the resize only drops the
        // pointers: going from 4 materials to 2 releases sheets 2 and 3. Growing skips this loop
        // and the new entries start as null.
        for (size_t i = static_cast<size_t>(count); i < m_PerMaterialProperties.size(); ++i)
        {
            if (m_PerMaterialProperties[i] != nullptr)
                m_PerMaterialProperties[i]->Release();
        }
        m_PerMaterialProperties.resize_initialized(static_cast<size_t>(count), nullptr);
    }
    // A static batch range may not cover more submeshes than there are materials: with 5 batched
    // submeshes, lowering the count to 3 lowers the range to 3 as well.
    const uint16_t materialCount = static_cast<uint16_t>(count & 0xFFFF);
    if (m_StaticBatchSubMeshCount > materialCount)
        m_StaticBatchSubMeshCount = materialCount;
    if (IsInScene())
        NotifyRendererUpdateManager();
}

Material* Renderer::GetMaterialInstance(int32_t index, bool quiet)
{
    if (index < 0)
        return nullptr;
    // An index past the end counts as an empty slot, so the instance is then made from a null
    // material.
    Material* current = index < GetMaterialCount() ? static_cast<Material*>(m_Materials[index]) : nullptr;
    Material* instance = Material::InstantiateForRenderer(current, GetInstanceID(), quiet);
    // When the slot already holds the returned material there is nothing to store, and a null
    // result leaves the list as it was.
    if (instance == nullptr || (instance == current && index < GetMaterialCount()))
        return instance;
    // Grown only once an instance exists. Asking for index 2 on a list of one gives three slots,
    // with slot 1 left as an empty reference.
    if (GetMaterialCount() < index + 1)
        SetMaterialCount(index + 1);
    m_Materials[index] = PPtr<Material>(instance);
    return instance;
}

// Per-renderer shader properties

ShaderPropertySheet* Renderer::EnsureCustomProperties()
{
    return MakePropertySheetUnique(m_CustomProperties, kMemShader);
}

ShaderPropertySheet* Renderer::EnsurePerMaterialCustomProperties(int32_t index)
{
    if (index < 0 || index >= GetMaterialCount())
        return nullptr;
    // The list stays empty until a per-material sheet is first asked for. Once it has entries,
    // both node-filling methods take the per-material path, even if every entry is null.
    if (m_PerMaterialProperties.size() != m_Materials.size())
        m_PerMaterialProperties.resize_initialized(m_Materials.size(), nullptr);
    return MakePropertySheetUnique(m_PerMaterialProperties[index], kMemShader);
}

void Renderer::ReleaseCustomPropertySheet()
{
    if (m_CustomProperties != nullptr)
        m_CustomProperties->Release();
    // Nulled after the reference is dropped, so calling this again, as the destructor does through
    // ClearCustomProperties, can't release the same sheet twice.
    m_CustomProperties = nullptr;
}

void Renderer::ClearCustomProperties()
{
    ReleaseCustomPropertySheet();
    // The entries become null but the list stays, so node filling keeps the per-material path and
    // finds the single sheet, if one is set later, as the fallback for each material.
    for (ShaderPropertySheet*& sheet : m_PerMaterialProperties)
    {
        if (sheet != nullptr)
            sheet->Release();
        sheet = nullptr;
    }
}

void Renderer::FlattenPerMaterialCustomProperties(PageBumpAllocator& allocator, RenderNode& node) const
{
    const int32_t count = GetMaterialCount();
    // Up to 249 materials need no allocation; from 250 on the pointers go into a temporary heap
    // array, which must live until the flatten call below has read them.
    enum { kStackSheets = 249 };
    ShaderPropertySheet* stackSheets[kStackSheets];
    dynamic_array<ShaderPropertySheet*> heapSheets(kMemTempAlloc);
    ShaderPropertySheet** sheets = stackSheets;
    if (count > kStackSheets)
    {
        heapSheets.resize_uninitialized(static_cast<size_t>(count));
        sheets = heapSheets.data();
    }
    for (int32_t i = 0; i < count; ++i)
    {
        // The size check covers a per-material list shorter than the material list. An entry stays
        // null when neither its own sheet nor the single one is set.
        ShaderPropertySheet* own = static_cast<size_t>(i) < m_PerMaterialProperties.size() ? m_PerMaterialProperties[i] : nullptr;
        sheets[i] = own != nullptr ? own : m_CustomProperties;
    }
    FlattenCustomProperties(sheets, count, allocator, node);
}

// Render nodes

bool Renderer::FlattenRowNode(RenderNodeJobRow& row, RenderNode& node, float lodFade, bool threaded)
{
    FlattenBasicData(node, lodFade);
    node.lodMask = static_cast<uint8_t>(row.GetSceneNode().lodMask);
    // An empty list means one sheet serves all materials, so a single pointer is flattened instead
    // of one per material.
    if (!m_PerMaterialProperties.empty())
        FlattenPerMaterialCustomProperties(row.allocator, node);
    else
        FlattenCustomProperties(&m_CustomProperties, 1, row.allocator, node);
    node.instanceID = GetInstanceID();
    if ((row.GetFlags() & kPrepareProbeData) != 0)
        FlattenProbeData(m_ProbeAnchor.GetInstanceID(), m_LightProbeIndex, GetRendererLightProbeProxyVolumeIndex(*this), row.GetLightProbeContext(), node);
    // Materials come last because they are the only step here that reports failure. The threaded
    // variant is used on jobs and the plain one on the main thread.
    const bool materialsReady = threaded ? FlattenMaterialsThreaded(row.allocator, node) : FlattenMaterials(row.allocator, node);
    if (materialsReady)
        return true;
    // The node was already added to the row, so it has to be taken off again; the caller must not
    // use it after false. Only a job hands the renderer on, since the main thread has nowhere
    // further to defer to.
    row.RemoveLastNode();
    if (threaded)
        row.DeferRendererToMainThread();
    return false;
}

int32_t Renderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodeContext& context)
{
    // Fills the node at the index the context names and adds none itself. Unlike FlattenRowNode,
    // it fills in probe data without a flag and sets the LOD mask to 0.
    RenderNode& node = queue.nodes[context.nodeIndex];
    PageBumpAllocator& allocator = *context.allocator;
    FlattenBasicData(node, context.lodFade);
    if (!m_PerMaterialProperties.empty())
        FlattenPerMaterialCustomProperties(allocator, node);
    else
        FlattenCustomProperties(&m_CustomProperties, 1, allocator, node);
    node.lodMask = 0;
    node.instanceID = GetInstanceID();
    FlattenProbeData(m_ProbeAnchor.GetInstanceID(), m_LightProbeIndex, GetRendererLightProbeProxyVolumeIndex(*this), context.lightProbeContext, node);
    FlattenMaterials(allocator, node);
    // No mesh or draw callbacks come from this base version, so the pointers are cleared rather
    // than left with whatever the node held.
    node.meshData = nullptr;
    node.drawCallback = nullptr;
    node.drawBatchedCallback = nullptr;
    node.releaseCallback = nullptr;
    return context.nodeIndex;
}

int32_t Renderer::GetLayer() const
{
    // A renderer not attached to a game object reports layer 0.
    const GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<int32_t>(gameObject->GetLayer()) : 0;
}

// Sorting and shadows

void Renderer::UpdateSortingKey()
{
    // The key is derived from layer and order, so it must be rebuilt after either changes. A
    // renderer inside a sorting group also needs its place in the group refreshed; entry 0 tells
    // whether it has one.
    m_SortingKey = MakeSortingKey(m_SortingLayer, m_SortingOrder);
    if (GetSortingGroupID(0) != kNoSortingGroup)
        RefreshRendererSortingGroup(*this);
}

void Renderer::SetSortingLayer(int16_t value)
{
    m_SortingLayer = value;
    UpdateSortingKey();
}

void Renderer::SetSortingOrder(int16_t order)
{
    m_SortingOrder = order;
    UpdateSortingKey();
}

int32_t Renderer::GetSortingLayerID() const
{
    // The id is looked up from the layer value on each call, not read from m_SortingLayerID.
    // Without a tag manager the result is 0.
    const TagManager* tags = GetTagManagerPtr();
    return tags != nullptr ? static_cast<int32_t>(tags->GetSortingLayerUniqueIDFromValue(m_SortingLayer)) : 0;
}

void Renderer::SetShadowCastingMode(uint32_t mode)
{
    // Stored even outside the scene, where AddToRendererScene picks it up later.
    SetFlagBits(kCastShadowsShift, 3, mode);
    if (!IsInScene())
        return;
    SceneNode& node = GetRendererScene().GetNode(m_SceneHandle);
    // Both shadow bits are cleared before the new mode goes in; otherwise changing from mode 1 to
    // 2 would leave 3. The other node flags stay as they are.
    node.flags = (node.flags & ~(3u << kSceneNodeShadowModeShift)) | ((mode & 3) << kSceneNodeShadowModeShift);
}

// Switches and visibility

void Renderer::SetEnabled(bool enabled)
{
    // The switch must be stored first, because UpdateSceneMembership decides from the stored
    // values.
    m_Enabled = enabled ? 1 : 0;
    UpdateSceneMembership();
}

void Renderer::SetRenderingEnabled(bool enabled)
{
    // A second switch, independent of m_Enabled: turning either one off takes the renderer out of
    // the scene, and both must be on for it to return.
    m_RenderingEnabled = enabled ? 1 : 0;
    UpdateSceneMembership();
}

void Renderer::BecameVisible()
{
    // The visible bit changes before anyone is told, so listeners that query the renderer see the
    // new state. The event goes out before the message here, and after it in BecameInvisible.
    SetFlagBits(kVisibleShift, 1, 1);
    InvokeEvent(kObjectEventBecameVisible);
    MessageData data;
    SendMessage(kBecameVisible, data);
}

void Renderer::BecameInvisible()
{
    SetFlagBits(kVisibleShift, 1, 0);
    MessageData data;
    SendMessage(kBecameInvisible, data);
    InvokeEvent(kObjectEventBecameInvisible);
}

// Transform and bounds

Transform* Renderer::GetTransformForRendering() const
{
    // A submesh count of 0 means not batched. Then the renderer's own transform applies, or null
    // without a game object.
    if (m_StaticBatchSubMeshCount == 0)
        return GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;
    // The lookup only finds a root that is already in memory and never loads one. The type check
    // guards the cast in case the id resolves to some other object.
    Object* root = Object::IDToPointerThreadSafe(m_StaticBatchRoot.GetInstanceID(), kIDToPointerNoLoad);
    if (root != nullptr && root->IsDerivedFrom(&Transform::s_TypeRecord))
        return static_cast<Transform*>(root);
    return GetIdentityTransform();
}

void Renderer::GetWorldAABB(AABB& out)
{
    UpdateTransformInfoNow();
    out = m_WorldAABB;
}

void Renderer::GetLocalAABB(AABB& out)
{
    UpdateTransformInfoNow();
    out = m_LocalAABB;
}

const Matrix4x4f& Renderer::GetWorldMatrix()
{
    UpdateTransformInfoNow();
    return m_WorldMatrix;
}

void Renderer::ClearStaticBatchInfo()
{
    // With the count at 0, GetTransformForRendering returns the object's own transform again, so
    // the world data has to be recomputed.
    m_StaticBatchFirstSubMesh = 0;
    m_StaticBatchSubMeshCount = 0;
    if (IsInScene())
        NotifyRendererUpdateManager();
}

void Renderer::SetStaticBatchInfo(uint16_t firstSubMesh, uint16_t subMeshCount)
{
    m_StaticBatchFirstSubMesh = firstSubMesh;
    m_StaticBatchSubMeshCount = subMeshCount;
    // The range is cut to the current material count, so materials must be set before the batch: a
    // count of 5 on a renderer with 3 materials is stored as 3, and adding materials later doesn't
    // restore it.
    const uint16_t materialCount = static_cast<uint16_t>(GetMaterialCount() & 0xFFFF);
    if (m_StaticBatchSubMeshCount > materialCount)
        m_StaticBatchSubMeshCount = materialCount;
    if (IsInScene())
        NotifyRendererUpdateManager();
}

void Renderer::UpdateTransformInfoNow()
{
    GetRendererUpdateManager().UpdateSingleRenderer(*this);
}

// Scene membership

void Renderer::UpdateSceneMembership()
{
    const GameObject* gameObject = GetGameObjectPtr();
    // All four conditions must hold. The scene is touched only when the answer differs from the
    // current state, so repeated calls do nothing.
    const bool shouldBeInScene = m_Enabled != 0 && m_RenderingEnabled != 0 && gameObject != nullptr && gameObject->IsActive();
    if (shouldBeInScene && !IsInScene())
        AddToRendererScene();
    else if (!shouldBeInScene && IsInScene())
        RemoveFromRendererScene();
}

void Renderer::RefreshSceneNode()
{
    UpdateSceneMembership();
    UpdateSortingKey();
    if (!IsInScene())
        return;
    // A node added just now already has these values. The rewrite matters for a renderer that was
    // in the scene before, whose fields loading has replaced without going through the setters.
    SceneNode& node = GetRendererScene().GetNode(m_SceneHandle);
    node.flags = (node.flags & ~(3u << kSceneNodeShadowModeShift)) | (GetCastShadows() << kSceneNodeShadowModeShift);
    node.dynamicOccludee = GetDynamicOccludee() ? 1 : 0;
}

void Renderer::NotifyRendererUpdateManager()
{
    if (!IsInScene() || GetGameObjectPtr() == nullptr)
        return;
    Transform* transform = GetGameObject().QueryTransform();
    if (transform == nullptr)
        return;
    const TransformAccess access = transform->GetTransformAccess();
    TransformHierarchy& hierarchy = *access.hierarchy;
    // Keeps only the renderer update systems that are interested in this transform: a combined
    // mask of 0110 and an interest mask of 1010 leave 0010. With no bit left nobody would react,
    // so nothing is queued.
    const uint64_t mask = GetRendererUpdateManager().GetCombinedMask() & hierarchy.interestMask[access.index];
    if (mask == 0)
        return;
    // The change is recorded for the transform and in the mask of the whole hierarchy before the
    // hierarchy is queued.
    hierarchy.hasChangedMask[access.index] |= mask;
    hierarchy.combinedChangedMask |= mask;
    TransformChangeDispatch::QueueChangedHierarchy(hierarchy);
}

void Renderer::AddToRendererScene()
{
    RendererScene& scene = GetRendererScene();
    m_SceneHandle = scene.AddRenderer(*this);
    // Without a handle the renderer isn't in the scene, and as nothing else has been registered
    // yet there is nothing to undo.
    if (m_SceneHandle == kInvalidSceneHandle)
        return;
    // Needs a game object; UpdateSceneMembership has checked for one before calling.
    GameObject& gameObject = GetGameObject();
    SceneNode& node = scene.GetNode(m_SceneHandle);
    // Assigned as a whole rather than merged, so no flags carry over from earlier contents of the
    // node.
    node.flags = (SupportsWillRenderObject(gameObject) ? uint32_t(kSceneNodeWillRenderCallback) : 0u) | (GetCastShadows() << kSceneNodeShadowModeShift);
    node.dynamicOccludee = GetDynamicOccludee() ? 1 : 0;
    // No LOD groups: the node's LOD words stay 0.
    node.lodDataIndex = 0;
    node.lodMask = 0;
    GetTextureStreamingManager().AddRenderer(*this);
    // No transform update has written the world matrix since this entry, whatever happened during
    // an earlier stay.
    m_PreviousMatrixFrame = -1;

    const RendererUpdateManager::Entry& entry = GetRendererUpdateManager().GetEntry(GetRendererType());
    if (Transform* transform = gameObject.QueryTransform(); transform != nullptr && entry.system >= 0)
    {
        const TransformAccess access = transform->GetTransformAccess();
        // Interest must be set before the notification: NotifyRendererUpdateManager masks with the
        // interest bits and would find none, leaving the new renderer without a queued update.
        TransformChangeDispatch::SetSystemInterested(*access.hierarchy, access.index, entry.system, true);
        NotifyRendererUpdateManager();
    }
    // This renderer's handle is already set, so it is part of the count and 1 means it is the
    // first on its game object.
    if (CountRenderersInScene(gameObject) == 1)
        SetParentHierarchyInterest(gameObject, true);
    OnEnterRendererScene();
    node.sceneCullingMask = gameObject.GetCullSceneMask();
    // The id is remembered because m_ProbeAnchor may change while the renderer is in the scene,
    // and the reference taken here must be the one given back.
    m_RegisteredAnchor = m_ProbeAnchor.GetInstanceID();
    GetReflectionProbeAnchorManager().AddAnchorReference(m_RegisteredAnchor);
}

void Renderer::RemoveFromRendererScene()
{
    GameObject* gameObject = GetGameObjectPtr();
    const RendererUpdateManager::Entry& entry = GetRendererUpdateManager().GetEntry(GetRendererType());
    Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    // The transform may be gone or without a hierarchy by now, in which case there is no interest
    // bit left to clear.
    if (transform != nullptr && entry.system >= 0 && transform->HasHierarchy())
    {
        const TransformAccess access = transform->GetTransformAccessNoSync();
        TransformChangeDispatch::SetSystemInterested(*access.hierarchy, access.index, entry.system, false);
    }
    // The handle is kept locally and the member cleared before the steps below, so visibility
    // callbacks and the renderer count already see this renderer as outside the scene.
    const int32_t handle = m_SceneHandle;
    GetRendererScene().RemoveRenderer(handle);
    m_SceneHandle = kInvalidSceneHandle;
    if (IsVisibleInScene() && handle != kInvalidSceneHandle)
        BecameInvisible();
    // A count of 0 means the last renderer has left. With two in the scene, removing the first
    // leaves 1 and the interest stays on; removing the second turns it off.
    if (gameObject != nullptr && CountRenderersInScene(*gameObject) == 0 && transform != nullptr && transform->HasHierarchy())
        SetParentHierarchyInterest(*gameObject, false);
    OnLeaveRendererScene();
    // Gives back the id stored on entry, not the current m_ProbeAnchor, so the references stay
    // balanced.
    GetReflectionProbeAnchorManager().RemoveAnchorReference(m_RegisteredAnchor);
    m_RegisteredAnchor = 0;
}

// Object and Component

void Renderer::CleanupBeforeDestroy()
{
    // Leaving the scene keeps the streaming record, so a renderer switched back on finds its
    // entries; only destruction gives it up.
    GetTextureStreamingManager().RemoveRenderer(*this);
    // Covers both ways the scene can still refer to this object: as a node, or as a renderer
    // waiting to be added.
    if (IsInScene())
        RemoveFromRendererScene();
    else
        GetRendererScene().CancelPendingRenderer(*this);
    Super::CleanupBeforeDestroy();
}

void Renderer::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    // If this brings the renderer into the scene, the loaded anchor is registered on the way, so
    // the swap below applies only to one that was there before.
    RefreshSceneNode();
    // A loaded anchor replaces the one registered before, keeping the references balanced.
    if (IsInScene() && m_RegisteredAnchor != m_ProbeAnchor.GetInstanceID())
    {
        GetReflectionProbeAnchorManager().RemoveAnchorReference(m_RegisteredAnchor);
        m_RegisteredAnchor = m_ProbeAnchor.GetInstanceID();
        GetReflectionProbeAnchorManager().AddAnchorReference(m_RegisteredAnchor);
    }
}

void Renderer::CheckConsistency()
{
    Super::CheckConsistency();
    // Loading writes the batch range without the limit that SetStaticBatchInfo applies, so the
    // limit is enforced here.
    const uint16_t materialCount = static_cast<uint16_t>(GetMaterialCount() & 0xFFFF);
    if (m_StaticBatchSubMeshCount > materialCount)
        m_StaticBatchSubMeshCount = materialCount;
}

void Renderer::ResetDefaults()
{
    // The default is one material slot; on an empty list it is an empty reference.
    SetMaterialCount(1);
}

void Renderer::SupportedMessagesDidChange(uint32_t)
{
    if (!IsInScene() || GetGameObjectPtr() == nullptr)
        return;
    // The callback bit is worked out afresh from the game object, not from the mask passed in.
    // Clearing it first lets it switch off as well as on, and the shadow bits in the same word are
    // kept.
    SceneNode& node = GetRendererScene().GetNode(m_SceneHandle);
    node.flags = (node.flags & ~kSceneNodeWillRenderCallback) | (SupportsWillRenderObject(GetGameObject()) ? uint32_t(kSceneNodeWillRenderCallback) : 0u);
}

void Renderer::Deactivate(int32_t)
{
    // Leaves directly instead of through UpdateSceneMembership, so the result doesn't depend on
    // whether the game object already reports itself inactive. A waiting renderer is cancelled, or
    // it could still enter later.
    if (IsInScene())
        RemoveFromRendererScene();
    else
        GetRendererScene().CancelPendingRenderer(*this);
}

// Serialization

template<class TransferFunction>
void Renderer::TransferFlags(TransferFunction& transfer)
{
    // Describes one packed flag field: its stored name, and the shift and mask that locate it in
    // the flag word.
    struct FlagField
    {
        const char* name;
        uint32_t shift;
        uint32_t mask;
        int32_t metaFlags;
    };
    // The order of the rows is the order in the stored data, so moving, adding or removing one
    // changes the layout.
    static const FlagField kFields[] = {
        { "m_CastShadows", kCastShadowsShift, 3, 0 },
        { "m_ReceiveShadows", kReceiveShadowsShift, 1, 256 },
        { "m_DynamicOccludee", kDynamicOccludeeShift, 1, 256 },
        { "m_MotionVectors", kMotionVectorsShift, 3, 0 },
        { "m_LightProbeUsage", kLightProbeUsageShift, 7, 0 },
        { "m_ReflectionProbeUsage", kReflectionProbeUsageShift, 3, 0 },
    };
    for (const FlagField& field : kFields)
    {
        // Each field is unpacked into a byte of its own, so the stored form doesn't depend on the
        // bit positions. Light probe usage, with mask 7, is stored as 0 to 7.
        uint8_t value = static_cast<uint8_t>(GetFlagBits(field.shift, field.mask));
        transfer.Transfer(value, field.name, field.metaFlags);
        if constexpr (TransferFunction::IsReading())
            SetFlagBits(field.shift, field.mask, value);
    }
}

// One function serves reading, writing and reference remapping. The sequence of calls defines the
// stored layout, so reading and writing stay matched as long as both take the same path.
template<class TransferFunction>
void Renderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Remapping deals only with references to other objects, so it visits the four reference
    // members and skips the plain values.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_Materials, "m_Materials");
        transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", 1);
        transfer.Transfer(m_ProbeAnchor, "m_ProbeAnchor");
        transfer.Transfer(m_LightProbeVolumeOverride, "m_LightProbeVolumeOverride");
        return;
    }
    // Goes through a bool, so the member is always 0 or 1 after reading. The other switch,
    // m_RenderingEnabled, is not stored and keeps its current value across a load.
    bool enabled = m_Enabled != 0;
    transfer.Transfer(enabled, "m_Enabled", 1);
    if constexpr (TransferFunction::IsReading())
        m_Enabled = enabled ? 1 : 0;
    TransferFlags(transfer);
    // Seven small values come before this, the switch and six flag fields, so the stream is
    // aligned before the wider data that follows.
    transfer.Align();
    transfer.Transfer(m_RenderingLayerMask, "m_RenderingLayerMask");
    transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", 0x800001);
    transfer.Transfer(m_LightmapIndexDynamic, "m_LightmapIndexDynamic", 0x800001);
    TransferVector4(transfer, m_LightmapTilingOffset, "m_LightmapTilingOffset", 0x800001);
    TransferVector4(transfer, m_LightmapTilingOffsetDynamic, "m_LightmapTilingOffsetDynamic", 0x800001);
    transfer.Transfer(m_Materials, "m_Materials");
    transfer.Align();
    // The two members travel as one named struct and are copied back only on reading. The range is
    // taken as stored here and limited afterwards in CheckConsistency.
    StaticBatchInfo batch { m_StaticBatchFirstSubMesh, m_StaticBatchSubMeshCount };
    transfer.Transfer(batch, "m_StaticBatchInfo", 1);
    if constexpr (TransferFunction::IsReading())
    {
        m_StaticBatchFirstSubMesh = batch.firstSubMesh;
        m_StaticBatchSubMeshCount = batch.subMeshCount;
    }
    transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", 1);
    transfer.Transfer(m_ProbeAnchor, "m_ProbeAnchor");
    transfer.Transfer(m_LightProbeVolumeOverride, "m_LightProbeVolumeOverride");
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", 0x800001);
    // Only layer and order are stored, not the sorting key; AwakeFromLoad rebuilds the key through
    // RefreshSceneNode.
    transfer.Transfer(m_SortingLayer, "m_SortingLayer", 1);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", 1);
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(Renderer)

// Class set-up

Transform* Renderer::GetIdentityTransform()
{
    // Created on the first call and reused afterwards. If creation fails the pointer stays null,
    // so the caller gets null and the next call tries again.
    if (s_IdentityGameObject == nullptr)
    {
        s_IdentityGameObject = CreateGameObjectWithHideFlags("InternalIdentityTransform", true, 125, "Transform", nullptr);
        if (s_IdentityGameObject == nullptr)
            return nullptr;
    }
    return s_IdentityGameObject->QueryTransform();
}

void Renderer::InitializeClass()
{
    MessageHandler& handler = GetMessageHandler();
    // Both message callbacks are registered for the Renderer type, which is what lets them cast
    // their receiver.
    handler.RegisterMessageCallback(&s_TypeRecord, kLayersChanged, OnLayersChanged, nullptr);
    handler.RegisterMessageCallback(&s_TypeRecord, kCullSceneChanged, OnCullSceneChanged, nullptr);
    GetGlobalCallbacks().rootAddedToScene.Register(OnRootAddedToScene);
    // The handle returned here is what SetParentHierarchyInterest passes on, so renderers entering
    // the scene earlier would not be told of parent changes.
    s_ParentHierarchySystem = TransformHierarchyChangeDispatch::RegisterSystem("Renderer::kSystemParentHierarchy", kHierarchyParentChanged, OnParentHierarchyChanged);
    // The animation interface may be absent; the bindings are then not registered.
    if (IAnimation* animation = GetIAnimation())
        RegisterRendererAnimationBindings(*animation);
}

void Renderer::CleanupClass()
{
    // Only forgotten: the shutdown has destroyed every object, this one too, before the classes
    // are cleaned up.
    s_IdentityGameObject = nullptr;
    TransformHierarchyChangeDispatch::UnregisterSystem(s_ParentHierarchySystem);
    // Takes the same function that InitializeClass registered, so that root additions no longer
    // reach this class.
    GetGlobalCallbacks().rootAddedToScene.Unregister(OnRootAddedToScene);
    CleanupRendererAnimationBindings();
}

// Registers Renderer as an abstract class, so only derived renderer types are instantiated, and
// hands over the set-up and clean-up functions as callbacks rather than running them here.
void RegisterRendererType()
{
    ClassCallbacks callbacks;
    callbacks.initialize = Renderer::InitializeClass;
    callbacks.cleanup = Renderer::CleanupClass;
    RegisterObjectClass<Renderer>({ "Renderer", "", "Core", 25, kAbstractClass }, callbacks);
}
