/*
 * Registers the readback request with the managed runtime as a value type in the core module,
 * listing no members.
 */
#include "managed/engine-api/graphics/AsyncGPUReadbackRequest.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"

ORVANE_CLASS(VorelEngine::Rendering::AsyncGPUReadbackRequest, "VorelEngine.Rendering", "AsyncGPUReadbackRequest", kCoreModule, System::ValueType) {}
