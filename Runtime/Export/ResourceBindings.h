#pragma once

// Registers the internal calls of the managed VorelEngine.Resources built-in look-up and of
// VorelEngine.SceneManagement.SceneManager's scene loads.
void RegisterResourceBindings();
