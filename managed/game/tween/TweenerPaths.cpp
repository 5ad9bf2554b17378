// Paths through points: control points, the point at a fraction, length, placing and drawing.
#include "managed/engine-api/graphics/Gizmos.h"
#include "managed/engine-api/math/Mathf.h"
#include "managed/game/tween/TweenArgsAccess.h"

using namespace VorelEngine;

namespace GameTween
{
namespace
{
typedef OrvaneArrayOf<Vector3> Points;
typedef OrvaneArrayOf<Transform*> Transforms;

// Takes the world positions as they are at this moment; transforms that move afterwards do not
// change the returned points.
Points* PointsOf(Transforms* transforms)
{
    if (transforms == nullptr)
        OrvaneRaiseNullReference();
    Points* points = OrvaneNewArrayOf<Vector3>(transforms->Length());
    for (int64_t index = 0; index < transforms->Length(); ++index)
        points->Elements()[index] = (*transforms)[index]->get_position();
    return points;
}

// A null array raises, while an empty one is only reported, so the drawing functions fail on null
// but quietly draw nothing for an empty path.
bool IsEmpty(OrvaneArray* array)
{
    if (array == nullptr)
        OrvaneRaiseNullReference();
    return array->length == 0;
}
}

// Adds one point before the first and one after the last, because each curve section needs a
// neighbour on both sides. The caller's array is not changed.
Points* Tweener::PathControlPoints(Points* points)
{
    const int64_t count = points->Length();
    Points* control = OrvaneNewArrayOf<Vector3>(count + 2);
    // The given points move up by one, leaving index 0 and index count + 1 for the added ends. On
    // one axis 0, 1, 3 becomes -1, 0, 1, 3, 5: each end is the mirror image of its inner
    // neighbour.
    for (int64_t index = 0; index < count; ++index)
        control->Elements()[index + 1] = points->Elements()[index];
    // The index checks of At raise for an empty path, as the runtime does.
    (*control)[0] = (*control)[1] + ((*control)[1] - (*control)[2]);
    (*control)[count + 1] = (*control)[count] + ((*control)[count] - (*control)[count - 1]);
    // A path whose first and last points are equal is a loop, and its ends take real neighbours in
    // place of mirrored ones. For A, B, C, A the result is C, A, B, C, A, B, so the curve passes
    // the join without a kink.
    if (!Vector3::op_Equality((*control)[1], (*control)[count]))
        return control;
    Points* closed = OrvaneNewArrayOf<Vector3>(count + 2);
    for (int64_t index = 0; index < count + 2; ++index)
        closed->Elements()[index] = control->Elements()[index];
    (*closed)[0] = (*closed)[count - 1];
    (*closed)[count + 1] = (*closed)[2];
    return closed;
}

// Expects an array from PathControlPoints, not the raw points, and t from 0 to 1 over the whole
// path. Each section takes an equal share of t whatever its length, so equal steps of t are not
// equal distances.
Vector3 Tweener::EvaluateControlPoints(Points* control, float t)
{
    // Four neighbouring points make one section, so five control points make two.
    const int32_t sections = static_cast<int32_t>(control->Length()) - 3;
    // With two sections, t 0.75 scales to 1.5, which is section 1 at u 0.5. At t 1 the floor gives
    // 2, one past the last section; Min brings it back to 1, and u becomes 1, the end of that
    // section.
    const int32_t index = Mathf::Min(Mathf::FloorToInt(t * static_cast<float>(sections)), sections - 1);
    const float u = t * static_cast<float>(sections) - static_cast<float>(index);
    const Vector3 a = (*control)[index];
    const Vector3 b = (*control)[index + 1];
    const Vector3 c = (*control)[index + 2];
    const Vector3 d = (*control)[index + 3];
    // This is the Catmull-Rom polynomial: at u 0 everything but b cancels out, at u 1 everything
    // but c, so the curve runs through each given point. The outer points a and d only shape the
    // bend.
    return 0.5f * ((-a + 3.0f * b - 3.0f * c + d) * (u * u * u) + (2.0f * a - 5.0f * b + 4.0f * c - d) * (u * u) + (-a + c) * u + 2.0f * b);
}

// Builds the control points anew on every call; loops over many fractions build them once and call
// EvaluateControlPoints directly, as MeasurePath does.
Vector3 Tweener::EvaluatePath(Points* points, float t) { return EvaluateControlPoints(PathControlPoints(points), t); }
Vector3 Tweener::EvaluatePath(Transforms* transforms, float t) { return EvaluatePath(PointsOf(transforms), t); }
// Writes the world position straight to the transform, with no rigidbody step as in
// ApproachPosition.
void Tweener::PlaceOnPath(Transform* target, Points* points, float t) { target->set_position(EvaluatePath(points, t)); }
void Tweener::PlaceOnPath(GameObject* target, Points* points, float t) { target->get_transform()->set_position(EvaluatePath(points, t)); }
void Tweener::PlaceOnPath(Transform* target, Transforms* transforms, float t) { PlaceOnPath(target, PointsOf(transforms), t); }
void Tweener::PlaceOnPath(GameObject* target, Transforms* transforms, float t) { PlaceOnPath(target, PointsOf(transforms), t); }

float Tweener::MeasurePath(Points* points)
{
    Points* control = PathControlPoints(points);
    Vector3 previous = EvaluateControlPoints(control, 0.0f);
    // Twenty samples for each given point: three points make 60 samples over two sections, 30 to a
    // section.
    const int32_t samples = static_cast<int32_t>(points->Length()) * 20;
    float length = 0.0f;
    // Starts at 1 because previous already holds the point at 0; the last sample divides to
    // exactly 1 and so lands on the path's end.
    for (int32_t sample = 1; sample <= samples; ++sample)
    {
        const Vector3 current = EvaluateControlPoints(control, static_cast<float>(sample) / static_cast<float>(samples));
        // Adds up straight chords between samples, so a curved path measures slightly short.
        length += Vector3::Distance(previous, current);
        previous = current;
    }
    return length;
}

float Tweener::MeasurePath(Transforms* transforms) { return MeasurePath(PointsOf(transforms)); }

void Tweener::DrawPolylineInMode(Points* points, OrvaneString* mode, Color color)
{
    Gizmos::set_color(color);
    // Draws one line fewer than there are points, so a single point draws nothing.
    for (int64_t index = 0; index + 1 < points->Length(); ++index)
    {
        // The mode is tested for every segment: the unsupported word logs three times for four
        // points, and any other word does nothing.
        if (TextIs(mode, GizmoModeWord))
            Gizmos::DrawLine(points->Elements()[index], points->Elements()[index + 1]);
        else if (TextIs(mode, UnsupportedModeWord))
            LogTweenError(PolylineModeMessage);
    }
}

void Tweener::DrawCurveInMode(Points* points, OrvaneString* mode, Color color)
{
    // The control points are built before the mode is looked at, so the unsupported mode does this
    // work as well.
    Points* control = PathControlPoints(points);
    Vector3 previous = EvaluateControlPoints(control, 0.0f);
    Gizmos::set_color(color);
    const int32_t samples = static_cast<int32_t>(points->Length()) * 20;
    for (int32_t sample = 1; sample <= samples; ++sample)
    {
        const Vector3 current = EvaluateControlPoints(control, static_cast<float>(sample) / static_cast<float>(samples));
        // As the test sits inside the sampling loop, the unsupported word logs once per sample, 60
        // times for three points.
        if (TextIs(mode, GizmoModeWord))
            Gizmos::DrawLine(current, previous);
        else if (TextIs(mode, UnsupportedModeWord))
            LogTweenError(CurveModeMessage);
        previous = current;
    }
}

// Three names per shape, each with four overloads; all return at once for an empty array.
#define VOREL_DRAW_NAME(Name, Shape, Mode)                                                                   \
    void Tweener::Name(Points* points)                                                                       \
    {                                                                                                        \
        if (!IsEmpty(points))                                                                                \
            Shape(points, Lit(Mode), Defaults::drawColor);                                                   \
    }                                                                                                        \
    void Tweener::Name(Points* points, Color color)                                                          \
    {                                                                                                        \
        if (!IsEmpty(points))                                                                                \
            Shape(points, Lit(Mode), color);                                                                 \
    }                                                                                                        \
    void Tweener::Name(Transforms* transforms)                                                               \
    {                                                                                                        \
        if (!IsEmpty(transforms))                                                                            \
            Shape(PointsOf(transforms), Lit(Mode), Defaults::drawColor);                                     \
    }                                                                                                        \
    void Tweener::Name(Transforms* transforms, Color color)                                                  \
    {                                                                                                        \
        if (!IsEmpty(transforms))                                                                            \
            Shape(PointsOf(transforms), Lit(Mode), color);                                                   \
    }
// The plain name and the Gizmos name of a shape do the same thing, since both pass the gizmo mode
// word. The transform overloads test for emptiness before PointsOf copies any positions.
VOREL_DRAW_NAME(DrawPolyline, DrawPolylineInMode, GizmoModeWord)
VOREL_DRAW_NAME(DrawPolylineGizmos, DrawPolylineInMode, GizmoModeWord)
VOREL_DRAW_NAME(DrawPolylineUnsupported, DrawPolylineInMode, UnsupportedModeWord)
VOREL_DRAW_NAME(DrawCurve, DrawCurveInMode, GizmoModeWord)
VOREL_DRAW_NAME(DrawCurveGizmos, DrawCurveInMode, GizmoModeWord)
VOREL_DRAW_NAME(DrawCurveUnsupported, DrawCurveInMode, UnsupportedModeWord)
#undef VOREL_DRAW_NAME
}
