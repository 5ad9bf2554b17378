#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/BaseBehaviourManager.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Vector3f.h"

class Transform;

// One transform a constraint follows, with its share.
struct ConstraintSource
{
    PPtr<Transform> sourceTransform;
    float weight = 1.0f;
};

// How a constraint is evaluated: normally, or from neutral rest values with every axis driven (1);
// 2 also forces the weight to 1, 3 also applies the offsets whether locked or not.
enum ConstraintEvaluationMode : int32_t
{
    kConstraintEvaluateNormal = 0,
    kConstraintEvaluateFromRest = 1,
    kConstraintEvaluateFullWeight = 2,
    kConstraintEvaluateWithOffsets = 3,
};

// Base of the components that drive their transform from weighted sources. While enabled and
// active they are in the constraint manager's lists, which evaluates them once a frame.
class ConstraintBehaviour : public Behaviour
{
    DECLARE_OBJECT_CLASS(ConstraintBehaviour, Behaviour)
    // Ahead of the settings, so that those the manager reads every frame sit next to the
    // subclasses' own fields.
    ListNode m_ManagerNode { this };

public:
    explicit ConstraintBehaviour(MemLabelId label) : Behaviour(label) {}

    // Final: no kind reads its settings differently, and the manager's per-frame capture calls
    // them for every constraint.
    virtual float GetConstraintWeight() const final { return m_Weight; }
    virtual bool IsConstraintActive() const final { return m_Active; }
    virtual bool IsConstraintLocked() const final { return m_IsLocked; }
    virtual dynamic_array<ConstraintSource>& GetConstraintSources() final { return m_Sources; }
    virtual int32_t GetEvaluationMode() const final { return m_EvaluationMode; }

    // Bit 0 x, 1 y, 2 z of the axes the constraint drives: of its first channel, or with second
    // set of the other channel of a constraint that drives two.
    int32_t GetAxesMask(bool second = false) const { return int32_t((second ? m_AxisFlags >> 3 : m_AxisFlags) & 7); }

    float m_Weight = 1.0f;
    bool m_Active = true;
    bool m_IsLocked = false;
    int32_t m_EvaluationMode = kConstraintEvaluateNormal;
    uint32_t m_AxisFlags = 0x3F;   // parent constraints: translation axes in bits 0-2, rotation in 3-5
    dynamic_array<ConstraintSource> m_Sources { kMemAnimation };

protected:
    void AddToManager() override;
    void RemoveFromManager() override;
};

class PositionConstraint : public ConstraintBehaviour
{
    DECLARE_OBJECT_CLASS(PositionConstraint, ConstraintBehaviour)
public:
    explicit PositionConstraint(MemLabelId label) : ConstraintBehaviour(label) {}
    // The offset follows the rest value: the capture reads the rest value with the next four bytes.
    Vector3f m_TranslationAtRest = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_TranslationOffset = Vector3f(0.0f, 0.0f, 0.0f);
};

class RotationConstraint : public ConstraintBehaviour
{
    DECLARE_OBJECT_CLASS(RotationConstraint, ConstraintBehaviour)
public:
    explicit RotationConstraint(MemLabelId label) : ConstraintBehaviour(label) {}
    Vector3f m_RotationAtRest = Vector3f(0.0f, 0.0f, 0.0f);   // Euler degrees
    Vector3f m_RotationOffset = Vector3f(0.0f, 0.0f, 0.0f);
};

class ScaleConstraint : public ConstraintBehaviour
{
    DECLARE_OBJECT_CLASS(ScaleConstraint, ConstraintBehaviour)
public:
    explicit ScaleConstraint(MemLabelId label) : ConstraintBehaviour(label) {}
    Vector3f m_ScaleAtRest = Vector3f(1.0f, 1.0f, 1.0f);
    Vector3f m_ScaleOffset = Vector3f(1.0f, 1.0f, 1.0f);
};

class ParentConstraint : public ConstraintBehaviour
{
    DECLARE_OBJECT_CLASS(ParentConstraint, ConstraintBehaviour)
public:
    explicit ParentConstraint(MemLabelId label) : ConstraintBehaviour(label) {}
    Vector3f m_TranslationAtRest = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_RotationAtRest = Vector3f(0.0f, 0.0f, 0.0f);
    // One entry per source, in source order; missing entries count as zero.
    dynamic_array<Vector3f> m_TranslationOffsets { kMemAnimation };
    dynamic_array<Vector3f> m_RotationOffsets { kMemAnimation };
};

class AimConstraint : public ConstraintBehaviour
{
    DECLARE_OBJECT_CLASS(AimConstraint, ConstraintBehaviour)
public:
    explicit AimConstraint(MemLabelId label) : ConstraintBehaviour(label) {}
    Vector3f m_RotationAtRest = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_RotationOffset = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_AimVector = Vector3f(0.0f, 0.0f, 1.0f);
    Vector3f m_UpVector = Vector3f(0.0f, 1.0f, 0.0f);
    Vector3f m_WorldUpVector = Vector3f(0.0f, 1.0f, 0.0f);
    PPtr<Transform> m_WorldUpObject;
    int32_t m_UpType = 0;   // UpReferenceMode
};

class LookAtConstraint : public ConstraintBehaviour
{
    DECLARE_OBJECT_CLASS(LookAtConstraint, ConstraintBehaviour)
public:
    explicit LookAtConstraint(MemLabelId label) : ConstraintBehaviour(label) {}
    Vector3f m_RotationAtRest = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_RotationOffset = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_UpVector = Vector3f(0.0f, 1.0f, 0.0f);
    uint8_t m_UseUpObject = 0;
    PPtr<Transform> m_WorldUpObject;
};

// Registers the base and the six kinds; run-time classes, never stored.
void RegisterConstraintTypes();
