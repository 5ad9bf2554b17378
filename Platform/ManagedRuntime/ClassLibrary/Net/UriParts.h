#pragma once
// URI texts taken apart into their parts, put back together and resolved against a base
// (RFC 3986), with the canonical form of System.Uri: lower-case scheme and host, the scheme's
// default port filled in, dot segments removed, characters outside a URI percent-escaped.
#include <cstdint>
#include <string>
#include <string_view>

namespace UriText
{
struct UriParts
{
    std::string scheme;
    std::string userInfo;
    std::string host;
    int32_t port = -1;
    std::string path;
    std::string query;
    std::string fragment;
    bool hasAuthority = false;
};

enum class ParseResult
{
    Ok,
    NotAbsolute,
    BadHost,
    BadPort,
};
bool IsAlpha(char c);
bool IsDigit(char c);
bool IsUnreserved(char c);
bool IsReserved(char c);
int HexValue(char c);
void AppendEscaped(std::string& out, unsigned char c);
std::string Unescape(std::string_view text);
// The scheme's default port; -1 for a scheme without one.
int32_t DefaultPort(const std::string& scheme);
// Parses an absolute URI text; the parts are complete only when the result is Ok.
ParseResult ParseAbsolute(std::string text, UriParts& parts);
// Host and port (the default port left out), after the user info when there is one.
std::string AuthorityText(const UriParts& parts);
std::string AbsoluteText(const UriParts& parts);
// Resolution of a reference against an absolute base (RFC 3986, 5.2).
ParseResult Resolve(const UriParts& base, std::string reference, UriParts& target);
}
