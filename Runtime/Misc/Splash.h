#pragma once

#include <cstdint>

// The splash sequence shown while the first scene loads: a background and the logos of the
// player settings, each faded in and out, then a short fade-out of the background. The app shell
// starts it, asks each frame whether it has finished and begins the fade-out when the scene is
// ready; presentation draws it in each display's overlay pass. Main thread only.
namespace Splash
{
enum Phase
{
    kPhaseNotStarted = 0,
    kPhaseShowingLogos = 1,
    kPhaseFadingOut = 2,
    kPhaseFinished = 3,
};

bool IsSplashEnabled();
void Start();
// Advances the sequence; true once it has finished, or at once when the splash is off and was
// never started.
bool IsSplashFinished();
bool IsFadingOrFinished();
void BeginFadeOut();
// Holds the timing while paused; resuming moves the current slot forward by the pause.
void SetPaused(bool paused);
// Draws the splash on the current display, clearing it first with clear set.
void Draw(bool clear);
// The per-display overlay: draws while the splash runs, releases its sprite once finished.
void DrawForDisplay();
void Update();
void SetPhase(int32_t phase);
int32_t GetPhase();

// The clock the sequence is timed with, in seconds; null restores the engine's clock.
typedef double (*Clock)();
void SetClock(Clock clock);
// Back to the not-started state (the material is kept).
void ResetState();
}
