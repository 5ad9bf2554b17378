#pragma once

// Registers the internal calls of the managed VorelEngine.Canvas, VorelEngine.CanvasGroup,
// VorelEngine.RectTransformUtility and VorelEngine.UISystemProfilerApi.
void RegisterCanvasBindings();
