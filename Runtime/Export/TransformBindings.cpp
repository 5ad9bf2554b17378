/*
 * Exposes Transform and RectTransform to script. Each call resolves its managed `this` to the
 * native object, forwards to the engine method, and passes vectors, quaternions, matrices and
 * rectangles through pointers supplied by the caller. Related transforms go back as managed
 * wrappers, or null. The functions are listed in a table of names and addresses, and registration
 * walks that table, so a new call needs both a function and a row.
 */
#include "Runtime/Export/TransformBindings.h"

#include "Runtime/Math/Geometry/Rect.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/Marshalling/ScriptingMarshalling.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Value types travel by reference with the native records' layout; a null or dead `this` raises
// NullReferenceException before anything is read or written.
Transform& Self(ScriptingObjectPtr self) { return *GetNativeSelfOrThrow<Transform>(self); }
// The counterpart of Self for calls that need RectTransform's own members; it follows the same
// rule for a null or dead object.
UI::RectTransform& RectSelf(ScriptingObjectPtr self) { return *GetNativeSelfOrThrow<UI::RectTransform>(self); }

// Keeps null as null, which is how a root transform reports that it has no parent.
ScriptingObjectPtr WrapperOf(Transform* transform) { return transform != nullptr ? GetOrCreateScriptingWrapper(transform) : nullptr; }

// The accessors from here on share one shape: a getter fills `result`, and a setter reads `value`
// through a const pointer. Neither pointer is tested, so the managed side must always pass the
// address of real storage.
void Transform_get_position(ScriptingObjectPtr self, Vector3f* result) { *result = Self(self).GetPosition(); }
void Transform_set_position(ScriptingObjectPtr self, const Vector3f* value) { Self(self).SetPosition(*value); }
void Transform_get_localPosition(ScriptingObjectPtr self, Vector3f* result) { *result = Self(self).GetLocalPosition(); }
void Transform_set_localPosition(ScriptingObjectPtr self, const Vector3f* value) { Self(self).SetLocalPosition(*value); }
void Transform_get_rotation(ScriptingObjectPtr self, Quaternionf* result) { *result = Self(self).GetRotation(); }
void Transform_set_rotation(ScriptingObjectPtr self, const Quaternionf* value) { Self(self).SetRotation(*value); }
void Transform_get_localRotation(ScriptingObjectPtr self, Quaternionf* result) { *result = Self(self).GetLocalRotation(); }
void Transform_set_localRotation(ScriptingObjectPtr self, const Quaternionf* value) { Self(self).SetLocalRotation(*value); }
void Transform_get_localScale(ScriptingObjectPtr self, Vector3f* result) { *result = Self(self).GetLocalScale(); }
void Transform_set_localScale(ScriptingObjectPtr self, const Vector3f* value) { Self(self).SetLocalScale(*value); }
// The two matrices have getters only; script changes them through position, rotation, scale or the
// parent.
void Transform_get_worldToLocalMatrix(ScriptingObjectPtr self, Matrix4x4f* result) { *result = Self(self).GetWorldToLocalMatrix(); }
void Transform_get_localToWorldMatrix(ScriptingObjectPtr self, Matrix4x4f* result) { *result = Self(self).GetLocalToWorldMatrix(); }

// The angle is forwarded as it comes, so a caller working in degrees must convert first: 180
// degrees has to arrive as about 3.1416.
void Transform_RotateAroundInternal(ScriptingObjectPtr self, const Vector3f* axis, float radians)
{
    Self(self).RotateAroundInternal(*axis, radians);
}

// There is no default for `up` at this level, so the managed side must supply one even when its
// own caller gave none.
void Transform_Internal_LookAt(ScriptingObjectPtr self, const Vector3f* target, const Vector3f* up) { Self(self).LookAt(*target, *up); }

// The assignment runs after the engine call has finished, so `result` may point to the same vector
// as `direction`.
void Transform_TransformDirection(ScriptingObjectPtr self, const Vector3f* direction, Vector3f* result)
{
    *result = Self(self).TransformDirection(*direction);
}

void Transform_TransformPoint(ScriptingObjectPtr self, const Vector3f* point, Vector3f* result) { *result = Self(self).TransformPoint(*point); }

// Goes the opposite way to TransformPoint, with the same order of parameters: input first, then
// the storage for the result.
void Transform_InverseTransformPoint(ScriptingObjectPtr self, const Vector3f* point, Vector3f* result)
{
    *result = Self(self).InverseTransformPoint(*point);
}

ScriptingObjectPtr Transform_GetParent(ScriptingObjectPtr self) { return WrapperOf(Self(self).GetParent()); }

// A null or dead parent makes the transform a root; the engine's success flag is not passed on.
void Transform_SetParent(ScriptingObjectPtr self, ScriptingObjectPtr parent, int32_t worldPositionStays)
{
    // Resolved first, so a bad `this` raises before the hierarchy is changed.
    Transform& transform = Self(self);
    // The parent is read with the look-up that gives null instead of raising, because no parent is
    // a valid request here. The static_cast checks nothing at run time and relies on the managed
    // parameter being a Transform.
    transform.SetParent(static_cast<Transform*>(GetCachedPtrFromScriptingWrapper(parent)), ScriptingBool(worldPositionStays));
}

// The native count is unsigned, while script expects a signed 32-bit integer.
int32_t Transform_get_childCount(ScriptingObjectPtr self) { return static_cast<int32_t>(Self(self).GetChildCount()); }
// Sibling positions start at 0, so moving to the front is the general index call with a fixed
// index.
void Transform_SetAsFirstSibling(ScriptingObjectPtr self) { Self(self).SetSiblingIndex(0); }

bool Transform_IsChildOf(ScriptingObjectPtr self, ScriptingObjectPtr parent)
{
    // The order decides which error script sees: if both objects are null, the failure of `this`
    // is raised and the parent is not looked at.
    Transform& transform = Self(self);
    Transform* ancestor = static_cast<Transform*>(GetCachedPtrFromScriptingWrapper(parent));
    // Here a missing parent is an error, unlike in SetParent, because there is no ancestor to
    // compare with. The raise must not return, since the pointer is dereferenced right after it.
    if (ancestor == nullptr)
        RaiseArgumentNullException("parent");
    return transform.IsChildOf(*ancestor);
}

// Checked here, so the engine's own error for a bad index is never logged.
ScriptingObjectPtr Transform_GetChild(ScriptingObjectPtr self, int32_t index)
{
    Transform& transform = Self(self);
    // The sign is tested before the cast to unsigned, which lets the second comparison use the
    // count's own type. With 3 children, indices 0 to 2 pass, while 3 and -1 raise; with no
    // children, every index raises.
    if (index < 0 || static_cast<uint32_t>(index) >= transform.GetChildCount())
        RaiseVorelException("Transform child out of bounds");
    return WrapperOf(transform.GetChild(index));
}

// The rectangle can only be read. Script changes it through the anchor, size and pivot properties
// below.
void RectTransform_get_rect(ScriptingObjectPtr self, Rectf* result) { *result = RectSelf(self).GetRect(); }
// From here to the pivot, each property is a getter and setter pair over one Vector2f, in the
// shape used for Transform above.
void RectTransform_get_anchorMin(ScriptingObjectPtr self, Vector2f* result) { *result = RectSelf(self).GetAnchorMin(); }
void RectTransform_set_anchorMin(ScriptingObjectPtr self, const Vector2f* value) { RectSelf(self).SetAnchorMin(*value); }
void RectTransform_get_anchorMax(ScriptingObjectPtr self, Vector2f* result) { *result = RectSelf(self).GetAnchorMax(); }
void RectTransform_set_anchorMax(ScriptingObjectPtr self, const Vector2f* value) { RectSelf(self).SetAnchorMax(*value); }
void RectTransform_get_anchoredPosition(ScriptingObjectPtr self, Vector2f* result) { *result = RectSelf(self).GetAnchoredPosition(); }
void RectTransform_set_anchoredPosition(ScriptingObjectPtr self, const Vector2f* value) { RectSelf(self).SetAnchoredPosition(*value); }
void RectTransform_get_sizeDelta(ScriptingObjectPtr self, Vector2f* result) { *result = RectSelf(self).GetSizeDelta(); }
void RectTransform_set_sizeDelta(ScriptingObjectPtr self, const Vector2f* value) { RectSelf(self).SetSizeDelta(*value); }
void RectTransform_get_pivot(ScriptingObjectPtr self, Vector2f* result) { *result = RectSelf(self).GetPivot(); }
void RectTransform_set_pivot(ScriptingObjectPtr self, const Vector2f* value) { RectSelf(self).SetPivot(*value); }

// One row of the registration table: the full managed name and the address of the function that
// serves it.
struct Binding
{
    const char* name;
    // The type is erased so that functions with different signatures fit in one table. Nothing
    // here can then notice a signature that differs from the managed declaration.
    const void* function;
};

// Builds the name by turning Class into text and joining neighbouring literals: Transform with
// "GetParent" becomes "VorelEngine.Transform::GetParent". Member must therefore be a string
// literal and not a variable.
#define TRANSFORM_BINDING(Class, Member, Function) { "VorelEngine." #Class "::" Member, reinterpret_cast<const void*>(&Function) }

// Names end in _Injected where the function passes a vector, quaternion, matrix or rectangle by
// pointer; calls that use only objects, integers and flags keep the plain name. A new row should
// follow the same split, and its text must match the managed method exactly.
const Binding kBindings[] = {
    TRANSFORM_BINDING(Transform, "get_position_Injected", Transform_get_position),
    TRANSFORM_BINDING(Transform, "set_position_Injected", Transform_set_position),
    TRANSFORM_BINDING(Transform, "get_localPosition_Injected", Transform_get_localPosition),
    TRANSFORM_BINDING(Transform, "set_localPosition_Injected", Transform_set_localPosition),
    TRANSFORM_BINDING(Transform, "get_rotation_Injected", Transform_get_rotation),
    TRANSFORM_BINDING(Transform, "set_rotation_Injected", Transform_set_rotation),
    TRANSFORM_BINDING(Transform, "get_localRotation_Injected", Transform_get_localRotation),
    TRANSFORM_BINDING(Transform, "set_localRotation_Injected", Transform_set_localRotation),
    TRANSFORM_BINDING(Transform, "get_localScale_Injected", Transform_get_localScale),
    TRANSFORM_BINDING(Transform, "set_localScale_Injected", Transform_set_localScale),
    TRANSFORM_BINDING(Transform, "get_worldToLocalMatrix_Injected", Transform_get_worldToLocalMatrix),
    TRANSFORM_BINDING(Transform, "get_localToWorldMatrix_Injected", Transform_get_localToWorldMatrix),
    TRANSFORM_BINDING(Transform, "RotateAroundInternal_Injected", Transform_RotateAroundInternal),
    TRANSFORM_BINDING(Transform, "Internal_LookAt_Injected", Transform_Internal_LookAt),
    TRANSFORM_BINDING(Transform, "TransformDirection_Injected", Transform_TransformDirection),
    TRANSFORM_BINDING(Transform, "TransformPoint_Injected", Transform_TransformPoint),
    TRANSFORM_BINDING(Transform, "InverseTransformPoint_Injected", Transform_InverseTransformPoint),
    TRANSFORM_BINDING(Transform, "GetParent", Transform_GetParent),
    TRANSFORM_BINDING(Transform, "SetParent", Transform_SetParent),
    TRANSFORM_BINDING(Transform, "get_childCount", Transform_get_childCount),
    TRANSFORM_BINDING(Transform, "SetAsFirstSibling", Transform_SetAsFirstSibling),
    TRANSFORM_BINDING(Transform, "IsChildOf", Transform_IsChildOf),
    TRANSFORM_BINDING(Transform, "GetChild", Transform_GetChild),
    TRANSFORM_BINDING(RectTransform, "get_rect_Injected", RectTransform_get_rect),
    TRANSFORM_BINDING(RectTransform, "get_anchorMin_Injected", RectTransform_get_anchorMin),
    TRANSFORM_BINDING(RectTransform, "set_anchorMin_Injected", RectTransform_set_anchorMin),
    TRANSFORM_BINDING(RectTransform, "get_anchorMax_Injected", RectTransform_get_anchorMax),
    TRANSFORM_BINDING(RectTransform, "set_anchorMax_Injected", RectTransform_set_anchorMax),
    TRANSFORM_BINDING(RectTransform, "get_anchoredPosition_Injected", RectTransform_get_anchoredPosition),
    TRANSFORM_BINDING(RectTransform, "set_anchoredPosition_Injected", RectTransform_set_anchoredPosition),
    TRANSFORM_BINDING(RectTransform, "get_sizeDelta_Injected", RectTransform_get_sizeDelta),
    TRANSFORM_BINDING(RectTransform, "set_sizeDelta_Injected", RectTransform_set_sizeDelta),
    TRANSFORM_BINDING(RectTransform, "get_pivot_Injected", RectTransform_get_pivot),
    TRANSFORM_BINDING(RectTransform, "set_pivot_Injected", RectTransform_set_pivot),
};
}

void RegisterTransformBindings()
{
    // The loop takes its length from the array, so adding or removing a row needs no change here.
    for (const Binding& binding : kBindings)
        RegisterInternalCall(binding.name, binding.function);
}
