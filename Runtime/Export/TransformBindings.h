#pragma once

// Registers the internal calls of the managed VorelEngine.Transform (position, rotation, scale,
// matrices and hierarchy) and VorelEngine.RectTransform (anchors, pivot, size and rectangle).
void RegisterTransformBindings();
