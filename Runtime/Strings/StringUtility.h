#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Containers/CoreString.h"

// Free text helpers shared by the whole engine. Case folding is ASCII only ('A'-'Z' become
// 'a'-'z'); comparisons answer the difference of the first differing (folded) bytes taken as
// unsigned values, 0 when equal. None of them reports errors.

typedef std::vector<core::string, stl_allocator<core::string> > StringVector;

// Tests and comparisons.
bool BeginsWith(const char* text, const char* prefix);
bool BeginsWithCaseInsensitive(const char* text, const char* prefix);
bool EndsWith(const char* text, size_t textLength, const char* suffix, size_t suffixLength);
bool EndsWithCaseInsensitive(const char* text, size_t textLength, const char* suffix, size_t suffixLength);
// Stop at the first difference or at the end of the first text.
int StrCmp(const char* left, const char* right);
int StrICmp(const char* left, const char* right);
// At most count characters; stop at the first difference or at a zero byte of the first text.
int StrNCmp(const char* left, const char* right, size_t count);
int StrNICmp(const char* left, const char* right, size_t count);

// The first occurrence of the pattern, or null.
const char* FindSubstring(const char* text, const char* pattern);
// As FindSubstring, looking only at the first textLength characters (and never past the
// text's terminator); an empty pattern gives the text itself.
const char* FindSubstringBounded(const char* text, const char* pattern, size_t textLength);
// Letters, a colon and two slashes at the start ("file://...").
bool HasUrlScheme(const core::string& text);

// Building strings; results carry the default string label.
core::string ConcatCStrings(const char* left, const char* right);
core::string AppendCString(const core::string& text, const char* tail);
// A copy in which 'a' to 'z' become 'A' to 'Z'; no other byte changes.
core::string ToUpperCopy(const char* text);
// The separator stands between the two only when both are non-empty.
core::string JoinWithSeparator(const core::string& left, const char* separator, const core::string& right);
// The text between the first and the last character not in the set.
core::string Trim(const core::string& text, const char* characterSet);
// Appends the non-empty pieces between separators to out. partLimit <= 0 splits without limit;
// otherwise at most partLimit - 1 pieces are split off and the rest follows unsplit.
void SplitString(const core::string& text, char separator, StringVector& out, int partLimit);

// Copies min(sourceLength, capacity - 1) characters and always terminates (nothing is written
// into a destination of capacity 0).
void StrCpyTruncate(char* destination, const char* source, size_t capacity, size_t sourceLength);

// Numbers to text.
core::string IntToString(int32_t value);
core::string UIntToString(uint32_t value);
core::string Int64ToString(int64_t value);
core::string UInt64ToString(uint64_t value);
core::string DoubleToString(double value);

// Text to numbers. Leading white space (codes 9-13 and 32) is skipped, one sign is taken, then
// decimal digits up to the first other character; the digits read so far give the value and
// accumulation wraps at the type's width. StringToUInt64 gives 0 for a minus sign.
int32_t StringToInt(const char* text, size_t length);
int64_t StringToInt64(const char* text, size_t length);
uint64_t StringToUInt64(const char* text, size_t length);
// Sign, digits, and a fraction after a point; no white space and no exponent. The number of
// characters used is written to consumed when given.
float ParseDecimal(const char* text, int* consumed = nullptr);

// C formatting into the buffer; the last byte of the buffer is always zero. Returns the length
// the formatter reported, capped at size (negative when the formatter failed).
int VFormatBounded(char* buffer, size_t size, const char* format, va_list arguments);
int FormatBounded(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// printf-style formatting into an engine string (default string label); at most 10239
// characters survive.
core::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Replaces {0} .. {9} by the C strings that follow the pattern (at most ten, ending with a
// null); "{{" and "}}" stand for single braces and a number without an argument stays as it is.
core::string FormatWithArguments(const char* pattern, ...) __attribute__((sentinel));

// A byte count as people read it: "512 B", "1.5 KB", "3.2 MB", "1.25 GB"; "Unknown" below zero.
core::string FormatBytes(int64_t bytes);

// Hex: two digits per byte, high nibble first. HexToBytes takes either case and does not
// validate; BytesToHexString writes lower case and no terminator.
void HexToBytes(const char* text, size_t byteCount, uint8_t* out);
void BytesToHexString(const void* bytes, size_t byteCount, char* out);
