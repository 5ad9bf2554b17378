/*
 * Parses, resolves, rebuilds and escapes URIs for the managed Uri class. ParseAbsolute splits text
 * into UriParts, already escaped and normalized; Store copies them into the object's managed
 * strings, and PartsOf reads them back when text must be put together again. Constructors and
 * TryCreate forms share Construct and ConstructFromBase, and differ in that the former turn a
 * failed ParseResult into an exception and the latter into false. A relative reference keeps just
 * its original text, so the accessors of single parts go through Absolute, which raises for it.
 */
#include "Platform/ManagedRuntime/ClassLibrary/Uri.h"

#include <string>

#include "Platform/ManagedRuntime/ClassLibrary/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"

namespace
{
using System::Uri;
using System::UriKind;

// Parts in the form in which they are written out. Query and fragment include their leading "?"
// and "#", so an absent query is empty while a bare "?" is kept as "?".
struct UriParts
{
    std::string scheme;
    std::string userInfo;
    std::string host;
    // -1 stands for no port, both before parsing and for schemes without a default.
    int32_t port = -1;
    std::string path;
    std::string query;
    std::string fragment;
    bool hasAuthority = false;
};

// NotAbsolute is the one failure that Construct may still accept, as a relative reference. A bad
// host or port fails for each UriKind.
enum class ParseResult
{
    Ok,
    NotAbsolute,
    BadHost,
    BadPort,
};

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUnreserved(char c) { return IsAlpha(c) || IsDigit(c) || c == '-' || c == '_' || c == '.' || c == '~'; }
// "#" counts as reserved, so EscapePart has to exclude it by itself; "%" does not, so UriEscape
// escapes it.
bool IsReserved(char c) { return std::string_view(";/?:@&=+$,#[]!'()*").find(c) != std::string_view::npos; }

// Changes ASCII letters and leaves the bytes of multi-byte UTF-8 characters untouched.
std::string Lower(std::string text)
{
    for (char& c : text)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Takes an unsigned char because a negative value would give a bad index after the shift. 0xE9 is
// written as "%E9", with high digit 14 and low digit 9.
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

// True when two hex digits follow the "%". The bounds test comes first, so a "%" near the end of
// the text is never read past.
bool IsEscapeAt(std::string_view text, size_t i) { return i + 2 < text.size() && text[i] == '%' && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0; }

// Escapes what may not stand in a URI part as written; existing %XX escapes stay.
std::string EscapePart(std::string_view text)
{
    // "a b%20%zz" becomes "a%20b%20%25zz": the space is escaped, the valid escape is kept, and the
    // stray "%" becomes "%25". A part that is already escaped thus passes through unchanged, which
    // lets stored parts be handled again.
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A raw "#" would start a fragment when the text is parsed again, so it is escaped.
        // IsEscapeAt lets just the "%" through; its two digits pass as unreserved characters on
        // the next rounds.
        if (IsUnreserved(static_cast<char>(c)) || (IsReserved(static_cast<char>(c)) && c != '#') || IsEscapeAt(text, i))
            out += static_cast<char>(c);
        else
            AppendEscaped(out, c);
    }
    return out;
}

// Decodes once, byte by byte: "%2541" gives "%41", not "A". Multi-byte UTF-8 characters come
// together again as their bytes are appended in order.
std::string Unescape(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (IsEscapeAt(text, i))
        {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            // With the loop's own step this passes the three characters of the escape.
            i += 2;
        }
        else
            out += text[i];
    }
    return out;
}

// Has a second use in ParseAbsolute: a scheme with a default port here is one that must be
// followed by "//".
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

bool IsHierarchical(const UriParts& parts) { return parts.hasAuthority || parts.scheme == "file"; }

// RFC 3986 dot-segment removal.
std::string RemoveDotSegments(std::string input)
{
    // Segments move from the front of `input` to `output`, and ".." takes the last one back. For
    // "/a/b/../c", "/a" and "/b" are moved, "/../" cuts "/b" off again, and "/c" follows to give
    // "/a/c".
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
            // Keeps one slash as the start of the next segment, also when the path ends in "..".
            input.replace(0, input == "/.." ? 3 : 4, "/");
            // With `output` still empty there is nothing to remove, so ".." above the root is
            // dropped and "/../x" gives "/x".
            const size_t cut = output.rfind('/');
            output.erase(cut == std::string::npos ? 0 : cut);
        }
        else if (input == "." || input == "..")
            input.clear();
        else
        {
            // Searches from index 1 so that a leading slash goes with its segment. From 0 it would
            // find that same slash, move nothing and never finish.
            const size_t next = input.find('/', 1);
            output += input.substr(0, next);
            input.erase(0, next == std::string::npos ? input.size() : next);
        }
    }
    return output;
}

// A host in brackets may contain hex digits, ":" and ".", checked by requiring that the first
// other character is the closing bracket at the end. Elsewhere bytes from 0x80 up pass, which
// admits non-ASCII host names. An empty host passes too; ParseAuthority decides whether the scheme
// allows it.
bool ValidHost(const std::string& host)
{
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        return host.find_first_not_of("0123456789abcdefABCDEF:.", 1) == host.size() - 1;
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
    // The fragment is cut first because a "?" after "#" belongs to it: "a?b#c?d" leaves "a", with
    // query "?b" and fragment "#c?d".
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

// Takes the user info off the front and the port off the end; what remains is the host. On failure
// `parts` is left partly filled, so callers must look at the result before using it.
ParseResult ParseAuthority(std::string authority, UriParts& parts)
{
    parts.hasAuthority = true;
    // The last "@" separates, so an earlier one stays in the user info.
    const size_t at = authority.rfind('@');
    if (at != std::string::npos)
    {
        parts.userInfo = EscapePart(authority.substr(0, at));
        authority.erase(0, at + 1);
    }
    // A colon followed by "]" lies inside a bracketed address: "[::1]" has no port, whereas in
    // "[::1]:80" the last colon stands after the bracket.
    const size_t colon = authority.rfind(':');
    if (colon != std::string::npos && authority.find(']', colon) == std::string::npos)
    {
        const std::string digits = authority.substr(colon + 1);
        authority.erase(colon);
        // A colon with nothing after it is accepted and leaves parts.port as it was.
        if (!digits.empty())
        {
            // The order matters: once the length and digit tests have passed, std::stoi gets at
            // most 99999, so it can neither overflow nor throw.
            if (digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos || std::stoi(digits) > 65535)
                return ParseResult::BadPort;
            parts.port = std::stoi(digits);
        }
    }
    // Host names are case-insensitive; storing them in lower case lets get_IsLoopback compare
    // exactly and gives equal hosts equal text.
    parts.host = Lower(authority);
    if (!ValidHost(parts.host) || (parts.host.empty() && parts.scheme != "file"))
        return ParseResult::BadHost;
    return ParseResult::Ok;
}

// Works from left to right: scheme, then query and fragment off the end, then authority, and what
// is left is the path. `parts` is complete only when the result is Ok.
ParseResult ParseAbsolute(std::string text, UriParts& parts)
{
    // A drive-letter path ("C:\dir") is a file URI.
    if (text.size() >= 3 && IsAlpha(text[0]) && text[1] == ':' && (text[2] == '/' || text[2] == '\\'))
        text = "file:///" + text;
    // Counts the characters of the scheme: a letter first, then also digits, "+", "-" and ".".
    size_t colon = 0;
    while (colon < text.size() && (IsAlpha(text[colon]) || (colon > 0 && (IsDigit(text[colon]) || text[colon] == '+' || text[colon] == '-' || text[colon] == '.'))))
        ++colon;
    // At least two characters are required, so that "C:dir" is not taken for a URI with scheme
    // "c".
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
            if (c == '?' || c == '#')
                break;
        }
    }
    SplitQueryAndFragment(rest, parts);
    // For "//h/p" the authority is "h" and "/p" remains. Without "//", a scheme that has a default
    // port is refused, so "http:x" is not absolute, while "mailto:a@b" goes on with no authority.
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

// Plain concatenation is enough because the parts are already escaped and carry their own
// separators.
std::string AbsoluteText(const UriParts& parts)
{
    std::string text = parts.scheme + ":";
    if (parts.hasAuthority)
        text += "//" + AuthorityText(parts);
    return text + parts.path + parts.query + parts.fragment;
}

std::string Text(OrvaneString* value) { return value != nullptr ? OrvaneStringToUTF8(value) : std::string(); }
OrvaneString* Managed(const std::string& text) { return OrvaneNewString(text.data(), text.size()); }

// Inverse of Store, for an absolute URI. The parts were escaped when parsed and are not processed
// again.
UriParts PartsOf(Uri* uri)
{
    UriParts parts;
    parts.scheme = Text(uri->_scheme);
    parts.userInfo = Text(uri->_userInfo);
    parts.host = Text(uri->_host);
    parts.port = uri->_port;
    parts.path = Text(uri->_path);
    parts.query = Text(uri->_query);
    parts.fragment = Text(uri->_fragment);
    parts.hasAuthority = uri->_hasAuthority;
    return parts;
}

// Makes the object absolute. _originalString is not touched, as the two construct functions set it
// differently.
void Store(Uri* uri, const UriParts& parts)
{
    uri->_scheme = Managed(parts.scheme);
    uri->_userInfo = Managed(parts.userInfo);
    uri->_host = Managed(parts.host);
    uri->_port = parts.port;
    uri->_path = Managed(parts.path);
    uri->_query = Managed(parts.query);
    uri->_fragment = Managed(parts.fragment);
    uri->_hasAuthority = parts.hasAuthority;
    uri->_isAbsolute = true;
}

// Call it with a failure: whatever is not a host or port error, Ok included, gets the general
// format message.
[[noreturn]] void RaiseFormat(ParseResult result)
{
    const char* message = result == ParseResult::BadHost ? "Invalid URI: The hostname could not be parsed."
        : result == ParseResult::BadPort                 ? "Invalid URI: Invalid port specified."
                                                         : "Invalid URI: The format of the URI could not be determined.";
    System::RaiseNew<System::UriFormatException>(message);
}

// Resolution of a reference against an absolute base (RFC 3986, 5.2).
ParseResult Resolve(const UriParts& base, std::string reference, UriParts& target)
{
    UriParts absolute;
    // A reference that is absolute by itself replaces the base entirely. It is parsed into a
    // separate record so that a failed attempt leaves nothing in `target`.
    if (ParseAbsolute(reference, absolute) == ParseResult::Ok)
    {
        target = absolute;
        return ParseResult::Ok;
    }
    // The reference inherits scheme, user info, host, port and path. Query and fragment are
    // cleared, as they normally come from the reference.
    target = base;
    target.query.clear();
    target.fragment.clear();
    // A reference such as "//host/path" lacks just the scheme, so it borrows the base's and is
    // parsed as absolute text.
    if (reference.rfind("//", 0) == 0)
        return ParseAbsolute(base.scheme + ":" + reference, target);
    SplitQueryAndFragment(reference, target);
    if (reference.empty())
    {
        if (target.query.empty())
            target.query = base.query;
        return ParseResult::Ok;
    }
    std::string path = EscapePart(reference);
    // A relative path replaces what follows the last slash of the base path: "../d" against
    // "/a/b/c" becomes "/a/b/../d" and, without its dot segments, "/a/d".
    if (path.front() != '/')
    {
        const size_t slash = base.path.rfind('/');
        path = (slash == std::string::npos ? "/" : base.path.substr(0, slash + 1)) + path;
    }
    target.path = RemoveDotSegments(path);
    return ParseResult::Ok;
}

// Returns its argument so that accessors can check and read in one expression.
Uri* Absolute(Uri* self)
{
    if (self == nullptr)
        OrvaneRaiseNullReference();
    if (!self->_isAbsolute)
        System::RaiseNew<System::InvalidOperationException>("This operation is not supported for a relative URI.");
    return self;
}

// Shared by ctorKind and TryCreate, and reports failure by its result alone. Text that does not
// parse as absolute is accepted unless the kind is Absolute; _isAbsolute is then not set and the
// port stays -1.
ParseResult Construct(Uri* self, OrvaneString* text, UriKind kind)
{
    self->_originalString = text;
    self->_port = -1;
    UriParts parts;
    const ParseResult result = ParseAbsolute(Text(text), parts);
    if (result == ParseResult::Ok)
    {
        // Absolute text is refused when a relative reference was asked for; NotAbsolute serves
        // here as the general format error.
        if (kind == UriKind::Relative)
            return ParseResult::NotAbsolute;
        Store(self, parts);
        return result;
    }
    // Without a scheme the text is a relative reference, kept as written.
    return kind == UriKind::Absolute || result != ParseResult::NotAbsolute ? result : ParseResult::Ok;
}

// Raises for a null or relative base, but returns parse failures. The object is written to only
// after the reference has been resolved.
ParseResult ConstructFromBase(Uri* self, Uri* baseUri, OrvaneString* relative)
{
    if (baseUri == nullptr)
        OrvaneRaiseArgumentNull("baseUri");
    if (!baseUri->_isAbsolute)
        System::RaiseArgumentOutOfRange("baseUri", "A relative URI cannot be created because the 'uriString' parameter represents an absolute URI.");
    UriParts parts;
    const ParseResult result = Resolve(PartsOf(baseUri), Text(relative), parts);
    if (result != ParseResult::Ok)
        return result;
    Store(self, parts);
    // The original text of a combined URI is the resolved result, not the relative text passed in.
    self->_originalString = Managed(AbsoluteText(parts));
    return ParseResult::Ok;
}

// The byte of a "%XX" escape at `i`, -1 when there is none.
int EscapedByte(std::u16string_view text, size_t i)
{
    // Units from 0x80 up are refused before the casts to char, which would cut U+0130 down to 0x30
    // and take it for the digit "0".
    if (i + 2 >= text.size() || text[i] != u'%' || text[i + 1] >= 0x80 || text[i + 2] >= 0x80)
        return -1;
    const int high = HexValue(static_cast<char>(text[i + 1]));
    const int low = HexValue(static_cast<char>(text[i + 2]));
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// Unlike EscapePart this does not recognize existing escapes: "%20" becomes "%2520". It works on
// UTF-8 bytes, so one non-ASCII character yields several escapes, such as "%C3%A9" for U+00E9.
std::string UriEscape(OrvaneString* text, const char* parameterName, bool keepReserved)
{
    if (text == nullptr)
        OrvaneRaiseArgumentNull(parameterName);
    const std::string utf8 = OrvaneStringToUTF8(text);
    std::string out;
    for (unsigned char c : utf8)
    {
        if (IsUnreserved(static_cast<char>(c)) || (keepReserved && IsReserved(static_cast<char>(c))))
            out += static_cast<char>(c);
        else
            AppendEscaped(out, c);
    }
    return out;
}
}

namespace System
{
void Uri::ctorKind(OrvaneString* text, UriKind kind)
{
    if (text == nullptr)
        OrvaneRaiseArgumentNull("uriString");
    // As an unsigned number a negative kind becomes huge, so this one comparison refuses values on
    // both sides of 0 to 2.
    if (static_cast<uint32_t>(kind) > 2)
        RaiseArgumentWithParameter("The value of the UriKind enumeration is not valid.", "uriKind");
    const ParseResult result = Construct(this, text, kind);
    if (result != ParseResult::Ok)
        RaiseFormat(result);
}

// Checks `relative` itself and leaves a null or relative base to ConstructFromBase, so with both
// arguments null the error names relativeUri.
void Uri::ctorBase(Uri* baseUri, OrvaneString* relative)
{
    if (relative == nullptr)
        OrvaneRaiseArgumentNull("relativeUri");
    const ParseResult result = ConstructFromBase(this, baseUri, relative);
    if (result != ParseResult::Ok)
        RaiseFormat(result);
}

// An absolute second URI is passed on as its full text, which Resolve then lets replace the base.
void Uri::ctorBaseUri(Uri* baseUri, Uri* relative)
{
    if (relative == nullptr)
        OrvaneRaiseArgumentNull("relativeUri");
    ctorBase(baseUri, relative->_isAbsolute ? relative->get_AbsoluteUri() : relative->_originalString);
}

// `result` is null on each failing path; a half-built object is never handed out.
bool Uri::TryCreate(OrvaneString* text, UriKind kind, Uri** result)
{
    *result = nullptr;
    if (text == nullptr || static_cast<uint32_t>(kind) > 2)
        return false;
    Uri* made = OrvaneNew<Uri>();
    if (Construct(made, text, kind) != ParseResult::Ok)
        return false;
    *result = made;
    return true;
}

bool Uri::TryCreateBase(Uri* baseUri, OrvaneString* relative, Uri** result)
{
    *result = nullptr;
    // Tests beforehand what ConstructFromBase would raise an exception for, so that these cases
    // return false.
    if (baseUri == nullptr || relative == nullptr || !baseUri->_isAbsolute)
        return false;
    Uri* made = OrvaneNew<Uri>();
    if (ConstructFromBase(made, baseUri, relative) != ParseResult::Ok)
        return false;
    *result = made;
    return true;
}

// Put together anew on each call, while accessors such as get_Scheme return the stored string.
OrvaneString* Uri::get_AbsoluteUri() { return Managed(AbsoluteText(PartsOf(Absolute(this)))); }
OrvaneString* Uri::get_Scheme() { return Absolute(this)->_scheme; }
OrvaneString* Uri::get_Host() { return Absolute(this)->_host; }
OrvaneString* Uri::get_Authority() { return Managed(AuthorityText(PartsOf(Absolute(this)))); }
OrvaneString* Uri::get_UserInfo() { return Absolute(this)->_userInfo; }
int32_t Uri::get_Port() { return Absolute(this)->_port; }
// Also true for a scheme without a default when no port was given, since both sides are -1.
bool Uri::get_IsDefaultPort() { return Absolute(this)->_port == DefaultPort(Text(_scheme)); }
OrvaneString* Uri::get_AbsolutePath() { return Absolute(this)->_path; }
OrvaneString* Uri::get_Query() { return Absolute(this)->_query; }
OrvaneString* Uri::get_Fragment() { return Absolute(this)->_fragment; }
// The query brings its own "?", so joining the two strings is enough.
OrvaneString* Uri::get_PathAndQuery() { return String_Concat(Absolute(this)->_path, _query); }

OrvaneString* Uri::get_LocalPath()
{
    const std::string path = Unescape(Text(Absolute(this)->_path));
    if (get_IsFile() && String_get_Length(_host) > 0)
        return Managed("//" + Text(_host) + path);
    // A drive-letter file path loses the slash before its drive.
    if (get_IsFile() && path.size() >= 3 && path[0] == '/' && IsAlpha(path[1]) && path[2] == ':')
        return Managed(path.substr(1));
    return Managed(path);
}

bool Uri::get_IsFile() { return Text(Absolute(this)->_scheme) == "file"; }

// An empty host counts as local for file URIs only. The comparisons need no case folding because
// the host was stored in lower case.
bool Uri::get_IsLoopback()
{
    const std::string host = Text(Absolute(this)->_host);
    if (host.empty())
        return get_IsFile();
    return host == "localhost" || host == "[::1]" || host.rfind("127.", 0) == 0 || host == "loopback";
}

// Works for relative URIs too, which have nothing but their original text to show.
OrvaneString* Uri::ToString() { return _isAbsolute ? get_AbsoluteUri() : _originalString; }

// Escapes reserved characters as well, for text that goes inside one part: "a/b" becomes "a%2Fb".
// EscapeUriString leaves the "/" alone.
OrvaneString* Uri::EscapeDataString(OrvaneString* text) { return Managed(UriEscape(text, "stringToEscape", false)); }
OrvaneString* Uri::EscapeUriString(OrvaneString* text) { return Managed(UriEscape(text, "stringToEscape", true)); }

OrvaneString* Uri::UnescapeDataString(OrvaneString* text)
{
    if (text == nullptr)
        OrvaneRaiseArgumentNull("stringToUnescape");
    const std::u16string_view view = String_View(text);
    // With nothing to decode, the same string object is returned and no new one is made.
    if (view.find(u'%') == std::u16string_view::npos)
        return text;
    // Escapes decode as UTF-8; a byte that does not begin a valid sequence keeps its escape.
    std::u16string out;
    // There is no step in the loop header: each branch moves `i` by what it has consumed.
    for (size_t i = 0; i < view.size();)
    {
        const int byte = EscapedByte(view, i);
        if (byte < 0)
        {
            out += view[i++];
            continue;
        }
        // The lead byte gives the length of the sequence. For "%C3%A9", 0xC3 means two bytes, so
        // both escapes are read and `i` moves by 6. A continuation byte, 0x80 to 0xBF, gives 0 and
        // cannot start one.
        const size_t length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 0;
        std::string bytes;
        // Stops at the first place without an escape, so a sequence cut short ends up with fewer
        // bytes than `length` and is not decoded.
        for (size_t k = 0; k < length && EscapedByte(view, i + 3 * k) >= 0; ++k)
            bytes += static_cast<char>(EscapedByte(view, i + 3 * k));
        if (length > 0 && bytes.size() == length)
        {
            const std::u16string_view decoded = String_View(OrvaneNewString(bytes.data(), bytes.size()));
            // U+FFFD in the result is taken as the sign of invalid bytes. An escaped U+FFFD,
            // "%EF%BF%BD", therefore stays escaped too.
            if (decoded.find(u'\uFFFD') == std::u16string_view::npos)
            {
                out += decoded;
                i += 3 * length;
                continue;
            }
        }
        // Keeps just this one escape and resumes right behind it, so a valid sequence after a bad
        // byte is still decoded.
        out += view.substr(i, 3);
        i += 3;
    }
    return String_FromView(out);
}
}

ORVANE_CLASS(System::UriKind, "System", "UriKind", "mscorlib.dll", System::Enum) {}

ORVANE_CLASS(System::Uri, "System", "Uri", "System.dll", System::Object)
{
    using System::Uri;
    ORVANE_CLASS_FLAGS(kOrvaneClassSerializable);
    // Registers the fields that Store fills plus the original text, all as private.
    ORVANE_FIELD(_originalString, kOrvaneFieldPrivate);
    ORVANE_FIELD(_scheme, kOrvaneFieldPrivate);
    ORVANE_FIELD(_userInfo, kOrvaneFieldPrivate);
    ORVANE_FIELD(_host, kOrvaneFieldPrivate);
    ORVANE_FIELD(_path, kOrvaneFieldPrivate);
    ORVANE_FIELD(_query, kOrvaneFieldPrivate);
    ORVANE_FIELD(_fragment, kOrvaneFieldPrivate);
    ORVANE_FIELD(_port, kOrvaneFieldPrivate);
    ORVANE_FIELD(_isAbsolute, kOrvaneFieldPrivate);
    ORVANE_FIELD(_hasAuthority, kOrvaneFieldPrivate);
    // Four C++ functions share the managed name ".ctor", since a constructor overload needs a
    // function of its own here; the two TryCreate forms are bound likewise.
    ORVANE_METHOD(".ctor", &Uri::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", &Uri::ctorKind, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", &Uri::ctorBase, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD(".ctor", &Uri::ctorBaseUri, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("TryCreate", &Uri::TryCreate, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("TryCreate", &Uri::TryCreateBase, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_AbsoluteUri", &Uri::get_AbsoluteUri, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Scheme", &Uri::get_Scheme, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Host", &Uri::get_Host, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Authority", &Uri::get_Authority, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_UserInfo", &Uri::get_UserInfo, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Port", &Uri::get_Port, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_IsDefaultPort", &Uri::get_IsDefaultPort, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_AbsolutePath", &Uri::get_AbsolutePath, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Query", &Uri::get_Query, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Fragment", &Uri::get_Fragment, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_PathAndQuery", &Uri::get_PathAndQuery, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_LocalPath", &Uri::get_LocalPath, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_IsFile", &Uri::get_IsFile, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_IsLoopback", &Uri::get_IsLoopback, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_IsAbsoluteUri", &Uri::get_IsAbsoluteUri, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_OriginalString", &Uri::get_OriginalString, kOrvaneInstance, kOrvaneNotVirtual);
    // Placed in the ToString slot of OrvaneObject, so a virtual call on a Uri held as an object
    // gets the URI text.
    ORVANE_METHOD("ToString", &Uri::ToString, kOrvaneInstance, OrvaneObject::kSlotToString);
    ORVANE_METHOD("EscapeDataString", &Uri::EscapeDataString, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("EscapeUriString", &Uri::EscapeUriString, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("UnescapeDataString", &Uri::UnescapeDataString, kOrvaneStatic, kOrvaneNotVirtual);
}
