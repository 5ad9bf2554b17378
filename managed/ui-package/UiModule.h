#pragma once
// The assembly image of the managed UI package.

constexpr const char* kUiModule = "VorelEngine.UI.dll";
