#pragma once

#include "Runtime/BaseClasses/Behaviour.h"

class Transform;

namespace UI
{
// Alpha and interaction settings shared by a UI subtree. Its alpha multiplies into every canvas
// renderer and canvas below it, up to the nearest group that ignores its parents. Whenever its
// effect may have changed it tells the subtree "OnCanvasGroupChanged". Main thread only.
class CanvasGroup : public Behaviour
{
    DECLARE_OBJECT_CLASS(CanvasGroup, Behaviour)
public:
    explicit CanvasGroup(MemLabelId label) : Behaviour(label) {}

    // Stored after the behaviour's fields: "m_Alpha", "m_Interactable", "m_BlocksRaycasts",
    // "m_IgnoreParentGroups", then an align; no version.
    DECLARE_OBJECT_SERIALIZE()

    float GetAlpha() const { return m_Alpha; }
    // An unchanged value does nothing; otherwise clamped to 0..1, and an enabled group tells its subtree.
    void SetAlpha(float alpha);
    bool GetInteractable() const { return m_Interactable; }
    bool GetBlocksRaycasts() const { return m_BlocksRaycasts; }
    bool GetIgnoreParentGroups() const { return m_IgnoreParentGroups; }
    void SetInteractable(bool value) { m_Interactable = value; }
    void SetBlocksRaycasts(bool value) { m_BlocksRaycasts = value; }
    void SetIgnoreParentGroups(bool value) { m_IgnoreParentGroups = value; }

    // Sends "OnCanvasGroupChanged" to the game object and every descendant while it is active.
    void NotifyGroupChanged();

    void AwakeFromLoad(int32_t mode) override;
    void CheckConsistency() override;

    static void InitializeClass();

protected:
    void AddToManager() override { NotifyGroupChanged(); }
    void RemoveFromManager() override { NotifyGroupChanged(); }

private:
    float m_Alpha = 1.0f;
    bool m_Interactable = true;
    bool m_BlocksRaycasts = true;
    bool m_IgnoreParentGroups = false;
};

// The product of the enabled groups' alphas from transform upward, stopping before stop (may be
// null: up to the top). A group that ignores its parents ends the walk after its own alpha and
// the product is returned without inherited; otherwise the product is multiplied by inherited.
float GroupAlphaProduct(const Transform& transform, const Transform* stop, float inherited);
}

void RegisterCanvasGroupType();
