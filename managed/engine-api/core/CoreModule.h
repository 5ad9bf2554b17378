#pragma once
// The assembly image of the engine API's core classes.

constexpr const char* kCoreModule = "VorelEngine.CoreModule.dll";
