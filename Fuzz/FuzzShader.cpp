// A shader's stored data read as a serialized file hands it over (ReadStoredObjectForFuzzing), then
// awoken: its run-time shader is made from the parsed form, which checks every pass's programs and
// blend state against the device, here a null device that takes any program.
#include "Fuzz/FuzzSupport.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Testing/Rendering/ProgramTestDevice.h"

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    StartEngineForFuzzing((*argv)[0]);
    if (IsGfxDevice())
        DestroyGfxDevice();
    InitializeGfxDevice(NewObjectWithLabel<ProgramTestDevice>(kMemGfxDevice, kGfxRendererNull));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Shader* shader = static_cast<Shader*>(ReadStoredObjectForFuzzing("Shader", data, size));
    if (shader == nullptr)
        return 0;
    shader->AwakeFromLoad(0);
    Object::DestroySingleObject(shader);
    return 0;
}
