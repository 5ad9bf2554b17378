#pragma once

#include <cstdint>
#include <memory>

#include "Platform/iOS/Graphics/CoreGraphics.h"

class UIView;
class UIViewController;

// The orientation arithmetic shared by the views, the view controllers and the application
// controller. Interface orientations: 0 unknown, 1 portrait, 2 portrait upside down, 3 landscape
// right, 4 landscape left. Main thread only.

// Values above 4 become 1.
int32_t ClampOrientation(int32_t orientation);
// 1 the identity, 2 a half turn, 3 +π/2, 4 -π/2; any other code the identity.
CGAffineTransform TransformForOrientation(int32_t orientation);
// The inverse of from's transform followed by to's.
CGAffineTransform RotationBetweenOrientations(int32_t from, int32_t to);
// The orientation o becomes after the quarter turns of transform; with a turn and o outside 1-4
// "rotation unhandled: %d\n" is printed and o kept.
int32_t OrientationAfterTransform(int32_t orientation, const CGAffineTransform& transform);
// The orientation the controller's view's screen presents, from where its origin lies in the
// fixed coordinate space.
int32_t RawInterfaceOrientation(UIViewController* controller);
int32_t CurrentInterfaceOrientation(UIViewController* controller);
// Turns view from the controller's present orientation to target: its transform becomes the
// rotation and its bounds the turned size.
void RotateViewToOrientation(UIViewController* controller, UIView* view, int32_t target);
