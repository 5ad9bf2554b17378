#pragma once
// Helpers the web request engine calls by name.
#include "Platform/ManagedRuntime/OrvaneObject.h"

constexpr const char* kVorelWebRequestModule = "VorelEngine.VorelWebRequestModule.dll";

namespace VorelEngineInternal
{
struct WebRequestUtils : OrvaneObject
{
    // A redirect's "Location" as an absolute URL: an absolute location stands as it is, a
    // relative one (a path when it starts with "/") is resolved against the request's URL.
    // Raises the URI parser's exceptions for texts that are no URI.
    static OrvaneString* RedirectTo(OrvaneString* baseUri, OrvaneString* redirectUri);
};
}
