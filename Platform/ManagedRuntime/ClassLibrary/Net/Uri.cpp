/*
 * Backs the managed Uri class. Text is parsed or resolved into UriParts, Store copies the parts
 * into the object's managed fields, and PartsOf rebuilds them when a longer text has to be
 * composed. Constructors raise on failure and the TryCreate forms return false, yet both run
 * through Construct and ConstructFromBase. A relative Uri keeps just its original text, so the
 * component getters first pass through Absolute, which raises for it. The escaping functions work
 * on strings alone.
 */
#include "Platform/ManagedRuntime/ClassLibrary/Net/Uri.h"

#include <string>

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Net/UriParts.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"

using namespace UriText;

namespace
{
using System::Uri;
using System::UriKind;

// Null turns into an empty string, so fields that were never set need no check by the callers.
std::string Text(OrvaneString* value) { return value != nullptr ? OrvaneStringToUTF8(value) : std::string(); }
OrvaneString* Managed(const std::string& text) { return OrvaneNewString(text.data(), text.size()); }

// The inverse of Store. A component added to one must be added to the other, or it is lost when
// the absolute text is composed.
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

// Marks the object absolute, so it may run only after a successful parse or resolve. The original
// string is left to the caller.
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

// Results other than a bad host or port, NotAbsolute among them, share the general format message.
[[noreturn]] void RaiseFormat(ParseResult result)
{
    const char* message = result == ParseResult::BadHost ? "Invalid URI: The hostname could not be parsed."
        : result == ParseResult::BadPort                 ? "Invalid URI: Invalid port specified."
                                                         : "Invalid URI: The format of the URI could not be determined.";
    System::RaiseNew<System::UriFormatException>(message);
}


// Returns its argument so that a getter can check and read in one expression, as in
// Absolute(this)->_host.
Uri* Absolute(Uri* self)
{
    if (self == nullptr)
        OrvaneRaiseNullReference();
    if (!self->_isAbsolute)
        System::RaiseNew<System::InvalidOperationException>("This operation is not supported for a relative URI.");
    return self;
}

// Reports failure as a result instead of raising, which lets ctorKind and TryCreate share it.
// NotAbsolute becomes Ok unless the caller asked for Absolute; a bad host or port stays a failure
// for every kind.
ParseResult Construct(Uri* self, OrvaneString* text, UriKind kind)
{
    // Set before parsing, because a relative reference returns Ok without reaching Store and has
    // just this text and a port of -1.
    self->_originalString = text;
    self->_port = -1;
    UriParts parts;
    const ParseResult result = ParseAbsolute(Text(text), parts);
    if (result == ParseResult::Ok)
    {
        // Text that parses as absolute is refused when the caller asked for a relative reference.
        if (kind == UriKind::Relative)
            return ParseResult::NotAbsolute;
        Store(self, parts);
        return result;
    }
    // Without a scheme the text is a relative reference, kept as written.
    return kind == UriKind::Absolute || result != ParseResult::NotAbsolute ? result : ParseResult::Ok;
}

// Raises for a null or relative base but returns resolve failures, so a caller that must not raise
// has to test the base first.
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
    // The original string becomes the resolved absolute text, not the relative text that was
    // passed in.
    self->_originalString = Managed(AbsoluteText(parts));
    return ParseResult::Ok;
}

// The byte of a "%XX" escape at `i`, -1 when there is none.
int EscapedByte(std::u16string_view text, size_t i)
{
    // Both digits must exist after the percent sign. The 0x80 limits guard the narrowing to char
    // below: U+0141 would be cut to 0x41 and read as the hex digit A.
    if (i + 2 >= text.size() || text[i] != u'%' || text[i + 1] >= 0x80 || text[i + 2] >= 0x80)
        return -1;
    const int high = HexValue(static_cast<char>(text[i + 1]));
    const int low = HexValue(static_cast<char>(text[i + 2]));
    // For "%4A" this is 4 * 16 + 10 = 74.
    return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// Works on UTF-8 bytes, so one non-ASCII character yields several escapes: U+00E9 is escaped as
// the bytes C3 and A9. With keepReserved, characters that IsReserved accepts stay as they are. The
// parameter name serves only the null exception.
std::string UriEscape(OrvaneString* text, const char* parameterName, bool keepReserved)
{
    if (text == nullptr)
        OrvaneRaiseArgumentNull(parameterName);
    const std::string utf8 = OrvaneStringToUTF8(text);
    std::string out;
    // Unsigned, so bytes from 0x80 up reach AppendEscaped as 128 to 255 and not as negative
    // numbers.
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
    // The unsigned cast also rejects negative values, since -1 becomes 4294967295.
    if (static_cast<uint32_t>(kind) > 2)
        RaiseArgumentWithParameter("The value of the UriKind enumeration is not valid.", "uriKind");
    const ParseResult result = Construct(this, text, kind);
    if (result != ParseResult::Ok)
        RaiseFormat(result);
}

void Uri::ctorBase(Uri* baseUri, OrvaneString* relative)
{
    // Tested before the base, so when both are null the exception names relativeUri.
    if (relative == nullptr)
        OrvaneRaiseArgumentNull("relativeUri");
    const ParseResult result = ConstructFromBase(this, baseUri, relative);
    if (result != ParseResult::Ok)
        RaiseFormat(result);
}

void Uri::ctorBaseUri(Uri* baseUri, Uri* relative)
{
    if (relative == nullptr)
        OrvaneRaiseArgumentNull("relativeUri");
    // The absolute text can be composed only for an absolute Uri; get_AbsoluteUri would raise for
    // a relative one, so that passes its text as written.
    ctorBase(baseUri, relative->_isAbsolute ? relative->get_AbsoluteUri() : relative->_originalString);
}

// The result is cleared before any test, so each false return leaves null behind.
bool Uri::TryCreate(OrvaneString* text, UriKind kind, Uri** result)
{
    *result = nullptr;
    if (text == nullptr || static_cast<uint32_t>(kind) > 2)
        return false;
    // Built aside and handed out only on success, so the caller never sees a half-filled object.
    Uri* made = OrvaneNew<Uri>();
    if (Construct(made, text, kind) != ParseResult::Ok)
        return false;
    *result = made;
    return true;
}

bool Uri::TryCreateBase(Uri* baseUri, OrvaneString* relative, Uri** result)
{
    *result = nullptr;
    // Covers the base conditions for which ConstructFromBase would raise, turning them into a
    // plain false.
    if (baseUri == nullptr || relative == nullptr || !baseUri->_isAbsolute)
        return false;
    Uri* made = OrvaneNew<Uri>();
    if (ConstructFromBase(made, baseUri, relative) != ParseResult::Ok)
        return false;
    *result = made;
    return true;
}

// Composed anew from the parts on each call, so keep the result when it is needed repeatedly.
OrvaneString* Uri::get_AbsoluteUri() { return Managed(AbsoluteText(PartsOf(Absolute(this)))); }
OrvaneString* Uri::get_Scheme() { return Absolute(this)->_scheme; }
OrvaneString* Uri::get_Host() { return Absolute(this)->_host; }
OrvaneString* Uri::get_Authority() { return Managed(AuthorityText(PartsOf(Absolute(this)))); }
OrvaneString* Uri::get_UserInfo() { return Absolute(this)->_userInfo; }
int32_t Uri::get_Port() { return Absolute(this)->_port; }
// Compares numbers only: a port written out in the text counts as default when it equals the
// scheme's own.
bool Uri::get_IsDefaultPort() { return Absolute(this)->_port == DefaultPort(Text(_scheme)); }
OrvaneString* Uri::get_AbsolutePath() { return Absolute(this)->_path; }
OrvaneString* Uri::get_Query() { return Absolute(this)->_query; }
OrvaneString* Uri::get_Fragment() { return Absolute(this)->_fragment; }
// Joins the two with nothing between them, so a question mark appears only if _query already
// carries it.
OrvaneString* Uri::get_PathAndQuery() { return String_Concat(Absolute(this)->_path, _query); }

OrvaneString* Uri::get_LocalPath()
{
    // Decoding comes first, so the drive test below sees the decoded path: "/C%3A/x" is treated
    // like "/C:/x". Absolute also raises here for a relative Uri, before the host is read.
    const std::string path = Unescape(Text(Absolute(this)->_path));
    // A file Uri with a host becomes a network path: host "server" and path "/share/a" give
    // "//server/share/a".
    if (get_IsFile() && String_get_Length(_host) > 0)
        return Managed("//" + Text(_host) + path);
    // A drive-letter file path loses the slash before its drive.
    if (get_IsFile() && path.size() >= 3 && path[0] == '/' && IsAlpha(path[1]) && path[2] == ':')
        return Managed(path.substr(1));
    return Managed(path);
}

// An exact comparison, so it depends on the scheme being stored in lower case.
bool Uri::get_IsFile() { return Text(Absolute(this)->_scheme) == "file"; }

bool Uri::get_IsLoopback()
{
    const std::string host = Text(Absolute(this)->_host);
    // Without a host, a file Uri refers to the local machine; other schemes don't count as
    // loopback.
    if (host.empty())
        return get_IsFile();
    // The IPv6 form is compared with its brackets, and the 127 test is a prefix match rather than
    // one fixed host.
    return host == "localhost" || host == "[::1]" || host.rfind("127.", 0) == 0 || host == "loopback";
}

// Works for both kinds, so unlike the component getters it doesn't raise for a relative Uri.
OrvaneString* Uri::ToString() { return _isAbsolute ? get_AbsoluteUri() : _originalString; }

// Escapes reserved characters too, as suits a single value; EscapeUriString keeps them, so
// separators in a whole address survive.
OrvaneString* Uri::EscapeDataString(OrvaneString* text) { return Managed(UriEscape(text, "stringToEscape", false)); }
OrvaneString* Uri::EscapeUriString(OrvaneString* text) { return Managed(UriEscape(text, "stringToEscape", true)); }

OrvaneString* Uri::UnescapeDataString(OrvaneString* text)
{
    if (text == nullptr)
        OrvaneRaiseArgumentNull("stringToUnescape");
    const std::u16string_view view = String_View(text);
    // With no percent sign there is nothing to decode, and the same string object is returned.
    if (view.find(u'%') == std::u16string_view::npos)
        return text;
    // Escapes decode as UTF-8; a byte that does not begin a valid sequence keeps its escape.
    std::u16string out;
    // The step varies, so the body advances i itself: 1 for a plain unit, 3 for an escape that is
    // kept, 3 * length for a decoded sequence.
    for (size_t i = 0; i < view.size();)
    {
        const int byte = EscapedByte(view, i);
        if (byte < 0)
        {
            out += view[i++];
            continue;
        }
        // The first byte gives the UTF-8 sequence length. Bytes 0x80 to 0xBF are continuations and
        // can't start a sequence, so they get 0 and keep their escape.
        const size_t length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 0;
        std::string bytes;
        // Collects consecutive escapes and stops at the first gap; "%C3x" yields one byte where
        // two are needed and so isn't decoded.
        for (size_t k = 0; k < length && EscapedByte(view, i + 3 * k) >= 0; ++k)
            bytes += static_cast<char>(EscapedByte(view, i + 3 * k));
        if (length > 0 && bytes.size() == length)
        {
            const std::u16string_view decoded = String_View(OrvaneNewString(bytes.data(), bytes.size()));
            // Validity is judged by the conversion itself: this relies on OrvaneNewString
            // producing U+FFFD for malformed bytes.
            if (decoded.find(u'\uFFFD') == std::u16string_view::npos)
            {
                // For "%C3%A9" the length is 2, the bytes decode to U+00E9, and i moves on by 6.
                out += decoded;
                i += 3 * length;
                continue;
            }
        }
        // Keeps a single escape, so the next one is judged afresh: "%C3%41" is no valid pair, and
        // comes out as "%C3A".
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
    // The constructors share one managed name and are told apart by their parameters.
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
    // Takes over the object's ToString slot, so a virtual call through the base type reaches it;
    // the other methods here aren't virtual.
    ORVANE_METHOD("ToString", &Uri::ToString, kOrvaneInstance, OrvaneObject::kSlotToString);
    ORVANE_METHOD("EscapeDataString", &Uri::EscapeDataString, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("EscapeUriString", &Uri::EscapeUriString, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("UnescapeDataString", &Uri::UnescapeDataString, kOrvaneStatic, kOrvaneNotVirtual);
}
