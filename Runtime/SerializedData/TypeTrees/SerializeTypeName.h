#pragma once

#include <cstdint>

#include "Runtime/SerializedData/TransferBase.h"

// The type name a field of type T has in type trees. Records answer through a static
// GetTypeString(); plain values, strings and dynamic arrays have fixed names.
template<class T>
struct SerializeTypeName
{
    static const char* Get() { return T::GetTypeString(); }
};

#define VOREL_SERIALIZE_TYPE_NAME(Type, Name) \
    template<> struct SerializeTypeName<Type> { static const char* Get() { return Name; } };

VOREL_SERIALIZE_TYPE_NAME(bool, "bool")
VOREL_SERIALIZE_TYPE_NAME(char, "char")
VOREL_SERIALIZE_TYPE_NAME(int8_t, "SInt8")
VOREL_SERIALIZE_TYPE_NAME(uint8_t, "UInt8")
VOREL_SERIALIZE_TYPE_NAME(int16_t, "SInt16")
VOREL_SERIALIZE_TYPE_NAME(uint16_t, "UInt16")
VOREL_SERIALIZE_TYPE_NAME(int32_t, "int")
VOREL_SERIALIZE_TYPE_NAME(uint32_t, "unsigned int")
VOREL_SERIALIZE_TYPE_NAME(int64_t, "SInt64")
VOREL_SERIALIZE_TYPE_NAME(uint64_t, "UInt64")
VOREL_SERIALIZE_TYPE_NAME(float, "float")
VOREL_SERIALIZE_TYPE_NAME(double, "double")
VOREL_SERIALIZE_TYPE_NAME(core::string, "string")

#undef VOREL_SERIALIZE_TYPE_NAME

template<class T, size_t Alignment>
struct SerializeTypeName<dynamic_array<T, Alignment> >
{
    static const char* Get() { return "vector"; }
};
