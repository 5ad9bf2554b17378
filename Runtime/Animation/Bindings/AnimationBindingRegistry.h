#pragma once

#include <cstdint>

#include "Runtime/Animation/Bindings/GenericBinding.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Containers/CoreString.h"

class IAnimationBinding;
class Object;
class Transform;
struct TypeRecord;

// Bound type codes of a BoundValue; any other non-zero code is the index of a custom binding.
enum BoundValueType : int32_t
{
    kUnbound = 0,
    kBoundFloat = 5,
    kBoundBool = 6,
    kBoundGameObjectActive = 7,
    kBoundScriptObjectReference = 9,
    kBoundInt = 10,
    kBoundScriptEnumInt = 11,
};

// customType of the bindings of animator names (root motion, root, muscles).
enum : uint8_t { kAnimatorNameBinding = 8 };
enum : int32_t { kMaxAnimationBindingKinds = 38 };

class AnimationBindingRegistry;

// Turns clip bindings into handles on live values. One per process, made with the animator class
// and freed at exit; main thread only.
AnimationBindingRegistry* GetAnimationBindingRegistry();
void CreateAnimationBindingRegistry();
void DestroyAnimationBindingRegistry();

// Curves on classes derived from type resolve through binding, kept under kind (below 38; a later
// registration of the same kind replaces the binding). Nothing without a registry.
void RegisterBindingInterface(const TypeRecord* type, int32_t kind, IAnimationBinding* binding);

// A binding from names: the hashes of path and attribute, the class's persistent id and script.
// Animator names become their index under kAnimatorNameBinding; otherwise the first registered
// binding whose class contains type and which accepts the attribute claims it.
void CreateGenericBinding(const core::string& path, const TypeRecord* type, InstanceID script, const core::string& attribute, bool isPPtrCurve, GenericBinding& binding);

// Resolves binding on the object at target into bound; the value's plain type record ("float",
// "bool", "int") or the referenced class, or null when it does not resolve (bound type 0).
const TypeRecord* BindGeneric(const GenericBinding& binding, Transform& target, BoundValue& bound);
// The same for object-reference curves: custom bindings and script fields only.
const TypeRecord* BindGenericPPtr(const GenericBinding& binding, Transform& target, BoundValue& bound);
bool IsMuscleBinding(const GenericBinding& binding);

float GetBoundFloat(const BoundValue& bound);
// True when a field's stored value changed; custom bindings and the active state never report it.
bool SetBoundFloat(const BoundValue& bound, float value);
InstanceID GetBoundPPtr(const BoundValue& bound);
bool SetBoundPPtr(const BoundValue& bound, InstanceID value);
// Tells target that animation wrote into it; once per run of writes to one object.
void NotifyBoundTarget(Object& target);

// Forgets the tables of script classes, which are rebuilt on next use (after a script reload).
void ClearScriptBindingTables();
