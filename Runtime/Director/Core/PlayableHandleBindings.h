#pragma once

// "VorelEngine.Playables.PlayableHandle::IsValid_Injected" and "::GetPlayableType_Injected".
void RegisterPlayableHandleBindings();
