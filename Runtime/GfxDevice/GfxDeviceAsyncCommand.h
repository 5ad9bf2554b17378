#pragma once

#include <cstdint>

#include "Runtime/Core/ThreadSharedObject.h"

class GfxDevice;

// The job records of the render loops and passes: one shared argument per loop or pass and one
// scratch record per render job. Both are reference counted; the last release destroys the
// record and frees it under its label.
namespace GfxDeviceAsyncCommand
{
    class Arg : public ThreadSharedObject<Arg>
    {
    public:
        explicit Arg(MemLabelId label) : ThreadSharedObject<Arg>(label) {}
    };

    // One job's private record: the device running it is set before the job function runs, and
    // Finish is called after it.
    class ArgScratch : public Arg
    {
    public:
        explicit ArgScratch(MemLabelId label) : Arg(label) {}
        virtual void Finish() {}

        GfxDevice* device = nullptr;
    };

    typedef void (*Function)(ArgScratch* scratch, const Arg* arg);
}
