#pragma once

#include <new>

#include "Runtime/Callbacks/LazyCallbackArray.h"

// A global holder of an object created on first use: the callback-list holder's rules (the
// start-up pass creates it when nobody has, the shutdown pass destroys it, a user that finds it
// missing creates it), for an object with a constructor and a destructor.
template<class T>
class LazyGlobal : public LazyCallbackArrayBase
{
public:
    LazyGlobal(MemLabelId label, int32_t alignment, const char* areaName, const char* objectName, bool createLater = true)
        : LazyCallbackArrayBase(sizeof(T), label, alignment, areaName, objectName, createLater, Construct, Destruct)
    {
    }

    // Null until created.
    T* Get() const { return static_cast<T*>(GetBlock()); }
    // The object, created when missing; null only when memory ran out.
    T* Create() { return static_cast<T*>(CreateBlock()); }

private:
    static void Construct(void* block) { new (block) T(); }
    static void Destruct(void* block) { static_cast<T*>(block)->~T(); }
};
