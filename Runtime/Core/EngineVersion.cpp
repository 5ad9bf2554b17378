/*
 * Turns version text into five numbers and orders versions by them. Parse moves one cursor through
 * the text: ParseNumber consumes the digits, Parse itself the dots and the release letter, and the
 * first unexpected character is logged and ends the parse with null. The engine's own text is
 * parsed by a registered callback into s_EngineVersion, which GetEngineVersion returns by
 * reference and whose fields are 0 until then.
 */
#include "Runtime/Core/EngineVersion.h"

#include "PlatformDependent/iPhonePlayer/System/DeviceInfo.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"

namespace
{
bool IsDigit(char character) { return character >= '0' && character <= '9'; }

void LogInvalidVersion(const char* expected, char found)
{
    LogFormatted(kLogModeError, 0, __LINE__, "Invalid version provided - %s or end of string expected, got %c", expected, found);
}

// Reads a field's digits into value. An empty text leaves 0; any other non-digit is an error.
bool ParseNumber(const char*& cursor, int32_t& value)
{
    if (*cursor == '\0')
        return true;
    if (!IsDigit(*cursor))
    {
        LogInvalidVersion("number digit(0 - 9)", *cursor);
        return false;
    }
    int64_t number = 0;
    for (; IsDigit(*cursor); ++cursor)
    {
        number = number * 10 + (*cursor - '0');
        // Clamping after each digit keeps the next multiplication far inside int64, and the loop
        // still consumes the remaining digits, so the cursor ends after the whole number.
        if (number > INT32_MAX)
            number = INT32_MAX;
    }
    value = static_cast<int32_t>(number);
    return true;
}

int32_t ReleaseTypeOfLetter(char letter)
{
    switch (letter)
    {
        case 'a': case 'A': return EngineVersion::kAlpha;
        case 'b': case 'B': return EngineVersion::kBeta;
        case 'f': case 'F': return EngineVersion::kFinal;
        case 'p': case 'P': return EngineVersion::kPatch;
        case 'x': case 'X': return EngineVersion::kExperimental;
        default: return -1;
    }
}

EngineVersion s_EngineVersion;

void ParseEngineVersion(void*)
{
    s_EngineVersion.Parse(EngineVersionString());
}

StaticInitRegistration s_EngineVersionRegistration(ParseEngineVersion, nullptr, 0);
}

const char* EngineVersion::Parse(const char* text)
{
    *this = EngineVersion();
    if (text == nullptr)
        return nullptr;
    const char* cursor = text;
    if (!ParseNumber(cursor, majorVersion))
        return nullptr;

    int32_t* const dottedFields[] = {&minorVersion, &patchVersion};
    for (int32_t* field : dottedFields)
    {
        // For "5." the first round skips the dot and leaves the minor field 0; the second round
        // then finds the end here and settles on a final release.
        if (*cursor == '\0')
        {
            releaseType = kFinal;
            return cursor;
        }
        if (*cursor != '.')
        {
            LogInvalidVersion("separator (.)", *cursor);
            return nullptr;
        }
        ++cursor;
        if (!ParseNumber(cursor, *field))
            return nullptr;
    }

    if (*cursor == '\0')
    {
        releaseType = kFinal;
        return cursor;
    }
    const int32_t type = ReleaseTypeOfLetter(*cursor);
    if (type < 0)
    {
        LogInvalidVersion("release type(a|b|f|p|x)", *cursor);
        return nullptr;
    }
    releaseType = type;
    ++cursor;
    // Returns before any digits, so "7.1.2x9" ends with the cursor on the 9 and release number 0.
    if (type == kExperimental)
        return cursor;
    if (!ParseNumber(cursor, releaseNumber))
        return nullptr;
    return cursor;
}

bool EngineVersion::IsOlder(const EngineVersion& a, const EngineVersion& b)
{
    const int32_t left[] = {a.majorVersion, a.minorVersion, a.patchVersion, a.releaseType, a.releaseNumber};
    const int32_t right[] = {b.majorVersion, b.minorVersion, b.patchVersion, b.releaseType, b.releaseNumber};
    // The most significant field comes first, so the release type outranks its number: 2019.4.1a5
    // is older than 2019.4.1b1. Equal versions fall through to false.
    for (int field = 0; field < 5; ++field)
    {
        if (left[field] != right[field])
            return left[field] < right[field];
    }
    return false;
}

const EngineVersion& GetEngineVersion()
{
    return s_EngineVersion;
}
