#pragma once

#include "Runtime/Core/SharedObject.h"

// A shared object whose references may be taken and dropped on any thread.
template<class T, class ReleaseOp = SharedObjectDeleteReleaseOp<T> >
class ThreadSharedObject : public SharedObject<T, true, ReleaseOp>
{
public:
    explicit ThreadSharedObject(MemLabelId label) : SharedObject<T, true, ReleaseOp>(label) {}
};
