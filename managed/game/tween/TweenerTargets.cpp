// Start and end values per tween kind, chosen once per start by the kind and method words.
#include <cmath>

#include "Platform/ManagedRuntime/ClassLibrary/Enum.h"
#include "managed/engine-api/audio/AudioSource.h"
#include "managed/engine-api/graphics/Light.h"
#include "managed/engine-api/graphics/Material.h"
#include "managed/engine-api/graphics/Renderer.h"
#include "managed/game/tween/TweenArgsAccess.h"

using namespace VorelEngine;

namespace GameTween
{
namespace
{
// Targets are set up in two stages. FindRow matches the kind and method words to a Row, and
// GenerateTargets runs that row's generator, which fills a slot array on the tweener, and then
// binds the row's apply function as the step delegate. Slot 0 holds the start and slot 1 the end,
// or for a shake or punch the amount. Many generators also turn a speed argument into a duration.
// The bool form in the second typedef is for generators that can refuse to start.
typedef void (Tweener::*Generator)();
typedef bool (Tweener::*CheckedGenerator)();

// Wraps a member function in a free function that takes the tweener as its first parameter. A
// member function pointer cannot be cast to void*, but the address of each instantiation can, and
// that address is what Row::apply stores for the delegate.
template<void (Tweener::*Apply)()>
void BoundApply(Tweener* self)
{
    (self->*Apply)();
}

struct Row
{
    GameLiteral method;
    // Exactly one of generate and generateChecked is set, and GenerateTargets picks the call by
    // testing generateChecked for null.
    Generator generate;
    CheckedGenerator generateChecked;  // reports, unregisters and answers false on failure
    void* apply;
};

// The apply function is tied to the row at compile time, so a generator and the apply step that
// reads its slots have to be paired correctly here. Nothing later checks that the slot layouts
// agree.
#define VOREL_ROW(Method, Generate, Apply) { Method, &Tweener::Generate, nullptr, reinterpret_cast<void*>(&BoundApply<&Tweener::Apply>) }
#define VOREL_CHECKED_ROW(Method, Generate, Apply) { Method, nullptr, &Tweener::Generate, reinterpret_cast<void*>(&BoundApply<&Tweener::Apply>) }
const Row kValueRows[] = {
    VOREL_ROW(FloatMethod, GenerateValueFloat, ApplyValueFloat),
    VOREL_ROW(Vector2Method, GenerateValueVector2, ApplyValueVector2),
    VOREL_ROW(Vector3Method, GenerateValueVector3, ApplyValueVector3),
    VOREL_ROW(ColorKey, GenerateValueColor, ApplyValueColor),
    VOREL_ROW(RectMethod, GenerateValueRect, ApplyValueRect),
};
const Row kColorRows[] = { VOREL_ROW(ToKey, GenerateColorTo, ApplyColor) };
const Row kAudioRows[] = { VOREL_CHECKED_ROW(ToKey, GenerateAudioTo, ApplyAudio) };
// The "to" row has to stay at index 0, because FindRow swaps in kMovePathRow by that index. For
// moves, "by" and "add" mean the same and share one generator.
const Row kMoveRows[] = {
    VOREL_ROW(ToKey, GenerateMoveTo, ApplyMoveTo),
    VOREL_ROW(ByMethod, GenerateMoveBy, ApplyMoveBy),
    VOREL_ROW(AddMethod, GenerateMoveBy, ApplyMoveBy),
};
// Kept out of kMoveRows because it answers to the same method word as the plain row. FindRow
// chooses it when a path argument is present.
const Row kMovePathRow = VOREL_CHECKED_ROW(ToKey, GenerateMovePath, ApplyMovePath);
// Here "by" and "add" differ: by multiplies the current scale and add sums onto it.
const Row kScaleRows[] = {
    VOREL_ROW(ToKey, GenerateScaleTo, ApplyScale),
    VOREL_ROW(ByMethod, GenerateScaleBy, ApplyScale),
    VOREL_ROW(AddMethod, GenerateScaleAdd, ApplyScale),
};
// Add takes degrees while by takes whole turns, yet both produce the same slot layout and so share
// ApplyRotateBy.
const Row kRotateRows[] = {
    VOREL_ROW(ToKey, GenerateRotateTo, ApplyRotateTo),
    VOREL_ROW(AddMethod, GenerateRotateAdd, ApplyRotateBy),
    VOREL_ROW(ByMethod, GenerateRotateBy, ApplyRotateBy),
};
const Row kShakeRows[] = {
    VOREL_ROW(PositionKey, GenerateShakePosition, ApplyShakePosition),
    VOREL_ROW(ScaleKey, GenerateShakeScale, ApplyShakeScale),
    VOREL_ROW(RotationKey, GenerateShakeRotation, ApplyShakeRotation),
};
const Row kPunchRows[] = {
    VOREL_ROW(PositionKey, GeneratePunchPosition, ApplyPunchPosition),
    VOREL_ROW(RotationKey, GeneratePunchRotation, ApplyPunchRotation),
    VOREL_ROW(ScaleKey, GeneratePunchScale, ApplyPunchScale),
};
const Row kLookRows[] = { VOREL_CHECKED_ROW(ToKey, GenerateLookTo, ApplyLook) };
// The method word is only a filler, since FindRow returns this row without comparing methods.
const Row kClipRow = VOREL_ROW(ToKey, GenerateClip, ApplyClip);
#undef VOREL_ROW
#undef VOREL_CHECKED_ROW

struct KindRows
{
    GameLiteral kind;
    const Row* rows;
    int count;
};
// The counts are written by hand and must match the row arrays. Too small a count hides the last
// rows, and too large a count makes FindRow read past the array.
const KindRows kKinds[] = {
    { ValueKind, kValueRows, 5 },
    { ColorKey, kColorRows, 1 },
    { AudioKind, kAudioRows, 1 },
    { MoveKind, kMoveRows, 3 },
    { ScaleKey, kScaleRows, 3 },
    { RotateKind, kRotateRows, 3 },
    { ShakeKind, kShakeRows, 3 },
    { PunchKind, kPunchRows, 3 },
    { LookKind, kLookRows, 1 },
    { ClipKind, &kClipRow, 1 },
};

// Returns null for a null or unknown kind, and for a null or unknown method of every kind except
// the clip kind, which needs no method.
const Row* FindRow(OrvaneString* kind, OrvaneString* method, TweenArgs* args)
{
    if (kind == nullptr)
        return nullptr;
    for (const KindRows& entry : kKinds)
    {
        if (!TextIs(kind, entry.kind))
            continue;
        if (entry.kind == ClipKind)
            return &kClipRow;
        if (method == nullptr)
            return nullptr;
        for (int index = 0; index < entry.count; ++index)
        {
            if (!TextIs(method, entry.rows[index].method))
                continue;
            // Only the "to" method looks for a path. A move by or add ignores the path key and
            // uses its ordinary row.
            if (entry.kind == MoveKind && index == 0 && Has(args, PathKey))
                return &kMovePathRow;
            return &entry.rows[index];
        }
        return nullptr;
    }
    return nullptr;
}

OrvaneArrayOf<Vector3>* Slots3(int32_t count) { return OrvaneNewArrayOf<Vector3>(count); }

// Distance for the speed rule: vectors and angle triples as points.
void ApplySpeed(Tweener* self, float distance)
{
    // Without a speed argument the duration stays as it was. With one, a float going from 10 to 4
    // at speed 3 gives a distance of -6 and a duration of 2. The absolute value matters because
    // the float generator passes a signed difference.
    if (Has(self->args, SpeedKey))
        self->duration = std::fabs(distance) / Read<float>(self->args, SpeedKey);
}

// A transform's value (world position, world angles or local scale) or the 3-vector itself; any
// other value leaves `current`.
enum PointRead
{
    kReadPosition,
    kReadAngles,
    kReadScale,
};
// The argument `what` only matters for a Transform; a boxed vector is returned as it is, whether
// it is meant as a position, angles or a scale.
Vector3 ReadPoint(OrvaneObject* value, Vector3 current, PointRead what)
{
    if (IsExactly<Transform>(value))
    {
        Transform* source = static_cast<Transform*>(value);
        return what == kReadPosition ? source->get_position() : what == kReadAngles ? source->get_eulerAngles() : source->get_localScale();
    }
    if (IsExactly<Vector3>(value))
        return OrvaneUnboxValue<Vector3>(value);
    return current;
}

// Evaluates the angle easing at full progress on each axis and stores that result as the end. The
// distance used for speed is then measured to the angle the easing reaches, not to the raw input.
Vector3 WrapAngles(Vector3 start, Vector3 end)
{
    return { Tweener::EaseAngleLerp(start.x, end.x, 1.0f), Tweener::EaseAngleLerp(start.y, end.y, 1.0f), Tweener::EaseAngleLerp(start.z, end.z, 1.0f) };
}

// A whole amount vector takes precedence over the single axis keys. With the multiply rule, a
// start of (1, 2, 3) and an amount of (2, 2, 0.5) give (2, 4, 1.5), and factor is not applied to
// that vector. With any other rule the amount is scaled by factor and added to the start.
Vector3 ReadAmount(TweenArgs* args, Vector3 start, AxisRule rule, float factor = 1.0f)
{
    if (Has(args, AmountKey))
    {
        const Vector3 amount = Read<Vector3>(args, AmountKey);
        if (rule == kAxisMultiply)
            return Vector3::Scale(start, amount);
        return start + amount * factor;
    }
    return ApplyAxisKeys(args, start, rule, factor);
}

// A source given in the arguments replaces the component on the object. The result may be missing,
// so both callers test it before use.
AudioSource* ReadSource(Tweener* self)
{
    if (Has(self->args, AudioSourceKey))
        return Read<AudioSource*>(self->args, AudioSourceKey);
    return self->GetComponent<AudioSource>();
}
}

// When no row matches, the slots and applyStep are left untouched.
void Tweener::GenerateTargets()
{
    const Row* row = FindRow(kind, method, args);
    if (row == nullptr)
        return;
    if (row->generateChecked != nullptr)
    {
        // A refused start has already been logged and unregistered by the generator, so applyStep
        // must not be bound to slots that were not completed.
        if (!(this->*row->generateChecked)())
            return;
    }
    else
        (this->*row->generate)();
    applyStep = OrvaneNewDelegate<ApplyFunction>(this, row->apply);
}

void Tweener::GenerateValueFloat()
{
    // Three slots are allotted but only the start and end are written here. The other value
    // generators use the same layout.
    floatSlots = OrvaneNewArrayOf<float>(3);
    floatSlots->Elements()[0] = Read<float>(args, FromKey);
    floatSlots->Elements()[1] = Read<float>(args, ToKey);
    ApplySpeed(this, floatSlots->Elements()[1] - floatSlots->Elements()[0]);
}

void Tweener::GenerateValueVector2()
{
    vec2Slots = OrvaneNewArrayOf<Vector2>(3);
    const Vector2 from = Read<Vector2>(args, FromKey);
    const Vector2 to = Read<Vector2>(args, ToKey);
    vec2Slots->Elements()[0] = from;
    vec2Slots->Elements()[1] = to;
    // The vectors are lifted to z = 0 so that Vector3::Distance can measure them; (0, 0) to (3, 4)
    // counts as 5.
    ApplySpeed(this, Vector3::Distance({ from.x, from.y, 0.0f }, { to.x, to.y, 0.0f }));
}

void Tweener::GenerateValueVector3()
{
    vec3Slots = Slots3(3);
    vec3Slots->Elements()[0] = Read<Vector3>(args, FromKey);
    vec3Slots->Elements()[1] = Read<Vector3>(args, ToKey);
    ApplySpeed(this, Vector3::Distance(vec3Slots->Elements()[0], vec3Slots->Elements()[1]));
}

// Colors and rects have no distance rule, so a speed argument does not change the duration for
// either of them.
void Tweener::GenerateValueColor()
{
    colorSlots = OrvaneNewArrayOf<Color>(3);
    colorSlots->Elements()[0] = Read<Color>(args, FromKey);
    colorSlots->Elements()[1] = Read<Color>(args, ToKey);
}

void Tweener::GenerateValueRect()
{
    rectSlots = OrvaneNewArrayOf<Rect>(3);
    rectSlots->Elements()[0] = Read<Rect>(args, FromKey);
    rectSlots->Elements()[1] = Read<Rect>(args, ToKey);
}

// Fills three slots per material, so each material keeps its own start color. A renderer takes
// precedence over a light, and a light uses a single row.
void Tweener::GenerateColorTo()
{
    Renderer* renderer = GetComponent<Renderer>();
    Light* light = GetComponent<Light>();
    if (Object::op_Implicit(renderer))
    {
        OrvaneArrayOf<Material*>* materials = renderer->get_materials();
        OrvaneString* property = System::Enum_GetName(OrvaneClassOf<NamedColorProperty>(), colorProperty);
        colorSlots = OrvaneNewArrayOf<Color>(materials->Length() * 3);
        // Start and end both begin as the current color, so channels that are not given stay put.
        // The material at index 2 has its start in slot 6 and its end in slot 7.
        for (int64_t row = 0; row < materials->Length(); ++row)
            colorSlots->Elements()[row * 3] = colorSlots->Elements()[row * 3 + 1] = materials->Elements()[row]->GetColor(property);
    }
    else
    {
        colorSlots = OrvaneNewArrayOf<Color>(3);
        if (Object::op_Implicit(light))
            colorSlots->Elements()[0] = colorSlots->Elements()[1] = light->get_color();
    }
    // Derived from the array length so that one loop serves both cases. A renderer without
    // materials gives zero rows and the loop does nothing.
    const int64_t rows = colorSlots->Length() / 3;
    for (int64_t row = 0; row < rows; ++row)
    {
        Color& end = colorSlots->Elements()[row * 3 + 1];
        // A full color replaces the whole end value, and the single channel keys are then not read
        // at all.
        if (Has(args, ColorKey))
            end = Read<Color>(args, ColorKey);
        else
        {
            end.r = ReadOr<float>(args, RedKey, end.r);
            end.g = ReadOr<float>(args, GreenKey, end.g);
            end.b = ReadOr<float>(args, BlueKey, end.b);
            end.a = ReadOr<float>(args, AlphaChannelKey, end.a);
        }
        // Runs after the color so that it can override its alpha. A color with alpha 1 plus an
        // alpha argument of 0.2 ends at 0.2, and if an amount of 0.5 is also given, the amount
        // wins.
        if (Has(args, AmountKey))
            end.a = Read<float>(args, AmountKey);
        else if (Has(args, AlphaKey))
            end.a = Read<float>(args, AlphaKey);
    }
}

// Packs volume into x and pitch into y of the Vector2 slots. Either one keeps its current value
// when its key is absent.
bool Tweener::GenerateAudioTo()
{
    AudioSource* source = ReadSource(this);
    if (!Object::op_Implicit(source))
    {
        LogTweenError(AudioToNoSourceMessage);
        Unregister();
        return false;
    }
    audioTarget = source;
    vec2Slots = OrvaneNewArrayOf<Vector2>(3);
    const Vector2 now { source->get_volume(), source->get_pitch() };
    vec2Slots->Elements()[0] = vec2Slots->Elements()[1] = now;
    Vector2& end = vec2Slots->Elements()[1];
    end.x = ReadOr<float>(args, VolumeKey, end.x);
    end.y = ReadOr<float>(args, PitchKey, end.y);
    return true;
}

// Builds the point list for the spline: the path points, optionally preceded by the current
// position, with one extra control point at each end. All positions are in world space.
bool Tweener::GenerateMovePath()
{
    OrvaneObject* path = Get(args, PathKey);
    OrvaneArrayOf<Vector3>* points;
    if (IsExactly<OrvaneArrayOf<Vector3>>(path))
    {
        auto* given = static_cast<OrvaneArrayOf<Vector3>*>(path);
        points = Slots3(static_cast<int32_t>(given->Length()));
        for (int64_t index = 0; index < given->Length(); ++index)
            points->Elements()[index] = given->Elements()[index];
    }
    else
    {
        // Anything other than a Vector3 array must be an array of transforms. Their positions are
        // sampled once here, so moving those transforms later does not bend the path.
        auto* transforms = OrvaneCast<OrvaneArrayOf<Transform*>>(path);
        points = Slots3(static_cast<int32_t>(transforms->Length()));
        for (int64_t index = 0; index < transforms->Length(); ++index)
            points->Elements()[index] = transforms->Elements()[index]->get_position();
    }
    const int32_t count = static_cast<int32_t>(points->Length());
    // An empty path is refused like a one-point path rather than read past its end.
    if (count < 2)
    {
        LogTweenError(PathTooShortMessage);
        Unregister();
        return false;
    }
    const Vector3 here = cachedTransform->get_position();
    const bool joinPath = ReadOr<bool>(args, MoveToPathKey, true);
    // Two extra slots hold the end control points, and a third holds the current position when the
    // object must first travel to the path. If it already stands on the first point, no third slot
    // is added, which avoids a doubled point.
    const int32_t extra = Vector3::op_Inequality(here, points->Elements()[0]) && joinPath ? 3 : 2;
    vec3Slots = Slots3(count + extra);
    Vector3* slots = vec3Slots->Elements();
    int32_t first = 1;
    if (extra == 3)
    {
        slots[1] = here;
        first = 2;
    }
    // With three points and a joined start there are six slots: control, current position, three
    // points, control. Without the join there are five and the points begin at slot 1.
    for (int32_t index = 0; index < count; ++index)
        slots[first + index] = points->Elements()[index];
    const int32_t last = count + extra - 1;
    // Each control point mirrors the neighbouring inner point through the end point, so x values
    // of 0 and 2 at the start give a control point at -2. This must follow the copy loop, which
    // fills the slots it reads.
    slots[0] = slots[1] + (slots[1] - slots[2]);
    slots[last] = slots[last - 1] + (slots[last - 1] - slots[last - 2]);
    // On a closed path the control points are taken from the other side of the seam, so the curve
    // passes through the shared point without a break in direction. Slot 0 gets the point before
    // the last and the final slot gets the second point.
    if (Vector3::op_Equality(slots[1], slots[last - 1]))
    {
        const Vector3 beforeLast = slots[last - 2];
        const Vector3 second = slots[2];
        slots[0] = beforeLast;
        slots[last] = second;
    }
    // The slots must hold their final values, control points included, before they are handed to
    // the spline.
    spline = OrvaneNew<SplinePath>();
    spline->ctor(vec3Slots);
    // Speed is applied to the measured length of the path, not to the straight distance between
    // its ends, so ApplySpeed does not fit here.
    if (Has(args, SpeedKey))
        duration = MeasurePath(vec3Slots) / Read<float>(args, SpeedKey);
    return true;
}

void Tweener::GenerateMoveTo()
{
    const Vector3 start = localSpace ? cachedTransform->get_localPosition() : cachedTransform->get_position();
    vec3Slots = Slots3(3);
    vec3Slots->Elements()[0] = vec3Slots->Elements()[1] = start;
    Vector3& end = vec3Slots->Elements()[1];
    // A position argument replaces the whole end point. Otherwise the axis keys work on the
    // current position, so an axis that is not given does not move.
    end = Has(args, PositionKey) ? ReadPoint(Get(args, PositionKey), end, kReadPosition) : ApplyAxisKeys(args, end, kAxisSet);
    // Has to follow the line that sets the end, because the destination itself is stored as the
    // look target and replaces any target already in the arguments.
    if (ReadOr<bool>(args, OrientToPathKey, false))
        Put(args, LookTargetKey, end);
    ApplySpeed(this, Vector3::Distance(start, end));
}

// Uses five slots: the start in 0 and again in 3, the end in 1, and the world angles at the start
// in 4. Slot 2 is not written here.
void Tweener::GenerateMoveBy()
{
    const Vector3 start = cachedTransform->get_position();
    vec3Slots = Slots3(5);
    Vector3* slots = vec3Slots->Elements();
    slots[0] = slots[1] = slots[3] = start;
    slots[4] = cachedTransform->get_eulerAngles();
    slots[1] = ReadAmount(args, start, kAxisAdd);
    if (ReadOr<bool>(args, OrientToPathKey, false))
        Put(args, LookTargetKey, slots[1]);
    ApplySpeed(this, Vector3::Distance(slots[0], slots[1]));
}

void Tweener::GenerateScaleTo()
{
    vec3Slots = Slots3(3);
    Vector3* slots = vec3Slots->Elements();
    slots[0] = slots[1] = cachedTransform->get_localScale();
    slots[1] = Has(args, ScaleKey) ? ReadPoint(Get(args, ScaleKey), slots[1], kReadScale) : ApplyAxisKeys(args, slots[1], kAxisSet);
    ApplySpeed(this, Vector3::Distance(slots[0], slots[1]));
}

void Tweener::GenerateScaleBy()
{
    vec3Slots = Slots3(3);
    Vector3* slots = vec3Slots->Elements();
    slots[0] = slots[1] = cachedTransform->get_localScale();
    // Multiplies rather than adds, so an amount of 1 on an axis leaves that axis unchanged.
    // GenerateScaleAdd differs only in this rule, where 0 is the neutral amount.
    slots[1] = ReadAmount(args, slots[0], kAxisMultiply);
    ApplySpeed(this, Vector3::Distance(slots[0], slots[1]));
}

void Tweener::GenerateScaleAdd()
{
    vec3Slots = Slots3(3);
    Vector3* slots = vec3Slots->Elements();
    slots[0] = slots[1] = cachedTransform->get_localScale();
    slots[1] = ReadAmount(args, slots[0], kAxisAdd);
    ApplySpeed(this, Vector3::Distance(slots[0], slots[1]));
}

void Tweener::GenerateRotateTo()
{
    const Vector3 start = localSpace ? cachedTransform->get_localEulerAngles() : cachedTransform->get_eulerAngles();
    vec3Slots = Slots3(3);
    Vector3* slots = vec3Slots->Elements();
    slots[0] = slots[1] = start;
    slots[1] = Has(args, RotationKey) ? ReadPoint(Get(args, RotationKey), start, kReadAngles) : ApplyAxisKeys(args, start, kAxisSet);
    // Wrapping comes before ApplySpeed so that the duration matches the turn that is stored.
    slots[1] = WrapAngles(start, slots[1]);
    ApplySpeed(this, Vector3::Distance(slots[0], slots[1]));
}

void Tweener::GenerateRotateAdd()
{
    vec3Slots = Slots3(4);
    Vector3* slots = vec3Slots->Elements();
    slots[0] = slots[1] = slots[3] = cachedTransform->get_eulerAngles();
    // The end is not wrapped here or in GenerateRotateBy, so a turn of more than 360 degrees keeps
    // its full size.
    slots[1] = ReadAmount(args, slots[0], kAxisAdd);
    ApplySpeed(this, Vector3::Distance(slots[0], slots[1]));
}

void Tweener::GenerateRotateBy()
{
    vec3Slots = Slots3(4);
    Vector3* slots = vec3Slots->Elements();
    slots[0] = slots[1] = slots[3] = cachedTransform->get_eulerAngles();
    // The factor turns full turns into degrees: an amount of 0.25 adds 90.
    slots[1] = ReadAmount(args, slots[0], kAxisAdd, 360.0f);
    ApplySpeed(this, Vector3::Distance(slots[0], slots[1]));
}

namespace
{
// The amount of a shake or punch: the whole vector, or the axis keys over zero.
Vector3 ReadOffsetAmount(TweenArgs* args)
{
    return Has(args, AmountKey) ? Read<Vector3>(args, AmountKey) : ApplyAxisKeys(args, Vector3::get_zero(), kAxisSet);
}
}

// Slot 1 of every shake and punch holds an offset amount, not an end value, and none of these
// generators reads the speed argument. The starting angles go in slot 3 here, but in slot 4 for
// GeneratePunchPosition, so the two layouts are not interchangeable.
void Tweener::GenerateShakePosition()
{
    vec3Slots = Slots3(4);
    vec3Slots->Elements()[0] = cachedTransform->get_position();
    vec3Slots->Elements()[3] = cachedTransform->get_eulerAngles();
    vec3Slots->Elements()[1] = ReadOffsetAmount(args);
}

void Tweener::GenerateShakeScale()
{
    vec3Slots = Slots3(3);
    vec3Slots->Elements()[0] = cachedTransform->get_localScale();
    vec3Slots->Elements()[1] = ReadOffsetAmount(args);
}

void Tweener::GenerateShakeRotation()
{
    vec3Slots = Slots3(3);
    vec3Slots->Elements()[0] = cachedTransform->get_eulerAngles();
    vec3Slots->Elements()[1] = ReadOffsetAmount(args);
}

void Tweener::GeneratePunchPosition()
{
    vec3Slots = Slots3(5);
    vec3Slots->Elements()[0] = cachedTransform->get_position();
    vec3Slots->Elements()[4] = cachedTransform->get_eulerAngles();
    vec3Slots->Elements()[1] = ReadOffsetAmount(args);
}

void Tweener::GeneratePunchRotation()
{
    vec3Slots = Slots3(4);
    vec3Slots->Elements()[0] = cachedTransform->get_eulerAngles();
    vec3Slots->Elements()[1] = ReadOffsetAmount(args);
}

void Tweener::GeneratePunchScale()
{
    vec3Slots = Slots3(3);
    vec3Slots->Elements()[0] = cachedTransform->get_localScale();
    vec3Slots->Elements()[1] = ReadOffsetAmount(args);
}

// Finds the end angles by really turning the transform with LookAt, reading the result and turning
// it back, all within this call.
bool Tweener::GenerateLookTo()
{
    vec3Slots = Slots3(3);
    Vector3* slots = vec3Slots->Elements();
    // Saved before any LookAt, since these angles are both the start of the tween and what the
    // transform is restored to.
    slots[0] = cachedTransform->get_eulerAngles();
    if (!Has(args, LookTargetKey))
    {
        LogTweenError(LookToNoTargetMessage);
        Unregister();
        return false;
    }
    OrvaneObject* look = Get(args, LookTargetKey);
    // A target of any other type causes no turn, so the end angles equal the start.
    if (IsExactly<Transform>(look) || IsExactly<Vector3>(look))
    {
        OrvaneObject* upValue = Get(args, UpVectorKey);
        const Vector3 up = upValue != nullptr ? OrvaneUnboxValue<Vector3>(upValue) : Defaults::up;
        if (IsExactly<Transform>(look))
            cachedTransform->LookAt(static_cast<Transform*>(look), up);
        else
            cachedTransform->LookAt(OrvaneUnboxValue<Vector3>(look), up);
    }
    slots[1] = cachedTransform->get_eulerAngles();
    // Puts the transform back so that the tween starts from the original rotation instead of
    // jumping to the target.
    cachedTransform->set_eulerAngles(slots[0]);
    OrvaneObject* axis = Get(args, AxisKey);
    // Limits the turn to one axis by taking the others from the start. With start (10, 20, 30),
    // looked-at angles (40, 90, 0) and axis y, the end is (10, 90, 30). An unknown word keeps all
    // three axes.
    if (axis != nullptr)
    {
        OrvaneString* word = OrvaneCast<OrvaneString>(axis);
        if (TextIs(word, XKey))
            slots[1] = { slots[1].x, slots[0].y, slots[0].z };
        else if (TextIs(word, YKey))
            slots[1] = { slots[0].x, slots[1].y, slots[0].z };
        else if (TextIs(word, ZKey))
            slots[1] = { slots[0].x, slots[0].y, slots[1].z };
    }
    slots[1] = WrapAngles(slots[0], slots[1]);
    ApplySpeed(this, Vector3::Distance(slots[0], slots[1]));
    return true;
}

// Unlike GenerateAudioTo, a missing source is not an error: one is added to the object, with play
// on awake turned off.
void Tweener::GenerateClip()
{
    AudioSource* source = ReadSource(this);
    if (!Object::op_Implicit(source))
    {
        source = get_gameObject()->AddComponent<AudioSource>();
        source->set_playOnAwake(false);
    }
    audioTarget = source;
    source->set_clip(AudioClip::Cast(Get(args, AudioClipKey)));
    // Pitch must be set before the duration is worked out below, because the duration divides by
    // the source's pitch.
    if (Has(args, PitchKey))
        source->set_pitch(Read<float>(args, PitchKey));
    if (Has(args, VolumeKey))
        source->set_volume(Read<float>(args, VolumeKey));
    // A source without a clip plays nothing, so the tween lasts no time.
    AudioClip* clip = source->get_clip();
    // A clip of 6 seconds at pitch 2 lasts 3 seconds. The pitch is read back from the source, so
    // one set there earlier counts even when no pitch argument is given. Any duration set before
    // is replaced.
    duration = Object::op_Implicit(clip) ? clip->get_length() / source->get_pitch() : 0.0f;
}
}
