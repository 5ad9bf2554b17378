#pragma once

// Registers the internal calls of the managed VorelEngine.JsonUtility.
void RegisterJsonUtilityBindings();
