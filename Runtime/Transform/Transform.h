#pragma once

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Containers/DynamicArray.h"

// Position, rotation and scale of a game object in its hierarchy.
class Transform : public Component
{
    DECLARE_OBJECT_CLASS(Transform, Component)
public:
    explicit Transform(MemLabelId label) : Component(label), m_Children(label) {}

    Transform* GetParent() const { return m_Father; }
    uint32_t GetChildCount() const { return static_cast<uint32_t>(m_Children.size()); }
    Transform* GetChild(uint32_t index) const { return m_Children[index]; }

    // Takes this transform out of its parent's children before it and its sub-tree are destroyed.
    // It keeps its own parent link; its children keep theirs.
    void RemoveFromParentForDestroy(bool raiseEvents);

    void CleanupBeforeDestroy() override;

    // The hierarchy links: m_Children in sibling order, m_Father null for a root. Both sides are
    // always changed together.
    dynamic_array<Transform*> m_Children;
    Transform* m_Father = nullptr;
};

void RegisterTransformType();
