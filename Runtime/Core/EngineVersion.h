#pragma once

#include <cstdint>

// An engine version as five numbers: "major.minor.patch", then a release type letter and a number
// ("2019.4.1f1").
struct EngineVersion
{
    enum ReleaseType : int32_t
    {
        kAlpha = 0,
        kBeta = 1,
        kFinal = 2,
        kPatch = 3,
        kExperimental = 4,
    };

    int32_t majorVersion = 0;
    int32_t minorVersion = 0;
    int32_t patchVersion = 0;
    int32_t releaseType = 0;
    int32_t releaseNumber = 0;

    // Parses a version from the start of text and answers the position after it, or null after
    // logging what was expected where the text went wrong; fields parsed by then keep their values.
    // Text that ends early leaves the remaining fields 0 and the release type f. After an x the
    // parse stops at once. Numbers too large for a field are held at the largest int32.
    const char* Parse(const char* text);

    // True when a is smaller in the first field in which the two differ.
    static bool IsOlder(const EngineVersion& a, const EngineVersion& b);
};

// The running engine's own version, parsed from its version text at start-up.
const EngineVersion& GetEngineVersion();
