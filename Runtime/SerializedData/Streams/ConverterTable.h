#pragma once

#include "Runtime/SerializedData/Streams/ConvertingBinaryRead.h"

// Conversions between stored and expected type names, used when a stored field's type differs
// from the one its Transfer template asks for. Filled at start on the main thread, then only read.

// Inserts or replaces the conversion of (storedType, expectedType). The names are not copied.
void RegisterConverter(const char* storedType, const char* expectedType, ConversionFunction function);
// Null when the pair has no conversion.
ConversionFunction FindConverter(const char* storedType, const char* expectedType);
// Registers the built-in conversions once; later calls do nothing.
void RegisterDefaultConverters();
// Empties the table; the built-in conversions are not registered again.
void ClearConverters();
