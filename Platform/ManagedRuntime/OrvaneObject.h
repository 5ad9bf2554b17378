#pragma once
// The object records that native code reads directly: every managed object, strings and
// arrays. Little-endian, 64-bit.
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

// One dimension of a multi-dimensional array.
struct OrvaneArrayBounds
{
    int64_t length;
    int64_t lowerBound;
};

// An array; elements from byte 32, packed at the element size of its element class. A
// multi-dimensional one keeps its elements in row-major order and its bounds after them, in the
// same block.
struct OrvaneArray : OrvaneObject
{
    OrvaneArrayBounds* bounds;  // null for one-dimensional arrays; else one per dimension
    int64_t length;             // all elements, over every dimension

    void* Data() { return this + 1; }
    int32_t Length() const { return static_cast<int32_t>(length); }
    // System.Array.Rank and GetLength; a dimension outside [0, rank) raises IndexOutOfRangeException.
    int32_t get_Rank() const;
    int32_t GetLength(int32_t dimension) const;
};

// The element number of `indices` (one per dimension) in row-major order. An index outside its
// dimension raises IndexOutOfRangeException, a count other than the rank ArgumentException.
int64_t OrvaneArrayElementIndex(const OrvaneArray* array, const int64_t* indices, int32_t count);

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

// Typed view of a multi-dimensional array of Rank dimensions: `grid->At(row, column)`.
template<class T, int Rank>
struct OrvaneMultiArrayOf : OrvaneArray
{
    using MultiElementType = T;
    static constexpr int32_t kRank = Rank;

    T* Elements() { return reinterpret_cast<T*>(this + 1); }
    template<class... I>
    T& At(I... indices)
    {
        static_assert(sizeof...(I) == Rank, "one index per dimension");
        const int64_t list[] = { static_cast<int64_t>(indices)... };
        return Elements()[OrvaneArrayElementIndex(this, list, Rank)];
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
// An array of `rank` dimensions (1 to 32) with these lengths, lower bounds 0; rank 1 is the
// one-dimensional array.
OrvaneArray* OrvaneNewMultiArray(OrvaneClass* elementClass, const int64_t* lengths, int32_t rank);
OrvaneString* OrvaneNewString(const char* utf8);
OrvaneString* OrvaneNewString(const char* utf8, size_t byteCount);
OrvaneString* OrvaneNewString(const char16_t* chars, int32_t length);
// A string of `length` NUL units, for code that fills it.
OrvaneString* OrvaneNewBlankString(int32_t length);
OrvaneObject* OrvaneBox(OrvaneClass* klass, const void* value);
// Allocation that reports failure as null, for the C interface.
OrvaneObject* OrvaneTryNewObject(OrvaneClass* klass);
OrvaneArray* OrvaneTryNewArray(OrvaneClass* elementClass, int64_t length);
OrvaneArray* OrvaneTryNewMultiArray(OrvaneClass* elementClass, const int64_t* lengths, int32_t rank);
OrvaneString* OrvaneTryNewString(const char* utf8, size_t byteCount);
OrvaneString* OrvaneTryNewString(const char16_t* chars, int32_t length);

// UTF-8 copy of a managed string, for messages; empty for null.
std::string OrvaneStringToUTF8(const OrvaneString* string);
