#pragma once
// The basics of System.String: length, characters, ordinal equality and hashing, concatenation.
#include "Platform/ManagedRuntime/OrvaneRegistration.h"

namespace System
{
using String = OrvaneString;

int32_t String_get_Length(OrvaneString* self);
char16_t String_get_Chars(OrvaneString* self, int32_t index);
bool String_Equals(OrvaneString* a, OrvaneString* b);
int32_t String_GetHashCode(OrvaneString* self);
OrvaneString* String_Concat(OrvaneString* a, OrvaneString* b);
bool String_IsNullOrEmpty(OrvaneString* value);
}
