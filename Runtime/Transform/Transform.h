#pragma once

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/SerializedData/SerializeDefines.h"
#include "Runtime/Transform/TransformHierarchy.h"

struct Matrix3x3f;
struct Matrix4x4f;
struct VorelScene;
class Transform;

// Links a root transform into its scene's root list; owner always points at the transform.
struct TransformSceneRootNode
{
    TransformSceneRootNode* previous = nullptr;
    TransformSceneRootNode* next = nullptr;
    Transform* owner = nullptr;
};

// Position, rotation and scale of a game object in its tree. The live values sit in the tree's
// TransformHierarchy; the m_Local* fields are the serialized copies, authoritative only while
// the transform has no hierarchy.
class Transform : public Component
{
    DECLARE_OBJECT_CLASS(Transform, Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit Transform(MemLabelId label);

    // Storage
    TransformAccess GetTransformAccess();
    TransformAccess GetTransformAccessNoSync() const { return m_TransformData; }
    bool HasHierarchy() const { return m_TransformData.hierarchy != nullptr; }
    void EnsureHierarchy();
    void RebuildHierarchy();
    void ReallocateHierarchy(uint32_t newCapacity);
    void EnsureHierarchyCapacity(uint32_t adding);
    static void RebuildIndices(TransformHierarchy& hierarchy, int32_t firstSlot);
    void DestroyHierarchy();
    void WriteBackSerializedTRS();
    void ApplySerializedTRS();
    void RestoreLinksFromHierarchy(TransformHierarchy& hierarchy, Transform* const* sourceBySlot, const int32_t* sourceToCopySlot, int32_t firstSlot);
    int32_t GetLastDescendantIndex() const;
    uint32_t CountNodesDeep() const;
    void RefreshSystemInterest();

    // Local values
    Vector3f GetLocalPosition() const;
    Quaternionf GetLocalRotation() const;
    Vector3f GetLocalScale() const;
    void SetLocalPosition(const Vector3f& position);
    void SetLocalRotation(const Quaternionf& rotation);
    void SetLocalScale(const Vector3f& scale);
    void SetLocalPositionInternal(const Vector3f& position, uint64_t extraSystems);
    void SetLocalRotationInternal(const Quaternionf& rotation, uint64_t extraSystems);
    void SetLocalScaleInternal(const Vector3f& scale, uint64_t extraSystems);
    void SetLocalPositionExcludingSystems(const Vector3f& position, uint64_t excludedSystems);

    // World values
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    void SetPosition(const Vector3f& position);
    void SetPositionNoQueue(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);
    void SetRotationNoQueue(const Quaternionf& rotation);
    void SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
    void RotateAroundInternal(const Vector3f& axis, float radians);
    void LookAt(const Vector3f& target, const Vector3f& up);
    void SetPositionWithLocalOffset(const Vector3f& target, const Vector3f& localOffset);

    Matrix3x3f GetWorldScaleMatrix() const;
    Vector3f GetWorldScaleLossy() const;
    uint32_t GetWorldScaleKind() const;

    Matrix4x4f GetLocalToWorldMatrix() const;
    void WriteLocalToWorldMatrix(Matrix4x4f& matrix) const;
    Matrix4x4f GetWorldToLocalMatrix() const;
    Matrix4x4f GetLocalToWorldMatrixNoScale() const;
    Matrix4x4f GetWorldToLocalMatrixNoScale() const;

    Vector3f TransformPoint(const Vector3f& point) const;
    Vector3f InverseTransformPoint(const Vector3f& point) const;
    Vector3f TransformDirection(const Vector3f& direction) const;
    Vector3f InverseTransformDirection(const Vector3f& direction) const;

    // Tree
    Transform* GetParent() const { return m_Father; }
    uint32_t GetChildCount() const { return static_cast<uint32_t>(m_Children.size()); }
    // Null, with an error, outside 0 .. child count - 1.
    Transform* GetChild(int32_t index) const;
    bool SetParent(Transform* newParent, bool keepWorldPose);
    void SetSiblingIndex(int32_t index);
    bool IsChildOf(const Transform& other) const;
    uint32_t GetDepth() const;
    Transform& GetRoot();
    VorelScene* GetScene() const;
    Transform* FindByPath(const char* path, bool activeOnly);
    core::string BuildPath(const Transform* ancestor) const;
    void BroadcastMessage(const MessageIdentifier& message, MessageData& data);
    void QueueHierarchyChanges();

    // Takes this transform out of its parent's children before it and its sub-tree are destroyed.
    // It keeps its own parent link and access; its children keep theirs.
    void RemoveFromParentForDestroy(bool raiseEvents);

    void CleanupBeforeDestroy() override;
    void AwakeFromLoad(int32_t mode) override;
    void CheckConsistency() override;
    void Reset() override;
    bool CanBeEnabled() const override { return false; }
    bool GetEnabled() const override { return true; }
    void Deactivate(int32_t) override {}
    void SupportedMessagesDidChange(uint32_t) override {}
    // Gives a transform that replaced another one its class's defaults; plain transforms have none.
    virtual void ResetRectDefaults() {}

    static void InitializeClass();
    static void CleanupClass();
    // The change-dispatch bit every filled slot is marked with; -1 before class initialisation.
    static int32_t GetHasChangedSystem();

    TransformAccess m_TransformData;
    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;
    // The hierarchy links: m_Children in sibling order, m_Father null for a root. Both sides are
    // always changed together. A transform read from a file may list null children (references
    // that did not resolve) until its consistency check drops them; the walks that can run on a
    // tree before all of it is checked (building the hierarchy, merging transforms) skip them.
    dynamic_array<Transform*> m_Children;
    Transform* m_Father = nullptr;
    TransformSceneRootNode m_SceneRootNode;
    VorelScene* m_Scene = nullptr;

private:
    // GetPosition when the hierarchy is missing or has jobs in flight.
    Vector3f GetPositionAfterFence() const;
    // WriteLocalToWorldMatrix when the hierarchy is missing or has jobs in flight.
    void WriteLocalToWorldMatrixAfterFence(Matrix4x4f& matrix) const;
    // Fills slots 0 .. n-1 of a fresh hierarchy with this tree of n transforms, depth first.
    void FillHierarchy(TransformHierarchy& hierarchy);
    void FillSlot(TransformHierarchy& hierarchy, uint32_t slot, int32_t parentSlot);
    void MoveToNewParent(Transform* newParent, uint32_t& events);
    void MarkAndQueue(uint64_t selfMask, uint64_t descendantMask, bool queue);
    bool WriteLocalPosition(const Vector3f& position);
    bool WriteLocalRotation(const Quaternionf& rotation);
    bool WriteLocalScale(const Vector3f& scale);
};

// Inline: the common case (a hierarchy without jobs in flight) is a short walk over its arrays.
inline Vector3f Transform::GetPosition() const
{
    const TransformHierarchy* hierarchy = m_TransformData.hierarchy;
    if (hierarchy == nullptr || hierarchy->fence.group != nullptr)
        return GetPositionAfterFence();
    const Float4 position = ComputeWorldPosition(*hierarchy, m_TransformData.index);
    return Vector3f(position[0], position[1], position[2]);
}

inline void Transform::WriteLocalToWorldMatrix(Matrix4x4f& matrix) const
{
    const TransformHierarchy* hierarchy = m_TransformData.hierarchy;
    if (hierarchy == nullptr || hierarchy->fence.group != nullptr)
        return WriteLocalToWorldMatrixAfterFence(matrix);
    ComputeWorldMatrix(*hierarchy, m_TransformData.index, matrix);
}

Transform* FindGameObjectByPath(const char* path);

void RegisterTransformType();
