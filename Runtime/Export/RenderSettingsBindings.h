#pragma once

// Registers "VorelEngine.RenderSettings::get_skybox" over the scene's render settings.
void RegisterRenderSettingsBindings();
