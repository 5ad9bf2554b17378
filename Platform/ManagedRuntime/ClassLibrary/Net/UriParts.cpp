/*
 * Works byte by byte and reports failure through ParseResult rather than by raising. ParseAbsolute
 * takes a text apart from the outside in: the scheme, then fragment and query off the end, then
 * the authority, and what remains is the path. Resolve first tries the reference as an absolute
 * URI and only then merges it with the base. AbsoluteText joins the stored parts without escaping
 * them, so they must already be in canonical form, query and fragment with their leading "?" and
 * "#".
 */
#include "Platform/ManagedRuntime/ClassLibrary/Net/UriParts.h"

namespace UriText
{
namespace
{
// Changes ASCII letters only, whatever the process locale, so the bytes of a UTF-8 host name pass
// through unchanged.
std::string Lower(std::string text)
{
    for (char& c : text)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// The length test comes first so that both digits exist before they are read: "%4" at the end of a
// text is no escape.
bool IsEscapeAt(std::string_view text, size_t i) { return i + 2 < text.size() && text[i] == '%' && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0; }

// Escapes what may not stand in a URI part as written; existing %XX escapes stay.
std::string EscapePart(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // "%" is neither unreserved nor reserved, so it survives only at the head of a valid
        // escape. "#" is escaped because the callers have already split off the real fragment
        // mark. "p q%41%" becomes "p%20q%41%25".
        if (IsUnreserved(static_cast<char>(c)) || (IsReserved(static_cast<char>(c)) && c != '#') || IsEscapeAt(text, i))
            out += static_cast<char>(c);
        else
            AppendEscaped(out, c);
    }
    return out;
}

// A file URI counts even without "//", so "file:/a/../b" still loses its dot segments, while the
// path of a mailto URI is left alone.
bool IsHierarchical(const UriParts& parts) { return parts.hasAuthority || parts.scheme == "file"; }

// RFC 3986 dot-segment removal.
std::string RemoveDotSegments(std::string input)
{
    // Each round drops a dot segment from the front of input or moves one plain segment to output.
    // "/a/./b/../c" builds "/a", then "/a/b", is cut back to "/a" at "/../" and ends as "/a/c".
    std::string output;
    while (!input.empty())
    {
        if (input.rfind("../", 0) == 0)
            input.erase(0, 3);
        else if (input.rfind("./", 0) == 0)
            input.erase(0, 2);
        else if (input.rfind("/./", 0) == 0)
            input.replace(0, 3, "/");
        else if (input == "/.")
            input = "/";
        else if (input.rfind("/../", 0) == 0 || input == "/..")
        {
            // The slash put back starts the next segment. At the root output has nothing left to
            // cut, so "/../g" gives "/g".
            input.replace(0, input == "/.." ? 3 : 4, "/");
            const size_t cut = output.rfind('/');
            output.erase(cut == std::string::npos ? 0 : cut);
        }
        else if (input == "." || input == "..")
            input.clear();
        else
        {
            // Searching from 1 skips the segment's own leading slash; from 0 nothing would be
            // consumed and the loop would not end.
            const size_t next = input.find('/', 1);
            output += input.substr(0, next);
            input.erase(0, next == std::string::npos ? input.size() : next);
        }
    }
    return output;
}

bool ValidHost(const std::string& host)
{
    // The first character outside the allowed set must be the closing bracket itself: for "[::1]"
    // the search stops at index 4, the last one.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        return host.find_first_not_of("0123456789abcdefABCDEF:.", 1) == host.size() - 1;
    // Bytes from 0x80 up pass, which admits UTF-8 host names. An empty host passes too;
    // ParseAuthority decides whether the scheme allows it.
    for (char c : host)
    {
        if (!IsAlpha(c) && !IsDigit(c) && c != '-' && c != '.' && c != '_' && static_cast<unsigned char>(c) < 0x80)
            return false;
    }
    return true;
}

// Splits "?query#fragment" off the end of `rest` into the parts.
void SplitQueryAndFragment(std::string& rest, UriParts& parts)
{
    // The fragment goes first because a "?" after "#" belongs to it: "g?y#s?t" splits into "?y"
    // and "#s?t".
    const size_t hash = rest.find('#');
    if (hash != std::string::npos)
    {
        parts.fragment = "#" + EscapePart(rest.substr(hash + 1));
        rest.erase(hash);
    }
    const size_t question = rest.find('?');
    if (question != std::string::npos)
    {
        parts.query = "?" + EscapePart(rest.substr(question + 1));
        rest.erase(question);
    }
}

ParseResult ParseAuthority(std::string authority, UriParts& parts)
{
    parts.hasAuthority = true;
    const size_t at = authority.rfind('@');
    if (at != std::string::npos)
    {
        parts.userInfo = EscapePart(authority.substr(0, at));
        authority.erase(0, at + 1);
    }
    // A "]" after the last colon means that the colon is inside a bracketed address: "[::1]" has
    // no port, "[::1]:80" has 80.
    const size_t colon = authority.rfind(':');
    if (colon != std::string::npos && authority.find(']', colon) == std::string::npos)
    {
        const std::string digits = authority.substr(colon + 1);
        authority.erase(colon);
        if (!digits.empty())
        {
            // Five digits at most, and digits only, keep std::stoi from throwing, so both tests
            // must stand before the call.
            if (digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos || std::stoi(digits) > 65535)
                return ParseResult::BadPort;
            parts.port = std::stoi(digits);
        }
    }
    parts.host = Lower(authority);
    if (!ValidHost(parts.host) || (parts.host.empty() && parts.scheme != "file"))
        return ParseResult::BadHost;
    return ParseResult::Ok;
}
}

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUnreserved(char c) { return IsAlpha(c) || IsDigit(c) || c == '-' || c == '_' || c == '.' || c == '~'; }
bool IsReserved(char c) { return std::string_view(";/?:@&=+$,#[]!'()*").find(c) != std::string_view::npos; }

// c is unsigned so that c >> 4 stays within 0 to 15 for bytes above 0x7F.
void AppendEscaped(std::string& out, unsigned char c)
{
    static const char kHex[] = "0123456789ABCDEF";
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 15];
}

int HexValue(char c)
{
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A single pass, so decoded text is not decoded again: "%2541" gives "%41". The result can be
// invalid UTF-8.
std::string Unescape(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (IsEscapeAt(text, i))
        {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        }
        else
            out += text[i];
    }
    return out;
}

// Expects the scheme in lower case. ParseAbsolute also takes a result of 0 or more to mean that
// "//" must follow the scheme.
int32_t DefaultPort(const std::string& scheme)
{
    if (scheme == "http" || scheme == "ws")
        return 80;
    if (scheme == "https" || scheme == "wss")
        return 443;
    if (scheme == "ftp")
        return 21;
    return -1;
}

ParseResult ParseAbsolute(std::string text, UriParts& parts)
{
    // A drive-letter path ("C:\dir") is a file URI.
    if (text.size() >= 3 && IsAlpha(text[0]) && text[1] == ':' && (text[2] == '/' || text[2] == '\\'))
        text = "file:///" + text;
    size_t colon = 0;
    while (colon < text.size() && (IsAlpha(text[colon]) || (colon > 0 && (IsDigit(text[colon]) || text[colon] == '+' || text[colon] == '-' || text[colon] == '.'))))
        ++colon;
    // One-letter schemes are refused, so "c:x" does not count as absolute.
    if (colon < 2 || colon >= text.size() || text[colon] != ':')
        return ParseResult::NotAbsolute;
    parts.scheme = Lower(text.substr(0, colon));
    std::string rest = text.substr(colon + 1);
    const bool slashesAsSeparators = parts.scheme == "http" || parts.scheme == "https" || parts.scheme == "file" || parts.scheme == "ftp";
    if (slashesAsSeparators)
    {
        for (char& c : rest)
        {
            if (c == '\\')
                c = '/';
            // Backslashes in the query or fragment are data; they stay here and are escaped to
            // "%5C" later.
            if (c == '?' || c == '#')
                break;
        }
    }
    SplitQueryAndFragment(rest, parts);
    if (rest.rfind("//", 0) == 0)
    {
        const size_t slash = rest.find('/', 2);
        const ParseResult authority = ParseAuthority(rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2), parts);
        if (authority != ParseResult::Ok)
            return authority;
        rest.erase(0, slash == std::string::npos ? rest.size() : slash);
    }
    else if (DefaultPort(parts.scheme) >= 0)
        return ParseResult::NotAbsolute;
    if (parts.port < 0)
        parts.port = DefaultPort(parts.scheme);
    parts.path = EscapePart(rest);
    if (IsHierarchical(parts))
        parts.path = RemoveDotSegments(parts.path.empty() ? "/" : parts.path);
    return ParseResult::Ok;
}

std::string AuthorityText(const UriParts& parts)
{
    std::string text = parts.userInfo.empty() ? "" : parts.userInfo + "@";
    text += parts.host;
    if (parts.port >= 0 && parts.port != DefaultPort(parts.scheme))
        text += ":" + std::to_string(parts.port);
    return text;
}

std::string AbsoluteText(const UriParts& parts)
{
    std::string text = parts.scheme + ":";
    if (parts.hasAuthority)
        text += "//" + AuthorityText(parts);
    return text + parts.path + parts.query + parts.fragment;
}

// Resolution of a reference against an absolute base (RFC 3986, 5.2).
ParseResult Resolve(const UriParts& base, std::string reference, UriParts& target)
{
    // A separate object, so that a failed attempt leaves nothing behind in target.
    UriParts absolute;
    if (ParseAbsolute(reference, absolute) == ParseResult::Ok)
    {
        target = absolute;
        return ParseResult::Ok;
    }
    // base and target must be different objects, because the query cleared here is read from base
    // again below.
    target = base;
    target.query.clear();
    target.fragment.clear();
    if (reference.rfind("//", 0) == 0)
        return ParseAbsolute(base.scheme + ":" + reference, target);
    SplitQueryAndFragment(reference, target);
    // The reference had no path, so the base path stays. "#s" also keeps the base query, while
    // "?y" replaces it.
    if (reference.empty())
    {
        if (target.query.empty())
            target.query = base.query;
        return ParseResult::Ok;
    }
    std::string path = EscapePart(reference);
    // A relative path replaces what follows the last slash of the base path: "g" against
    // "/b/c/d;p" gives "/b/c/g".
    if (path.front() != '/')
    {
        const size_t slash = base.path.rfind('/');
        path = (slash == std::string::npos ? "/" : base.path.substr(0, slash + 1)) + path;
    }
    target.path = RemoveDotSegments(path);
    return ParseResult::Ok;
}
}
