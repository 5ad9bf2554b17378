#pragma once

// Registers the five internal calls of the managed VorelEngine.Animator: whether it has bound
// playables, and setting a float, a bool or a trigger and resetting a trigger by parameter name.
void RegisterAnimatorBindings();
