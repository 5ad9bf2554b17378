/*
 * Turns the bytes an engine download handler has collected into managed text, and ties the life of
 * that engine object to the managed one. A text request goes through two virtual slots: the text
 * slot runs BaseBodyText, which fetches the bytes through the bytes slot, so a derived class that
 * supplies only bytes gets decoding as well. The charset comes from the content type by way of
 * CharsetOf and EncodingFor. Dispose and Finalize both release through m_Ptr, which is zeroed
 * after the first release.
 */
#include "managed/engine-api/networking/DownloadHandler.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/ClassLibrary/Text/Encoding.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/networking/NativeHandle.h"
#include "managed/engine-api/networking/WebRequestTexts.h"
#include "managed/engine-api/networking/WebRequestUtils.h"
#include "managed/engine-api/services/logging/Debug.h"

namespace
{
using VorelEngine::Networking::DownloadHandler;

void (*s_Release)(DownloadHandler*) = nullptr;
OrvaneString* (*s_GetContentType)(DownloadHandler*) = nullptr;
OrvaneArrayOf<uint8_t>* (*s_InternalGetByteArray)(DownloadHandler*) = nullptr;

// The charset a content type names, or null when it names none. The value ends at the first
// ";", so a quoted name followed by further parameters still reads as the name alone.
OrvaneString* CharsetOf(OrvaneString* contentType)
{
    if (contentType == nullptr)
        return nullptr;
    // The match ignores case, so any capitalisation of the parameter name is found.
    const int32_t parameter = System::String_IndexOf(contentType, OrvaneNewString(WebRequestTexts::kCharsetParameter), 0,
        System::StringComparison::OrdinalIgnoreCase);
    if (parameter < 0)
        return nullptr;
    // The search starts at the parameter, so an equals sign belonging to an earlier parameter is
    // passed over.
    const int32_t equals = System::String_IndexOfChar(contentType, u'=', parameter);
    if (equals < 0)
        return nullptr;
    OrvaneString* value = System::String_Substring(contentType, equals + 1);
    const int32_t end = System::String_IndexOfChar(value, u';', 0);
    if (end >= 0)
        value = System::String_SubstringLength(value, 0, end);
    OrvaneArrayOf<char16_t>* quotes = OrvaneNewArrayOf<char16_t>(2);
    quotes->Elements()[0] = u'\'';
    quotes->Elements()[1] = u'"';
    // The order matters: outer blanks go first, or the quotes would not be at the ends to be
    // stripped; the last trim removes blanks that stood inside the quotes. For example, ` "utf-8"
    // ; q=1` is cut to ` "utf-8" `, then becomes `"utf-8"` and finally `utf-8`.
    return System::String_Trim(System::String_TrimChars(System::String_Trim(value), quotes));
}

// A bad charset name comes from the server and must not make the body unreadable, so it ends in a
// warning and a fallback instead of an exception.
System::Text::Encoding* EncodingFor(OrvaneString* charset)
{
    if (charset == nullptr)
        return System::Text::Encoding::get_UTF8();
    try
    {
        return System::Text::Encoding::GetEncoding(charset);
    }
    catch (const OrvaneExceptionWrapper& raised)
    {
        // Only an ArgumentException counts as an unknown name; every other managed exception goes
        // on to the caller unchanged.
        if (!OrvaneIsInstance(raised.Exception(), OrvaneClassOf<System::ArgumentException>()))
            throw;
        OrvaneString* message = static_cast<System::Exception*>(raised.Exception())->get_Message();
        OrvaneArrayOf<OrvaneObject*>* arguments = OrvaneNewArrayOf<OrvaneObject*>(2);
        arguments->Elements()[0] = charset;
        arguments->Elements()[1] = message;
        VorelEngine::Debug::LogWarningFormat(OrvaneNewString(WebRequestTexts::kUnknownCharsetWarning), arguments);
        return System::Text::Encoding::get_UTF8();
    }
}
}

namespace VorelEngine::Networking
{
OrvaneArrayOf<uint8_t>* DownloadHandler::BaseBodyBytes(DownloadHandler*) { return nullptr; }

OrvaneString* DownloadHandler::BaseBodyText(DownloadHandler* self)
{
    // The virtual call matters here: BaseBodyBytes would give null even when a derived class holds
    // a body.
    OrvaneArrayOf<uint8_t>* bytes = self->GetBodyBytes();
    if (bytes == nullptr || bytes->length == 0)
        return OrvaneNewString("");
    return EncodingFor(CharsetOf(self->GetContentType()))->GetString(bytes);
}

void DownloadHandler::Dispose() { DisposeNativeHandle(this); }
void DownloadHandler::Finalize() { ReleaseNativeHandle(this); }

void DownloadHandler::Release() { OrvaneInternalCall(s_Release, "VorelEngine.Networking.DownloadHandler::Release()")(this); }

OrvaneString* DownloadHandler::GetContentType()
{
    return OrvaneInternalCall(s_GetContentType, "VorelEngine.Networking.DownloadHandler::GetContentType()")(this);
}

// Static with the handler as an argument, so a derived class can pass on the `self` its slot
// function receives.
OrvaneArrayOf<uint8_t>* DownloadHandler::InternalGetByteArray(DownloadHandler* handler)
{
    return OrvaneInternalCall(s_InternalGetByteArray,
        "VorelEngine.Networking.DownloadHandler::InternalGetByteArray(VorelEngine.Networking.DownloadHandler)")(handler);
}
}

ORVANE_CLASS(VorelEngine::Networking::DownloadHandler, "VorelEngine.Networking", "DownloadHandler", kVorelWebRequestModule, System::Object)
{
    using VorelEngine::Networking::DownloadHandler;
    ORVANE_FIELD(m_Ptr, kOrvaneFieldPublic);
    // The slot is registered under the managed name GetData, which differs from the C++ name; an
    // override has to use the same slot for GetBodyBytes to reach it.
    ORVANE_METHOD("GetData", &DownloadHandler::BaseBodyBytes, kOrvaneInstance, DownloadHandler::kSlotGetBodyBytes);
    ORVANE_METHOD("GetText", &DownloadHandler::BaseBodyText, kOrvaneInstance, DownloadHandler::kSlotGetBodyText);
    ORVANE_METHOD("get_text", &DownloadHandler::get_text, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Dispose", &DownloadHandler::Dispose, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Finalize", &DownloadHandler::Finalize, kOrvaneInstance, OrvaneObject::kSlotFinalize);
    ORVANE_METHOD("Release", &DownloadHandler::Release, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetContentType", &DownloadHandler::GetContentType, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("InternalGetByteArray", &DownloadHandler::InternalGetByteArray, kOrvaneStatic, kOrvaneNotVirtual);
}
