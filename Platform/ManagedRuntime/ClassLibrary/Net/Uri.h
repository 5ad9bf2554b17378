#pragma once
// System.Uri: absolute and relative URIs, parsed into their parts (scheme, user info, host, port,
// path, query, fragment), canonicalised (lower-case scheme and host, default port dropped, dot
// segments removed, characters outside a URI percent-escaped) and resolved against a base.
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace System
{
// System.UriKind
enum class UriKind : int32_t
{
    RelativeOrAbsolute,
    Absolute,
    Relative,
};

struct Uri : OrvaneObject
{
    OrvaneString* _originalString;
    OrvaneString* _scheme;          // the parts below are null for a relative URI
    OrvaneString* _userInfo;
    OrvaneString* _host;
    OrvaneString* _path;            // escaped, starting with "/" for hierarchical schemes
    OrvaneString* _query;           // "" or "?..."
    OrvaneString* _fragment;        // "" or "#..."
    int32_t _port;                  // -1 when the scheme has no default and none was given
    bool _isAbsolute;
    bool _hasAuthority;             // "//host" follows the scheme

    // UriFormatException when the text is not an absolute URI; ArgumentNullException for null.
    void ctor(OrvaneString* text) { ctorKind(text, UriKind::Absolute); }
    void ctorKind(OrvaneString* text, UriKind kind);
    // The relative text resolved against an absolute base; ArgumentOutOfRangeException for a relative base.
    void ctorBase(Uri* baseUri, OrvaneString* relative);
    void ctorBaseUri(Uri* baseUri, Uri* relative);
    static bool TryCreate(OrvaneString* text, UriKind kind, Uri** result);
    static bool TryCreateBase(Uri* baseUri, OrvaneString* relative, Uri** result);

    // InvalidOperationException on a relative URI.
    OrvaneString* get_AbsoluteUri();
    OrvaneString* get_Scheme();
    OrvaneString* get_Host();
    OrvaneString* get_Authority();
    OrvaneString* get_UserInfo();
    int32_t get_Port();
    bool get_IsDefaultPort();
    OrvaneString* get_AbsolutePath();
    OrvaneString* get_Query();
    OrvaneString* get_Fragment();
    OrvaneString* get_PathAndQuery();
    // The unescaped path; for a file URI on another host, "//host/path".
    OrvaneString* get_LocalPath();
    bool get_IsFile();
    bool get_IsLoopback();
    bool get_IsAbsoluteUri() { return _isAbsolute; }
    OrvaneString* get_OriginalString() { return _originalString; }
    // The canonical text of an absolute URI, the original text of a relative one.
    OrvaneString* ToString();

    // Every character but the unreserved ones (letters, digits, "-", "_", ".", "~") as %XX of its UTF-8 bytes.
    static OrvaneString* EscapeDataString(OrvaneString* text);
    // Keeps reserved characters too.
    static OrvaneString* EscapeUriString(OrvaneString* text);
    // %XX sequences back to text; sequences that are not valid UTF-8 stay as written.
    static OrvaneString* UnescapeDataString(OrvaneString* text);
};
}
