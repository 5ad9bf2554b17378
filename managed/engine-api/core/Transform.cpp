/*
 * Gives managed code its transform: placement, parent and children, all resting on internal calls
 * into the engine. Vectors, quaternions and matrices cross by address, with results written into a
 * local of the caller, while transforms, numbers and flags cross by value. Euler angles, axes and
 * the compound moves are worked out here from the basic calls. An enumerator walks the children by
 * index and asks the engine again at each step. The registrations at the end tie the managed names
 * to these functions.
 */
#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Collections/IEnumerator.h"
#include "Platform/ManagedRuntime/ClassLibrary/Enum.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/core/CoreModule.h"
#include "managed/engine-api/core/RectTransform.h"
#include "managed/engine-api/services/logging/Debug.h"

namespace
{
using VorelEngine::Matrix4x4;
using VorelEngine::Quaternion;
using VorelEngine::Transform;
using VorelEngine::Vector3;

// These pointers start null and are called only by way of OrvaneInternalCall, which gets the
// pointer together with the call's full managed name. The parameter types must match the engine's
// binding, since the name text does not let the compiler check them.
void (*s_GetPosition)(Transform*, Vector3*) = nullptr;
void (*s_SetPosition)(Transform*, Vector3*) = nullptr;
void (*s_GetLocalPosition)(Transform*, Vector3*) = nullptr;
void (*s_SetLocalPosition)(Transform*, Vector3*) = nullptr;
void (*s_GetRotation)(Transform*, Quaternion*) = nullptr;
void (*s_SetRotation)(Transform*, Quaternion*) = nullptr;
void (*s_GetLocalRotation)(Transform*, Quaternion*) = nullptr;
void (*s_SetLocalRotation)(Transform*, Quaternion*) = nullptr;
void (*s_GetLocalScale)(Transform*, Vector3*) = nullptr;
void (*s_SetLocalScale)(Transform*, Vector3*) = nullptr;
void (*s_GetWorldToLocalMatrix)(Transform*, Matrix4x4*) = nullptr;
void (*s_GetLocalToWorldMatrix)(Transform*, Matrix4x4*) = nullptr;
// In this call and the two point conversions below, the second vector receives the result. In
// s_LookAt both vectors are inputs.
void (*s_TransformDirection)(Transform*, Vector3*, Vector3*) = nullptr;
void (*s_TransformPoint)(Transform*, Vector3*, Vector3*) = nullptr;
void (*s_InverseTransformPoint)(Transform*, Vector3*, Vector3*) = nullptr;
void (*s_LookAt)(Transform*, Vector3*, Vector3*) = nullptr;
void (*s_RotateAroundInternal)(Transform*, Vector3*, float) = nullptr;
Transform* (*s_GetParent)(Transform*) = nullptr;
// The flag crosses as a 32-bit integer, 0 or 1, although the managed signature names a Boolean.
void (*s_SetParent)(Transform*, Transform*, int32_t) = nullptr;
int32_t (*s_GetChildCount)(Transform*) = nullptr;
Transform* (*s_GetChild)(Transform*, int32_t) = nullptr;
void (*s_SetAsFirstSibling)(Transform*) = nullptr;
bool (*s_IsChildOf)(Transform*, Transform*) = nullptr;

// Logged with the receiver as context; the call goes on.
constexpr const char* kRectParentWarning =
    "Parent of RectTransform is being set with parent property. Consider using the SetParent method instead, with the worldPositionStays argument set to false. This will retain local orientation and scale rather than world orientation and scale, which can prevent common UI scaling issues.";
}

namespace VorelEngine
{
Vector3 Transform::get_position()
{
    // The engine writes into this local and the caller gets a copy, so changing the returned
    // vector does not move the transform.
    Vector3 value {};
    OrvaneInternalCall(s_GetPosition, "VorelEngine.Transform::get_position_Injected(VorelEngine.Vector3&)")(this, &value);
    return value;
}

void Transform::set_position(Vector3 value)
{
    // value is this method's own copy, so its address holds only for the length of the call.
    OrvaneInternalCall(s_SetPosition, "VorelEngine.Transform::set_position_Injected(VorelEngine.Vector3&)")(this, &value);
}

Vector3 Transform::get_localPosition()
{
    Vector3 value {};
    OrvaneInternalCall(s_GetLocalPosition, "VorelEngine.Transform::get_localPosition_Injected(VorelEngine.Vector3&)")(this, &value);
    return value;
}

void Transform::set_localPosition(Vector3 value)
{
    OrvaneInternalCall(s_SetLocalPosition, "VorelEngine.Transform::set_localPosition_Injected(VorelEngine.Vector3&)")(this, &value);
}

Quaternion Transform::get_rotation()
{
    // All zeros is not a valid rotation. It only holds the place until the engine has written the
    // real one.
    Quaternion value {};
    OrvaneInternalCall(s_GetRotation, "VorelEngine.Transform::get_rotation_Injected(VorelEngine.Quaternion&)")(this, &value);
    return value;
}

void Transform::set_rotation(Quaternion value)
{
    OrvaneInternalCall(s_SetRotation, "VorelEngine.Transform::set_rotation_Injected(VorelEngine.Quaternion&)")(this, &value);
}

Quaternion Transform::get_localRotation()
{
    Quaternion value {};
    OrvaneInternalCall(s_GetLocalRotation, "VorelEngine.Transform::get_localRotation_Injected(VorelEngine.Quaternion&)")(this, &value);
    return value;
}

void Transform::set_localRotation(Quaternion value)
{
    OrvaneInternalCall(s_SetLocalRotation, "VorelEngine.Transform::set_localRotation_Injected(VorelEngine.Quaternion&)")(this, &value);
}

Vector3 Transform::get_localScale()
{
    Vector3 value {};
    OrvaneInternalCall(s_GetLocalScale, "VorelEngine.Transform::get_localScale_Injected(VorelEngine.Vector3&)")(this, &value);
    return value;
}

void Transform::set_localScale(Vector3 value)
{
    OrvaneInternalCall(s_SetLocalScale, "VorelEngine.Transform::set_localScale_Injected(VorelEngine.Vector3&)")(this, &value);
}

Matrix4x4 Transform::get_worldToLocalMatrix()
{
    Matrix4x4 value {};
    OrvaneInternalCall(s_GetWorldToLocalMatrix, "VorelEngine.Transform::get_worldToLocalMatrix_Injected(VorelEngine.Matrix4x4&)")(this, &value);
    return value;
}

Matrix4x4 Transform::get_localToWorldMatrix()
{
    Matrix4x4 value {};
    OrvaneInternalCall(s_GetLocalToWorldMatrix, "VorelEngine.Transform::get_localToWorldMatrix_Injected(VorelEngine.Matrix4x4&)")(this, &value);
    return value;
}

Vector3 Transform::TransformDirection(Vector3 direction)
{
    Vector3 result {};
    OrvaneInternalCall(s_TransformDirection, "VorelEngine.Transform::TransformDirection_Injected(VorelEngine.Vector3&,VorelEngine.Vector3&)")(
        this, &direction, &result);
    return result;
}

Vector3 Transform::TransformPoint(Vector3 position)
{
    Vector3 result {};
    OrvaneInternalCall(s_TransformPoint, "VorelEngine.Transform::TransformPoint_Injected(VorelEngine.Vector3&,VorelEngine.Vector3&)")(
        this, &position, &result);
    return result;
}

Vector3 Transform::InverseTransformPoint(Vector3 position)
{
    Vector3 result {};
    OrvaneInternalCall(s_InverseTransformPoint, "VorelEngine.Transform::InverseTransformPoint_Injected(VorelEngine.Vector3&,VorelEngine.Vector3&)")(
        this, &position, &result);
    return result;
}

Vector3 Transform::get_eulerAngles() { return get_rotation().get_eulerAngles(); }
// The angles are turned into a quaternion and not kept, so reading them back can give other
// numbers for the same rotation.
void Transform::set_eulerAngles(Vector3 value) { set_rotation(Quaternion::Euler(value)); }
Vector3 Transform::get_localEulerAngles() { return get_localRotation().get_eulerAngles(); }
void Transform::set_localEulerAngles(Vector3 value) { set_localRotation(Quaternion::Euler(value)); }
// The world x axis turned by the world rotation. Scale plays no part, so the length stays one as
// long as the rotation is normalized.
Vector3 Transform::get_right() { return get_rotation() * Vector3::get_right(); }
Vector3 Transform::get_forward() { return get_rotation() * Vector3::get_forward(); }

// Turns by Euler angles in degrees. Only Space_Local takes the local branch; any other value, even
// one that names no space, turns about the world axes.
void Transform::Rotate(Vector3 eulers, Space relativeTo)
{
    const Quaternion turn = Quaternion::Euler(eulers.x, eulers.y, eulers.z);
    if (relativeTo == Space_Local)
    {
        // As the right-hand factor the turn acts first, before the present rotation, and so goes
        // about the transform's own axes.
        set_localRotation(get_localRotation() * turn);
        return;
    }
    // Equal to turn * rotation while the three reads agree: the turn about the world axes.
    const Quaternion first = get_rotation();
    const Quaternion second = get_rotation();
    const Quaternion third = get_rotation();
    // The bracket is the world turn seen from the transform's own frame, which first then carries
    // back into the world. With equal reads, first and the inverse of second cancel, and turn *
    // third remains.
    set_rotation(first * ((Quaternion::Inverse(second) * turn) * third));
}

// Moves the position on a circle about point and then adds the same turn to the rotation. The
// angle comes in degrees, while the internal call wants radians. For example, a transform at (1,
// 0, 0) turned 90 degrees about the y axis through the origin ends at (0, 0, -1), and the call
// gets about 1.5708.
void Transform::RotateAround(Vector3 point, Vector3 axis, float angle)
{
    const Vector3 position = get_position();
    const Quaternion turn = Quaternion::AngleAxis(angle, axis);
    // Only the offset from point is turned, so a transform that lies on the point stays there and
    // just spins.
    const Vector3 offset = turn * (position - point);
    set_position(point + offset);
    RotateAroundInternal(axis, angle * Quaternion::kDegreesToRadians);
}

// Only Space_World adds the translation as it stands; any other value first turns it by the
// transform. This is the reverse of Rotate, where an unknown value counts as world.
void Transform::Translate(Vector3 translation, Space relativeTo)
{
    const Vector3 position = get_position();
    if (relativeTo == Space_World)
        set_position(Vector3::op_Addition(translation, position));
    else
        set_position(Vector3::op_Addition(position, TransformDirection(translation)));
}

void Transform::Internal_LookAt(Vector3 worldPosition, Vector3 worldUp)
{
    OrvaneInternalCall(s_LookAt, "VorelEngine.Transform::Internal_LookAt_Injected(VorelEngine.Vector3&,VorelEngine.Vector3&)")(
        this, &worldPosition, &worldUp);
}

void Transform::LookAt(Transform* target, Vector3 worldUp)
{
    // False for null and also for a wrapper whose native object was destroyed. Without this test,
    // reading the position of a destroyed target would raise.
    if (!Object::op_Implicit(target))
        return;
    Internal_LookAt(target->get_position(), worldUp);
}

// The world's up axis settles the roll about the line of sight.
void Transform::LookAt(Transform* target) { LookAt(target, Vector3::get_up()); }

// Turns the rotation alone and takes radians, unlike RotateAround, which converts before it calls.
void Transform::RotateAroundInternal(Vector3 axis, float radians)
{
    OrvaneInternalCall(s_RotateAroundInternal, "VorelEngine.Transform::RotateAroundInternal_Injected(VorelEngine.Vector3&,System.Single)")(
        this, &axis, radians);
}

Transform* Transform::GetParent() { return OrvaneInternalCall(s_GetParent, "VorelEngine.Transform::GetParent()")(this); }

void Transform::set_parent(Transform* value)
{
    // Compares the class itself, so an object of a class derived from RectTransform would set its
    // parent without the warning.
    if (klass == OrvaneClassOf<RectTransform>())
        Debug::LogWarningContext(reinterpret_cast<OrvaneObject*>(OrvaneNewString(kRectParentWarning)), this);
    // True keeps the world placement, so the local position, rotation and scale are what change.
    // The warning above is about this choice.
    SetParent(value, true);
}

// A null parent makes the transform a root.
void Transform::SetParent(Transform* parent, bool worldPositionStays)
{
    OrvaneInternalCall(s_SetParent, "VorelEngine.Transform::SetParent(VorelEngine.Transform,System.Boolean)")(this, parent, worldPositionStays ? 1 : 0);
}

int32_t Transform::get_childCount() { return OrvaneInternalCall(s_GetChildCount, "VorelEngine.Transform::get_childCount()")(this); }
// The index is not checked here. The engine raises an exception for a negative index or one at or
// past the child count.
Transform* Transform::GetChild(int32_t index) { return OrvaneInternalCall(s_GetChild, "VorelEngine.Transform::GetChild(System.Int32)")(this, index); }
void Transform::SetAsFirstSibling() { OrvaneInternalCall(s_SetAsFirstSibling, "VorelEngine.Transform::SetAsFirstSibling()")(this); }

// A transform counts as a child of itself, and a null parent raises an ArgumentNullException.
bool Transform::IsChildOf(Transform* parent)
{
    return OrvaneInternalCall(s_IsChildOf, "VorelEngine.Transform::IsChildOf(VorelEngine.Transform)")(this, parent);
}

// The enumerator takes no copy of the child list, so changes to the children during a walk show up
// in it.
System::Collections::IEnumerator* Transform::GetEnumerator()
{
    TransformChildEnumerator* enumerator = OrvaneNew<TransformChildEnumerator>();
    // Must follow the allocation, since it places the index before the first child.
    enumerator->ctor(this);
    return reinterpret_cast<System::Collections::IEnumerator*>(enumerator);
}

void TransformChildEnumerator::ctor(Transform* outerTransform)
{
    // One before the first child, so MoveNext has to return true before get_Current has a child to
    // give.
    currentIndex = -1;
    outer = outerTransform;
}

// With three children the index goes to 0, 1 and 2 with true, then to 3 with false. It moves on
// even when the answer is false, so only a reset starts the walk again.
bool TransformChildEnumerator::MoveNext()
{
    if (outer == nullptr)
        OrvaneRaiseNullReference();
    // Read before the index moves, so an exception from the engine leaves the enumerator where it
    // was.
    const int32_t childCount = outer->get_childCount();
    ++currentIndex;
    return currentIndex < childCount;
}

// Fetches the child anew on each call and checks no range itself. Before the first MoveNext or
// after the last child, the engine raises for the bad index.
OrvaneObject* TransformChildEnumerator::get_Current()
{
    if (outer == nullptr)
        OrvaneRaiseNullReference();
    return outer->GetChild(currentIndex);
}
}

namespace
{
// The managed names of the two spaces, so that they parse from text.
const VorelEngine::Space kWorld = VorelEngine::Space_World;
// Managed code calls this space Self, while the C++ constant says Local.
const VorelEngine::Space kSelf = VorelEngine::Space_Local;
}

ORVANE_CLASS(VorelEngine::Space, "VorelEngine", "Space", kCoreModule, System::Enum)
{
    // The cast only suits the parameter type of StaticField. The target is a const object and must
    // not be written through this pointer.
    builder.StaticField("World", const_cast<VorelEngine::Space*>(&kWorld), OrvaneTypeOf<VorelEngine::Space>(), kOrvaneFieldPublic | kOrvaneFieldLiteral);
    builder.StaticField("Self", const_cast<VorelEngine::Space*>(&kSelf), OrvaneTypeOf<VorelEngine::Space>(), kOrvaneFieldPublic | kOrvaneFieldLiteral);
}

ORVANE_CLASS(VorelEngine::Transform, "VorelEngine", "Transform", kCoreModule, VorelEngine::Component)
{
    using VorelEngine::Transform;
    // The entries of this class take no virtual slot, so a derived class does not replace them by
    // overriding.
    ORVANE_METHOD("get_position", &Transform::get_position, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_position", &Transform::set_position, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_localPosition", &Transform::get_localPosition, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_localPosition", &Transform::set_localPosition, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_rotation", &Transform::get_rotation, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_rotation", &Transform::set_rotation, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_localRotation", &Transform::get_localRotation, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_localRotation", &Transform::set_localRotation, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_localScale", &Transform::get_localScale, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_localScale", &Transform::set_localScale, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_eulerAngles", &Transform::get_eulerAngles, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_eulerAngles", &Transform::set_eulerAngles, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_right", &Transform::get_right, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_forward", &Transform::get_forward, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_parent", &Transform::get_parent, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_parent", &Transform::set_parent, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_childCount", &Transform::get_childCount, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetChild", &Transform::GetChild, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetEnumerator", &Transform::GetEnumerator, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(VorelEngine::TransformChildEnumerator, "VorelEngine", "TransformChildEnumerator", kCoreModule, System::Object)
{
    // GetEnumerator returns the object as this interface, so the claim must stay for its cast to
    // hold.
    ORVANE_INTERFACE(System::Collections::IEnumerator);
    ORVANE_FIELD(outer, kOrvaneFieldPrivate);
    ORVANE_FIELD(currentIndex, kOrvaneFieldPrivate);
    ORVANE_METHOD("MoveNext", &VorelEngine::TransformChildEnumerator::MoveNext, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Current", &VorelEngine::TransformChildEnumerator::get_Current, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Reset", &VorelEngine::TransformChildEnumerator::Reset, kOrvaneInstance, kOrvaneNotVirtual);
}
