#pragma once

#include <cstdint>

// Identifiers shared by objects and their type records.

// Identifies one object for the life of the process; 0 is no object. Run-time objects have
// negative ids, objects loaded from files positive ones.
typedef int32_t InstanceID;
// The class id written to files.
typedef int32_t PersistentTypeID;
// A class's position in the numbered class tree; a class and its subclasses form one range.
typedef uint32_t RuntimeTypeIndex;

enum : uint32_t
{
    kRuntimeTypeIndexUnassigned = 0x80000000u,
    // Room in the runtime table and the per-type object sets; objects keep the index in 11 bits.
    kMaxRuntimeTypeCount = 1024,
};

// How a factory or Object::Produce registers the new object.
enum ObjectCreationMode : int32_t
{
    kCreateObjectDefault = 0,            // registered under the object-creation mutex
    kCreateObjectFromNonMainThread = 1,  // id given now, registered later on the main thread
    kCreateObjectDefaultNoLock = 2,      // the caller already holds the mutex
};

// Opens every engine class: its base as Super, its static type record and the override that
// answers it. Leaves the class in a private section.
#define DECLARE_OBJECT_CLASS(ClassName, BaseName) \
public: \
    typedef BaseName Super; \
    static TypeRecord s_TypeRecord; \
    const TypeRecord* GetTypeRecord() const override { return &s_TypeRecord; } \
\
private:
