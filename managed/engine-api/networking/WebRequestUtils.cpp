/*
 * Turns the URL text given to a web request into an absolute URL and resolves redirect locations,
 * leaving the parsing to System::Uri. MakeInitialUrl tries the possible readings of the text in a
 * fixed order and hands the resulting URI to MakeUriString, which chooses how it is spelled. The
 * prependProtocol flag tells the second step that the base URL supplied part of the address. The
 * host-name pattern is shared static state set by the class constructor, so the class must be
 * initialized before the pattern is used.
 */
#include "managed/engine-api/networking/WebRequestUtils.h"

#include "Platform/ManagedRuntime/Calls/OrvaneException.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Net/Uri.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/ClassLibrary/Text/Encoding.h"
#include "Platform/ManagedRuntime/ClassLibrary/Text/RegularExpressions/Regex.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneClass.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/networking/UrlTranscoder.h"
#include "managed/engine-api/networking/WebRequestTexts.h"

namespace
{
using System::Uri;
using VorelEngineInternal::WebRequestUtils;

// The pattern is fully constructed before the static is assigned, so a raise from its constructor
// leaves domainRegex null.
void WebRequestUtils_cctor()
{
    System::Text::RegularExpressions::Regex* pattern = OrvaneNew<System::Text::RegularExpressions::Regex>();
    pattern->ctor(OrvaneNewString(WebRequestTexts::kDomainPattern));
    WebRequestUtils::domainRegex = pattern;
}

Uri* NewAbsoluteUri(OrvaneString* text)
{
    Uri* uri = OrvaneNew<Uri>();
    uri->ctor(text);
    return uri;
}

Uri* NewResolvedUri(Uri* baseUri, OrvaneString* relative)
{
    Uri* uri = OrvaneNew<Uri>();
    uri->ctorBase(baseUri, relative);
    return uri;
}

// Separates "this text does not parse" from other failures. Derived classes count too, such as the
// URI parser's own UriFormatException.
bool IsFormatException(const OrvaneExceptionWrapper& raised)
{
    return OrvaneIsInstance(raised.Exception(), OrvaneClassOf<System::FormatException>());
}

bool HasEscape(OrvaneString* text) { return System::String_Contains(text, OrvaneNewString(WebRequestTexts::kEscapeText)); }

// A local path, percent-decoded when it still holds an escape.
OrvaneString* DecodedLocalPath(Uri* uri)
{
    OrvaneString* path = uri->get_LocalPath();
    return HasEscape(path) ? WebRequestUtils::URLDecodeText(path) : path;
}
}

namespace VorelEngineInternal
{
System::Text::RegularExpressions::Regex* WebRequestUtils::domainRegex = nullptr;

OrvaneString* WebRequestUtils::RedirectTo(OrvaneString* baseUri, OrvaneString* redirectUri)
{
    // A leading "/" is forced to be relative because on Unix-like systems the URI parser can take
    // "/root" for an absolute file path, which would turn the redirect into a file URL.
    const bool isPath = redirectUri != nullptr && redirectUri->length > 0 && redirectUri->Chars()[0] == u'/';
    Uri* redirect = OrvaneNew<Uri>();
    redirect->ctorKind(redirectUri, isPath ? System::UriKind::Relative : System::UriKind::RelativeOrAbsolute);
    // An absolute location returns before baseUri is parsed, so a malformed base matters for
    // relative locations alone.
    if (redirect->get_IsAbsoluteUri())
        return redirect->get_AbsoluteUri();
    Uri* resolved = OrvaneNew<Uri>();
    resolved->ctorBaseUri(NewAbsoluteUri(baseUri), redirect);
    return resolved->get_AbsoluteUri();
}

OrvaneString* WebRequestUtils::MakeInitialUrl(OrvaneString* targetUrl, OrvaneString* localUrl)
{
    // The reads of the first character further down rely on this return for null and empty texts.
    if (System::String_IsNullOrEmpty(targetUrl))
        return OrvaneNewString("");
    // domainRegex is null until the class constructor has run, and a direct C++ call to this
    // method does not run it.
    OrvaneEnsureClassInitialized(OrvaneClassOf<WebRequestUtils>());
    bool prependProtocol = false;
    // Parsed ahead of the branches, so a malformed localUrl raises even when the target is
    // absolute.
    Uri* localUri = NewAbsoluteUri(localUrl);
    Uri* targetUri = nullptr;
    if (targetUrl->Chars()[0] == u'/')
    {
        targetUri = NewResolvedUri(localUri, targetUrl);
        prependProtocol = true;
    }
    if (targetUri == nullptr && domainRegex->IsMatch(targetUrl))
    {
        targetUrl = System::String_Concat3(localUri->get_Scheme(), OrvaneNewString(WebRequestTexts::kSchemeSeparator), targetUrl);
        prependProtocol = true;
    }
    // A text starting with "." is relative by its nature: it goes straight to the resolution
    // against the base instead of being left without a URI.
    if (targetUri == nullptr && targetUrl->Chars()[0] == u'.')
    {
        targetUri = NewResolvedUri(localUri, targetUrl);
        prependProtocol = true;
    }
    if (targetUri == nullptr)
    {
        try
        {
            targetUri = NewAbsoluteUri(targetUrl);
        }
        catch (const OrvaneExceptionWrapper& absoluteFailure)
        {
            // Only a format failure leads to the relative reading; other exceptions pass through
            // unchanged.
            if (!IsFormatException(absoluteFailure))
                throw;
            try
            {
                targetUri = NewResolvedUri(localUri, targetUrl);
                prependProtocol = true;
            }
            catch (const OrvaneExceptionWrapper& relativeFailure)
            {
                if (!IsFormatException(relativeFailure))
                    throw;
                // When both readings fail, the caller gets the exception of the absolute parse,
                // not that of the fallback.
                OrvaneRaise(absoluteFailure.Exception());
            }
        }
    }
    return MakeUriString(targetUri, targetUrl, prependProtocol);
}

OrvaneString* WebRequestUtils::MakeUriString(Uri* targetUri, OrvaneString* targetUrl, bool prependProtocol)
{
    if (targetUri->get_IsFile())
    {
        if (!targetUri->get_IsLoopback())
            return targetUri->ToString();
        OrvaneString* path = DecodedLocalPath(targetUri);
        if (path->length == 0 || path->Chars()[0] != u'/')
            path = System::String_Concat(OrvaneNewString("/"), path);
        return System::String_Concat(OrvaneNewString(WebRequestTexts::kFileSchemePrefix), path);
    }
    // Looks at the text as it was given, not at the parsed URI, whose AbsoluteUri can hold escapes
    // the caller did not write.
    if (HasEscape(targetUrl))
        return targetUri->ToString();
    OrvaneString* scheme = targetUri->get_Scheme();
    if (!prependProtocol && targetUrl->length >= scheme->length + 2 && targetUrl->Chars()[scheme->length + 1] != u'/')
    {
        OrvaneString* head = System::String_Concat(scheme, OrvaneNewString(":"));
        if (System::String_Equals(scheme, OrvaneNewString(WebRequestTexts::kLocalPathScheme)))
            return System::String_Concat(head, DecodedLocalPath(targetUri));
        return System::String_Concat3(head, targetUri->get_PathAndQuery(), targetUri->get_Fragment());
    }
    return targetUri->get_AbsoluteUri();
}

// Escapes stand for bytes, not characters: "%C3%A9" has to become the two bytes C3 A9 before UTF-8
// can read them as one "é". Hence the trip through a byte array.
OrvaneString* WebRequestUtils::URLDecodeText(OrvaneString* text)
{
    System::Text::Encoding* utf8 = System::Text::Encoding::get_UTF8();
    return utf8->GetString(VorelEngine::UrlTranscoder::URLDecode(utf8->GetBytes(text)));
}
}

// Makes the methods reachable by their managed names, which is how the engine finds RedirectTo.
// The strings are independent of the C++ names and have to be kept in step with the callers that
// look them up.
ORVANE_CLASS(VorelEngineInternal::WebRequestUtils, "VorelEngineInternal", "WebRequestUtils", kVorelWebRequestModule, System::Object)
{
    using VorelEngineInternal::WebRequestUtils;
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_STATIC_FIELD(domainRegex, kOrvaneFieldPrivate);
    ORVANE_STATIC_CONSTRUCTOR(&WebRequestUtils_cctor);
    ORVANE_METHOD("RedirectTo", &WebRequestUtils::RedirectTo, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("MakeInitialUrl", &WebRequestUtils::MakeInitialUrl, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("MakeUriString", &WebRequestUtils::MakeUriString, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("URLDecodeText", &WebRequestUtils::URLDecodeText, kOrvaneStatic, kOrvaneNotVirtual);
}
