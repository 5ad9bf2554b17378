#pragma once
// A small download object over a web request: made with a URL, optional body bytes and request
// headers, it sends at once; a coroutine can yield it until the request is done, and then read
// the response text, an error text and the URL.
#include <cstdint>

#include "managed/engine-api/Coroutines.h"

namespace System::Collections::Generic
{
template<class K, class V>
struct Dictionary;
}

namespace VorelEngine
{
namespace Networking
{
struct VorelWebRequest;
}

struct WWW : ConditionalYieldInstruction
{
    Networking::VorelWebRequest* _uwr;  // owned; never null after construction

    // "POST" with a body, else "GET"; every header of the dictionary is set in its order. A null
    // dictionary raises NullReferenceException before anything is sent.
    void ctor(OrvaneString* url, OrvaneArrayOf<uint8_t>* postData, System::Collections::Generic::Dictionary<OrvaneString*, OrvaneString*>* headers);
    void Dispose();

    bool get_isWaiting();
    OrvaneString* get_url();
    // Null while waiting or after a success; the request's error after a network error; else
    // the status code and its text.
    OrvaneString* get_error();
    // Empty unless the request is done (a local file is waited for) and had no network error.
    OrvaneString* get_text();
    // True when done. A file URL is waited for, yielding between polls, until the request is
    // done, aborted or disposed; a remote one that is not done logs an error and gives false.
    bool FinishIfLocal();
    // The text of an HTTP status code; empty for codes without one.
    static OrvaneString* GetStatusText(int64_t statusCode);
};
}
