// What one step of a running tween writes: the eased value at the tween's progress, and the
// end value once more when the pass ends exactly on it.
#include "Platform/ManagedRuntime/ClassLibrary/Enum.h"
#include "managed/engine-api/audio/AudioSource.h"
#include "managed/engine-api/graphics/Light.h"
#include "managed/engine-api/graphics/Material.h"
#include "managed/engine-api/graphics/Renderer.h"
#include "managed/engine-api/math/Mathf.h"
#include "managed/engine-api/math/Quaternion.h"
#include "managed/engine-api/math/Random.h"
#include "managed/engine-api/physics/Rigidbody.h"
#include "managed/engine-api/services/Time.h"
#include "managed/game/tween/TweenArgsAccess.h"

using namespace VorelEngine;

namespace GameTween
{
namespace
{
// The overloads run the easing function once per component, all with the same t. Neither t nor the
// result is clamped, so a curve that overshoots carries its overshoot into the value.
Vector2 Ease(Tweener::EasingFunction* easing, Vector2 a, Vector2 b, float t)
{
    return { easing->Invoke(a.x, b.x, t), easing->Invoke(a.y, b.y, t) };
}

Vector3 Ease(Tweener::EasingFunction* easing, Vector3 a, Vector3 b, float t)
{
    return { easing->Invoke(a.x, b.x, t), easing->Invoke(a.y, b.y, t), easing->Invoke(a.z, b.z, t) };
}

Color Ease(Tweener::EasingFunction* easing, Color a, Color b, float t)
{
    return { easing->Invoke(a.r, b.r, t), easing->Invoke(a.g, b.g, t), easing->Invoke(a.b, b.b, t), easing->Invoke(a.a, b.a, t) };
}

// Position and size are eased, not the four edges. The right edge is therefore wherever the eased
// minimum plus the eased width puts it.
Rect Ease(Tweener::EasingFunction* easing, Rect a, Rect b, float t)
{
    return { easing->Invoke(a.m_XMin, b.m_XMin, t), easing->Invoke(a.m_YMin, b.m_YMin, t), easing->Invoke(a.m_Width, b.m_Width, t),
        easing->Invoke(a.m_Height, b.m_Height, t) };
}

// A random offset per axis within the amount scaled by the decay.
Vector3 ShakeOffset(Vector3 amount, float decay)
{
    const float x = Random::Range(-amount.x * decay, amount.x * decay);
    const float y = Random::Range(-amount.y * decay, amount.y * decay);
    const float z = Random::Range(-amount.z * decay, amount.z * decay);
    return { x, y, z };
}

// Punch is called with a positive amplitude only: a negative amount is negated going in and the
// result negated coming out, so -3 mirrors 3. With an amount of 0 the axis keeps the value it
// already had.
float PunchAxis(float amount, float progress, float current)
{
    if (amount > 0.0f)
        return Tweener::Punch(amount, progress);
    if (amount < 0.0f)
        return -Tweener::Punch(-amount, progress);
    return current;
}

// Value tweens hand their current value to the step callback under the parameters key.
template<class T>
void StoreValue(Tweener* self, T current, T end)
{
    // The exact end replaces the eased value only when progress equals 1.0f; at 0.999 the callback
    // still gets the eased one. The slot itself keeps the eased value in both cases.
    Put(self->args, UpdateParamsKey, self->progress == 1.0f ? end : current);
}
}

// Slot 0 holds the start, slot 1 the end and slot 2 the current value. The other value tweens use
// the same layout.
void Tweener::ApplyValueFloat()
{
    float* slots = floatSlots->Elements();
    slots[2] = easing->Invoke(slots[0], slots[1], progress);
    StoreValue(this, slots[2], slots[1]);
}

void Tweener::ApplyValueVector2()
{
    Vector2* slots = vec2Slots->Elements();
    slots[2] = Ease(easing, slots[0], slots[1], progress);
    StoreValue(this, slots[2], slots[1]);
}

void Tweener::ApplyValueVector3()
{
    Vector3* slots = vec3Slots->Elements();
    slots[2] = Ease(easing, slots[0], slots[1], progress);
    StoreValue(this, slots[2], slots[1]);
}

void Tweener::ApplyValueColor()
{
    Color* row = colorSlots->Elements();
    row[2] = Ease(easing, row[0], row[1], progress);
    StoreValue(this, row[2], row[1]);
}

void Tweener::ApplyValueRect()
{
    Rect* slots = rectSlots->Elements();
    slots[2] = Ease(easing, slots[0], slots[1], progress);
    StoreValue(this, slots[2], slots[1]);
}

namespace
{
// Colors lie in rows of three, start, end and current, so column 1 writes end values and column 2
// current ones. For the second material the current color is at index 1 * 3 + 2 = 5. The material
// array needs at least as many entries as there are rows.
void WriteColors(Tweener* self, int column)
{
    Renderer* renderer = self->GetComponent<Renderer>();
    Color* rows = self->colorSlots->Elements();
    const int64_t count = self->colorSlots->Length() / 3;
    if (Object::op_Implicit(renderer))
    {
        // The shader property is addressed by the name of the enum value, so renaming a member of
        // NamedColorProperty changes which property is written.
        OrvaneString* property = System::Enum_GetName(OrvaneClassOf<NamedColorProperty>(), self->colorProperty);
        for (int64_t row = 0; row < count; ++row)
            (*renderer->get_materials())[row]->SetColor(property, rows[row * 3 + column]);
        return;
    }
    // A light is used only when there is no renderer, and it takes its color from the first row.
    Light* light = self->GetComponent<Light>();
    if (Object::op_Implicit(light) && count > 0)
        light->set_color(rows[column]);
}
}

void Tweener::ApplyColor()
{
    Color* rows = colorSlots->Elements();
    const int64_t count = colorSlots->Length() / 3;
    for (int64_t row = 0; row < count; ++row)
        rows[row * 3 + 2] = Ease(easing, rows[row * 3], rows[row * 3 + 1], progress);
    WriteColors(this, 2);
    // This second write takes the stored end colors, so the final color doesn't depend on the
    // curve returning exactly its end value.
    if (progress == 1.0f)
        WriteColors(this, 1);
}

void Tweener::ApplyAudio()
{
    // Volume travels in x and pitch in y, so one Vector2 tween drives both.
    Vector2* slots = vec2Slots->Elements();
    slots[2] = Ease(easing, slots[0], slots[1], progress);
    audioTarget->set_volume(slots[2].x);
    audioTarget->set_pitch(slots[2].y);
    if (progress == 1.0f)
    {
        audioTarget->set_volume(slots[1].x);
        audioTarget->set_pitch(slots[1].y);
    }
}

namespace
{
// Moves written to the transform go to the rigid body instead, through the physics step.
void HandPositionToBody(Tweener* self)
{
    if (!self->physicsDriven)
        return;
    self->cachedTransform->set_position(self->preStep);
    self->GetComponent<Rigidbody>()->MovePosition(self->postStep);
}

// The rotation counterpart works the same way, with preStep and postStep holding world Euler
// angles instead of positions.
void HandRotationToBody(Tweener* self)
{
    if (!self->physicsDriven)
        return;
    self->cachedTransform->set_eulerAngles(self->preStep);
    self->GetComponent<Rigidbody>()->MoveRotation(Quaternion::Euler(self->postStep));
}

void WritePosition(Tweener* self, Vector3 position)
{
    if (self->localSpace)
        self->cachedTransform->set_localPosition(position);
    else
        self->cachedTransform->set_position(position);
}

void WriteRotation(Tweener* self, Vector3 angles)
{
    if (self->localSpace)
        self->cachedTransform->set_localRotation(Quaternion::Euler(angles));
    else
        self->cachedTransform->set_rotation(Quaternion::Euler(angles));
}
}

void Tweener::ApplyMovePath()
{
    preStep = cachedTransform->get_position();
    // The clamp keeps a curve that overshoots on the path: an eased 1.1 stays at the end point and
    // -0.1 at the start.
    const float t = Mathf::Clamp01(easing->Invoke(0.0f, 1.0f, progress));
    WritePosition(this, spline->Interpolate(t));
    if (ReadOr<bool>(args, OrientToPathKey, false))
    {
        const float lookAhead = ReadOr<float>(args, LookAheadKey, Defaults::lookAhead);
        // The lead is added before easing, so the look target follows the same timing curve as the
        // object. At progress 0.9 with a lead of 0.2 the sum is capped at 1, and the target waits
        // at the end of the path.
        const float ahead = Mathf::Clamp01(easing->Invoke(0.0f, 1.0f, Mathf::Min(1.0f, progress + lookAhead)));
        Put(args, LookTargetKey, spline->Interpolate(ahead));
    }
    postStep = cachedTransform->get_position();
    HandPositionToBody(this);
}

void Tweener::ApplyMoveTo()
{
    // The transform is read around the write only when the move goes on to a rigid body.
    if (physicsDriven)
        preStep = cachedTransform->get_position();
    Vector3* slots = vec3Slots->Elements();
    slots[2] = Ease(easing, slots[0], slots[1], progress);
    WritePosition(this, slots[2]);
    if (progress == 1.0f)
        WritePosition(this, slots[1]);
    if (physicsDriven)
        postStep = cachedTransform->get_position();
    HandPositionToBody(this);
}

// Slot 3 holds the offset already applied, and each step translates by the difference. If the
// eased offset goes from 3 to 4, the object moves by 1, so movement from other sources between
// steps is kept.
void Tweener::ApplyMoveBy()
{
    preStep = cachedTransform->get_position();
    Vector3* slots = vec3Slots->Elements();
    // Translations in the object's own axes use its orientation at the start while it looks around.
    const bool looking = Has(args, LookTargetKey);
    Vector3 facing {};
    if (looking)
    {
        facing = cachedTransform->get_eulerAngles();
        // Slot 4 holds the starting orientation. Translating under the current facing instead
        // would bend a move in the object's own axes as it turns. The facing is put back after the
        // translation.
        cachedTransform->set_eulerAngles(slots[4]);
    }
    slots[2] = Ease(easing, slots[0], slots[1], progress);
    cachedTransform->Translate(slots[2] - slots[3], relativeSpace);
    // This must follow the translation; updated earlier, the difference would be zero and nothing
    // would move.
    slots[3] = slots[2];
    if (looking)
        cachedTransform->set_eulerAngles(facing);
    postStep = cachedTransform->get_position();
    HandPositionToBody(this);
}

// Scale is written as an absolute value, so a change made elsewhere between steps is overwritten.
void Tweener::ApplyScale()
{
    Vector3* slots = vec3Slots->Elements();
    slots[2] = Ease(easing, slots[0], slots[1], progress);
    cachedTransform->set_localScale(slots[2]);
    if (progress == 1.0f)
        cachedTransform->set_localScale(slots[1]);
}

// Angles are eased as plain numbers, so 350 to 10 runs back through 180, while 350 to 370 takes
// the short way. The end angles must be stored with that in mind.
void Tweener::ApplyLook()
{
    Vector3* slots = vec3Slots->Elements();
    slots[2] = Ease(easing, slots[0], slots[1], progress);
    WriteRotation(this, slots[2]);
}

void Tweener::ApplyRotateTo()
{
    preStep = cachedTransform->get_eulerAngles();
    Vector3* slots = vec3Slots->Elements();
    slots[2] = Ease(easing, slots[0], slots[1], progress);
    WriteRotation(this, slots[2]);
    if (progress == 1.0f)
        WriteRotation(this, slots[1]);
    postStep = cachedTransform->get_eulerAngles();
    HandRotationToBody(this);
}

// Like a relative move, this turns by the change since the last step, with slot 3 as the angles
// already applied.
void Tweener::ApplyRotateBy()
{
    preStep = cachedTransform->get_eulerAngles();
    Vector3* slots = vec3Slots->Elements();
    slots[2] = Ease(easing, slots[0], slots[1], progress);
    cachedTransform->Rotate(slots[2] - slots[3], relativeSpace);
    slots[3] = slots[2];
    postStep = cachedTransform->get_eulerAngles();
    HandRotationToBody(this);
}

void Tweener::ApplyShakePosition()
{
    preStep = cachedTransform->get_position();
    Vector3* slots = vec3Slots->Elements();
    const bool looking = Has(args, LookTargetKey);
    Vector3 facing {};
    if (looking)
    {
        facing = cachedTransform->get_eulerAngles();
        // In a position shake the starting orientation is in slot 3, not in slot 4 as in the
        // relative move and the position punch.
        cachedTransform->set_eulerAngles(slots[3]);
    }
    // Going back to the start before adding an offset keeps shakes from accumulating into a drift.
    // At progress 1 the offset is zero and the object rests exactly there.
    WritePosition(this, slots[0]);
    slots[2] = ShakeOffset(slots[1], 1.0f - progress);
    // The position is read back in the same space WritePosition uses, so base and offset add up in
    // one space.
    const Vector3 at = localSpace ? cachedTransform->get_localPosition() : cachedTransform->get_position();
    WritePosition(this, at + slots[2]);
    if (looking)
        cachedTransform->set_eulerAngles(facing);
    postStep = cachedTransform->get_position();
    HandPositionToBody(this);
}

void Tweener::ApplyShakeScale()
{
    Vector3* slots = vec3Slots->Elements();
    cachedTransform->set_localScale(slots[0]);
    slots[2] = ShakeOffset(slots[1], 1.0f - progress);
    cachedTransform->set_localScale(cachedTransform->get_localScale() + slots[2]);
}

void Tweener::ApplyShakeRotation()
{
    preStep = cachedTransform->get_eulerAngles();
    Vector3* slots = vec3Slots->Elements();
    // The rotation restarts from the stored world angles at each step, so the random turn is
    // measured from the start and not from the previous shake.
    cachedTransform->set_eulerAngles(slots[0]);
    slots[2] = ShakeOffset(slots[1], 1.0f - progress);
    cachedTransform->Rotate(slots[2], relativeSpace);
    postStep = cachedTransform->get_eulerAngles();
    HandRotationToBody(this);
}

namespace
{
// Slot 1 holds the amplitude per axis and slot 2 receives the displacement. An axis with zero
// amplitude keeps its slot value, so it adds no further difference between steps.
void ComputePunch(Tweener* self)
{
    Vector3* slots = self->vec3Slots->Elements();
    slots[2].x = PunchAxis(slots[1].x, self->progress, slots[2].x);
    slots[2].y = PunchAxis(slots[1].y, self->progress, slots[2].y);
    slots[2].z = PunchAxis(slots[1].z, self->progress, slots[2].z);
}
}

void Tweener::ApplyPunchPosition()
{
    preStep = cachedTransform->get_position();
    Vector3* slots = vec3Slots->Elements();
    const bool looking = Has(args, LookTargetKey);
    Vector3 facing {};
    if (looking)
    {
        facing = cachedTransform->get_eulerAngles();
        cachedTransform->set_eulerAngles(slots[4]);
    }
    ComputePunch(this);
    // Punch returns a displacement from the start, so what was applied last time is subtracted.
    // Going from 0.5 to -0.2 moves the object by -0.7.
    cachedTransform->Translate(slots[2] - slots[3], relativeSpace);
    slots[3] = slots[2];
    if (looking)
        cachedTransform->set_eulerAngles(facing);
    postStep = cachedTransform->get_position();
    HandPositionToBody(this);
}

void Tweener::ApplyPunchRotation()
{
    preStep = cachedTransform->get_eulerAngles();
    Vector3* slots = vec3Slots->Elements();
    ComputePunch(this);
    cachedTransform->Rotate(slots[2] - slots[3], relativeSpace);
    slots[3] = slots[2];
    postStep = cachedTransform->get_eulerAngles();
    HandRotationToBody(this);
}

void Tweener::ApplyPunchScale()
{
    Vector3* slots = vec3Slots->Elements();
    ComputePunch(this);
    // Scale adds the displacement to the starting scale directly and needs no record of the
    // previous step: a base of 1 and a punch of 0.3 give 1.3.
    cachedTransform->set_localScale(slots[0] + slots[2]);
}

// The points are copied one by one, so later changes to the caller's array don't alter the path.
void Tweener::SplinePath::ctor(OrvaneArrayOf<Vector3>* controlPoints)
{
    points = OrvaneNewArrayOf<Vector3>(controlPoints->Length());
    for (int64_t index = 0; index < controlPoints->Length(); ++index)
        points->Elements()[index] = controlPoints->Elements()[index];
}

Vector3 Tweener::SplinePath::Interpolate(float t)
{
    return EvaluateControlPoints(points, t);
}

// Takes the shorter way round for angles between 0 and 360. From 350 to 10 the difference is -340,
// so it adds 20 * value and ends at 370; from 10 to 350 it ends at -10. The result isn't wrapped
// back into range, and a difference of exactly 180 either way is followed directly.
float Tweener::EaseAngleLerp(float start, float end, float value)
{
    const float difference = end - start;
    if (difference < -180.0f)
        return start + (360.0f - start + end) * value;
    if (difference > 180.0f)
        return start - (360.0f - end + start) * value;
    return start + difference * value;
}

// Closes a fraction of the remaining gap, speed times the frame time. From 0 to 10 at speed 2 with
// a frame of 0.1 seconds it returns 2, and the next call from there returns 3.6, so the approach
// slows as it nears the target.
float Tweener::StepTowardFloat(float current, float target, float speed)
{
    return current + (target - current) * speed * Time::get_deltaTime();
}

Vector2 Tweener::StepTowardVector2(Vector2 current, Vector2 target, float speed)
{
    return { StepTowardFloat(current.x, target.x, speed), StepTowardFloat(current.y, target.y, speed) };
}

Vector3 Tweener::StepTowardVector3(Vector3 current, Vector3 target, float speed)
{
    return { StepTowardFloat(current.x, target.x, speed), StepTowardFloat(current.y, target.y, speed), StepTowardFloat(current.z, target.z, speed) };
}

Rect Tweener::StepTowardRect(Rect current, Rect target, float speed)
{
    return { StepTowardFloat(current.m_XMin, target.m_XMin, speed), StepTowardFloat(current.m_YMin, target.m_YMin, speed),
        StepTowardFloat(current.m_Width, target.m_Width, speed), StepTowardFloat(current.m_Height, target.m_Height, speed) };
}
}
