#pragma once

// The renderer's materials for script code: each one the renderer's own instance.
void RegisterRendererBindings();
