#pragma once
// The assembly image of the engine API's immediate-mode GUI classes.

constexpr const char* kIMGUIModule = "VorelEngine.IMGUIModule.dll";
