/*
 * Registers the software stages of the game's programs, and can switch a device to software draws
 * first.
 */
#include "Platform/Metal/Stages/MTLGameStages.h"

#include "Platform/Metal/MTLDevice.h"

void MTLRegisterGameStages()
{
    mtlstage::RegisterDeviceProgramStages();
    mtlstage::RegisterUnlitStages();
    mtlstage::RegisterSkyStages();
    mtlstage::RegisterLitStages();
    mtlstage::RegisterDeferredStages();
}

void MTLEnableGameSoftwareDraws(MTLDevice& device)
{
    // Starts from the current configuration so the other settings survive.
    MTLDeviceConfiguration configuration = device.Configuration();
    configuration.softwareDraws = true;
    device.Configure(configuration);
    MTLRegisterGameStages();
}
