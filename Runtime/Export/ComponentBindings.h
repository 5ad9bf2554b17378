#pragma once

// Registers the internal calls of the managed VorelEngine.GameObject, VorelEngine.Component and
// VorelEngine.Behaviour: creation, component queries, transform, layer, tag, activation, message
// sending and the enabled state.
void RegisterComponentBindings();
