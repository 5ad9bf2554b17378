#include "Modules/VorelWebRequest/VorelWebRequestTransport.h"

#include <cstring>

#include "Runtime/Strings/StringUtility.h"

namespace
{
const char kFileScheme[] = "file://";
const size_t kFileSchemeLength = sizeof(kFileScheme) - 1;

// "localhost" and "127.0.0.1" are both nine characters.
bool StartsWithLocalHost(const char* text)
{
    return BeginsWithCaseInsensitive(text, "localhost") || BeginsWithCaseInsensitive(text, "127.0.0.1");
}

struct URLErrorMapping
{
    int64_t first;
    int64_t last;
    int32_t error;
};

// Both bounds are inclusive and first is the lower number, so a negative range reads -1014 to
// -1011. No ranges overlap, so their order does not affect the result.
const URLErrorMapping kURLErrorMappings[] = {
    { -999, -999, 17 }, { -1000, -1000, 2 }, { -1001, -1001, 14 }, { -1002, -1002, 5 }, { -1003, -1003, 7 },
    { -1004, -1004, 8 }, { -1005, -1005, 2 }, { -1006, -1006, 2 }, { -1008, -1008, 2 }, { -1007, -1007, 18 }, { -1009, -1009, 38 }, { -1010, -1010, 30 },
    { -1014, -1011, 2 }, { -1016, -1015, 26 }, { -1102, -1102, 12 }, { -1200, -1200, 16 }, { -1206, -1201, 23 },
    { -3003, -3003, 11 }, { -72007, -72007, 14 }, { 122, 122, 27 }, { 300, 300, 20 }, { 303, 303, 32 },
    { 305, 305, 5 }, { 306, 306, 6 },
};
}

bool IsLocalFileURL(const char* url)
{
    if (url == nullptr || !BeginsWithCaseInsensitive(url, kFileScheme))
        return false;
    const char* rest = url + kFileSchemeLength;
    if (rest[0] == '/')
        return rest[1] != '/';
    return StartsWithLocalHost(rest);
}

core::string LocalPathFromURL(const char* url)
{
    if (!BeginsWithCaseInsensitive(url, kFileScheme))
        return core::string(url, std::strlen(url), kMemWebRequest);
    const char* rest = url + kFileSchemeLength;
    if (StartsWithLocalHost(rest))
        rest += 9;
    return core::string(rest, std::strlen(rest), kMemWebRequest);
}

int32_t MapURLErrorCode(int64_t platformCode)
{
    for (const URLErrorMapping& mapping : kURLErrorMappings)
    {
        if (platformCode >= mapping.first && platformCode <= mapping.last)
            return mapping.error;
    }
    return 2;
}
