/*
 * Keeps a derived rectangle and the local x and y in step with five stored layout values, and
 * turns outside writes of the local position back into the anchored position. A value setter first
 * folds in such writes, stores its value and runs UpdateRectTransform, which recomputes the rect,
 * descends into RectTransform children and then notifies the game object. The class's own layout
 * writes leave out its change system, so they are not mistaken for outside ones. s_UpdateDepth is
 * shared by all instances and switches the folding off in nested calls. Change tracking works only
 * once InitializeClass has registered the systems.
 */
#include "Runtime/Transform/RectTransform.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Runtime/Animation/Bindings/GenericBinding.h"
#include "Runtime/Animation/Bindings/GenericPropertyBinding.h"
#include "Runtime/Animation/IAnimation.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/BaseClasses/Messaging/MessageHandler.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/Graphics/Sprites/SpriteFrame.h"
#include "Runtime/Graphics/Sprites/SpriteRenderer.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/SerializedData/TypeTrees/RenamedFieldTable.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

TypeRecord UI::RectTransform::s_TypeRecord {};

using UI::RectTransform;

namespace
{
constexpr int32_t kFlowStyleMetaFlag = 0x200000;
constexpr int64_t kMaxUnitsInLastPlace = 10;

// Both handles stay -1 until InitializeClass runs. Code that uses s_ChangeSystem tests for a
// negative value first, because it also serves as a shift count.
TransformChangeSystemHandle s_ChangeSystem = -1;
TransformHierarchySystemHandle s_ParentHierarchySystem = -1;
// Owned by this class: InitializeClass creates it when an animation module is present, and
// CleanupClass deletes it.
IAnimationBinding* s_AnimationBinding = nullptr;

// Raised by every public RectTransform operation, so that nested ones (from messages sent during
// an update, or a rect read while updating) skip the change synchronisation.
int32_t s_UpdateDepth = 0;

// Ties the depth to a block so that early returns restore it too. It is not copyable, because a
// copy would lower the counter a second time without having raised it.
struct UpdateScope
{
    UpdateScope() { ++s_UpdateDepth; }
    ~UpdateScope() { --s_UpdateDepth; }
    UpdateScope(const UpdateScope&) = delete;
    UpdateScope& operator=(const UpdateScope&) = delete;
};

// The mask bit of this class's change system, for example 8 for handle 3. Without a registered
// system it is 0, which excludes no system when passed to a position write.
uint64_t ChangeSystemBit()
{
    return s_ChangeSystem >= 0 ? uint64_t(1) << s_ChangeSystem : 0;
}

// Also accepts classes derived from RectTransform. A null pointer and a plain Transform both give
// null, so callers need a single test for "takes no part in the layout".
RectTransform* AsRectTransform(Transform* transform)
{
    if (transform == nullptr || !transform->IsDerivedFrom(&RectTransform::s_TypeRecord))
        return nullptr;
    return static_cast<RectTransform*>(transform);
}

Vector2f Scale(const Vector2f& a, const Vector2f& b)
{
    return Vector2f(a.x * b.x, a.y * b.y);
}

bool ApproximatelyEqualFloat(float a, float b)
{
    int32_t bitsA;
    int32_t bitsB;
    memcpy(&bitsA, &a, sizeof(a));
    memcpy(&bitsB, &b, sizeof(b));
    if ((bitsA < 0) != (bitsB < 0))
        return a == b;
    // With equal signs the difference of the patterns is the difference of the magnitudes.
    return std::llabs(int64_t(bitsA) - int64_t(bitsB)) <= kMaxUnitsInLastPlace;
}

// Exact on purpose, unlike ApproximatelyEqual: a difference in the last bit still counts as a
// changed rect and is passed on to the children. A rect holding a NaN never equals itself, so it
// counts as changed on each update.
bool SameRect(const Rectf& a, const Rectf& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Animated properties: the local z and one component of a vector property each.

enum RectProperty
{
    kPropertyAnchoredPosition,
    kPropertyAnchorMin,
    kPropertyAnchorMax,
    kPropertySizeDelta,
    kPropertyPivot,
};

// Goes through the public getters, so reading the anchored position first folds in pending outside
// writes of the local position.
Vector2f ReadProperty(RectTransform& rect, RectProperty property)
{
    switch (property)
    {
        case kPropertyAnchoredPosition: return rect.GetAnchoredPosition();
        case kPropertyAnchorMin: return rect.GetAnchorMin();
        case kPropertyAnchorMax: return rect.GetAnchorMax();
        case kPropertySizeDelta: return rect.GetSizeDelta();
        case kPropertyPivot: return rect.GetPivot();
    }
    return Vector2f::zero;
}

// Uses the public setters, so an animated value gets the same tolerance test, rect update and
// messages as one set from code.
void WriteProperty(RectTransform& rect, RectProperty property, const Vector2f& value)
{
    switch (property)
    {
        case kPropertyAnchoredPosition: rect.SetAnchoredPosition(value); return;
        case kPropertyAnchorMin: rect.SetAnchorMin(value); return;
        case kPropertyAnchorMax: rect.SetAnchorMax(value); return;
        case kPropertySizeDelta: rect.SetSizeDelta(value); return;
        case kPropertyPivot: rect.SetPivot(value); return;
    }
}

// The property and component are template arguments, so each table row gets a plain function
// pointer that carries no state.
template<RectProperty Property, int Component>
float GetAnimatedComponent(Object& target, const BoundValue&)
{
    return ReadProperty(static_cast<RectTransform&>(target), Property)[Component];
}

template<RectProperty Property, int Component>
void SetAnimatedComponent(Object& target, const BoundValue&, float value)
{
    // A curve drives one component, but the setters take the whole vector. The current vector is
    // read first so that the other component keeps its value: writing x = 5 over (1, 2) stores (5,
    // 2).
    RectTransform& rect = static_cast<RectTransform&>(target);
    Vector2f current = ReadProperty(rect, Property);
    current[Component] = value;
    WriteProperty(rect, Property, current);
}

float GetAnimatedLocalZ(Object& target, const BoundValue&)
{
    return static_cast<RectTransform&>(target).GetLocalPosition().z;
}

void SetAnimatedLocalZ(Object& target, const BoundValue&, float value)
{
    static_cast<RectTransform&>(target).SetLocalPositionZAnimated(value);
}

struct AnimatedProperty
{
    const char* path;
    GenericPropertyGetter getter;
    GenericPropertySetter setter;
};

// The paths are the keys under which curves find a property, so they must stay spelled as they
// are. Apart from the local z they use the field names that Transfer writes.
const AnimatedProperty kAnimatedProperties[] = {
    { "m_LocalPosition.z", GetAnimatedLocalZ, SetAnimatedLocalZ },
    { "m_AnchoredPosition.x", GetAnimatedComponent<kPropertyAnchoredPosition, 0>, SetAnimatedComponent<kPropertyAnchoredPosition, 0> },
    { "m_AnchoredPosition.y", GetAnimatedComponent<kPropertyAnchoredPosition, 1>, SetAnimatedComponent<kPropertyAnchoredPosition, 1> },
    { "m_AnchorMin.x", GetAnimatedComponent<kPropertyAnchorMin, 0>, SetAnimatedComponent<kPropertyAnchorMin, 0> },
    { "m_AnchorMin.y", GetAnimatedComponent<kPropertyAnchorMin, 1>, SetAnimatedComponent<kPropertyAnchorMin, 1> },
    { "m_AnchorMax.x", GetAnimatedComponent<kPropertyAnchorMax, 0>, SetAnimatedComponent<kPropertyAnchorMax, 0> },
    { "m_AnchorMax.y", GetAnimatedComponent<kPropertyAnchorMax, 1>, SetAnimatedComponent<kPropertyAnchorMax, 1> },
    { "m_SizeDelta.x", GetAnimatedComponent<kPropertySizeDelta, 0>, SetAnimatedComponent<kPropertySizeDelta, 0> },
    { "m_SizeDelta.y", GetAnimatedComponent<kPropertySizeDelta, 1>, SetAnimatedComponent<kPropertySizeDelta, 1> },
    { "m_Pivot.x", GetAnimatedComponent<kPropertyPivot, 0>, SetAnimatedComponent<kPropertyPivot, 0> },
    { "m_Pivot.y", GetAnimatedComponent<kPropertyPivot, 1>, SetAnimatedComponent<kPropertyPivot, 1> },
};

// The binding registered with the animation module: the generic table, with object references
// not animatable.
class RectTransformPropertyBinding : public IAnimationBinding
{
public:
    RectTransformPropertyBinding()
    {
        for (const AnimatedProperty& property : kAnimatedProperties)
            m_Properties.RegisterProperty(property.path, &PlainTypes::Float, property.getter, property.setter);
    }

    float GetFloatValue(const BoundValue& bound) const override { return m_Properties.GetFloatValue(bound); }
    void SetFloatValue(const BoundValue& bound, float value) const override { m_Properties.SetFloatValue(bound, value); }
    // The properties are all floats, so a write of an object reference is dropped.
    void SetPPtrValue(const BoundValue&, InstanceID) const override {}
    InstanceID GetPPtrValue(const BoundValue& bound) const override { return m_Properties.GetPPtrValue(bound); }
    bool GenerateBinding(const char* attribute, bool isPPtrCurve, GenericBinding& binding) const override
    {
        return m_Properties.GenerateBinding(attribute, isPPtrCurve, binding);
    }
    const TypeRecord* BindValue(Object& target, const GenericBinding& binding, BoundValue& bound) const override
    {
        return m_Properties.BindValue(target, binding, bound);
    }

private:
    GenericPropertyBinding m_Properties;
};

// Runs ahead of a parent change, while the old parent's rect is still the reference. An outside
// write folded in later would be measured against the new parent's anchors and give a different
// anchored position.
void OnBeforeParentChanged(void*, int32_t, MessageData&)
{
    RectTransform::ProcessPendingPositionChanges();
}
}

// With both anchors at the same point the parent's size adds nothing, so these defaults give the
// rect (-50, -50, 100, 100) under any finite parent rect. m_Rect itself stays zero until the first
// update, which the initially set dirty flag asks for.
RectTransform::RectTransform(MemLabelId label)
    : Transform(label)
    , m_Rect(0.0f, 0.0f, 0.0f, 0.0f)
    , m_AnchorMin(0.5f, 0.5f)
    , m_AnchorMax(0.5f, 0.5f)
    , m_AnchoredPosition(0.0f, 0.0f)
    , m_SizeDelta(100.0f, 100.0f)
    , m_Pivot(0.5f, 0.5f)
{
}

bool RectTransform::ApproximatelyEqual(const Vector2f& a, const Vector2f& b)
{
    return ApproximatelyEqualFloat(a.x, b.x) && ApproximatelyEqualFloat(a.y, b.y);
}

// ---------------------------------------------------------------------------------------------
// Geometry

Rectf RectTransform::GetParentRect()
{
    // A dirty parent is recomputed first, and its UpdateRect comes back here for its own parent,
    // so the call climbs until it meets a clean rect or a father that is not a RectTransform.
    RectTransform* parent = AsRectTransform(m_Father);
    if (parent == nullptr)
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    if (parent->m_DirtyFlag)
        parent->UpdateRect();
    return parent->m_Rect;
}

// Turns the anchor fractions into points in the parent's space. For a parent rect (-100, -50, 200,
// 100), anchors (0.25, 0.25) and (0.75, 0.75) become (-50, -25) and (50, 25). With an empty parent
// rect both points are the origin.
void RectTransform::GetAnchorPoints(Vector2f& anchorMin, Vector2f& anchorMax)
{
    const Rectf parent = GetParentRect();
    const Vector2f origin(parent.x, parent.y);
    const Vector2f size(parent.width, parent.height);
    anchorMin = origin + Scale(size, m_AnchorMin);
    anchorMax = origin + Scale(size, m_AnchorMax);
}

Vector2f RectTransform::GetPivotPosition(const Vector2f& anchorMin, const Vector2f& anchorMax) const
{
    return anchorMin + m_AnchoredPosition + Scale(anchorMax - anchorMin, m_Pivot);
}

void RectTransform::WritePivotPosition(const Vector3f& localPosition, const Vector2f& pivotPosition)
{
    // Excluding the rect system keeps this write from reading as a foreign change.
    SetLocalPositionExcludingSystems(Vector3f(pivotPosition.x, pivotPosition.y, localPosition.z), ChangeSystemBit());
    QueueHierarchyChanges();
}

// Brings the local position and m_Rect in line with the stored values, without touching children
// or sending messages. The result tells the two effects apart: a new anchored position alone moves
// the transform but leaves the rect as it was.
uint32_t RectTransform::UpdateRect()
{
    uint32_t result = 0;
    Vector2f anchorMin;
    Vector2f anchorMax;
    GetAnchorPoints(anchorMin, anchorMax);
    const Vector2f pivotPosition = GetPivotPosition(anchorMin, anchorMax);
    const Vector3f localPosition = GetLocalPosition();
    // Compared first so that a transform already in place is not written and not queued as
    // changed.
    if (localPosition.x != pivotPosition.x || localPosition.y != pivotPosition.y)
    {
        WritePivotPosition(localPosition, pivotPosition);
        result |= kLocalPositionWritten;
    }

    // The size delta is added to the anchor distance: anchors 100 apart with a delta of 20 give a
    // width of 120, and with pivot 0.25 the rect starts at x = -30. A delta below minus the
    // distance gives a negative width.
    const float width = (anchorMax.x - anchorMin.x) + m_SizeDelta.x;
    const float height = (anchorMax.y - anchorMin.y) + m_SizeDelta.y;
    const Rectf rect(-width * m_Pivot.x, -height * m_Pivot.y, width, height);
    if (!SameRect(rect, m_Rect))
    {
        m_Rect = rect;
        result |= kRectChanged;
    }
    m_DirtyFlag = 0;
    return result;
}

void RectTransform::UpdateRectTransform(bool sendMessage, const Rectf* explicitRect)
{
    if (explicitRect != nullptr)
    {
        // An explicit rect replaces the stored one as it is. The local position, the size delta
        // and the dirty flag are not touched, so a later UpdateRect works the rect out from the
        // stored values again.
        if (SameRect(*explicitRect, m_Rect))
            return;
        m_Rect = *explicitRect;
    }
    else if ((UpdateRect() & kRectChanged) == 0)
    {
        // The children's layout depends on this object only through its rect, so an unchanged rect
        // ends the descent here. This also means that moving the anchored position alone sends no
        // dimension message.
        return;
    }

    // Re-read the count on every step: receivers of the message may change the children.
    for (size_t index = 0; index < m_Children.size(); ++index)
    {
        if (RectTransform* child = AsRectTransform(m_Children[index]))
            child->UpdateRectTransform(sendMessage, nullptr);
    }
    if (!sendMessage)
        return;
    if (GameObject* gameObject = GetGameObjectPtr())
    {
        MessageData data;
        gameObject->SendMessageAny(kRectTransformDimensionsChange, data);
    }
}

// ---------------------------------------------------------------------------------------------
// Reads and writes

Rectf RectTransform::GetRect()
{
    // The scope must open before the call below, which treats a depth of 1 as the outermost
    // operation. Passing false keeps a read from sending dimension messages.
    UpdateScope scope;
    UpdateIfTransformChanged(false);
    if (m_DirtyFlag)
        UpdateRectTransform(false);
    return m_Rect;
}

Vector2f RectTransform::GetAnchoredPosition()
{
    UpdateScope scope;
    UpdateIfTransformChanged(false);
    return m_AnchoredPosition;
}

// Outside writes are folded in before the comparison. Otherwise UpdateRectTransform would
// overwrite the moved local position with one worked out from a stale anchored position. The field
// is a reference to a member, so the comparison sees the value that the folding may just have
// stored.
void RectTransform::SetValue(Vector2f& field, const Vector2f& value)
{
    UpdateScope scope;
    UpdateIfTransformChanged(true);
    if (ApproximatelyEqual(field, value))
        return;
    field = value;
    UpdateRectTransform(true);
}

void RectTransform::SetAnchorMin(const Vector2f& value) { SetValue(m_AnchorMin, value); }
void RectTransform::SetAnchorMax(const Vector2f& value) { SetValue(m_AnchorMax, value); }
void RectTransform::SetAnchoredPosition(const Vector2f& value) { SetValue(m_AnchoredPosition, value); }
void RectTransform::SetSizeDelta(const Vector2f& value) { SetValue(m_SizeDelta, value); }
void RectTransform::SetPivot(const Vector2f& value) { SetValue(m_Pivot, value); }

void RectTransform::SetLocalPositionZAnimated(float z)
{
    // The z takes no part in the rect, so it is written directly and not through SetValue. Mode 16
    // has none of the quiet bits of AwakeFromLoad, so the rect update may send messages and the
    // driven properties are reapplied. An equal z skips all of that.
    const Vector3f position = GetLocalPosition();
    if (position.z == z)
        return;
    SetLocalPositionInternal(Vector3f(position.x, position.y, z), 0);
    AwakeFromLoad(16);
}

// ---------------------------------------------------------------------------------------------
// Foreign position changes

void RectTransform::UpdateIfTransformChanged(bool sendMessage)
{
    // Callers raise the depth before they call, so 1 is the outermost operation and anything above
    // it is nested. Folding in the middle of an update could take a half-updated position for an
    // outside write.
    if (s_UpdateDepth > 1 || s_ChangeSystem < 0 || m_TransformData.hierarchy == nullptr)
        return;
    // The access waits for the hierarchy's jobs, the dispatchers that set the masks among them:
    // their writes are seen here, and no job touches the masks while they are walked.
    TransformHierarchy& h = *GetTransformAccess().hierarchy;
    const uint64_t bit = ChangeSystemBit();

    // The highest ancestor of an unbroken chain of changed parents.
    int32_t top = static_cast<int32_t>(m_TransformData.index);
    for (int32_t parent = h.parentIndices[top]; parent >= 0 && (h.hasChangedMask[parent] & bit) != 0; parent = h.parentIndices[parent])
        top = parent;

    // Collected first: synchronising writes positions and may send messages.
    dynamic_array<RectTransform*> changed(kMemTempAlloc);
    // Follows the hierarchy's order from the top slot, which itself counts as the first of the
    // deepChildCount visits.
    int32_t slot = top;
    for (uint32_t visited = 0; visited < h.deepChildCount[top] && slot >= 0; ++visited, slot = h.nextIndices[slot])
    {
        if ((h.hasChangedMask[slot] & bit) == 0)
            continue;
        // Cleared before the folding, so that the next operation does not take up the same change
        // again. Slots of plain transforms are cleared too, although there is nothing to fold for
        // them.
        h.hasChangedMask[slot] &= ~bit;
        if (RectTransform* rect = AsRectTransform(h.transforms[slot]))
            changed.push_back(rect);
    }

    for (RectTransform* rect : changed)
        rect->SyncAnchoredPositionFromLocalPosition(sendMessage);
    QueueHierarchyChanges();
}

// Works the anchored position out from the local one, the reverse of UpdateRect. With apply set it
// goes through the setter, which updates and may notify. Without it the value is only stored,
// which is enough because the local position already holds the result and the rect does not depend
// on it.
void RectTransform::SyncAnchoredPositionFromLocalPosition(bool apply)
{
    Vector3f localPosition = GetLocalPosition();
    Vector2f anchorMin;
    Vector2f anchorMax;
    GetAnchorPoints(anchorMin, anchorMax);
    // During the update of an awake the stored values win over the local position. The local
    // position is rewritten from them first, so the calculation below gives the stored anchored
    // position back.
    if (m_SyncFlag)
    {
        const Vector2f pivotPosition = GetPivotPosition(anchorMin, anchorMax);
        WritePivotPosition(localPosition, pivotPosition);
        m_SyncFlag = 0;
        localPosition = Vector3f(pivotPosition.x, pivotPosition.y, localPosition.z);
    }
    // With anchor points at x = -100 and 100 and pivot 0.5 the reference point is 0, so a local x
    // of 30 gives an anchored x of 30.
    const Vector2f anchored = Vector2f(localPosition.x, localPosition.y) - (anchorMin + Scale(anchorMax - anchorMin, m_Pivot));
    if (apply)
        SetAnchoredPosition(anchored);
    else
        m_AnchoredPosition = anchored;
}

// Handles all reported transforms in one pass. It runs as a player loop step and before a parent
// change.
void RectTransform::ProcessPendingPositionChanges()
{
    if (s_ChangeSystem < 0 || gTransformChangeDispatch == nullptr)
        return;
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    if (TransformChangeDispatch::GetChangedTransforms(s_ChangeSystem, changed) == 0)
        return;

    // Held by instance id: synchronising sends messages, whose receivers may destroy objects.
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    ids.reserve(changed.size());
    for (const TransformAccess& access : changed)
    {
        if (RectTransform* rect = AsRectTransform(access.hierarchy->transforms[access.index]))
            ids.push_back(rect->GetInstanceID());
    }
    for (InstanceID id : ids)
    {
        Object* object = Object::IDToPointer(id);
        // An earlier step of this loop may have destroyed the object, so the id is looked up anew.
        // The type is checked again because the cast below relies on it.
        if (object == nullptr || !object->IsDerivedFrom(&s_TypeRecord))
            continue;
        RectTransform& rect = static_cast<RectTransform&>(*object);
        rect.SyncAnchoredPositionFromLocalPosition(true);
        rect.QueueHierarchyChanges();
    }
}

// Under a new parent the stored layout values are kept and the local position and rect follow from
// them. The open scope keeps receivers of the messages from folding positions back while the
// update runs.
void RectTransform::OnParentHierarchyChanged(const TransformAccess* transforms, uint32_t count)
{
    for (uint32_t index = 0; index < count; ++index)
    {
        RectTransform* rect = AsRectTransform(transforms[index].hierarchy->transforms[transforms[index].index]);
        if (rect == nullptr)
            continue;
        UpdateScope scope;
        rect->UpdateRectTransform(true);
    }
}

// ---------------------------------------------------------------------------------------------
// Re-parenting with the world pose kept

void RectTransform::SaveForReparent(Vector3f& worldPosition, Vector2f& rectSize)
{
    // Folding and recomputing come first, so that the size and position handed out include any
    // pending change. The position is that of the pivot, so the pivot must stay the same until the
    // restore.
    UpdateScope scope;
    UpdateIfTransformChanged(true);
    if (m_DirtyFlag)
        UpdateRectTransform(false);
    rectSize = Vector2f(m_Rect.width, m_Rect.height);
    worldPosition = GetPosition();
}

void RectTransform::RestoreAfterReparent(const Vector3f& worldPosition, const Vector2f& rectSize, bool sendMessage)
{
    UpdateScope scope;
    UpdateIfTransformChanged(sendMessage);
    Vector2f anchorMin;
    Vector2f anchorMax;
    GetAnchorPoints(anchorMin, anchorMax);
    // The size delta absorbs the difference in anchor distance. A rect 200 wide with stretched
    // anchors and delta 0, moved under a parent 400 wide, measures 400 here; the delta becomes
    // -200 and the width is 200 again.
    const Vector2f size = (anchorMax - anchorMin) + m_SizeDelta;
    m_SizeDelta += rectSize - size;
    // Must run before GetPosition below, so that the offset is measured from where the new
    // parent's layout puts the pivot.
    UpdateRect();

    // The anchored position is counted in the parent's space, so the world offset is converted
    // with the parent's matrix. Only the 3x3 part is used, because an offset must not pick up the
    // translation. The z row is left out, as the layout has no depth.
    const Transform& space = m_Father != nullptr ? *m_Father : *this;
    const Matrix4x4f worldToLocal = space.GetWorldToLocalMatrix();
    const Vector3f offset = worldPosition - GetPosition();
    for (int row = 0; row < 2; ++row)
        m_AnchoredPosition[row] += worldToLocal.Get(row, 0) * offset.x + worldToLocal.Get(row, 1) * offset.y + worldToLocal.Get(row, 2) * offset.z;
    UpdateRectTransform(sendMessage);
}

// ---------------------------------------------------------------------------------------------
// Object life

void RectTransform::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    // Any of these bits keeps the rect update from sending messages. Mode 8 is still followed by
    // the reapply below, whereas 8 combined with other bits is not.
    const bool quiet = (mode & (1 | 4 | 8)) != 0;
    {
        UpdateScope scope;
        if (mode & 8)
            UpdateIfTransformChanged(true);
        // Set just for the update, so that a position change processed meanwhile, for instance by
        // a message receiver that re-parents something, does not replace the stored anchored
        // position.
        m_SyncFlag = 1;
        UpdateRectTransform(!quiet);
        m_SyncFlag = 0;
    }
    // Called after the scope has closed, so that RectTransform calls made by the managed code do
    // not count as nested in this update.
    if (mode == 8 || !quiet)
        SendReapplyDrivenProperties();
}

void RectTransform::Reset()
{
    Super::Reset();
    m_AnchorMin = Vector2f(0.5f, 0.5f);
    m_AnchorMax = Vector2f(0.5f, 0.5f);
    m_SizeDelta = Vector2f(100.0f, 100.0f);
    m_Pivot = Vector2f(0.5f, 0.5f);
    m_AnchoredPosition = Vector2f::zero;
    // Only marks the rect. The local position keeps its old x and y until the next update works
    // them out.
    m_DirtyFlag = 1;
}

void RectTransform::ResetRectDefaults()
{
    m_AnchorMin = Vector2f(0.5f, 0.5f);
    m_AnchorMax = Vector2f(0.5f, 0.5f);
    m_Pivot = Vector2f(0.5f, 0.5f);
    m_SizeDelta = Vector2f(100.0f, 100.0f);
    m_DirtyFlag = 1;
    // Comes last, because it may replace the size delta and pivot just set with those of a sprite.
    // The anchored position is left as it is.
    ResetDefaults();
}

void RectTransform::SetDefaultsFromSprite()
{
    GameObject* gameObject = GetGameObjectPtr();
    const Component* found = gameObject != nullptr ? gameObject->QueryComponentByType(&SpriteRenderer::s_TypeRecord) : nullptr;
    if (found == nullptr)
        return;
    const Sprite* sprite = static_cast<const SpriteRenderer*>(found)->GetSprite();
    if (sprite == nullptr)
    {
        SetSizeDelta(Vector2f::one);
        return;
    }
    const Rectf& rect = sprite->GetRect();
    const float pixelsToUnits = sprite->GetPixelsToUnits();
    // Written as a negated comparison so that NaN is refused along with zero and negative values;
    // the second test refuses infinity.
    if (!(pixelsToUnits > 0.0f) || !std::isfinite(pixelsToUnits))
    {
        LogFormatted(kLogModeError, GetInstanceID(), __LINE__, "The sprite's pixels per unit (%f) must be positive to size the RectTransform from it.", pixelsToUnits);
        return;
    }
    const Vector2f size(rect.width / pixelsToUnits, rect.height / pixelsToUnits);
    SetSizeDelta(size);
    // The pivot is a fraction of the size, so a side of zero would divide by zero. The size is
    // kept and the pivot stays unchanged.
    if (size.x == 0.0f || size.y == 0.0f)
        return;
    const AABB bounds = sprite->GetBounds();
    // The pivot is the place of the sprite's origin within its bounds. For a size of (2, 1) and a
    // lower corner at (-0.5, -0.5) it is (0.25, 0.5).
    const Vector3f minimum = bounds.m_Center - bounds.m_Extent;
    SetPivot(Vector2f(-minimum.x / size.x, -minimum.y / size.y));
}

void RectTransform::Deactivate(int32_t mode)
{
    if (mode == 1)
    {
        MessageData data;
        BroadcastMessage(kRectTransformRemoved, data);
    }
    SendReapplyDrivenProperties();
}

void RectTransform::SendReapplyDrivenProperties()
{
    // Only managed layout code drives properties: without scripting there is nothing to reapply.
    if (!HasManagerInContext(kMonoManagerSlot))
        return;
    ScriptingInvocation invocation(GetOrBuildCoreScriptingClasses().Method(kCoreRectTransformSendReapplyDrivenProperties));
    invocation.arguments.AddObject(GetOrCreateScriptingWrapper(this));
    invocation.contextInstanceID = GetInstanceID();
    InvokeScriptingTableMethod(invocation, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Serialization

template<class TransferFunction>
void RectTransform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AnchorMin, "m_AnchorMin", kFlowStyleMetaFlag);
    transfer.Transfer(m_AnchorMax, "m_AnchorMax", kFlowStyleMetaFlag);
    transfer.Transfer(m_AnchoredPosition, "m_AnchoredPosition", kFlowStyleMetaFlag);
    transfer.Transfer(m_SizeDelta, "m_SizeDelta", kFlowStyleMetaFlag);
    transfer.Transfer(m_Pivot, "m_Pivot", kFlowStyleMetaFlag);
    // m_Rect is not part of the data, so after a read it no longer matches the loaded values and
    // must be worked out again.
    if constexpr (TransferFunction::IsReading())
        m_DirtyFlag = 1;
}

IMPLEMENT_OBJECT_SERIALIZE(UI::RectTransform)

// ---------------------------------------------------------------------------------------------
// Class set-up

int32_t RectTransform::GetChangeSystem()
{
    return s_ChangeSystem;
}

int32_t RectTransform::GetParentHierarchyChangeSystem()
{
    return s_ParentHierarchySystem;
}

void RectTransform::InitializeClass()
{
    // Data saved under the older field name still loads into the anchored position.
    RegisterRenamedField(s_TypeRecord.className, "m_Position", "m_AnchoredPosition");
    s_ChangeSystem = TransformChangeDispatch::RegisterSystemForType("gRectTransformGlobalTChangeSystem", &s_TypeRecord, TransformChangeFlag(kChangePosition));
    s_ParentHierarchySystem = TransformHierarchyChangeDispatch::RegisterSystem("gRectTransformParentHierarchyChangeSystem", kHierarchyParentChanged, OnParentHierarchyChanged);
    GetPlayerLoopStepTable().nativeSteps[kPlayerLoopStepUpdateRectTransform] = ProcessPendingPositionChanges;
    GetMessageHandler().RegisterMessageCallback(&s_TypeRecord, kBeforeTransformParentChanged, OnBeforeParentChanged, nullptr);

    IAnimation* animation = GetIAnimation();
    // Without an animation module the layout works in full; only the property binding is left out.
    if (animation == nullptr)
        return;
    s_AnimationBinding = NewObjectWithLabel<RectTransformPropertyBinding>(kMemAnimation);
    animation->RegisterBindingInterface(&s_TypeRecord, kRectTransformBindingKind, s_AnimationBinding);
}

void RectTransform::CleanupClass()
{
    DeleteObjectWithLabel(s_AnimationBinding, kMemAnimation);
    s_AnimationBinding = nullptr;
    PlayerLoopNativeFunction& step = GetPlayerLoopStepTable().nativeSteps[kPlayerLoopStepUpdateRectTransform];
    // The slot is emptied only while it still holds this class's function, so a step installed by
    // someone else stays.
    if (step == ProcessPendingPositionChanges)
        step = nullptr;
    TransformHierarchyChangeDispatch::UnregisterSystem(s_ParentHierarchySystem);
    TransformChangeDispatch::UnregisterSystem(s_ChangeSystem);
}

void RegisterRectTransformType()
{
    ClassCallbacks callbacks;
    callbacks.initialize = RectTransform::InitializeClass;
    callbacks.cleanup = RectTransform::CleanupClass;
    RegisterObjectClass<RectTransform>({ "RectTransform", "UI", "Core", 224, kConcreteClass }, callbacks);
}
