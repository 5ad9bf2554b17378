#pragma once
// The managed face of one engine web request: verb, URL, headers and handlers are set while the
// request is modifiable, then it is sent once and its result read. Owns its engine request and,
// unless told otherwise, disposes its handlers with it.
#include <cstdint>

#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace System
{
struct Uri;
}

namespace VorelEngine::Networking
{
struct CertificateHandler;
struct DownloadHandler;
struct UploadHandler;
struct VorelWebRequestAsyncOperation;

struct VorelWebRequest : OrvaneObject
{
    // VorelWebRequestMethod; any other verb is a custom method text.
    enum Method : int32_t { kGet, kPost, kPut, kHead, kCustom };

    void* m_Ptr;  // the engine request; zero after disposal
    DownloadHandler* m_DownloadHandler;        // set only through set_downloadHandler; may be null
    UploadHandler* m_UploadHandler;            // set only through set_uploadHandler; may be null
    CertificateHandler* m_CertificateHandler;  // may be null
    System::Uri* m_Uri;                        // unused
    bool disposeCertificateHandlerOnDispose;
    bool disposeDownloadHandlerOnDispose;
    bool disposeUploadHandlerOnDispose;

    void ctor(OrvaneString* url, OrvaneString* method);
    void Dispose();
    void Finalize();

    // Sends the request; null when it was aborted before it could be sent.
    VorelWebRequestAsyncOperation* SendWebRequest();

    // Verb by text, case ignored: "GET", "POST", "PUT" and "HEAD" become their codes, any other
    // text the upper-cased custom verb. Null or empty raises ArgumentException.
    void set_method(OrvaneString* method);
    OrvaneString* get_url() { return GetUrl(); }
    void set_url(OrvaneString* url);
    // The engine's text of the request's error after a network or HTTP error; null otherwise.
    OrvaneString* get_error();
    DownloadHandler* get_downloadHandler() { return m_DownloadHandler; }
    UploadHandler* get_uploadHandler() { return m_UploadHandler; }
    CertificateHandler* get_certificateHandler() { return m_CertificateHandler; }
    bool get_disposeCertificateHandlerOnDispose() { return disposeCertificateHandlerOnDispose; }
    void set_disposeCertificateHandlerOnDispose(bool value) { disposeCertificateHandlerOnDispose = value; }
    bool get_disposeDownloadHandlerOnDispose() { return disposeDownloadHandlerOnDispose; }
    void set_disposeDownloadHandlerOnDispose(bool value) { disposeDownloadHandlerOnDispose = value; }
    bool get_disposeUploadHandlerOnDispose() { return disposeUploadHandlerOnDispose; }
    void set_disposeUploadHandlerOnDispose(bool value) { disposeUploadHandlerOnDispose = value; }

    // Guarded setters: on a sent request each raises InvalidOperationException with its own
    // message before the engine is asked; an engine refusal raises it with the engine's text.
    void InternalSetMethod(int32_t methodType);
    void InternalSetCustomMethod(OrvaneString* customMethod);
    void InternalSetUrl(OrvaneString* url);
    void set_chunked(bool chunked);
    // A null or empty name or a null value raises ArgumentException first.
    void SetRequestHeader(OrvaneString* name, OrvaneString* value);
    void set_uploadHandler(UploadHandler* handler);
    void set_downloadHandler(DownloadHandler* handler);

    // Internal calls.
    static void* Create();
    void Release();
    void Abort();
    VorelWebRequestAsyncOperation* BeginWebRequest();
    int32_t SetMethod(int32_t methodType);
    int32_t SetCustomMethod(OrvaneString* customMethod);
    int32_t SetUrl(OrvaneString* url);
    int32_t SetChunked(bool chunked);
    int32_t InternalSetRequestHeader(OrvaneString* name, OrvaneString* value);
    int32_t SetUploadHandler(UploadHandler* handler);
    int32_t SetDownloadHandler(DownloadHandler* handler);
    int32_t GetError();
    static OrvaneString* GetWebErrorString(int32_t error);
    OrvaneString* GetUrl();
    int64_t get_responseCode();
    bool get_isModifiable();
    bool get_isDone();
    bool get_isNetworkError();
    bool get_isHttpError();

private:
    void DisposeHandlers();
    void ReleaseRequest();
};
}
