#pragma once

// A test's stand-in for one internal call. A managed member keeps the first binding it resolves
// for the rest of the process, so a fake registered once some test has made the call would never
// be reached, and one left registered would answer every later test. Instead each faked call gets
// a forwarder, registered under the member's full signature while the test binary starts (before
// any managed code runs; resolution tries the full signature before the engine's registered
// name): it calls the fake a test has set, and the engine's binding otherwise.
//
//   using GetDeltaTime = InternalCallFake<"VorelEngine.Time::get_deltaTime()", float (*)()>;
//   const GetDeltaTime kGetDeltaTime;                  // at namespace scope: registers the forwarder
//   GetDeltaTime::Scope m_DeltaTime { &FakeDeltaTime }; // in the fixture: the fake while it lives
#include <atomic>
#include <cstddef>
#include <cstring>
#include <string>

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/OrvaneApi.h"

template<size_t N>
struct InternalCallSignature
{
    constexpr InternalCallSignature(const char (&signature)[N])
    {
        for (size_t i = 0; i < N; ++i)
            text[i] = signature[i];
    }
    char text[N];
};

template<InternalCallSignature Signature, class Function>
class InternalCallFake;

template<InternalCallSignature Signature, class R, class... A>
class InternalCallFake<Signature, R (*)(A...)>
{
public:
    using Function = R (*)(A...);

    InternalCallFake() { orvane_add_internal_call(Signature.text, reinterpret_cast<const void*>(&Forward)); }

    // Sets the fake for its lifetime; calls reach the engine's binding again afterwards.
    class Scope
    {
    public:
        explicit Scope(Function fake) { s_Fake.store(fake); }
        ~Scope() { s_Fake.store(nullptr); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

    // The engine's binding, registered under the name before the parameter list; a missing one
    // raises MissingMethodException with the signature, as the member itself would.
    static Function Engine()
    {
        static const std::string name(Signature.text, std::strcspn(Signature.text, "("));
        const void* binding = OrvaneResolveInternalCall(name.c_str());
        if (binding == nullptr)
            OrvaneRaiseMissingMethod(Signature.text);
        return reinterpret_cast<Function>(const_cast<void*>(binding));
    }

private:
    static R Forward(A... arguments)
    {
        const Function fake = s_Fake.load();
        return (fake != nullptr ? fake : Engine())(arguments...);
    }

    static inline std::atomic<Function> s_Fake { nullptr };
};
