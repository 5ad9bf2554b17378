/*
 * Keeps preferences in the platform's user defaults. Each call that takes a key passes it through
 * PrefsKey, so reads and writes agree on the stored name, and reaches the store through Defaults,
 * which installs the log callback beforehand. Writes reach the store at once, while PrefsSync asks
 * it to synchronize.
 */
#include "PlatformDependent/iPhonePlayer/System/Preferences.h"

#include <cstring>

#include "Platform/iOS/Foundation/UserDefaults.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
// The integer type encodings of platform number objects: signed and unsigned char, int, short,
// long and long long.
const char kIntegerEncodings[] = "cCiIsSlLqQ";

void LogUserDefaultsMessage(const char* message)
{
    LogFormatted(kLogModeScriptingWarning, 0, __LINE__, "%s", message);
}

UserDefaults& Defaults()
{
    // The static runs its initializer once, on first use; the comma expression makes the call
    // yield a value to store.
    static const bool installed = (SetUserDefaultsLogCallback(LogUserDefaultsMessage), true);
    (void)installed;
    return StandardUserDefaults();
}
}

std::string PrefsKey(const core::string& key)
{
    std::string transformed(key.data(), key.size());
    for (char& c : transformed)
    {
        // "a@b" is stored as "a_b", so both spellings name one entry.
        if (c == '@')
            c = '_';
    }
    return transformed;
}

bool PrefsSetInt(const core::string& key, int32_t value)
{
    Defaults().SetInteger(PrefsKey(key), value);
    return true;
}

bool PrefsSetString(const core::string& key, const core::string& value)
{
    Defaults().SetString(PrefsKey(key), std::string(value.data(), value.size()));
    return true;
}

int32_t PrefsGetInt(const core::string& key, int32_t defaultValue)
{
    UserDefaultsValue value;
    if (!Defaults().ValueForKey(PrefsKey(key), value) || value.kind != UserDefaultsValue::kNumber)
        return defaultValue;
    // strchr also finds the closing zero of the list, so an empty encoding is ruled out first.
    // Floating-point numbers give the default.
    if (value.typeEncoding == '\0' || std::strchr(kIntegerEncodings, value.typeEncoding) == nullptr)
        return defaultValue;
    return value.IntValue();
}

core::string PrefsGetString(const core::string& key, const core::string& defaultValue)
{
    UserDefaultsValue value;
    if (!Defaults().ValueForKey(PrefsKey(key), value) || value.kind != UserDefaultsValue::kString)
        return core::string(defaultValue.data(), defaultValue.size(), kMemString);
    return core::string(value.text.data(), value.text.size(), kMemString);
}

bool PrefsHasKey(const core::string& key)
{
    return Defaults().HasKey(PrefsKey(key));
}

void PrefsSync()
{
    Defaults().Synchronize();
}
