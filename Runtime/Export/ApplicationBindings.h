#pragma once

// Registers the internal calls of the managed VorelEngine.Application, PlayerPrefs, SystemInfo,
// QualitySettings, PropertyNameUtils and PlayerConnectionInternal classes.
void RegisterApplicationBindings();
