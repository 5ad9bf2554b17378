#pragma once

#include <cstddef>
#include <memory>

// The object runtime's autorelease pools, one stack per thread: an autoreleased reference is
// held until the innermost pool open on the thread is popped. Without an open pool the
// reference is simply dropped, as the runtime does after logging a leak.

// The pool's depth token, for the matching pop.
size_t AutoreleasePoolPush();
// Releases everything autoreleased since the push, and pops inner pools left open.
void AutoreleasePoolPop(size_t token);
// References held by the thread's open pools.
size_t AutoreleasedObjectCount();

void AutoreleaseReference(std::shared_ptr<const void> reference);

template <typename T>
std::shared_ptr<T> Autorelease(std::shared_ptr<T> object)
{
    if (object != nullptr)
        AutoreleaseReference(object);
    return object;
}
