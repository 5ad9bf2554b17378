#pragma once
// The primitive value classes (System.Boolean, Char, the integers, Single, Double): their text
// in the invariant culture, parsing, comparison and hashing.
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace System
{
// Text of a number with a standard or custom format; null or empty format is "G". An invalid
// format raises FormatException. T is any integer type, float or double.
template<class T>
OrvaneString* Number_ToString(T value, OrvaneString* format = nullptr);
// Parses in the invariant culture: FormatException, OverflowException, ArgumentNullException.
template<class T>
T Number_Parse(OrvaneString* text);
template<class T>
bool Number_TryParse(OrvaneString* text, T* result);

OrvaneString* Boolean_ToString(bool value);
bool Boolean_Parse(OrvaneString* text);
bool Boolean_TryParse(OrvaneString* text, bool* result);

// The text of a boxed primitive, string or enum in a composite format; null for other classes.
OrvaneString* Primitive_FormatBoxed(OrvaneObject* boxed, OrvaneString* format);

bool Char_IsWhiteSpace(char16_t c);
bool Char_IsDigit(char16_t c);
bool Char_IsLetter(char16_t c);
bool Char_IsLetterOrDigit(char16_t c);
bool Char_IsUpper(char16_t c);
bool Char_IsLower(char16_t c);
char16_t Char_ToUpperInvariant(char16_t c);
char16_t Char_ToLowerInvariant(char16_t c);
}
