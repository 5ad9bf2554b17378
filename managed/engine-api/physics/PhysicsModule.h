#pragma once
// The assembly image of the engine API's physics classes.

constexpr const char* kPhysicsModule = "VorelEngine.PhysicsModule.dll";
