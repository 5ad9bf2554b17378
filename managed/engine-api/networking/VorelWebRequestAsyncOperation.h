#pragma once
// The operation a sent request returns; the engine makes it and the request fills `webRequest`.
#include "managed/engine-api/Coroutines.h"

namespace VorelEngine::Networking
{
struct VorelWebRequest;

struct VorelWebRequestAsyncOperation : AsyncOperation
{
    VorelWebRequest* webRequest;  // the request it belongs to
    VorelWebRequest* get_webRequest() { return webRequest; }
};
}
