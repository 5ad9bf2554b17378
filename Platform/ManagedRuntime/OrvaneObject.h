#pragma once
// The object records that native code reads directly: every managed object, strings and
// one-dimensional arrays. Little-endian, 64-bit.
#include <cstddef>
#include <cstdint>
#include <string>

struct OrvaneClass;

[[noreturn]] void OrvaneRaiseIndexOutOfRange();

// The 16-byte header of every managed object; instance fields and boxed payloads follow it.
struct OrvaneObject
{
    // Virtual slots of System.Object; a class adds its own from kVirtualSlotCount on.
    enum : int32_t { kSlotEquals, kSlotFinalize, kSlotGetHashCode, kSlotToString, kVirtualSlotCount };

    OrvaneClass* klass;     // never null in a live object
    uintptr_t monitor;      // lock word for System.Threading.Monitor, 0 while never locked
};

// UTF-16 text: `length` code units from byte 20, then a NUL unit.
struct OrvaneString : OrvaneObject
{
    int32_t length;

    char16_t* Chars() { return reinterpret_cast<char16_t*>(reinterpret_cast<unsigned char*>(this) + 20); }
    const char16_t* Chars() const { return reinterpret_cast<const char16_t*>(reinterpret_cast<const unsigned char*>(this) + 20); }
};

// A one-dimensional array; elements from byte 32, packed at the element size of its class.
struct OrvaneArray : OrvaneObject
{
    void* bounds;           // always null: multi-dimensional arrays are not made here
    int64_t length;

    void* Data() { return this + 1; }
    int32_t Length() const { return static_cast<int32_t>(length); }
};

// Typed view of an array whose C++ element type is T (a value, or a pointer for references).
template<class T>
struct OrvaneArrayOf : OrvaneArray
{
    using ElementType = T;

    T* Elements() { return reinterpret_cast<T*>(this + 1); }
    // Checked access, as generated code does it: a bad index raises IndexOutOfRangeException.
    T& operator[](int64_t index)
    {
        if (static_cast<uint64_t>(index) >= static_cast<uint64_t>(length))
            OrvaneRaiseIndexOutOfRange();
        return Elements()[index];
    }
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(sizeof(OrvaneObject) == 16 && offsetof(OrvaneObject, klass) == 0 && offsetof(OrvaneObject, monitor) == 8);
static_assert(offsetof(OrvaneString, length) == 16);
static_assert(offsetof(OrvaneArray, bounds) == 16 && offsetof(OrvaneArray, length) == 24 && sizeof(OrvaneArray) == 32);
#pragma GCC diagnostic pop

// Allocation for managed code. Each raises OutOfMemoryException when memory runs out; a negative
// length raises OverflowException.
OrvaneObject* OrvaneNewObject(OrvaneClass* klass);
OrvaneArray* OrvaneNewArray(OrvaneClass* elementClass, int64_t length);
OrvaneString* OrvaneNewString(const char* utf8);
OrvaneString* OrvaneNewString(const char* utf8, size_t byteCount);
OrvaneString* OrvaneNewString(const char16_t* chars, int32_t length);
// A string of `length` NUL units, for code that fills it.
OrvaneString* OrvaneNewBlankString(int32_t length);
OrvaneObject* OrvaneBox(OrvaneClass* klass, const void* value);
// Allocation that reports failure as null, for the C interface.
OrvaneObject* OrvaneTryNewObject(OrvaneClass* klass);
OrvaneArray* OrvaneTryNewArray(OrvaneClass* elementClass, int64_t length);
OrvaneString* OrvaneTryNewString(const char* utf8, size_t byteCount);
OrvaneString* OrvaneTryNewString(const char16_t* chars, int32_t length);

// UTF-8 copy of a managed string, for messages; empty for null.
std::string OrvaneStringToUTF8(const OrvaneString* string);
