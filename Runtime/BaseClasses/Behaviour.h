#pragma once

#include "Runtime/BaseClasses/Component.h"

// A component that can be switched on and off. While it is enabled and its game object is
// active in the hierarchy it is registered with its behaviour managers, which call its
// per-frame operations; which managers, and under which execution order, is the subclass's
// choice in AddToManager.
class Behaviour : public Component
{
    DECLARE_OBJECT_CLASS(Behaviour, Component)
public:
    explicit Behaviour(MemLabelId label) : Component(label) {}

    // Stored after the component's fields: "m_Enabled" (UInt8), then an align to 4. Data
    // without the field leaves the behaviour as it is.
    DECLARE_OBJECT_SERIALIZE()

    void AwakeFromLoad(int32_t mode) override;
    void Deactivate(int32_t mode) override;
    bool CanBeEnabled() const override { return true; }
    bool GetEnabled() const override { return m_Enabled != 0; }
    // An unchanged value does nothing; otherwise membership follows the game object's activity.
    void SetEnabled(bool enabled) override;
    // Registers exactly when active and enabled. The flag changes before the subclass call, so
    // a subclass re-entering sees the new state.
    void UpdateEnabledState(bool active);
    bool IsAddedToManager() const { return m_AddedToManagers != 0; }

    // Per-frame operations; called only by the behaviour managers.
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}

    // A behaviour destroyed while still registered leaves its managers first.
    void CleanupBeforeDestroy() override;

    static void InitializeClass();
    static void CleanupClass();

protected:
    // Join and leave the managers. Every class that runs per frame supplies both; the bare
    // defaults serve the classes that join no manager.
    virtual void AddToManager() {}
    virtual void RemoveFromManager() {}

private:
    bool IsGameObjectActive() const;

    uint8_t m_Enabled = 1;
    uint8_t m_AddedToManagers = 0;
};

void RegisterBehaviourType();
