// The user-defaults file the preferences live in: loaded, its values read as the preferences
// API reads them, then written and loaded again, which must give the same values.
#include <cstring>
#include <string>

#include "Fuzz/FuzzSupport.h"
#include "Platform/iOS/Foundation/UserDefaults.h"

namespace
{
void DropReport(const char*) {}

bool SameValue(const UserDefaultsValue& a, const UserDefaultsValue& b)
{
    return a.kind == b.kind && a.typeEncoding == b.typeEncoding && a.integer == b.integer
        && memcmp(&a.real, &b.real, sizeof(double)) == 0 && a.text == b.text;
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!IsFuzzLogWanted())
        SetUserDefaultsLogCallback(DropReport);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = WriteFuzzFile("Preferences/fuzz.prefs", data, size);
    UserDefaults defaults(path);
    for (const char* key : kFuzzPreferenceKeys)
    {
        UserDefaultsValue value;
        if (defaults.ValueForKey(key, value) && value.kind == UserDefaultsValue::kNumber)
        {
            volatile int32_t number = value.IntValue();
            (void)number;
        }
    }
    // Writing what was read and reading it back keeps every value.
    defaults.SetInteger("fuzz.written", 1);
    if (!defaults.Synchronize())
        return 0;
    UserDefaults reloaded(path);
    for (const char* key : kFuzzPreferenceKeys)
    {
        UserDefaultsValue before;
        UserDefaultsValue after;
        const bool had = defaults.ValueForKey(key, before);
        if (had != reloaded.ValueForKey(key, after) || (had && !SameValue(before, after)))
            __builtin_trap();
    }
    return 0;
}
