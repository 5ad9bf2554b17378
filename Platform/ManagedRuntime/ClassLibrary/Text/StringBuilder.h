/*
 * Declares a mutable string buffer whose text is the first _length characters of a managed array,
 * so the length can change while the array stays as it is. Managed callers use the overload-like
 * Append, Insert, Remove and Replace members, and native helpers exchange text as UTF-16 views.
 */
#pragma once
// System.Text.StringBuilder: a growable UTF-16 buffer in a managed char array.
#include <string_view>

#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace System::Text
{
struct StringBuilder : OrvaneObject
{
    // Its element count is the capacity, not the text length. get_Capacity reads it without a null
    // check, so a constructor must have run first.
    OrvaneArrayOf<char16_t>* _chars;    // never null once constructed
    int32_t _length;

    static StringBuilder* New(int32_t capacity = 16);
    static StringBuilder* NewFrom(OrvaneString* value);

    void ctor();
    void ctorCapacity(int32_t capacity);
    void ctorString(OrvaneString* value);

    int32_t get_Length() const { return _length; }
    void set_Length(int32_t length);
    int32_t get_Capacity() const { return _chars->Length(); }
    char16_t get_Chars(int32_t index);
    void set_Chars(int32_t index, char16_t value);

    StringBuilder* Append(OrvaneString* value);
    StringBuilder* AppendChar(char16_t value);
    StringBuilder* AppendRepeated(char16_t value, int32_t count);
    StringBuilder* AppendInt32(int32_t value);
    StringBuilder* AppendInt64(int64_t value);
    StringBuilder* AppendSingle(float value);
    StringBuilder* AppendDouble(double value);
    StringBuilder* AppendBoolean(bool value);
    StringBuilder* AppendObject(OrvaneObject* value);
    StringBuilder* AppendSubstring(OrvaneString* value, int32_t start, int32_t count);
    StringBuilder* AppendLine();
    StringBuilder* AppendLineString(OrvaneString* value);
    StringBuilder* AppendFormat(OrvaneString* format, OrvaneArrayOf<OrvaneObject*>* arguments);
    StringBuilder* AppendFormat1(OrvaneString* format, OrvaneObject* argument0);
    StringBuilder* AppendFormat2(OrvaneString* format, OrvaneObject* argument0, OrvaneObject* argument1);
    StringBuilder* Insert(int32_t index, OrvaneString* value);
    StringBuilder* Remove(int32_t start, int32_t count);
    StringBuilder* Replace(OrvaneString* oldValue, OrvaneString* newValue);
    StringBuilder* ReplaceChar(char16_t oldChar, char16_t newChar);
    StringBuilder* Clear();
    OrvaneString* ToString();
    OrvaneString* ToStringRange(int32_t start, int32_t count);

    // For native helpers: the text so far and appending raw characters.
    std::u16string_view View() const;
    // The argument does not own its characters; the caller must keep them alive for the duration
    // of the call.
    StringBuilder* AppendView(std::u16string_view text);

private:
    // Taking 64 bits lets a caller pass the sum of two int32_t lengths without overflow, provided
    // it widens before adding: 2147483647 + 1 still fits.
    void EnsureCapacity(int64_t needed);
};
}
