/*
 * Turns constraint components into job records that can be evaluated without reading the component
 * again, and links components into the constraint manager's list. Building a record resets it,
 * reads the settings of the component's kind and then appends the sources that resolved to a
 * transform. Refreshing overwrites an existing record in place and falls back to a full build when
 * the number of kept sources has changed. Both paths share one convention: a record of kind 0 has
 * nothing to evaluate. The type records defined here are what the capture compares against to tell
 * the kinds apart.
 */
#include "Runtime/Animation/Constraints/ConstraintBehaviour.h"

#include "Runtime/Animation/Constraints/ConstraintCapture.h"
#include "Runtime/Animation/Constraints/ConstraintJob.h"
#include "Runtime/Animation/Constraints/ConstraintManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/Transform/Transform.h"

TypeRecord ConstraintBehaviour::s_TypeRecord {};
TypeRecord PositionConstraint::s_TypeRecord {};
TypeRecord RotationConstraint::s_TypeRecord {};
TypeRecord ScaleConstraint::s_TypeRecord {};
TypeRecord ParentConstraint::s_TypeRecord {};
TypeRecord AimConstraint::s_TypeRecord {};
TypeRecord LookAtConstraint::s_TypeRecord {};

void ConstraintBehaviour::AddToManager()
{
    ConstraintManager& manager = GetConstraintManager();
    manager.AddBehaviour(m_ManagerNode, 0);
    manager.ConstraintListChanged();
}

void ConstraintBehaviour::RemoveFromManager()
{
    // Unlinking comes first, so the list is already up to date when the manager hears of the
    // change. The manager may no longer exist at this point, hence the lookup that can return
    // null.
    m_ManagerNode.RemoveFromList();
    if (ConstraintManager* manager = GetConstraintManagerIfExists())
        manager->ConstraintListChanged();
}

void RegisterConstraintTypes()
{
    const PersistentTypeID kRunTimeOnly = -1;
    RegisterObjectClass<ConstraintBehaviour>({ "ConstraintBehaviour", "", "Animation", kRunTimeOnly, kAbstractClass });
    RegisterObjectClass<PositionConstraint>({ "PositionConstraint", "", "Animation", kRunTimeOnly, kConcreteClass });
    RegisterObjectClass<RotationConstraint>({ "RotationConstraint", "", "Animation", kRunTimeOnly, kConcreteClass });
    RegisterObjectClass<ScaleConstraint>({ "ScaleConstraint", "", "Animation", kRunTimeOnly, kConcreteClass });
    RegisterObjectClass<ParentConstraint>({ "ParentConstraint", "", "Animation", kRunTimeOnly, kConcreteClass });
    RegisterObjectClass<AimConstraint>({ "AimConstraint", "", "Animation", kRunTimeOnly, kConcreteClass });
    RegisterObjectClass<LookAtConstraint>({ "LookAtConstraint", "", "Animation", kRunTimeOnly, kConcreteClass });
}

namespace
{
using namespace ConstraintCapture;

const Vector3f kZero(0.0f, 0.0f, 0.0f);
// Neutral value for scales, as kZero is for translations and Euler angles.
const Vector3f kUnit(1.0f, 1.0f, 1.0f);

Float4 Load3(const Vector3f& v)
{
    return Float4 { v.x, v.y, v.z, 0.0f };
}

// Back to a default-made record's settings; the source lists keep their storage but are emptied.
void ResetConstraintJobRecord(ConstraintJobRecord& record)
{
    // CaptureKind relies on this: it recognizes a component of unknown kind by the value still
    // being 0 at its end.
    record.kind = 0;
    record.restT = kZero;
    record.restR = kZero;
    record.restS = kUnit;
    record.offsetT = kZero;
    record.offsetR = kZero;
    record.offsetS = kUnit;
    record.weight = 0.0f;
    record.axesT = 0;
    record.axesR = 0;
    record.axesS = 0;
    record.aimAxis = Float4 { 0.0f, 0.0f, 0.0f, 0.0f };
    record.upAxis = Float4 { 0.0f, 0.0f, 0.0f, 0.0f };
    record.upReferenceVector = Float4 { 0.0f, 0.0f, 0.0f, 0.0f };
    record.upReferenceObject = TransformAccess();
    record.upReferenceMode = kUpReferenceScene;
    record.sources.resize_uninitialized(0);
    record.sourceWeights.resize_uninitialized(0);
    record.sourceTranslationOffsets.resize_uninitialized(0);
    record.sourceRotationOffsets.resize_uninitialized(0);
    record.target = TransformAccess();
}

// Fills the kind-specific part of the record; false for a component of no known kind.
bool CaptureKind(ConstraintBehaviour& constraint, ConstraintJobRecord& record)
{
    // Decides which of the component's values count. A locked, active component in normal mode
    // uses its own axes and offsets; an unlocked one in normal mode keeps its rest value but gets
    // no offset and all three axes (mask 7).
    const CaptureMode capture(constraint);
    record.weight = capture.weight;
    if (constraint.IsDerivedFrom(&PositionConstraint::s_TypeRecord))
    {
        const PositionConstraint& position = static_cast<PositionConstraint&>(constraint);
        record.kind = kConstraintPosition;
        record.restT = capture.normal ? position.m_TranslationAtRest : kZero;
        record.offsetT = capture.offsets ? position.m_TranslationOffset : kZero;
        record.axesT = capture.Axes(position.GetAxesMask());
    }
    else if (constraint.IsDerivedFrom(&RotationConstraint::s_TypeRecord))
    {
        const RotationConstraint& rotation = static_cast<RotationConstraint&>(constraint);
        record.kind = kConstraintRotation;
        record.restR = capture.normal ? rotation.m_RotationAtRest : kZero;
        record.offsetR = capture.offsets ? rotation.m_RotationOffset : kZero;
        record.axesR = capture.Axes(rotation.GetAxesMask());
    }
    else if (constraint.IsDerivedFrom(&ScaleConstraint::s_TypeRecord))
    {
        const ScaleConstraint& scale = static_cast<ScaleConstraint&>(constraint);
        record.kind = kConstraintScale;
        record.restS = capture.normal ? scale.m_ScaleAtRest : kUnit;
        record.offsetS = capture.offsets ? scale.m_ScaleOffset : kUnit;
        record.axesS = capture.Axes(scale.GetAxesMask());
    }
    else if (constraint.IsDerivedFrom(&ParentConstraint::s_TypeRecord))
    {
        // The offsets of this kind belong to single sources, so they are not read here but in the
        // source loops of the callers.
        const ParentConstraint& parent = static_cast<ParentConstraint&>(constraint);
        record.kind = kConstraintParent;
        record.restT = capture.normal ? parent.m_TranslationAtRest : kZero;
        record.restR = capture.normal ? parent.m_RotationAtRest : kZero;
        // Both masks come from one flags field: m_AxisFlags 0x0A gives 2 here (translation y) and,
        // shifted down by 3, gives 1 for the rotation (x).
        record.axesT = capture.Axes(parent.GetAxesMask());
        record.axesR = capture.Axes(parent.GetAxesMask(true));
    }
    else if (constraint.IsDerivedFrom(&AimConstraint::s_TypeRecord))
    {
        const AimConstraint& aim = static_cast<AimConstraint&>(constraint);
        record.kind = kConstraintAim;
        record.restR = capture.normal ? aim.m_RotationAtRest : kZero;
        record.offsetR = capture.offsets ? aim.m_RotationOffset : kZero;
        record.axesR = capture.Axes(aim.GetAxesMask());
        record.aimAxis = Load3(aim.m_AimVector);
        record.upAxis = Load3(aim.m_UpVector);
        record.upReferenceVector = Load3(aim.m_WorldUpVector);
        record.upReferenceMode = aim.m_UpType;
        record.upReferenceObject = AccessOf(aim.m_WorldUpObject);
    }
    else if (constraint.IsDerivedFrom(&LookAtConstraint::s_TypeRecord))
    {
        const LookAtConstraint& lookAt = static_cast<LookAtConstraint&>(constraint);
        // Shares the aim kind, so one evaluation serves both components; the settings this
        // component lacks are filled with fixed values below.
        record.kind = kConstraintAim;
        // Unlike the other kinds, the rest rotation also needs the lock: an unlocked look-at
        // constraint rests at zero angles even in normal mode.
        record.restR = constraint.IsConstraintLocked() && capture.normal ? lookAt.m_RotationAtRest : kZero;
        record.offsetR = capture.offsets ? lookAt.m_RotationOffset : kZero;
        // Replaces the weight taken from the capture mode with the component's raw value, so it is
        // neither clamped to 0..1 nor forced to 1 by the evaluation mode.
        record.weight = constraint.GetConstraintWeight();
        record.axesR = kAllAxes;
        // The aim axis is fixed to local +z; there is no setting for it.
        record.aimAxis = Float4 { 0.0f, 0.0f, 1.0f, 0.0f };
        record.upAxis = Load3(lookAt.m_UpVector);
        record.upReferenceMode = lookAt.m_UseUpObject != 0 ? kUpReferenceTowardObject : kUpReferenceScene;
        record.upReferenceObject = AccessOf(lookAt.m_WorldUpObject);
    }
    return record.kind != 0;
}
}

void BuildConstraintJobRecord(ConstraintBehaviour& constraint, ConstraintJobRecord& record)
{
    const dynamic_array<ConstraintSource>& sources = constraint.GetConstraintSources();
    dynamic_array<Transform*> resolved(kMemTempAlloc);
    // The entries start uninitialized, so the loop has to fill every one, including those whose
    // source resolves to null.
    resolved.resize_uninitialized(sources.size());
    for (size_t j = 0; j < sources.size(); ++j)
        resolved[j] = sources[j].sourceTransform;
    BuildConstraintJobRecord(constraint, record, constraint.GetGameObject().QueryTransform(), resolved.data());
}

// sourceTransforms needs one entry per entry of the component's source list, in the same order;
// null marks a source to leave out.
void BuildConstraintJobRecord(ConstraintBehaviour& constraint, ConstraintJobRecord& record, Transform* target, Transform* const* sourceTransforms)
{
    ResetConstraintJobRecord(record);
    if (!CaptureKind(constraint, record))
        return;
    record.target = AccessOf(target);
    if (record.target.hierarchy == nullptr)
    {
        // A target outside any hierarchy cannot be written. Settings were already captured, so the
        // kind is cleared again to mark the record as empty.
        record.kind = 0;
        return;
    }
    const ParentConstraint* parent = record.kind == kConstraintParent ? static_cast<ParentConstraint*>(&constraint) : nullptr;
    const dynamic_array<ConstraintSource>& sources = constraint.GetConstraintSources();
    for (size_t j = 0; j < sources.size(); ++j)
    {
        Transform* transform = sourceTransforms[j];
        // Skipping closes the gap in the record: sources A, null, C become entries 0 and 1, while
        // the weight and offsets of C are still read from the component at index 2.
        if (transform == nullptr)
            continue;
        record.sources.push_back(transform->GetTransformAccess());
        record.sourceWeights.push_back(sources[j].weight);
        // Both offset lists must reach index j. With three translation offsets but two rotation
        // offsets, the third source gets zero for both.
        const bool hasOffsets = parent != nullptr && j < parent->m_TranslationOffsets.size() && j < parent->m_RotationOffsets.size();
        // One push to each of the four source lists per kept source keeps them equally long and
        // index-aligned, which the evaluation relies on.
        record.sourceTranslationOffsets.push_back(hasOffsets ? parent->m_TranslationOffsets[j] : kZero);
        record.sourceRotationOffsets.push_back(hasOffsets ? parent->m_RotationOffsets[j] : kZero);
    }
}

void RefreshConstraintJobRecord(ConstraintBehaviour& constraint, ConstraintJobRecord& record, Transform* target, Transform* const* sourceTransforms)
{
    // A record that was left empty has nothing to keep; the full capture is as cheap.
    if (record.kind == 0)
        return BuildConstraintJobRecord(constraint, record, target, sourceTransforms);
    // The kind follows from the component's type, so the settings of the other kinds are still
    // the neutral values the first capture left; only this kind's settings are read again.
    CaptureKind(constraint, record);
    record.target = AccessOf(target);
    // The target has left its hierarchy since the last capture; the full build ends with an empty
    // record of kind 0.
    if (record.target.hierarchy == nullptr)
        return BuildConstraintJobRecord(constraint, record, target, sourceTransforms);
    const ParentConstraint* parent = record.kind == kConstraintParent ? static_cast<ParentConstraint*>(&constraint) : nullptr;
    const dynamic_array<ConstraintSource>& sources = constraint.GetConstraintSources();
    // Counts the sources written so far and is also the index into the record's lists; j stays the
    // index into the component's lists.
    size_t kept = 0;
    for (size_t j = 0; j < sources.size(); ++j)
    {
        Transform* transform = sourceTransforms[j];
        if (transform == nullptr)
            continue;
        // More sources resolve now than the record has room for, so this stops before writing past
        // the end. The entries already overwritten do no harm, because the full build starts with
        // a reset.
        if (kept == record.sources.size())
            return BuildConstraintJobRecord(constraint, record, target, sourceTransforms);
        record.sources[kept] = transform->GetTransformAccess();
        record.sourceWeights[kept] = sources[j].weight;
        // For the other kinds the offsets are still the zeros stored by the first capture, so only
        // weights and transforms need rewriting.
        if (parent != nullptr)
        {
            const bool hasOffsets = j < parent->m_TranslationOffsets.size() && j < parent->m_RotationOffsets.size();
            record.sourceTranslationOffsets[kept] = hasOffsets ? parent->m_TranslationOffsets[j] : kZero;
            record.sourceRotationOffsets[kept] = hasOffsets ? parent->m_RotationOffsets[j] : kZero;
        }
        ++kept;
    }
    // Fewer sources resolved than before, for example one of three, which would leave stale
    // entries at the end of the lists.
    if (kept != record.sources.size())
        BuildConstraintJobRecord(constraint, record, target, sourceTransforms);
}
