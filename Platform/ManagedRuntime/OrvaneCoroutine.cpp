/*
 * Runs C++20 coroutine bodies behind a managed enumerator. Calling a coroutine allocates its frame
 * from the collector, and the promise stores that frame's address in a new enumerator before any
 * of the body runs. MoveNext then resumes the body up to its next yield, get_Current reads what
 * that yield left in the promise, and Dispose destroys the frame early.
 */
#include "Platform/ManagedRuntime/OrvaneCoroutine.h"

#include "Platform/ManagedRuntime/Calls/OrvaneException.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Memory/OrvaneCollector.h"

namespace
{
using Handle = std::coroutine_handle<OrvaneCoroutine::promise_type>;
}

void* OrvaneCoroutine::promise_type::operator new(size_t size)
{
    void* frame = OrvaneGCAllocate(size);
    if (frame == nullptr)
        OrvaneRaiseOutOfMemory();
    return frame;
}

OrvaneCoroutine OrvaneCoroutine::promise_type::get_return_object()
{
    OrvaneCoroutineEnumerator* enumerator = OrvaneNew<OrvaneCoroutineEnumerator>();
    // The promise lives inside the frame, so the frame's address can be recovered from it.
    enumerator->frame = Handle::from_promise(*this).address();
    return OrvaneCoroutine(enumerator);
}

bool OrvaneCoroutineEnumerator::MoveNext()
{
    if (frame == nullptr)
        return false;
    Handle handle = Handle::from_address(frame);
    // True once the body has returned or thrown; resuming a frame at its final suspension is
    // undefined behaviour.
    if (handle.done())
        return false;
    handle.resume();
    OrvaneCoroutine::promise_type& promise = handle.promise();
    if (promise.failure)
    {
        // Taken out of the promise before the rethrow, so the exception leaves once; the next call
        // finds the frame done and answers false.
        std::exception_ptr failure = std::move(promise.failure);
        promise.failure = nullptr;
        promise.current = nullptr;
        std::rethrow_exception(failure);
    }
    return !handle.done();
}

OrvaneObject* OrvaneCoroutineEnumerator::get_Current()
{
    return frame != nullptr ? Handle::from_address(frame).promise().current : nullptr;
}

void OrvaneCoroutineEnumerator::Reset()
{
    OrvaneRaise(OrvaneCreateException(OrvaneClassOf<System::NotSupportedException>(), "Specified method is not supported."));
}

void OrvaneCoroutineEnumerator::Dispose()
{
    if (frame == nullptr)
        return;
    // Runs the destructors of locals alive at the current yield. The promise's operator delete
    // does nothing, so the memory stays with the collector.
    Handle::from_address(frame).destroy();
    frame = nullptr;
}

ORVANE_CLASS(OrvaneCoroutineEnumerator, "System.Runtime.CompilerServices", "CoroutineEnumerator", "mscorlib.dll", System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_FIELD(frame, kOrvaneFieldPrivate);
    // frame is a plain void*, yet the locals stored behind it can be object references.
    builder.HoldsHiddenReferences();
    ORVANE_INTERFACE(System::Collections::IEnumerator);
    ORVANE_INTERFACE(System::IDisposable);
    ORVANE_METHOD("MoveNext", &OrvaneCoroutineEnumerator::MoveNext, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Current", &OrvaneCoroutineEnumerator::get_Current, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Reset", &OrvaneCoroutineEnumerator::Reset, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Dispose", &OrvaneCoroutineEnumerator::Dispose, kOrvaneInstance, kOrvaneNotVirtual);
}
