#pragma once

#include <cstdint>
#include <string>

#include "Platform/ManagedRuntime/ClassLibrary/Net/UriParts.h"

// A URL as the platform keeps it: the canonical parts of an absolute URL text, with the user and
// the password of its user info taken apart (unescaped; empty when the URL has none).
struct NSURL
{
    UriText::UriParts parts;
    std::string user;
    std::string password;

    const std::string& Scheme() const { return parts.scheme; }
    const std::string& Host() const { return parts.host; }
    // The port the URL names, or the scheme's default; -1 when there is neither.
    int32_t Port() const { return parts.port; }
    // Whether the URL names a port other than its scheme's default.
    bool HasPort() const;
    bool HasUser() const { return !user.empty(); }
    // The path and query as a request line carries them ("/" for an empty path).
    std::string PathAndQuery() const;
    // Host, and ":port" when the URL names one: the "Host" header's value.
    std::string HostAndPort() const;
    // The whole URL as text, user info included.
    std::string AbsoluteString() const;
};

// Parses an absolute URL text; false (the URL untouched) for a relative or malformed one.
bool NSURLFromString(const std::string& text, NSURL& url);
// Resolves a reference (absolute, or relative to the base) to an absolute URL; false when it
// cannot be parsed.
bool NSURLResolve(const NSURL& base, const std::string& reference, NSURL& url);
// The URL without its user info; every other part kept.
NSURL NSURLWithoutUserInfo(const NSURL& url);
