#pragma once

#include "Runtime/SerializedData/Remapping/RemapFunctorTempRemapTable.h"

class Object;
class Transform;
struct Vector3f;
struct Quaternionf;

// Live copies of objects. A game object, or a component on one, is cloned with the whole
// sub-tree of its game object; any other object alone. References inside the cloned set point
// at the copies, references to anything else stay. The root's name gets "(Clone)" and the
// copies are awakened like freshly loaded objects. Clones always start a new root hierarchy.
// Main thread only.

// The clone, or null for a null or destroyed source and when the clone was destroyed while it
// was awakened.
Object* CloneObject(Object* source);
// The same, with the clone's transform placed at the world pose before awake.
Object* InstantiateObject(Object* source, const Vector3f& position, const Quaternionf& rotation);

// Produces every clone, copies the state of each and remaps its references; returns the clone
// of source. The table lists {source id, clone id} of the set, sorted by source id.
Object* CloneObjectImpl(Object& source, TempRemapTable& table);
// Produces the clones of source's set and fills and sorts the table.
void CloneGameObjectHierarchy(Object& source, TempRemapTable& table);
// Produces a game object with cloned components for every transform of root's sub-tree and
// gives the copies one new hierarchy holding the sub-tree's transform data.
void CloneTransformHierarchy(Transform& root, TempRemapTable& table);
// A new, empty object of the source's class; the caller holds the object-creation lock.
Object* ProduceClone(Object& source);
// Clears the hide flags of every clone and awakens them. Afterwards clone is null when it was
// destroyed during awake; a cloned transform becomes the one its game object holds now.
void AwakeAndActivateClonedObjects(Object*& clone, const TempRemapTable& table);
