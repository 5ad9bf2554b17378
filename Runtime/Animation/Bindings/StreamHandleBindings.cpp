/*
 * Gives stream handles a value slot and keeps scene handles tied to live objects. Added stream
 * entries mark a hidden clip for refilling; once the animator has bound that clip's curves with
 * its others, ResolveStreamHandles looks each entry up in the resulting bindings and stores its
 * index. Scene properties go through a cached float, read before the jobs and written back after
 * them if pending. Raw object pointers are kept valid by destroy listeners registered with this
 * object as user data, so those must be removed before it dies.
 */
#include "Runtime/Animation/Bindings/StreamHandleBindings.h"

#include "Runtime/Animation/Bindings/AnimationBindingRegistry.h"
#include "Runtime/Animation/Bindings/ControllerBindingSet.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Director/AnimationPlayable.h"
#include "Runtime/Animation/Pose/AvatarConstant.h"
#include "Runtime/Animation/Pose/AvatarEvaluation.h"
#include "Runtime/BaseClasses/Registration/TypeRegistry.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr int32_t kAwakeFromCreation = 4;
constexpr uint32_t kBindingClipHideFlags = 61;

// These values are compared with the attribute of transform bindings, so they cannot be renumbered
// alone.
enum StreamChannel : uint32_t
{
    kStreamPosition = 1,
    kStreamRotation = 2,
    kStreamScale = 3,
    kStreamEuler = 4,
};

void WarnUnresolved(const StreamBindingEntry& entry, const char* reason)
{
    // The reason follows the quoted path directly, so callers begin it with a space.
    LogFormatted(kLogModeScriptingWarning, 0, __LINE__, "Could not resolve '%s'%s", entry.path.c_str(), reason);
}

// The position of the first binding with the entry's path and attribute, or -1.
int32_t FindProperty(const GenericBinding* bindings, uint64_t count, const GenericBinding& wanted)
{
    // A null array counts as empty and gives -1, the same as no match.
    for (uint64_t i = 0; bindings != nullptr && i < count; ++i)
    {
        if (bindings[i].path == wanted.path && bindings[i].attribute == wanted.attribute)
            return int32_t(i);
    }
    return -1;
}

AnimationCurveVec3 TwoKeys(const Vector3f& first, const Vector3f& second)
{
    AnimationCurveVec3 curve;
    curve.AddKey(KeyframeTpl<Vector3f>(0.0f, first));
    curve.AddKey(KeyframeTpl<Vector3f>(1.0f, second));
    return curve;
}

InstanceID LiveScriptOf(const GenericBinding& binding)
{
    // Gives 0 when the script object no longer exists or the id now belongs to something other
    // than a MonoScript.
    Object* script = Object::IDToPointer(binding.script.GetInstanceID());
    return script != nullptr && script->IsDerivedFrom(&MonoScript::s_TypeRecord) ? script->GetInstanceID() : 0;
}
}

StreamHandleBindings::~StreamHandleBindings()
{
    Teardown();
}

// Forgets the handles without removing listeners or destroying the clip, so call it before adding
// any handle or after Teardown.
void StreamHandleBindings::Init()
{
    m_StreamEntries.clear();
    m_SceneTransforms.clear();
    m_SceneProperties.clear();
    m_BindingClip = nullptr;
    m_ClipDirty = false;
}

void StreamHandleBindings::Teardown()
{
    if (m_BindingClip != nullptr)
        Object::DestroySingleObject(m_BindingClip);
    m_BindingClip = nullptr;
    // Must run before the lists are cleared: they are the only record of which objects carry a
    // listener.
    RemoveHandleListeners();
    // Without listeners the entries could outlive their objects.
    m_SceneTransforms.clear();
    m_SceneProperties.clear();
}

void StreamHandleBindings::AddStreamEntry(const GenericBinding& binding, const core::string& path, const core::string& property, int32_t boundType)
{
    StreamBindingEntry entry;
    entry.binding = binding;
    entry.path = path;
    entry.property = property;
    entry.boundType = boundType;
    m_StreamEntries.push_back(entry);
    // Only marks the clip, so adding many entries in a row costs a single refill at the next
    // GetBindingClip.
    m_ClipDirty = true;
}

void StreamHandleBindings::AddSceneTransform(Transform& transform)
{
    m_SceneTransforms.push_back(SceneTransformEntry { &transform, transform.GetTransformAccess() });
    // A transform may appear in several entries of both scene lists, but one listener serves them
    // all.
    if (!transform.HasEvent(OnSceneTransformDestroyed, this))
        transform.AddEvent(OnSceneTransformDestroyed, this);
}

void StreamHandleBindings::AddSceneProperty(const GenericBinding& binding, Transform& targetTransform)
{
    ScenePropertyEntry entry;
    // Only the target is recorded here; RefreshSceneHandles finds the live object and property
    // behind it.
    entry.binding = binding;
    entry.targetTransform = &targetTransform;
    m_SceneProperties.push_back(entry);
    if (!targetTransform.HasEvent(OnSceneTransformDestroyed, this))
        targetTransform.AddEvent(OnSceneTransformDestroyed, this);
}

AnimationClip* StreamHandleBindings::GetBindingClip()
{
    RebuildBindingClip();
    return m_BindingClip;
}

void StreamHandleBindings::ResolveStreamHandles(const EvaluationContext& context)
{
    for (StreamBindingEntry& entry : m_StreamEntries)
    {
        // Indices from the previous bindings mean nothing in the new ones, so an entry that fails
        // to resolve must end up at -1 and not keep its old number.
        entry.valueIndex = -1;
        entry.skeletonNode = -1;
        ResolveStreamEntry(entry, context);
    }
    RefreshSceneHandles();
}

void StreamHandleBindings::ResolveStreamEntry(StreamBindingEntry& entry, const EvaluationContext& context)
{
    if (IsTransformBinding(entry.binding))
    {
        const AvatarConstant* avatar = context.m_Avatar;
        if (avatar == nullptr || avatar->m_AvatarSkeleton.IsNull())
        {
            WarnUnresolved(entry, " because the avatar is invalid. Please assign a valid Avatar or create one with AvatarBuilder.");
            return;
        }
        // The node is stored even if no value slot is found below, so the entry can have a
        // skeleton node while valueIndex is still -1.
        entry.skeletonNode = SkeletonFindNode(*avatar->m_AvatarSkeleton, entry.binding.path);
        if (entry.skeletonNode == -1)
        {
            WarnUnresolved(entry, " because it is not a child Transform in the Animator hierarchy.");
            return;
        }
        // The slot table is indexed by skeleton node; without a table, or with a node beyond its
        // end, the entry stays unresolved without a warning.
        if (context.m_TransformSlots == nullptr || uint32_t(entry.skeletonNode) >= context.m_TransformSlotCount)
            return;
        const SkeletonValueIndex& slots = context.m_TransformSlots[entry.skeletonNode];
        switch (entry.binding.attribute)
        {
            case kStreamPosition: entry.valueIndex = slots.m_Position; break;
            case kStreamRotation:
            // Euler handles have no slot of their own and share the rotation's: attributes 2 and 4
            // on one node give the same index.
            case kStreamEuler: entry.valueIndex = slots.m_Rotation; break;
            case kStreamScale: entry.valueIndex = slots.m_Scale; break;
            default: LogFormatted(kLogModeScriptingWarning, 0, __LINE__, "Could not resolve '%s' for property %s", entry.path.c_str(), entry.property.c_str()); break;
        }
        return;
    }
    const ControllerBindingSet* set = context.m_BindingSet;
    // Without a binding set, generic entries stay at -1 and no warning is logged.
    if (set == nullptr)
        return;
    // The index counts within the list chosen here, so it has meaning only together with the bound
    // type: index 0 in the float list and index 0 in the int list are different values. Bools,
    // active states and plain ints are looked up among the floats; only script enums use the int
    // list.
    switch (entry.boundType)
    {
        case kBoundFloat:
        case kBoundBool:
        case kBoundGameObjectActive:
        case kBoundInt:
            entry.valueIndex = FindProperty(set->floatBindings, set->floatBindingCount, entry.binding);
            break;
        case kBoundScriptEnumInt:
            entry.valueIndex = FindProperty(set->intBindings, set->intBindingCount, entry.binding);
            break;
        case kBoundScriptObjectReference:
            entry.valueIndex = FindProperty(set->pptrBindings, set->pptrBindingCount, entry.binding);
            break;
        default:
            break;
    }
}

void StreamHandleBindings::RefreshSceneHandles()
{
    RefreshSceneTransforms();
    for (ScenePropertyEntry& entry : m_SceneProperties)
    {
        if (entry.targetTransform != nullptr)
        {
            // Cleared first so that nothing of the previous binding remains if the property cannot
            // be found this time.
            entry.bound = BoundValue();
            BindGeneric(entry.binding, *entry.targetTransform, entry.bound);
        }
        Object* target = entry.bound.targetObject;
        // Several properties can lead to the same object, which needs one listener only. It clears
        // the bound value before the object goes, so later reads and writes do not reach it.
        if (target != nullptr && !target->HasEvent(OnBoundObjectDestroyed, this))
            target->AddEvent(OnBoundObjectDestroyed, this);
    }
}

void StreamHandleBindings::ReadScenePropertyValues()
{
    for (ScenePropertyEntry& entry : m_SceneProperties)
    {
        // Overwrites the cached value even while a write is pending, so WriteSceneHandles has to
        // run before the next read or the job's value is lost. Entries with a bound type below
        // kBoundFloat keep their old cached value.
        if (uint32_t(entry.bound.boundType) >= uint32_t(kBoundFloat))
            entry.cachedValue = GetBoundFloat(entry.bound);
    }
}

void StreamHandleBindings::RefreshSceneTransformAccesses()
{
    for (SceneTransformEntry& entry : m_SceneTransforms)
    {
        if (entry.transform != nullptr)
            entry.access = entry.transform->GetTransformAccess();
    }
}

void StreamHandleBindings::WriteSceneHandleValues()
{
    for (ScenePropertyEntry& entry : m_SceneProperties)
    {
        // An entry no job has written is left alone, so its cached copy cannot undo a change made
        // to the property since it was read.
        if (uint32_t(entry.bound.boundType) < uint32_t(kBoundFloat) || !entry.pending)
            continue;
        SetBoundFloat(entry.bound, entry.cachedValue);
        // Each job write is applied once; without this the same value would be written again after
        // every evaluation.
        entry.pending = false;
    }
    for (SceneTransformEntry& entry : m_SceneTransforms)
    {
        if (entry.transform != nullptr)
            entry.transform->GetRoot().QueueHierarchyChanges();
    }
}

void StreamHandleBindings::RebuildBindingClip()
{
    if (m_StreamEntries.empty() || !m_ClipDirty)
        return;
    if (m_BindingClip == nullptr)
    {
        Object* clip = Object::Produce(&AnimationClip::s_TypeRecord, &AnimationClip::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault);
        if (clip == nullptr)
            return;
        clip->Reset();
        clip->AwakeFromLoad(kAwakeFromCreation);
        clip->SetHideFlags(kBindingClipHideFlags);
        // The clip is kept and refilled by later rebuilds; Teardown destroys it.
        m_BindingClip = static_cast<AnimationClip*>(clip);
    }
    FillBindingClip();
    m_ClipDirty = false;
}

// The curves only make the animator's binding build give each handled property a value slot;
// their values are never played.
void StreamHandleBindings::FillBindingClip()
{
    AnimationClip& clip = *m_BindingClip;
    // All entries are added again below, so curves from an earlier fill would otherwise pile up.
    clip.ClearCurves();
    for (const StreamBindingEntry& entry : m_StreamEntries)
    {
        if (IsTransformBinding(entry.binding))
        {
            if (entry.binding.attribute == kStreamPosition)
                clip.AddPositionCurve(TwoKeys(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), entry.path);
            else if (entry.binding.attribute == kStreamScale)
                clip.AddScaleCurve(TwoKeys(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), entry.path);
            else if (entry.binding.attribute == kStreamRotation)
            {
                AnimationCurveQuat curve;
                curve.AddKey(KeyframeTpl<Quaternionf>(0.0f, Quaternionf(0, 0, 0, 1)));
                curve.AddKey(KeyframeTpl<Quaternionf>(1.0f, Quaternionf(1, 1, 1, 1)));
                clip.AddRotationCurve(curve, entry.path);
            }
            // Transform entries are finished here; their boundType is not used to choose a curve.
            continue;
        }
        switch (entry.boundType)
        {
            case kBoundFloat:
            case kBoundBool:
            case kBoundGameObjectActive:
            case kBoundInt:
            case kBoundScriptEnumInt:
            {
                // Bools, ints and enums also claim their slot through a float curve; the type and
                // script passed along tell the properties apart.
                AnimationCurve curve;
                curve.AddKey(Keyframe(0.0f, 0.0f));
                curve.AddKey(Keyframe(1.0f, 1.0f));
                clip.AddFloatCurve(curve, entry.path, FindTypeByPersistentID(entry.binding.typeID), entry.property, LiveScriptOf(entry.binding));
                break;
            }
            default:
                break;
        }
    }
    // Runs once after all curves are in, dropping the result of an earlier fill before building
    // from the new curves.
    clip.DropMuscleClip();
    clip.BuildMuscleClip();
}

void StreamHandleBindings::OnBoundObjectDestroyed(void* userData, Object* object, int32_t kind)
{
    // Other events on the object leave the handle as it is.
    if (kind != kObjectEventWillDestroy)
        return;
    StreamHandleBindings& bindings = *static_cast<StreamHandleBindings*>(userData);
    for (ScenePropertyEntry& entry : bindings.m_SceneProperties)
    {
        if (entry.bound.targetObject == object)
            entry.bound = BoundValue();
    }
}

void StreamHandleBindings::OnSceneTransformDestroyed(void* userData, Object* object, int32_t kind)
{
    if (kind != kObjectEventWillDestroy)
        return;
    StreamHandleBindings& bindings = *static_cast<StreamHandleBindings*>(userData);
    // Both lists share this one listener, so both must be searched for the transform.
    for (SceneTransformEntry& entry : bindings.m_SceneTransforms)
    {
        if (entry.transform == object)
            entry = SceneTransformEntry();
    }
    for (ScenePropertyEntry& entry : bindings.m_SceneProperties)
    {
        if (entry.targetTransform == object)
            entry.targetTransform = nullptr;
    }
}

void StreamHandleBindings::RemoveHandleListeners()
{
    for (SceneTransformEntry& entry : m_SceneTransforms)
    {
        // Pointers already cleared by the destroy callbacks are skipped, as those objects are
        // gone.
        if (entry.transform != nullptr)
            entry.transform->RemoveEvent(OnSceneTransformDestroyed, this);
    }
    for (ScenePropertyEntry& entry : m_SceneProperties)
    {
        if (entry.targetTransform != nullptr)
            entry.targetTransform->RemoveEvent(OnSceneTransformDestroyed, this);
        // The bound object can differ from the target transform and carries a different callback,
        // so it is removed separately.
        if (entry.bound.targetObject != nullptr)
            entry.bound.targetObject->RemoveEvent(OnBoundObjectDestroyed, this);
    }
}
