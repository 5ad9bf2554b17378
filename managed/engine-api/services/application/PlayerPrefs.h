#pragma once
// Integer preferences under text keys, kept by the platform's store.
#include <cstdint>

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine
{
// Raised when the store refuses a write.
struct PlayerPrefsException : System::Exception
{
};

struct PlayerPrefs : OrvaneObject
{
    // False when the store refuses the write.
    static bool TrySetInt(OrvaneString* key, int32_t value);
    // Raises PlayerPrefsException when the store refuses the write.
    static void SetInt(OrvaneString* key, int32_t value);
    // The default when the key holds no integer.
    static int32_t GetInt(OrvaneString* key, int32_t defaultValue);
    static int32_t GetInt(OrvaneString* key) { return GetInt(key, 0); }
    // True once any value is stored under the key, written out or not.
    static bool HasKey(OrvaneString* key);
    // Writes the store to disk now.
    static void Save();
};
}
