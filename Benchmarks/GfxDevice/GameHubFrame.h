#pragma once

#include <string>

// The game's own hub frame on the Metal device, in a child process of the benchmark program (one
// device mode a process): the title plays 6.5 s at 60 frames a second on a held clock, the
// lantern is tapped, and once the hub has played half a second the main thread's CPU time of each
// of 60 frames is taken.

// The child's side, when argv asks for it ("--game-hub-frame SANDBOX MODE DRAWS"): plays, prints
// "game-hub-frame-us MEDIAN" and answers its exit status; -1 when argv does not ask.
int RunGameHubFrameChild(int argc, char** argv);

// Runs the child over the sandbox (a folder holding the game's Data folder) with the device
// threading mode (0 direct, 1 the threaded client on the main thread, 2 with the render thread),
// on a Metal device whose encoders only count their calls (the engine's side alone) or, with
// gpuDraws, one whose stand-in GPU draws every frame measured; the median main-thread CPU seconds
// of a frame, or a negative figure when the child failed.
double MeasureGameHubFrame(const std::string& sandbox, int mode, bool gpuDraws);
