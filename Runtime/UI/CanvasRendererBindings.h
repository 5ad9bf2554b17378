#pragma once

// Registers the canvas renderer's internal calls ("VorelEngine.CanvasRenderer::...").
void RegisterCanvasRendererBindings();
