#pragma once

#include <cstdint>

#include "Runtime/Math/Geometry/Rect.h"
#include "Runtime/Utilities/Hash128.h"

class Texture2D;

// What the GI debug view shows after camera renders: one GI texture of a target renderer in the
// lower-left corner and the renderer's bounds. Inert as created (no target, cycling off); no
// operation of the engine turns it on.
struct GIDebugView
{
    int32_t target = 0;       // renderer instance id; 0 none
    int32_t textureType = 3;  // GI texture type shown
    Hash128 systemGuid {};    // kit GUID of the target's system
    Hash128 shownKey {};      // key of the texture held
    int32_t texture = 0;      // instance id of the held texture (owned)
    int32_t filterMode = 0;   // set on the texture while it is drawn
    uint8_t enabled = 0;      // cycling through targets while this is set and the next byte is 0
    uint8_t cyclingBlocked = 0;
    int32_t index = 0;        // the target's place among the candidates
    float interval = 2.0f;    // seconds between targets when cycling
    double nextTime = 0.0;    // seconds since start of the next step
};

bool HasGIDebugView();
// Null before the static-init registry ran its initialisers and after its cleanup.
GIDebugView* GetGIDebugView();
void CreateGIDebugView();
void DestroyGIDebugView();

// After a camera rendered: cycles the target when asked, fetches its texture and draws it.
// Nothing unless the engine plays and the GI runtime manager exists.
void RunGIDebugView(GIDebugView& view);
// The same at a given time in seconds since start.
void RunGIDebugViewAt(GIDebugView& view, double secondsSinceStart);
// Moves the target step places through the scene's GI renderers, wrapping around.
void StepGIDebugViewTarget(GIDebugView& view, int32_t step);

// Where the overlay of a width x height texture goes on the screen (pixels from the lower left):
// the texture and the frame one pixel around it. Scale 0 or less shows the texture at its size.
struct GIDebugOverlayLayout
{
    RectInt texture;
    RectInt frame;
};
GIDebugOverlayLayout ComputeGIDebugOverlayLayout(int32_t screenWidth, int32_t screenHeight, int32_t textureWidth, int32_t textureHeight, float scale);
