#pragma once

// The Metal device. Here it stands for the system's one GPU; devices, queues and resources grow
// on it as the Metal back end needs them.
class MTLDevice
{
public:
    const char* Name() const { return "Vorel Metal Device"; }
};

// The system default device, the same one on every call, or null while the host configuration's
// Metal switch is off (the default, so that the shell falls back to OpenGL ES as on a device
// without Metal). C linkage: the shell looks it up by name in the running program.
extern "C" MTLDevice* MTLCreateSystemDefaultDevice();
