#include "Classes/UI/OrientationSupport.h"

#include <cmath>
#include <cstdio>

#include "Platform/iOS/Foundation/AssertionHandler.h"
#include "Platform/iOS/UIKit/UIScreen.h"
#include "Platform/iOS/UIKit/UIView.h"
#include "Platform/iOS/UIKit/UIViewController.h"

namespace
{
const char* const kOrientationSource = "OrientationAfterTransform";

// Rows: angle 0, 90, -90, 180; columns: orientations 1 to 4.
const int32_t kOrientationAfterTurn[4][4] = {
    { 1, 2, 3, 4 },
    { 3, 4, 2, 1 },
    { 4, 3, 1, 2 },
    { 2, 1, 4, 3 },
};
}

int32_t ClampOrientation(int32_t orientation)
{
    return orientation > 4 ? 1 : orientation;
}

CGAffineTransform TransformForOrientation(int32_t orientation)
{
    switch (orientation)
    {
    case 2: return CGAffineTransformMakeRotation(M_PI);
    case 3: return CGAffineTransformMakeRotation(M_PI / 2.0);
    case 4: return CGAffineTransformMakeRotation(-M_PI / 2.0);
    default: return CGAffineTransformIdentity;
    }
}

CGAffineTransform RotationBetweenOrientations(int32_t from, int32_t to)
{
    return CGAffineTransformConcat(CGAffineTransformInvert(TransformForOrientation(from)), TransformForOrientation(to));
}

int32_t OrientationAfterTransform(int32_t orientation, const CGAffineTransform& transform)
{
    const float radians = std::atan2(static_cast<float>(transform.b), static_cast<float>(transform.a));
    const int32_t degrees = static_cast<int32_t>(std::lround(radians * 57.29577951308232));
    if (degrees == 0)
        return orientation;
    int32_t row = 0;
    switch (degrees)
    {
    case 90: row = 1; break;
    case -90: row = 2; break;
    case 180: case -180: row = 3; break;
    default:
        HandleAssertionFailure(kOrientationSource, "rotDeg == 0 || rotDeg == 90 || rotDeg == -90 || rotDeg == 180 || rotDeg == -180");
        return orientation;
    }
    if (orientation < 1 || orientation > 4)
    {
        std::printf("rotation unhandled: %d\n", degrees);
        std::fflush(stdout);
        return orientation;
    }
    return kOrientationAfterTurn[row][orientation - 1];
}

int32_t RawInterfaceOrientation(UIViewController* controller)
{
    UIView* view = controller != nullptr ? controller->View().get() : nullptr;
    UIWindow* window = view != nullptr ? view->Window() : nullptr;
    UIScreen* screen = window != nullptr ? window->Screen() : nullptr;
    if (screen == nullptr)
        return 1;
    const CGPoint fixed = screen->ConvertPointToFixedCoordinateSpace(CGPoint { 0.0, 0.0 });
    const double epsilon = 1.1920928955078125e-07;
    const bool xAtOrigin = std::fabs(fixed.x) < epsilon;
    const bool yAtOrigin = std::fabs(fixed.y) < epsilon;
    if (xAtOrigin && yAtOrigin)
        return 1;
    if (xAtOrigin)
        return 4;
    if (yAtOrigin)
        return 3;
    return 2;
}

int32_t CurrentInterfaceOrientation(UIViewController* controller)
{
    return ClampOrientation(RawInterfaceOrientation(controller));
}

void RotateViewToOrientation(UIViewController* controller, UIView* view, int32_t target)
{
    const CGAffineTransform rotation = RotationBetweenOrientations(CurrentInterfaceOrientation(controller), target);
    if (view == nullptr)
        return;
    const CGAffineTransform present = view->Transform();
    const CGAffineTransform turn = CGAffineTransformConcat(CGAffineTransformInvert(present), rotation);
    const double width = view->Bounds().size.width;
    const double height = view->Bounds().size.height;
    view->SetTransform(rotation);
    view->SetBounds(CGRectMake(0.0, 0.0, std::fabs(width * turn.a + height * turn.c), std::fabs(width * turn.b + height * turn.d)));
}
