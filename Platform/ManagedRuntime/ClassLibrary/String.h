#pragma once
// System.String: UTF-16 text with ordinal and invariant-culture comparison, case mapping,
// searching, trimming, splitting, joining and composite formatting.
#include <string_view>

#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace System
{
using String = OrvaneString;

// System.StringComparison
enum class StringComparison : int32_t
{
    CurrentCulture,
    CurrentCultureIgnoreCase,
    InvariantCulture,
    InvariantCultureIgnoreCase,
    Ordinal,
    OrdinalIgnoreCase,
};

// System.StringSplitOptions
enum class StringSplitOptions : int32_t
{
    None,
    RemoveEmptyEntries,
};

// Helpers for native code: the characters of a string (empty for null) and a string from them.
std::u16string_view String_View(const OrvaneString* value);
OrvaneString* String_FromView(std::u16string_view text);

int32_t String_get_Length(OrvaneString* self);
char16_t String_get_Chars(OrvaneString* self, int32_t index);
bool String_Equals(OrvaneString* a, OrvaneString* b);
bool String_EqualsComparison(OrvaneString* a, OrvaneString* b, StringComparison comparison);
bool String_NotEquals(OrvaneString* a, OrvaneString* b);
int32_t String_GetHashCode(OrvaneString* self);
int32_t String_Compare(OrvaneString* a, OrvaneString* b);
int32_t String_CompareIgnoreCase(OrvaneString* a, OrvaneString* b, bool ignoreCase);
int32_t String_CompareComparison(OrvaneString* a, OrvaneString* b, StringComparison comparison);
int32_t String_CompareOrdinal(OrvaneString* a, OrvaneString* b);
int32_t String_CompareTo(OrvaneString* self, OrvaneString* other);
OrvaneString* String_Concat(OrvaneString* a, OrvaneString* b);
OrvaneString* String_Concat3(OrvaneString* a, OrvaneString* b, OrvaneString* c);
OrvaneString* String_ConcatArray(OrvaneArrayOf<OrvaneString*>* values);
OrvaneString* String_ConcatObjects(OrvaneArrayOf<OrvaneObject*>* values);
OrvaneString* String_Join(OrvaneString* separator, OrvaneArrayOf<OrvaneString*>* values);
bool String_IsNullOrEmpty(OrvaneString* value);
bool String_IsNullOrWhiteSpace(OrvaneString* value);

OrvaneString* String_ToUpperInvariant(OrvaneString* self);
OrvaneString* String_ToLowerInvariant(OrvaneString* self);
OrvaneString* String_Trim(OrvaneString* self);
OrvaneString* String_TrimChars(OrvaneString* self, OrvaneArrayOf<char16_t>* characters);
OrvaneString* String_TrimStart(OrvaneString* self, OrvaneArrayOf<char16_t>* characters);
OrvaneString* String_TrimEnd(OrvaneString* self, OrvaneArrayOf<char16_t>* characters);
OrvaneString* String_Substring(OrvaneString* self, int32_t start);
OrvaneString* String_SubstringLength(OrvaneString* self, int32_t start, int32_t length);
int32_t String_IndexOfChar(OrvaneString* self, char16_t value, int32_t start);
int32_t String_IndexOf(OrvaneString* self, OrvaneString* value, int32_t start, StringComparison comparison);
int32_t String_IndexOfAny(OrvaneString* self, OrvaneArrayOf<char16_t>* characters, int32_t start);
int32_t String_LastIndexOfChar(OrvaneString* self, char16_t value);
int32_t String_LastIndexOf(OrvaneString* self, OrvaneString* value, StringComparison comparison);
bool String_Contains(OrvaneString* self, OrvaneString* value);
bool String_StartsWith(OrvaneString* self, OrvaneString* value, StringComparison comparison);
bool String_EndsWith(OrvaneString* self, OrvaneString* value, StringComparison comparison);
OrvaneString* String_ReplaceChar(OrvaneString* self, char16_t oldChar, char16_t newChar);
OrvaneString* String_Replace(OrvaneString* self, OrvaneString* oldValue, OrvaneString* newValue);
OrvaneString* String_Insert(OrvaneString* self, int32_t start, OrvaneString* value);
OrvaneString* String_Remove(OrvaneString* self, int32_t start, int32_t count);
OrvaneString* String_PadLeft(OrvaneString* self, int32_t width, char16_t padding);
OrvaneString* String_PadRight(OrvaneString* self, int32_t width, char16_t padding);
OrvaneArrayOf<OrvaneString*>* String_Split(OrvaneString* self, OrvaneArrayOf<char16_t>* separators, StringSplitOptions options);
OrvaneArrayOf<OrvaneString*>* String_SplitStrings(OrvaneString* self, OrvaneArrayOf<OrvaneString*>* separators, StringSplitOptions options);
OrvaneArrayOf<char16_t>* String_ToCharArray(OrvaneString* self);

// Composite formatting ("{0}", "{1,-5:F2}", "{{"): FormatException for a bad format or index.
OrvaneString* String_Format(OrvaneString* format, OrvaneArrayOf<OrvaneObject*>* arguments);
OrvaneString* String_Format1(OrvaneString* format, OrvaneObject* argument0);
OrvaneString* String_Format2(OrvaneString* format, OrvaneObject* argument0, OrvaneObject* argument1);
OrvaneString* String_Format3(OrvaneString* format, OrvaneObject* argument0, OrvaneObject* argument1, OrvaneObject* argument2);

extern OrvaneString* String_Empty;
}
