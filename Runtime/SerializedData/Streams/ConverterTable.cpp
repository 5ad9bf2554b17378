/*
 * Keeps a fixed table that maps a pair of type names, stored and expected, to a function that
 * reads the current stored value and writes it converted into the field. ConvertingBinaryRead asks
 * FindConverter when a field's stored type differs; the function it gets calls back into the
 * reader for the value, so it must run while that field is entered. RegisterDefaultConverters
 * fills the table, and RegisterConverter adds a pair or overrides one. There is no locking, so
 * registration must be over before other threads look anything up.
 */
#include "Runtime/SerializedData/Streams/ConverterTable.h"

#include <cstring>

#include "Runtime/BaseClasses/Registration/TypeRegistry.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
struct ConverterEntry
{
    const char* storedType;
    const char* expectedType;
    ConversionFunction function;
};

// The built-in conversions take 79 entries: 8 stored types times 9 integer and bool targets, 3
// with floating point and 4 for Type*.
constexpr int32_t kConverterCapacity = 128;
ConverterEntry s_Converters[kConverterCapacity];
int32_t s_ConverterCount = 0;
bool s_DefaultsRegistered = false;

ConverterEntry* FindEntry(const char* storedType, const char* expectedType)
{
    for (int32_t index = 0; index < s_ConverterCount; ++index)
    {
        ConverterEntry& entry = s_Converters[index];
        if (strcmp(entry.storedType, storedType) == 0 && strcmp(entry.expectedType, expectedType) == 0)
            return &entry;
    }
    return nullptr;
}

// Reads the stored value with its own width and signedness; a bool target takes 1 for any
// non-zero value, other targets the ordinary integer conversion.
template<class Stored, class Expected>
bool ConvertInteger(void* data, ConvertingBinaryRead& reader)
{
    Stored stored {};
    reader.ReadStoredValue(stored);
    Expected converted;
    if constexpr (std::is_same_v<Expected, bool>)
        converted = stored != 0;
    else
        converted = static_cast<Expected>(stored);
    // The destination is only a void pointer, so the bytes are copied instead of assigned through
    // a cast that would assume type and alignment.
    memcpy(data, &converted, sizeof(Expected));
    return true;
}

// Also serves int to float, where large values round: 16777217 becomes 16777216.
template<class Stored, class Expected>
bool ConvertFloat(void* data, ConvertingBinaryRead& reader)
{
    Stored stored {};
    reader.ReadStoredValue(stored);
    const Expected converted = static_cast<Expected>(stored);
    memcpy(data, &converted, sizeof(Expected));
    return true;
}

// A stored persistent type id: -1 in the stored width (0xFFFF, 0xFFFFFFFF unsigned) is no type.
template<class Stored>
bool ConvertTypeID(void* data, ConvertingBinaryRead& reader)
{
    Stored stored {};
    reader.ReadStoredValue(stored);
    // Tested in the stored width, before the cast to PersistentTypeID, because an unsigned 0xFFFF
    // could widen to 65535 there and be looked up as an ordinary id.
    const bool none = stored == static_cast<Stored>(-1);
    const TypeRecord* type = none ? nullptr : FindTypeByPersistentIDOrPlaceholder(static_cast<PersistentTypeID>(stored));
    memcpy(data, &type, sizeof(type));
    return true;
}


template<class Stored, class Expected>
void RegisterIntegerPair(const char* storedName, const char* expectedName)
{
    RegisterConverter(storedName, expectedName, ConvertInteger<Stored, Expected>);
}

template<class Stored>
void RegisterFromStored(const char* storedName)
{
    RegisterIntegerPair<Stored, uint64_t>(storedName, "UInt64");
    RegisterIntegerPair<Stored, int64_t>(storedName, "SInt64");
    RegisterIntegerPair<Stored, int32_t>(storedName, "int");
    RegisterIntegerPair<Stored, uint32_t>(storedName, "unsigned int");
    RegisterIntegerPair<Stored, uint16_t>(storedName, "UInt16");
    RegisterIntegerPair<Stored, int16_t>(storedName, "SInt16");
    RegisterIntegerPair<Stored, uint8_t>(storedName, "UInt8");
    RegisterIntegerPair<Stored, int8_t>(storedName, "SInt8");
    RegisterIntegerPair<Stored, bool>(storedName, "bool");
}
}

void RegisterConverter(const char* storedType, const char* expectedType, ConversionFunction function)
{
    // Looking for the pair first keeps one entry per pair and lets a replacement succeed even when
    // the table is full.
    if (ConverterEntry* existing = FindEntry(storedType, expectedType))
    {
        existing->function = function;
        return;
    }
    if (s_ConverterCount == kConverterCapacity)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Too many type conversions: '%s' to '%s' is not registered", storedType, expectedType);
        return;
    }
    s_Converters[s_ConverterCount++] = ConverterEntry { storedType, expectedType, function };
}

ConversionFunction FindConverter(const char* storedType, const char* expectedType)
{
    const ConverterEntry* entry = FindEntry(storedType, expectedType);
    return entry != nullptr ? entry->function : nullptr;
}

void RegisterDefaultConverters()
{
    if (s_DefaultsRegistered)
        return;
    s_DefaultsRegistered = true;

    RegisterConverter("float", "double", ConvertFloat<float, double>);
    RegisterConverter("double", "float", ConvertFloat<double, float>);
    RegisterConverter("int", "float", ConvertFloat<int32_t, float>);

    RegisterFromStored<uint64_t>("UInt64");
    RegisterFromStored<int32_t>("int");
    RegisterFromStored<uint32_t>("unsigned int");
    RegisterFromStored<uint16_t>("UInt16");
    RegisterFromStored<int16_t>("SInt16");
    RegisterFromStored<uint8_t>("UInt8");
    RegisterFromStored<int8_t>("SInt8");
    // A stored bool is read as its raw byte, so a stored 7 gives 7 in an int field.
    RegisterFromStored<uint8_t>("bool");

    RegisterConverter("SInt16", "Type*", ConvertTypeID<int16_t>);
    RegisterConverter("UInt16", "Type*", ConvertTypeID<uint16_t>);
    RegisterConverter("int", "Type*", ConvertTypeID<int32_t>);
    RegisterConverter("unsigned int", "Type*", ConvertTypeID<uint32_t>);
}

void ClearConverters()
{
    s_ConverterCount = 0;
}
