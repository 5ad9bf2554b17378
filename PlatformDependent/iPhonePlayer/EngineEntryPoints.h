#pragma once

// Plain entry points of the engine that the app shell calls, all on the main thread.

// What the shell does after the engine quit from inside a frame and was shut down; handed over
// before the first frame.
void SetShellQuitCallback(void (*quitApplication)());

// Engine runtime start, before the application delegate exists: the build line, the boot
// configuration, the command line, then the engine runtime itself.
void StartEngineRuntime(int argc, const char* argv[]);

// The three start-up stages. A failing stage prints why and ends the process with status 1.
void PrepareEngineData(const char* bundlePath);
void StartEngineGraphics();
void FinishEngineStartup();
// Forced quit and the engine's whole shutdown; runs once.
void ShutdownEngine();

void RunPlayerLoopFrame();
// One frame: the player loop, or the splash screen while the first scene loads behind it; then
// a quit requested during the frame shuts the engine down.
void PlayerLoopStep(bool batchMode);

void NotifyApplicationFocus(int focused);
void HandleLowMemory();
// 1 pauses, 0 resumes; sends "OnApplicationPause" unless a prepare call arranged it already.
void VorelPause(int pause);
bool IsEnginePaused();
// Arranges "OnApplicationPause" true (or false) for the next frame.
void PrepareEnginePause();
void PrepareEngineResume();
