#include "Modules/VorelWebRequest/VorelWebRequestBindings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Modules/VorelWebRequest/DownloadHandler/DownloadHandler.h"
#include "Modules/VorelWebRequest/VorelWebRequest.h"
#include "Modules/VorelWebRequest/VorelWebRequestTestSupport.h"
#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/RaisedException.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Misc/Loading/AsyncOperation.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Testing/Managed/InternalCallTestSupport.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Runtime/Testing/WaitUntil.h"

namespace WebRequestBindingTests
{
// Stands in for the managed request and handler wrappers: the native address in the first field.
struct NativeHolder : OrvaneObject
{
    void* m_Ptr;
};
}

ORVANE_CLASS(WebRequestBindingTests::NativeHolder, "WebRequestBindingTests", "NativeHolder", kTestScriptImage, System::Object)
{
    ORVANE_FIELD(m_Ptr, kOrvaneFieldPrivate);
}

namespace
{
using WebRequestBindingTests::NativeHolder;

template<class Function>
Function Call(const char* name)
{
    return reinterpret_cast<Function>(const_cast<void*>(OrvaneResolveInternalCall(name)));
}

NativeHolder* Holder(void* native)
{
    NativeHolder* holder = OrvaneNew<NativeHolder>();
    holder->m_Ptr = native;
    return holder;
}

class WebRequestBindings : public ::testing::Test
{
protected:
    ScopedFixtureMonoManager m_Managed;

    void* (*create)() = Call<void* (*)()>("VorelEngine.Networking.VorelWebRequest::Create");
    void (*release)(NativeHolder*) = Call<void (*)(NativeHolder*)>("VorelEngine.Networking.VorelWebRequest::Release");
    OrvaneObject* (*begin)(NativeHolder*) = Call<OrvaneObject* (*)(NativeHolder*)>("VorelEngine.Networking.VorelWebRequest::BeginWebRequest");
    void (*abort)(NativeHolder*) = Call<void (*)(NativeHolder*)>("VorelEngine.Networking.VorelWebRequest::Abort");
    int32_t (*setUrl)(NativeHolder*, OrvaneString*) = Call<int32_t (*)(NativeHolder*, OrvaneString*)>("VorelEngine.Networking.VorelWebRequest::SetUrl");
    OrvaneString* (*getUrl)(NativeHolder*) = Call<OrvaneString* (*)(NativeHolder*)>("VorelEngine.Networking.VorelWebRequest::GetUrl");
    int32_t (*setHeader)(NativeHolder*, OrvaneString*, OrvaneString*) =
        Call<int32_t (*)(NativeHolder*, OrvaneString*, OrvaneString*)>("VorelEngine.Networking.VorelWebRequest::InternalSetRequestHeader");
    bool (*isDone)(NativeHolder*) = Call<bool (*)(NativeHolder*)>("VorelEngine.Networking.VorelWebRequest::get_isDone");
    bool (*isNetworkError)(NativeHolder*) = Call<bool (*)(NativeHolder*)>("VorelEngine.Networking.VorelWebRequest::get_isNetworkError");
    int32_t (*getError)(NativeHolder*) = Call<int32_t (*)(NativeHolder*)>("VorelEngine.Networking.VorelWebRequest::GetError");
    int32_t (*setDownload)(NativeHolder*, NativeHolder*) = Call<int32_t (*)(NativeHolder*, NativeHolder*)>("VorelEngine.Networking.VorelWebRequest::SetDownloadHandler");
    OrvaneString* (*errorString)(int32_t) = Call<OrvaneString* (*)(int32_t)>("VorelEngine.Networking.VorelWebRequest::GetWebErrorString");
    void* (*createBuffer)(NativeHolder*) = Call<void* (*)(NativeHolder*)>("VorelEngine.Networking.DownloadHandlerBuffer::Create");
    void (*releaseDownload)(NativeHolder*) = Call<void (*)(NativeHolder*)>("VorelEngine.Networking.DownloadHandler::Release");
    OrvaneArray* (*bytes)(NativeHolder*) = Call<OrvaneArray* (*)(NativeHolder*)>("VorelEngine.Networking.DownloadHandler::InternalGetByteArray");
};

TEST_F(WebRequestBindings, AllTwentySevenCallsAreRegistered)
{
    const char* const names[] = {
        "VorelWebRequest::Create", "VorelWebRequest::Release", "VorelWebRequest::BeginWebRequest", "VorelWebRequest::Abort",
        "VorelWebRequest::SetMethod", "VorelWebRequest::SetCustomMethod", "VorelWebRequest::GetError", "VorelWebRequest::GetUrl",
        "VorelWebRequest::SetUrl", "VorelWebRequest::get_responseCode", "VorelWebRequest::get_isModifiable", "VorelWebRequest::get_isDone",
        "VorelWebRequest::get_isNetworkError", "VorelWebRequest::get_isHttpError", "VorelWebRequest::SetChunked",
        "VorelWebRequest::InternalSetRequestHeader", "VorelWebRequest::SetUploadHandler", "VorelWebRequest::SetDownloadHandler",
        "VorelWebRequest::GetWebErrorString", "DownloadHandler::Release", "DownloadHandler::GetContentType",
        "DownloadHandler::InternalGetByteArray", "DownloadHandlerBuffer::Create", "UploadHandler::Release", "UploadHandlerRaw::Create",
        "UploadHandlerRaw::InternalSetContentType", "CertificateHandler::Release",
    };
    for (const char* name : names)
        EXPECT_NE(OrvaneResolveInternalCall((std::string("VorelEngine.Networking.") + name).c_str()), nullptr) << name;
    EXPECT_EQ(errorString(0), nullptr);
    EXPECT_EQ(OrvaneStringToUTF8(errorString(31)), "Cannot modify request at this time");
}

TEST_F(WebRequestBindings, SendingOnceThenRefusals)
{
    TemporaryFolder folder;
    const std::string path = folder.WriteFile("body.txt", "managed bytes");
    NativeHolder* request = Holder(create());
    NativeHolder* download = OrvaneNew<NativeHolder>();
    download->m_Ptr = createBuffer(download);
    ASSERT_EQ(setUrl(request, OrvaneNewString(("file://" + path).c_str())), 0);
    EXPECT_EQ(setHeader(request, OrvaneNewString("Host"), OrvaneNewString("x")), 34);
    ASSERT_EQ(setDownload(request, download), 0);

    OrvaneObject* operation = begin(request);
    ASSERT_NE(operation, nullptr);
    EXPECT_NE(GetAsyncOperationFromWrapper(reinterpret_cast<ScriptingObjectPtr>(operation)), nullptr);
    EXPECT_EQ(setUrl(request, OrvaneNewString("file:///elsewhere")), 31);
    EXPECT_EQ(OrvaneStringToUTF8(getUrl(request)), "file://" + path);
    EXPECT_EQ(RaisedException([&] { begin(request); }),
        "InvalidOperationException: VorelWebRequest has already been sent; cannot begin sending the request again");
    // The request is done before its completion job is queued: wait for that job, and the
    // pipeline, to let go of the request too, so that no job is left for the queue to drop.
    VorelWebRequest* native = static_cast<VorelWebRequest*>(request->m_Ptr);
    ASSERT_TRUE(WaitUntil([&] {
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
        return isDone(request) && native->GetRefCount() == 1;
    }));
    OrvaneArray* received = bytes(download);
    ASSERT_EQ(received->Length(), 13);
    EXPECT_EQ(std::memcmp(reinterpret_cast<const uint8_t*>(received) + 32, "managed bytes", 13), 0);

    // The wrappers let go: the operation's finalizer, then the handler and the request.
    AsyncOperationInternalDestroy(GetAsyncOperationFromWrapper(reinterpret_cast<ScriptingObjectPtr>(operation)));
    // The collector finalizes the wrapper again later: by then it holds nothing.
    SetCachedPtrOnScriptingWrapper(reinterpret_cast<ScriptingObjectPtr>(operation), nullptr);
    releaseDownload(download);
    download->m_Ptr = nullptr;
    EXPECT_EQ(RaisedException([&] { bytes(download); }), "NullReferenceException: DownloadHandler has already been destroyed");
    EXPECT_EQ(RaisedExceptionClass([&] { bytes(nullptr); }), "System.NullReferenceException");
    release(request);
    request->m_Ptr = nullptr;
    EXPECT_EQ(RaisedExceptionClass([&] { setUrl(request, OrvaneNewString("x")); }), "System.ArgumentNullException");
    EXPECT_NE(RaisedException([&] { setUrl(request, OrvaneNewString("x")); }).find("_vorel_self"), std::string::npos);
    EXPECT_EQ(RaisedExceptionClass([&] { abort(nullptr); }), "System.ArgumentNullException");
}

TEST_F(WebRequestBindings, AbortBeforeSendingGivesNoOperationAndNoException)
{
    NativeHolder* request = Holder(create());
    setUrl(request, OrvaneNewString("file:///nowhere"));
    abort(request);
    OrvaneObject* operation = reinterpret_cast<OrvaneObject*>(1);
    EXPECT_EQ(RaisedExceptionClass([&] { operation = begin(request); }), "");
    EXPECT_EQ(operation, nullptr);
    EXPECT_TRUE(isNetworkError(request));
    EXPECT_EQ(getError(request), 17);
    release(request);
}
}
