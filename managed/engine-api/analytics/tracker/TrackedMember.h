#pragma once
// A value read by reflection: a target object and a dotted path of public property or field
// names, each read from the object the previous one gave.
#include "Platform/ManagedRuntime/ClassLibrary/Type.h"
#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine
{
struct Object;
}

namespace VorelEngine::Analytics
{
struct TrackedMember : OrvaneObject
{
    Object* m_Target;                           // stored; may be null or destroyed
    OrvaneString* m_Path;                       // stored; "a.b.c"
    OrvaneArrayOf<OrvaneString*>* m_TypeNames;  // stored; full names of the types the value may have

    void ctor(OrvaneArrayOf<System::Type*>* validTypes);
    Object* get_target() { return m_Target; }
    // Null for a missing target or an empty path. A part that names neither a public property
    // nor a public field raises NullReferenceException.
    OrvaneObject* GetValue();

    // Reads each part of the path from the object the previous part gave: its public property
    // of that name, else its public field. A part with neither raises NullReferenceException, or
    // ends the read with null when `raiseWhenMissing` is off.
    static OrvaneObject* ReadPath(OrvaneObject* from, OrvaneString* path, bool raiseWhenMissing);
};
}
