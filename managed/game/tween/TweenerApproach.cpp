// Immediate approach steps: each call reads the caller's table anew and moves the object one
// smoothing step of the frame's length towards its goal, from zero velocity. Nothing is kept.
#include "managed/engine-api/audio/AudioSource.h"
#include "managed/engine-api/graphics/Light.h"
#include "managed/engine-api/graphics/Material.h"
#include "managed/engine-api/graphics/Renderer.h"
#include "managed/engine-api/math/Mathf.h"
#include "managed/engine-api/math/Quaternion.h"
#include "managed/engine-api/physics/Rigidbody.h"
#include "managed/engine-api/services/Time.h"
#include "managed/game/tween/TweenArgsAccess.h"

using namespace VorelEngine;

namespace GameTween
{
namespace
{
// Keys are matched as the caller wrote them: only the number conversion of the normalisation counts.
TweenArgs* Prepare(TweenArgs* table)
{
    // NormalizeArgs turns int and double values into floats inside this very table and returns a
    // second, lower-cased one, which is dropped. A null table or a null value raises here.
    Tweener::NormalizeArgs(table);
    return table;
}

// A given duration is scaled by stepTimeFactor, while the fallback stepTime is used as it stands.
float SmoothingTime(TweenArgs* table)
{
    return Has(table, DurationKey) ? Read<float>(table, DurationKey) * Tweener::Defaults::stepTimeFactor : Tweener::Defaults::stepTime;
}

float Approach(float start, float goal, float time)
{
    // SmoothDamp writes the new velocity back through the pointer, but the variable dies with the
    // call, so every step starts from rest. INFINITY lifts the speed limit, which leaves only the
    // smoothing time and the frame length to set the step.
    float velocity = 0.0f;
    return Mathf::SmoothDamp(start, goal, &velocity, time, INFINITY, Time::get_deltaTime());
}

float ApproachAngle(float start, float goal, float time)
{
    // Angles need their own variant because they wrap: from 350 towards 10 the step goes up
    // through 360 and does not run back through 180.
    float velocity = 0.0f;
    return Mathf::SmoothDampAngle(start, goal, &velocity, time, INFINITY, Time::get_deltaTime());
}

Vector3 Approach(Vector3 start, Vector3 goal, float time)
{
    return { Approach(start.x, goal.x, time), Approach(start.y, goal.y, time), Approach(start.z, goal.z, time) };
}

Vector3 ApproachAngles(Vector3 start, Vector3 goal, float time)
{
    return { ApproachAngle(start.x, goal.x, time), ApproachAngle(start.y, goal.y, time), ApproachAngle(start.z, goal.z, time) };
}

bool IsLocal(TweenArgs* table) { return ReadOr<bool>(table, IsLocalKey, Tweener::Defaults::localSpace); }
}

// Steps the colours of the descendants first, then that of the object itself. Each level calls
// Prepare again on the same table, which changes nothing the second time because the numbers are
// floats by then.
void Tweener::ApproachColor(GameObject* target, TweenArgs* table)
{
    TweenArgs* args = Prepare(table);
    // A missing key counts as yes, so a caller who wants this object alone must put false into the
    // table.
    if (!Has(args, IncludeChildrenKey) || Read<bool>(args, IncludeChildrenKey))
    {
        Transform* transform = target->get_transform();
        const int32_t children = transform->get_childCount();
        for (int32_t index = 0; index < children; ++index)
            ApproachColor(transform->GetChild(index)->get_gameObject(), args);
    }
    const float time = SmoothingTime(args);
    Renderer* renderer = target->GetComponent<Renderer>();
    Light* light = target->GetComponent<Light>();
    // A renderer wins over a light: on an object that has both, the light is neither read nor
    // written.
    const bool hasRenderer = Object::op_Implicit(renderer);
    const bool hasLight = !hasRenderer && Object::op_Implicit(light);
    // With neither component the start stays all zero and the result is written nowhere; such an
    // object still serves to reach its children.
    Color start {};
    if (hasRenderer)
        start = renderer->get_material()->get_color();
    else if (hasLight)
        start = light->get_color();
    // Channels the caller leaves out keep the start value as their goal, so their step ends where
    // it began.
    Color goal = start;
    // A whole colour takes precedence over the channel keys, which are then not read at all.
    if (Has(args, ColorKey))
        goal = Read<Color>(args, ColorKey);
    else
    {
        goal.r = ReadOr<float>(args, RedKey, goal.r);
        goal.g = ReadOr<float>(args, GreenKey, goal.g);
        goal.b = ReadOr<float>(args, BlueKey, goal.b);
        goal.a = ReadOr<float>(args, AlphaChannelKey, goal.a);
    }
    const Color result { Approach(start.r, goal.r, time), Approach(start.g, goal.g, time), Approach(start.b, goal.b, time), Approach(start.a, goal.a, time) };
    if (hasRenderer)
        renderer->get_material()->set_color(result);
    else if (hasLight)
        light->set_color(result);
}

void Tweener::ApproachAlpha(GameObject* target, TweenArgs* table)
{
    // The table has not been normalised at this point, so the value may still be an int or a
    // double.
    OrvaneObject* alpha = Get(table, AlphaKey);
    // An absent alpha would put a null value into the table, which normalisation refuses.
    if (alpha == nullptr)
        OrvaneRaiseNullReference();
    // ApproachColor reads alpha from the channel key, so the value is entered there as well; its
    // Prepare converts both entries to float. The added entry stays in the caller's table.
    table->set_Item(Lit(AlphaChannelKey), alpha);
    ApproachColor(target, table);
}

void Tweener::ApproachAudio(GameObject* target, TweenArgs* table)
{
    TweenArgs* args = Prepare(table);
    const float time = SmoothingTime(args);
    // A source named in the table replaces the target's own, which is then not looked up.
    AudioSource* source = Has(args, AudioSourceKey) ? Read<AudioSource*>(args, AudioSourceKey) : target->GetComponent<AudioSource>();
    if (!Object::op_Implicit(source))
    {
        LogTweenError(AudioStepNoSourceMessage);
        return;
    }
    const float volume = source->get_volume();
    const float pitch = source->get_pitch();
    // A missing volume or pitch takes the current value as its goal and therefore does not move.
    const float goalVolume = ReadOr<float>(args, VolumeKey, volume);
    const float goalPitch = ReadOr<float>(args, PitchKey, pitch);
    source->set_volume(Approach(volume, goalVolume, time));
    source->set_pitch(Approach(pitch, goalPitch, time));
}

void Tweener::ApproachRotation(GameObject* target, TweenArgs* table)
{
    TweenArgs* args = Prepare(table);
    Transform* transform = target->get_transform();
    // World angles are kept even in local mode, because the rigidbody branch below must put the
    // transform back exactly as it was.
    const Vector3 before = transform->get_eulerAngles();
    const float time = SmoothingTime(args);
    const bool local = IsLocal(args);
    const Vector3 start = local ? transform->get_localEulerAngles() : before;
    // A value that is neither a Transform nor a Vector3 leaves the goal at zero angles, whereas
    // the scale and position steps then keep the start as their goal.
    Vector3 goal = Vector3::get_zero();
    OrvaneObject* given = Get(args, RotationKey);
    if (IsExactly<Transform>(given))
        goal = static_cast<Transform*>(given)->get_eulerAngles();
    else if (IsExactly<Vector3>(given))
        goal = OrvaneUnboxValue<Vector3>(given);
    const Vector3 result = ApproachAngles(start, goal, time);
    if (local)
        transform->set_localEulerAngles(result);
    else
        transform->set_eulerAngles(result);
    Rigidbody* body = target->GetComponent<Rigidbody>();
    if (!Object::op_Implicit(body))
        return;
    // With a rigidbody the transform served only to turn the result into world angles. They must
    // be read before the old angles go back; the body is then asked to make the turn itself.
    const Vector3 after = transform->get_eulerAngles();
    transform->set_eulerAngles(before);
    body->MoveRotation(Quaternion::Euler(after));
}

void Tweener::ApproachScale(GameObject* target, TweenArgs* table)
{
    TweenArgs* args = Prepare(table);
    Transform* transform = target->get_transform();
    const float time = SmoothingTime(args);
    const Vector3 start = transform->get_localScale();
    Vector3 goal = start;
    // The axis keys count only when there is no scale entry. A Transform given as scale lends its
    // local scale, the same space as the start.
    if (Has(args, ScaleKey))
    {
        OrvaneObject* given = Get(args, ScaleKey);
        if (IsExactly<Transform>(given))
            goal = static_cast<Transform*>(given)->get_localScale();
        else if (IsExactly<Vector3>(given))
            goal = OrvaneUnboxValue<Vector3>(given);
    }
    else
        goal = ApplyAxisKeys(args, goal, kAxisSet);
    transform->set_localScale(Approach(start, goal, time));
}

void Tweener::ApproachPosition(GameObject* target, TweenArgs* table)
{
    TweenArgs* args = Prepare(table);
    Transform* transform = target->get_transform();
    // The world position is kept in both modes for the rigidbody branch at the end.
    const Vector3 before = transform->get_position();
    const float time = SmoothingTime(args);
    const bool local = IsLocal(args);
    const Vector3 start = local ? transform->get_localPosition() : before;
    Vector3 goal = start;
    if (Has(args, PositionKey))
    {
        OrvaneObject* given = Get(args, PositionKey);
        if (IsExactly<Transform>(given))
            goal = static_cast<Transform*>(given)->get_position();
        else if (IsExactly<Vector3>(given))
            goal = OrvaneUnboxValue<Vector3>(given);
    }
    else
        goal = ApplyAxisKeys(args, goal, kAxisSet);
    const Vector3 result = Approach(start, goal, time);
    // Facing along the movement means looking at the point this step will reach. The entry
    // replaces any look target the caller gave and stays in the caller's table.
    if (ReadOr<bool>(args, OrientToPathKey, false))
        Put(args, LookTargetKey, result);
    // The look comes before the move, while the object still stands at its old place; once moved
    // onto the result it would have no direction left to look in.
    if (Has(args, LookTargetKey))
        ApproachLook(target, args);
    if (local)
        transform->set_localPosition(result);
    else
        transform->set_position(result);
    Rigidbody* body = target->GetComponent<Rigidbody>();
    if (!Object::op_Implicit(body))
        return;
    // The same detour as for rotation: from x 0 with a step to 0.4, the transform goes to 0.4, the
    // world position is read, the transform returns to 0 and the body is told to move to 0.4.
    const Vector3 after = transform->get_position();
    transform->set_position(before);
    body->MovePosition(after);
}

void Tweener::ApproachLook(GameObject* target, TweenArgs* table)
{
    TweenArgs* args = Prepare(table);
    // The look's own duration comes first, then 15 percent of the general duration, then stepTime.
    // A duration of 2 without a look duration gives 0.3, times stepTimeFactor.
    float time = Defaults::stepTime;
    if (Has(args, LookDurationKey))
        time = Read<float>(args, LookDurationKey) * Defaults::stepTimeFactor;
    else if (Has(args, DurationKey))
        time = Read<float>(args, DurationKey) * 0.15f * Defaults::stepTimeFactor;
    Transform* transform = target->get_transform();
    const Vector3 start = transform->get_eulerAngles();
    if (!Has(args, LookTargetKey))
    {
        LogTweenError(LookStepNoTargetMessage);
        return;
    }
    const Vector3 up = Has(args, UpVectorKey) ? Read<Vector3>(args, UpVectorKey) : Defaults::up;
    OrvaneObject* look = Get(args, LookTargetKey);
    // LookAt turns the transform all the way, but only so that the goal angles can be read off it;
    // the start angles then go back and the smoothed step is applied. A look target of another
    // type leaves the transform unturned, which makes the goal equal to the start.
    if (IsExactly<Transform>(look))
        transform->LookAt(static_cast<Transform*>(look), up);
    else if (IsExactly<Vector3>(look))
        transform->LookAt(OrvaneUnboxValue<Vector3>(look), up);
    const Vector3 goal = transform->get_eulerAngles();
    transform->set_eulerAngles(start);
    transform->set_eulerAngles(ApproachAngles(start, goal, time));
    if (!Has(args, AxisKey))
        return;
    // With an axis given, only that angle keeps its step and the other two return to the start.
    // For y, a start of (10, 20, 30) and a step to (12, 25, 33) end at (10, 25, 30). A word that
    // names no axis keeps all three steps.
    OrvaneString* axis = Read<OrvaneString*>(args, AxisKey);
    Vector3 angles = transform->get_eulerAngles();
    if (TextIs(axis, XKey))
        angles = { angles.x, start.y, start.z };
    else if (TextIs(axis, YKey))
        angles = { start.x, angles.y, start.z };
    else if (TextIs(axis, ZKey))
        angles = { start.x, start.y, angles.z };
    transform->set_eulerAngles(angles);
}

// The value forms build a fresh table on every call, so no table of the caller's is changed. This
// one holds no children key, so the descendants are stepped too.
void Tweener::ApproachColor(GameObject* target, Color color, float time) { ApproachColor(target, BuildTweenArgs(Lit(ColorKey), color, Lit(DurationKey), time)); }
void Tweener::ApproachAlpha(GameObject* target, float alpha, float time) { ApproachAlpha(target, BuildTweenArgs(Lit(AlphaKey), alpha, Lit(DurationKey), time)); }
void Tweener::ApproachAudio(GameObject* target, float volume, float pitch, float time)
{
    ApproachAudio(target, BuildTweenArgs(Lit(VolumeKey), volume, Lit(PitchKey), pitch, Lit(DurationKey), time));
}
void Tweener::ApproachRotation(GameObject* target, Vector3 angles, float time) { ApproachRotation(target, BuildTweenArgs(Lit(RotationKey), angles, Lit(DurationKey), time)); }
void Tweener::ApproachScale(GameObject* target, Vector3 scale, float time) { ApproachScale(target, BuildTweenArgs(Lit(ScaleKey), scale, Lit(DurationKey), time)); }
void Tweener::ApproachPosition(GameObject* target, Vector3 position, float time) { ApproachPosition(target, BuildTweenArgs(Lit(PositionKey), position, Lit(DurationKey), time)); }
// With only a general duration in the table, the look takes the 15 percent branch of the table
// form.
void Tweener::ApproachLook(GameObject* target, Vector3 point, float time) { ApproachLook(target, BuildTweenArgs(Lit(LookTargetKey), point, Lit(DurationKey), time)); }
}
