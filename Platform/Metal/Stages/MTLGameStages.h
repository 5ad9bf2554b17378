#pragma once

class MTLDevice;

// The software GPU's stages for the Metal programs of the game's shaders (Content/Shaders/*.metal)
// and of the Metal device's own programs: one stage per entry function, registered under the
// function's name, computing what the function computes (keyword variants through the defines
// the function was compiled with).
void MTLRegisterGameStages();

// The system device rasterises its draws with the game's stages: the player's "-metal".
void MTLEnableGameSoftwareDraws(MTLDevice& device);

namespace mtlstage
{
// The stages by family, each in its own source.
void RegisterDeviceProgramStages();
void RegisterUnlitStages();
void RegisterSkyStages();
void RegisterLitStages();
void RegisterDeferredStages();
}
