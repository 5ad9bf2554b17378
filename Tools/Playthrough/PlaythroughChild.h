#pragma once

#include <cstdint>
#include <string>

struct PlaythroughLaunch;

// One launch of a playthrough, inside the process that runs it: the player's start-up over the
// sandbox (whose bundle holds the Data folder), then the launch's legs on frames of exactly 1/60 s
// with the engine's random generator seeded. Frames draw only when a leg writes a PNG. Taps go
// through the host's touch path; analytics goes to a loopback collector the connect settings
// name in test mode; preference calls and one-shot sounds of script code are noted on their way.
struct PlaythroughChildOptions
{
    std::string legsFileName;  // as failures name it
    std::string sandboxRoot;
    std::string outputFolder;  // where PNGs are written
    uint32_t randomSeed = 12345;
};

// Prints one line per failed expectation ("playthrough: FILE:LINE: leg NAME: cause") and
// "playthrough: PASS" or "playthrough: FAIL" at the end; answers 0 when every expectation held.
int RunPlaythroughLaunch(const PlaythroughLaunch& launch, const PlaythroughChildOptions& options);
