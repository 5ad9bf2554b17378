#pragma once

struct GKLocalPlayer;

// The game centre framework, loaded at run time on first use (one attempt per process). The
// accessor answers the framework's local player, or null where the framework is absent.
GKLocalPlayer* GetGKLocalPlayer();

// Forgets the load attempt, so the next use tries again; for tests that change the host.
void ForgetGameKitLoadAttempt();
