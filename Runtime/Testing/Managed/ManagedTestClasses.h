#pragma once

// Small managed script classes for engine tests in "Assembly-CSharp.dll", over the engine API's
// own engine-object hierarchy and coroutine classes in "VorelEngine.CoreModule.dll".
// StartManagedTestRuntime starts the runtime once for the test binary.
#include <cstdint>
#include <string>
#include <thread>

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/OrvaneApi.h"
#include "managed/engine-api/Coroutines.h"
#include "managed/engine-api/EngineObjects.h"

constexpr const char* kTestCoreModuleImage = "VorelEngine.CoreModule.dll";
constexpr const char* kTestScriptImage = "Assembly-CSharp.dll";

namespace ScriptingTests
{
// Stands in for an engine object's managed wrapper: the native object in its first field.
struct CachedPtrWrapper : OrvaneObject
{
    void* m_CachedPtr;
};
// A new stand-in wrapper of native (null for a destroyed object).
CachedPtrWrapper* WrapNativeObject(void* native);

// Method search: Base.Shared is an instance method, Derived.Shared a static one.
struct Base : OrvaneObject
{
    int32_t value;
    static int32_t Inherited();
    int32_t Shared(int32_t amount);
    void NoOp();
};
struct Derived : Base
{
    static int32_t Shared(int32_t amount);
    static int32_t Fail(int32_t code);  // raises ArgumentException
};
struct Outer : OrvaneObject
{
    struct Inner : OrvaneObject {};
};
// A script class named like an engine class.
struct Camera : VorelEngine::MonoBehaviour {};
struct Plain : OrvaneObject {};
}

OrvaneDomain* StartManagedTestRuntime();
OrvaneImage* GetManagedTestImage(const char* imageName);

// Runs `make` on an attached thread that then ends, so that no stale copy on a scanned stack keeps
// what it made alive.
template<class Make>
void OnFinishedScriptingThread(Make&& make)
{
    std::thread([&] {
        orvane_thread_attach(orvane_domain_get());
        make();
    }).join();
}
// "Class: message" of the managed exception that `body` raises; empty when it returns normally.
template<class Body>
std::string DescribeRaised(Body&& body)
{
    try
    {
        body();
    }
    catch (const OrvaneExceptionWrapper& wrapper)
    {
        return OrvaneDescribeException(wrapper.Exception());
    }
    return std::string();
}

// Collects twice, each time waiting until the finalizer thread has run what the collection found.
void CollectAndRunFinalizers();
