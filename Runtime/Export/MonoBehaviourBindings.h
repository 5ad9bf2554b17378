#pragma once

// Registers the internal calls of the managed VorelEngine.MonoBehaviour (delayed calls and
// coroutines) and VorelEngine.ScriptableObject (creation).
void RegisterMonoBehaviourBindings();
