/*
 * Wraps parsed URI parts with a decoded user and password, and builds the texts a request needs
 * from those parts.
 */
#include "Platform/iOS/Network/NSURL.h"

namespace
{
void SplitUserInfo(NSURL& url)
{
    const std::string& userInfo = url.parts.userInfo;
    const size_t colon = userInfo.find(':');
    // Split at the first colon and only then unescaped, so an escaped colon cannot move the split:
    // u:p:q gives user u and password p:q.
    url.user = UriText::Unescape(userInfo.substr(0, colon));
    url.password = colon == std::string::npos ? std::string() : UriText::Unescape(userInfo.substr(colon + 1));
}
}

bool NSURL::HasPort() const
{
    // A negative port means none was given; the scheme's default counts as none too.
    return parts.port >= 0 && parts.port != UriText::DefaultPort(parts.scheme);
}

std::string NSURL::PathAndQuery() const
{
    return (parts.path.empty() ? std::string("/") : parts.path) + parts.query;
}

std::string NSURL::HostAndPort() const
{
    UriText::UriParts hostOnly = parts;
    hostOnly.userInfo.clear();
    return UriText::AuthorityText(hostOnly);
}

std::string NSURL::AbsoluteString() const
{
    return UriText::AbsoluteText(parts);
}

bool NSURLFromString(const std::string& text, NSURL& url)
{
    // Parsed into a local, so url is untouched on failure.
    NSURL parsed;
    if (UriText::ParseAbsolute(text, parsed.parts) != UriText::ParseResult::Ok)
        return false;
    SplitUserInfo(parsed);
    url = parsed;
    return true;
}

bool NSURLResolve(const NSURL& base, const std::string& reference, NSURL& url)
{
    // The local also lets url be the same object as base.
    NSURL resolved;
    if (UriText::Resolve(base.parts, reference, resolved.parts) != UriText::ParseResult::Ok)
        return false;
    SplitUserInfo(resolved);
    url = resolved;
    return true;
}

NSURL NSURLWithoutUserInfo(const NSURL& url)
{
    NSURL plain = url;
    // AbsoluteString is built from parts, so the raw user info must go as well as the decoded
    // copies.
    plain.parts.userInfo.clear();
    plain.user.clear();
    plain.password.clear();
    return plain;
}
