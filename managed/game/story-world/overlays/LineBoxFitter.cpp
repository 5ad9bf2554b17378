/*
 * Rescales and shifts a world-space box each frame so that its screen size and position stay
 * within limits. Fit works from the remembered scene scale and anchor, not from its own last
 * result, so corrections do not build up. It finds the scale from the depth first, because the
 * box's extent in pixels, and so the shift, depends on it.
 */
#include "managed/game/story-world/overlays/LineBoxFitter.h"

#include <algorithm>

#include "managed/engine-api/graphics/Camera.h"
#include "managed/engine-api/services/display-and-input/Screen.h"

using namespace VorelEngine;

namespace
{
struct BoxScreenSpan
{
    float low;
    float high;
};

// How far a span of the screen must move to lie inside [margin, size - margin]; 0 when it does,
// and when it is too wide to fit it is centred.
float SpanOverflow(BoxScreenSpan span, float size, float margin)
{
    // Handled first, since a span this wide would break one margin or the other wherever it stood.
    if (span.high - span.low > size - 2.0f * margin)
        return (span.low + span.high) * 0.5f - size * 0.5f;
    // With a margin of 12, a low edge at -8 gives -20; Fit subtracts this, which moves the box 20
    // pixels the other way.
    if (span.low < margin)
        return span.low - margin;
    if (span.high > size - margin)
        return span.high - (size - margin);
    return 0.0f;
}
}

// Needs a depth above 0. At depth 22 the box would show at 0.5 of its usual size; that is clamped
// to 0.8, so the factor is 1.6. Between depths 8.8 and 13.75 the factor is 1.
float LineBoxFitter::ScaleAtDepth(float depth)
{
    const float onScreen = kViewingDistance / depth;
    return std::clamp(onScreen, kSmallest, kLargest) / onScreen;
}

void LineBoxFitter::Fit()
{
    Camera* camera = Camera::get_main();
    if (!Object::op_Implicit(camera))
        return;
    Transform* own = get_transform();
    // The scene scale is read once, before the first rescale; reading it later would multiply the
    // factors together.
    if (!started)
    {
        started = true;
        sceneScale = own->get_localScale();
        written = own->get_position();
        placed = written;
    }
    // The overlay puts the box at its anchor each time it shows it: a move not made here is a new place.
    const Vector3 now = own->get_position();
    // Compared with the shifted position, not the anchor, so the component's own shift is not
    // taken for a new place.
    if (now.x != written.x || now.y != written.y || now.z != written.z)
        placed = now;
    Transform* view = camera->get_transform();
    const float depth = Vector3::Dot(placed - view->get_position(), view->get_forward());
    // At or behind the camera's plane the box keeps its last scale and position, and the division
    // by depth is avoided.
    if (depth <= 0.0f)
        return;
    const float factor = ScaleAtDepth(depth);
    own->set_localScale(sceneScale * factor);

    const Vector3 right = own->get_right();
    const Vector3 up { 0.0f, 1.0f, 0.0f };
    const Vector3 centre = camera->WorldToScreenPoint(placed);
    // Pixels per world unit at the anchor. The sign is kept for the shift, as the box's right may
    // point left on screen; the half extents use the absolute value.
    const float pixelsAcross = camera->WorldToScreenPoint(placed + right).x - centre.x;
    const float pixelsUp = camera->WorldToScreenPoint(placed + up).y - centre.y;
    const float halfAcross = std::abs(pixelsAcross) * kHalfWidth * factor;
    const float halfUp = std::abs(pixelsUp) * kHalfHeight * factor;
    const float shiftX = SpanOverflow({ centre.x - halfAcross, centre.x + halfAcross }, static_cast<float>(Screen::get_width()), kMarginPixels);
    const float shiftY = SpanOverflow({ centre.y - halfUp, centre.y + halfUp }, static_cast<float>(Screen::get_height()), kMarginPixels);
    Vector3 position = placed;
    // Seen edge-on, the box's right covers no pixels, so no move along it could help and the
    // division must be skipped.
    if (pixelsAcross != 0.0f)
        position = position - right * (shiftX / pixelsAcross);
    if (pixelsUp != 0.0f)
        position = position - up * (shiftY / pixelsUp);
    own->set_position(position);
    // Stored for the comparison in the next call, while placed keeps the unshifted anchor.
    written = position;
}

ORVANE_CLASS(LineBoxFitter, "", "LineBoxFitter", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(sceneScale, kOrvaneFieldPrivate);
    ORVANE_FIELD(placed, kOrvaneFieldPrivate);
    ORVANE_FIELD(written, kOrvaneFieldPrivate);
    ORVANE_FIELD(started, kOrvaneFieldPrivate);
    ORVANE_METHOD("LateUpdate", &LineBoxFitter::Fit, kOrvaneInstance, kOrvaneNotVirtual);
}
