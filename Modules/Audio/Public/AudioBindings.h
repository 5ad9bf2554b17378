#pragma once

// Registers the audio internal calls: settings, the extension manager's listener, clips,
// listeners, sources, mixers and snapshots.
void RegisterAudioBindings();
