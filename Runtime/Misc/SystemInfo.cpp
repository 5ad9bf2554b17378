/*
 * Answers questions about the player and its device: the platform number is read from the host
 * configuration, the language codes come from a constant table, and the other answers are
 * constants.
 */
#include "Runtime/Misc/SystemInfo.h"

#include "Platform/iOS/Host/HostConfiguration.h"

namespace
{
const char* const kLanguageCodes[] = {
    "af", "ar", "eu", "be", "bg", "ca", "zh", "cs", "da", "nl", "en", "et", "fo", "fi",
    "fr", "de", "el", "he", "hu", "is", "id", "it", "ja", "ko", "lv", "lt", "no", "pl",
    "pt", "ro", "ru", "hr", "sk", "sl", "es", "sv", "th", "tr", "uk", "vi", "zh-hant", "zh-hans",
};
const int32_t kLanguageCount = sizeof(kLanguageCodes) / sizeof(kLanguageCodes[0]);
static_assert(kLanguageCount == 42, "one code per language value");

bool s_OperatingSystemFamilyInitialized = false;
}

int32_t GetRuntimePlatform()
{
    return GetHostConfiguration().runtimePlatform;
}

core::string GetPlayerPlatformName()
{
    return core::string("iPhonePlayer");
}

core::string SystemLanguageToCode(int32_t language)
{
    // The value is a plain index into the table: 10 gives "en" and 41 gives "zh-hans", while 42
    // and -1 fall outside.
    if (language < 0 || language >= kLanguageCount)
        return core::string();
    return core::string(kLanguageCodes[language]);
}

int32_t systeminfo::GetOperatingSystemFamily()
{
    s_OperatingSystemFamilyInitialized = true;
    return 0;
}
