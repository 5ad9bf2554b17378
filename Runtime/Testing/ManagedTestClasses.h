#pragma once

// Small managed classes for engine tests, in the test assemblies named as the engine names them:
// "VorelEngine.CoreModule.dll" holds the engine-object hierarchy, "Assembly-CSharp.dll" script
// classes. StartManagedTestRuntime starts the runtime once for the test binary.
#include <cstdint>

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/OrvaneApi.h"

constexpr const char* kTestCoreModuleImage = "VorelEngine.CoreModule.dll";
constexpr const char* kTestScriptImage = "Assembly-CSharp.dll";

namespace VorelEngine
{
struct Object : OrvaneObject
{
    void* m_CachedPtr;
};
struct Component : Object {};
struct Transform : Component {};
struct Behaviour : Component {};
struct MonoBehaviour : Behaviour {};
struct ScriptableObject : Object {};

// What coroutines yield and how they are stepped.
struct YieldInstruction : OrvaneObject {};
struct WaitForSeconds : YieldInstruction
{
    float m_Seconds;
};
struct WaitForFixedUpdate : YieldInstruction {};
struct WaitForEndOfFrame : YieldInstruction {};
struct Coroutine : YieldInstruction
{
    void* m_Ptr;
};
// InvokeCompletionEvent counts its calls and raises InvalidOperationException while asked to.
struct AsyncOperation : YieldInstruction
{
    void* m_Ptr;
    void InvokeCompletionEvent();
    static int32_t s_Completions;
    static bool s_ThrowOnCompletion;
};
struct SetupCoroutine : OrvaneObject
{
    static void InvokeMoveNext(OrvaneObject* enumerator, int64_t resultAddress);
    // Counts its calls; finds and calls nothing.
    static OrvaneObject* InvokeMember(OrvaneObject* target, OrvaneObject* name, OrvaneObject* argument);
    static int32_t s_InvokeMemberCalls;
};
}

namespace ScriptingTests
{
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
