#pragma once
// URL helpers of the web requests: the absolute form a request's URL text takes, and the
// redirects the engine resolves by name.
#include "Platform/ManagedRuntime/OrvaneObject.h"

constexpr const char* kVorelWebRequestModule = "VorelEngine.VorelWebRequestModule.dll";

namespace System
{
struct Uri;
}
namespace System::Text::RegularExpressions
{
struct Regex;
}

namespace VorelEngineInternal
{
struct WebRequestUtils : OrvaneObject
{
    // Matches a bare host name with an optional port and path; made once.
    static System::Text::RegularExpressions::Regex* domainRegex;

    // A redirect's "Location" as an absolute URL: an absolute location stands as it is, a
    // relative one (a path when it starts with "/") is resolved against the request's URL.
    // Raises the URI parser's exceptions for texts that are no URI.
    static OrvaneString* RedirectTo(OrvaneString* baseUri, OrvaneString* redirectUri);
    // The URL text a request is given: "" stays empty; a path ("/..."), a relative text and one
    // starting with "." are resolved against `localUrl`; a bare host name gets its scheme. A text
    // that is neither an absolute URI nor resolvable raises the first FormatException.
    static OrvaneString* MakeInitialUrl(OrvaneString* targetUrl, OrvaneString* localUrl);
    static OrvaneString* MakeUriString(System::Uri* targetUri, OrvaneString* targetUrl, bool prependProtocol);
    // The text's UTF-8 bytes with their percent-escapes decoded, read back as UTF-8.
    static OrvaneString* URLDecodeText(OrvaneString* text);
};
}
