#pragma once
// System.Type: the managed object that stands for a type descriptor.
#include "Platform/ManagedRuntime/OrvaneRegistration.h"

namespace System
{
struct Type : OrvaneObject
{
    const OrvaneType* _impl;        // never null

    OrvaneString* get_FullName();
    OrvaneString* get_Name();
};

// The one type object of a descriptor, made on first use.
Type* Type_GetTypeObject(const OrvaneType* type);
}
