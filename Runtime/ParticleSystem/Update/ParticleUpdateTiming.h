#pragma once

// How one update cuts its pending time into simulation steps.
namespace ParticleUpdateTiming
{
// The step limit of a frame: with fixed steps the fixed timestep; otherwise the delta cut into
// equal steps no longer than `maxParticleTimestep`.
float GetMaxStep(bool fixedSteps, float fixedTimestep, float delta, float maxParticleTimestep);

// Spends `step` on a start delay still to wait; the step becomes what is left after the delay
// (0 while it lasts). A delay of 0 or less changes nothing.
void ConsumeStartDelay(float& delay, float& step);

// The next step for `pending` seconds after a step of `previous`: long catch-ups run in steps of
// 1 s above 10 s pending and 0.2 s above 5 s (the whole `duration` when shorter), a longer step
// once chosen staying in use; otherwise the step limit.
float NextStepLength(float pending, float previous, float duration, float stepLimit);
}
