#pragma once

#include "Runtime/BaseClasses/ObjectDefines.h"

struct TypeRecord;

// Attribute kinds a class carries (TypeAttribute::type) to name the persistent ids it answers
// for besides its own. The list's value points at an i32 count followed by that many ids; the
// single form's value points at one i32 id.
extern const TypeRecord kFormerPersistentTypeIDsAttribute;
extern const TypeRecord kFormerPersistentTypeIDAttribute;

// Former persistent type ids and the classes that now answer for them, built from the class
// attributes of the registered classes. Lives from engine start to shutdown.
void RegisterTypeIDRemaps();
void ClearTypeIDRemaps();
// The id that now answers for id; id itself when it was never remapped (negative ids always).
PersistentTypeID RemapPersistentTypeID(PersistentTypeID id);
