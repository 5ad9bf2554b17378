#pragma once
// Managed enumerators written as C++20 coroutines:
//
//   OrvaneCoroutine Blink(Light* light)
//   {
//       co_yield nullptr;          // Current is null, MoveNext answers true
//       co_yield waitObject;       // Current is the object
//   }                              // MoveNext answers false
//
// The call answers an IEnumerator. The coroutine frame is allocated from the collector and kept by
// the enumerator, so references held in locals across a yield stay alive; an exception in the body
// leaves through MoveNext. An abandoned coroutine's locals are not destroyed unless Dispose runs.
#include <coroutine>
#include <cstddef>
#include <exception>

#include "Platform/ManagedRuntime/ClassLibrary/Collections/IEnumerator.h"

struct OrvaneCoroutineEnumerator : OrvaneObject
{
    void* frame;            // the coroutine frame; null once disposed

    bool MoveNext();
    OrvaneObject* get_Current();
    void Reset();
    void Dispose();
};

class OrvaneCoroutine
{
public:
    struct promise_type
    {
        OrvaneObject* current = nullptr;
        std::exception_ptr failure;

        static void* operator new(size_t size);
        static void operator delete(void*) noexcept {}      // the collector reclaims the frame

        OrvaneCoroutine get_return_object();
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        std::suspend_always yield_value(OrvaneObject* value) noexcept
        {
            current = value;
            return {};
        }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { failure = std::current_exception(); }
    };

    explicit OrvaneCoroutine(OrvaneCoroutineEnumerator* enumerator) : m_Enumerator(enumerator) {}

    OrvaneCoroutineEnumerator* Enumerator() const { return m_Enumerator; }
    operator System::Collections::IEnumerator*() const { return reinterpret_cast<System::Collections::IEnumerator*>(m_Enumerator); }

private:
    OrvaneCoroutineEnumerator* m_Enumerator;
};
