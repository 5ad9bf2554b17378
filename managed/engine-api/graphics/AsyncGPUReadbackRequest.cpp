// The value scripts receive for an asynchronous readback: the engine's (node, version) pair.
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "Runtime/GfxDevice/AsyncReadbackManager.h"
#include "managed/engine-api/core/CoreModule.h"

static_assert(sizeof(AsyncReadbackRequestHandle) == 16, "node pointer and version");

ORVANE_CLASS(AsyncReadbackRequestHandle, "VorelEngine.Rendering", "AsyncGPUReadbackRequest", kCoreModule, System::ValueType) {}
