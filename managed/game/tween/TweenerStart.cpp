// Argument tables and the start functions: each table form normalises the caller's table,
// prepares it for its kind and launches it; each value form builds a table and calls its table form.
#include "Platform/ManagedRuntime/ClassLibrary/Primitives.h"
#include "managed/engine-api/audio/AudioSource.h"
#include "managed/engine-api/graphics/Light.h"
#include "managed/engine-api/graphics/Material.h"
#include "managed/engine-api/graphics/Renderer.h"
#include "managed/game/tween/TweenArgsAccess.h"

using namespace VorelEngine;

namespace GameTween
{
// Takes keys and values in turn, so four elements make two entries.
TweenArgs* BuildTweenArgs(OrvaneArrayOf<OrvaneObject*>* keysAndValues)
{
    const int64_t count = keysAndValues->Length();
    // An odd count leaves a key without a value. The error is logged and null returned, and a
    // table form given that null raises in NormalizeArgs.
    if (count % 2 != 0)
    {
        LogTweenError(OddArgumentCountMessage);
        return nullptr;
    }
    TweenArgs* table = OrvaneNew<TweenArgs>();
    table->ctor(static_cast<int32_t>(count / 2));
    for (int64_t index = 0; index < count; index += 2)
        table->Add(keysAndValues->Elements()[index], keysAndValues->Elements()[index + 1]);
    return table;
}

// Has two results: the caller's table with its numbers turned into floats, and a new table with
// lower-cased keys, which is returned. The start functions go on with the new one, so what they
// add later does not show up in the caller's table.
TweenArgs* Tweener::NormalizeArgs(TweenArgs* table)
{
    if (table == nullptr)
        OrvaneRaiseNullReference();
    // The caller's own table takes the number conversion; a copy is walked while it changes.
    TweenArgs* working = table->Clone();
    TweenArgs* result = OrvaneNew<TweenArgs>();
    result->ctor(table->get_Count());
    for (auto entry : *working)
    {
        // A null value raises at once; entries visited before it have already been converted in
        // the caller's table.
        if (entry.value == nullptr)
            OrvaneRaiseNullReference();
        // Later reads ask for float exactly, so an int 2 or a double 2.0 must be boxed anew as
        // 2.0f. Values of other types stay as they are.
        if (IsExactly<int32_t>(entry.value))
            table->set_Item(entry.key, OrvaneBoxValue(static_cast<float>(OrvaneUnboxValue<int32_t>(entry.value))));
        else if (IsExactly<double>(entry.value))
            table->set_Item(entry.key, OrvaneBoxValue(static_cast<float>(OrvaneUnboxValue<double>(entry.value))));
    }
    // Walks the caller's table only after the conversion, so the new table receives the floats.
    // Nothing writes to that table during this loop.
    for (auto entry : *table)
    {
        // A key that is not a string is named by its ToString. Keys that differ only in case fall
        // on the same lower-cased key here.
        OrvaneString* text = IsExactly<OrvaneString>(entry.key)
            ? static_cast<OrvaneString*>(entry.key)
            : OrvaneCallVirtual<OrvaneString*>(entry.key, OrvaneObject::kSlotToString);
        result->Add(System::String_ToLowerInvariant(text), entry.value);
    }
    return result;
}

void Tweener::Launch(GameObject* target, TweenArgs* table)
{
    // Refused before the table is registered, so a null target leaves no entry behind.
    if (target == nullptr)
        OrvaneRaiseNullReference();
    // An id or target the caller supplied is kept; otherwise the tween gets a fresh id and the
    // object it is launched on.
    if (!Has(table, IdKey))
        Put(table, IdKey, NewTweenId());
    if (!Has(table, TargetKey))
        Put(table, TargetKey, target);
    // The newest table goes in at index 0 and older ones move up by one. It must be in place
    // before the next line, so that the component is created with its table already registered.
    Registry()->Insert(0, table);
    target->AddComponent<Tweener>();
}

namespace
{
// Overwrites any kind or method the caller's table carried, so the start function alone decides
// what runs.
void Launch(GameObject* target, TweenArgs* table, GameLiteral kindWord, GameLiteral methodWord)
{
    Put(table, KindKey, Lit(kindWord));
    Put(table, MethodKey, Lit(methodWord));
    Tweener::Launch(target, table);
}

// An easing the caller chose stays. Only the value, colour and audio functions call this; the
// others pass a missing easing on as missing.
void AddLinearEasingWhenAbsent(TweenArgs* table)
{
    if (!Has(table, EasingKey))
        Put(table, EasingKey, Linear);
}

// A transform under the function's own key gives all three of position, angles and scale.
void ConvertTransform(TweenArgs* table, GameLiteral key)
{
    // Anything other than a Transform, such as a Vector3, is left under its key unchanged.
    if (!Has(table, key) || !IsExactly<Transform>(Get(table, key)))
        return;
    // The source must be fetched before the writes, since one of them replaces the very entry it
    // came from. All three values are copied now, so the table no longer follows a source that
    // moves later.
    Transform* source = static_cast<Transform*>(Get(table, key));
    Put(table, PositionKey, source->get_position());
    Put(table, RotationKey, source->get_eulerAngles());
    Put(table, ScaleKey, source->get_localScale());
}

// Copies of the table for every child, which reach the grandchildren through the children.
void LaunchChildCopies(GameObject* target, TweenArgs* table, void (*tableForm)(GameObject*, TweenArgs*))
{
    // As with the colour step, a missing key counts as yes.
    if (Has(table, IncludeChildrenKey) && !Read<bool>(table, IncludeChildrenKey))
        return;
    Transform* transform = target->get_transform();
    const int32_t children = transform->get_childCount();
    for (int32_t index = 0; index < children; ++index)
    {
        // Each child gets its own copy, so the child mark and everything its start function adds
        // stay out of the parent's table and out of its siblings'.
        TweenArgs* copy = table->Clone();
        Put(copy, IsChildKey, true);
        // The table form calls this function again for its own children. A root with two children,
        // each with one child of its own, ends up with five tweens, the root's launched last.
        tableForm(transform->GetChild(index)->get_gameObject(), copy);
    }
}

bool IsLocal(TweenArgs* table) { return ReadOr<bool>(table, IsLocalKey, Tweener::Defaults::localSpace); }

// A Transform yields its world position, or its local scale when asked; a Vector3 is taken as it
// is, and any other type gives the fallback.
Vector3 ReadPointOr(TweenArgs* table, GameLiteral key, Vector3 fallback, bool localScale = false)
{
    OrvaneObject* value = Get(table, key);
    if (IsExactly<Transform>(value))
        return localScale ? static_cast<Transform*>(value)->get_localScale() : static_cast<Transform*>(value)->get_position();
    if (IsExactly<Vector3>(value))
        return OrvaneUnboxValue<Vector3>(value);
    return fallback;
}
}

void Tweener::TweenValue(GameObject* target, TweenArgs* table)
{
    TweenArgs* args = NormalizeArgs(table);
    // Without all three entries the call logs and ends, and nothing is registered or added to the
    // object.
    if (!Has(args, UpdateCallbackKey) || !Has(args, FromKey) || !Has(args, ToKey))
    {
        LogTweenError(ValueTweenMissingKeysMessage);
        return;
    }
    // The type of the start value alone picks the method; the type of the end value is not
    // compared with it here.
    OrvaneObject* from = Get(args, FromKey);
    GameLiteral methodWord;
    // Ints and doubles have become floats by now, so a start of 0 written as an int takes the
    // float branch.
    if (IsExactly<Vector2>(from))
        methodWord = Vector2Method;
    else if (IsExactly<Vector3>(from))
        methodWord = Vector3Method;
    else if (IsExactly<Rect>(from))
        methodWord = RectMethod;
    else if (IsExactly<float>(from))
        methodWord = FloatMethod;
    else if (IsExactly<Color>(from))
        methodWord = ColorKey;
    else
    {
        LogTweenError(ValueTweenTypeMessage);
        return;
    }
    AddLinearEasingWhenAbsent(args);
    // The namespace must be spelled out: inside a member function the plain name finds
    // Tweener::Launch, which takes two arguments and hides this one.
    GameTween::Launch(target, args, ValueKind, methodWord);
}

void Tweener::ColorTo(GameObject* target, TweenArgs* table)
{
    TweenArgs* args = NormalizeArgs(table);
    // The copies must be made before Launch adds an id and a target to this table, or every child
    // would carry those of its parent.
    LaunchChildCopies(target, args, &Tweener::ColorTo);
    AddLinearEasingWhenAbsent(args);
    GameTween::Launch(target, args, ColorKey, ToKey);
}

// Gives the object the caller's colour at once and then tweens it back to the colour it had, so
// the launched tween is an ordinary colour-to.
void Tweener::ColorFrom(GameObject* target, TweenArgs* table)
{
    TweenArgs* args = NormalizeArgs(table);
    // The children go first, while amount and alpha are still in the table; both are removed
    // further down. Each child then saves and restores its own old colour.
    LaunchChildCopies(target, args, &Tweener::ColorFrom);
    Renderer* renderer = target->GetComponent<Renderer>();
    Light* light = target->GetComponent<Light>();
    const bool hasRenderer = Object::op_Implicit(renderer);
    // The light is used only when there is no renderer, the same choice as in ApproachColor.
    const bool hasLight = !hasRenderer && Object::op_Implicit(light);
    Color previous {};
    if (hasRenderer)
        previous = renderer->get_material()->get_color();
    else if (hasLight)
        previous = light->get_color();
    // Starts from the old colour, so channels the caller does not name do not jump.
    Color next = previous;
    if (Has(args, ColorKey))
        next = Read<Color>(args, ColorKey);
    else
    {
        next.r = ReadOr<float>(args, RedKey, previous.r);
        next.g = ReadOr<float>(args, GreenKey, previous.g);
        next.b = ReadOr<float>(args, BlueKey, previous.b);
        next.a = ReadOr<float>(args, AlphaChannelKey, previous.a);
    }
    // Amount, or else alpha, overrides the alpha set so far, even that of a whole colour. The
    // entry used is taken out because it described the colour to start from, and the table is now
    // about to describe the way back.
    if (Has(args, AmountKey))
    {
        next.a = Read<float>(args, AmountKey);
        args->Remove(Lit(AmountKey));
    }
    else if (Has(args, AlphaKey))
    {
        next.a = Read<float>(args, AlphaKey);
        args->Remove(Lit(AlphaKey));
    }
    if (hasRenderer)
        renderer->get_material()->set_color(next);
    else if (hasLight)
        light->set_color(next);
    // Replaces the caller's colour with the old one, which becomes the goal. This has to follow
    // the reads above.
    Put(args, ColorKey, previous);
    AddLinearEasingWhenAbsent(args);
    GameTween::Launch(target, args, ColorKey, ToKey);
}

// The alpha forms pass the table on untouched; the alpha entry itself is what sets them apart from
// a colour tween.
void Tweener::AlphaTo(GameObject* target, TweenArgs* table) { ColorTo(target, table); }
void Tweener::AlphaFrom(GameObject* target, TweenArgs* table) { ColorFrom(target, table); }

void Tweener::AudioTo(GameObject* target, TweenArgs* table)
{
    TweenArgs* args = NormalizeArgs(table);
    AddLinearEasingWhenAbsent(args);
    GameTween::Launch(target, args, AudioKind, ToKey);
}

void Tweener::AudioFrom(GameObject* target, TweenArgs* table)
{
    TweenArgs* args = NormalizeArgs(table);
    // A source given in the table is used in place of the target's own component.
    AudioSource* source = Has(args, AudioSourceKey) ? Read<AudioSource*>(args, AudioSourceKey) : target->GetComponent<AudioSource>();
    // Without a source there are no old values to return to, so nothing is launched.
    if (!Object::op_Implicit(source))
    {
        LogTweenError(AudioFromNoSourceMessage);
        return;
    }
    const float previousVolume = source->get_volume();
    const float previousPitch = source->get_pitch();
    // Whichever of the two the caller leaves out is set to its present value and does not jump.
    source->set_volume(ReadOr<float>(args, VolumeKey, previousVolume));
    source->set_pitch(ReadOr<float>(args, PitchKey, previousPitch));
    // Both goals are written, even if the caller gave one. With an old volume of 0.8 and a given
    // volume of 0, the source drops to 0 now and the table then asks for 0.8.
    Put(args, VolumeKey, previousVolume);
    Put(args, PitchKey, previousPitch);
    AddLinearEasingWhenAbsent(args);
    GameTween::Launch(target, args, AudioKind, ToKey);
}

void Tweener::PlayClip(GameObject* target, TweenArgs* table)
{
    TweenArgs* args = NormalizeArgs(table);
    // Enters only a kind and no method, so it calls the two-argument member Launch directly.
    // Filters then compare the kind alone.
    Put(args, KindKey, Lit(ClipKind));
    Launch(target, args);
}

void Tweener::LookTo(GameObject* target, TweenArgs* table)
{
    TweenArgs* args = NormalizeArgs(table);
    // For a Transform its present position and angles are added beside it. The look target entry
    // stays, and a plain point adds nothing.
    if (Has(args, LookTargetKey) && IsExactly<Transform>(Get(args, LookTargetKey)))
    {
        Transform* look = static_cast<Transform*>(Get(args, LookTargetKey));
        Put(args, PositionKey, look->get_position());
        Put(args, RotationKey, look->get_eulerAngles());
    }
    GameTween::Launch(target, args, LookKind, ToKey);
}

// Turns the object to the target at once and tweens it back to its former angles.
void Tweener::LookFrom(GameObject* target, TweenArgs* table)
{
    TweenArgs* args = NormalizeArgs(table);
    Transform* transform = target->get_transform();
    const Vector3 previous = transform->get_eulerAngles();
    OrvaneObject* look = Get(args, LookTargetKey);
    // A missing look target raises here, whereas ApproachLook logs an error and returns.
    if (look == nullptr)
        OrvaneRaiseNullReference();
    const Vector3 up = Has(args, UpVectorKey) ? Read<Vector3>(args, UpVectorKey) : Defaults::up;
    if (IsExactly<Transform>(look))
        transform->LookAt(static_cast<Transform*>(look), up);
    else if (IsExactly<Vector3>(look))
        transform->LookAt(OrvaneUnboxValue<Vector3>(look), up);
    // Keeps the turn on one axis and gives the other two their old angles back: for y, old (10,
    // 20, 30) and turned (5, 90, 0) give (10, 90, 30). A word that names no axis keeps the full
    // turn.
    if (Has(args, AxisKey))
    {
        const Vector3 turned = transform->get_eulerAngles();
        OrvaneString* axis = Read<OrvaneString*>(args, AxisKey);
        if (TextIs(axis, XKey))
            transform->set_eulerAngles({ turned.x, previous.y, previous.z });
        else if (TextIs(axis, YKey))
            transform->set_eulerAngles({ previous.x, turned.y, previous.z });
        else if (TextIs(axis, ZKey))
            transform->set_eulerAngles({ previous.x, previous.y, turned.z });
        else
            transform->set_eulerAngles(turned);
    }
    // The old angles become the goal, and the kind is rotation, not look, because the way back
    // leads to stored angles and not to a point.
    Put(args, RotationKey, previous);
    GameTween::Launch(target, args, RotateKind, ToKey);
}

void Tweener::MoveTo(GameObject* target, TweenArgs* table)
{
    TweenArgs* args = NormalizeArgs(table);
    // Only a Transform under the position key is expanded, which also enters its angles and scale.
    ConvertTransform(args, PositionKey);
    GameTween::Launch(target, args, MoveKind, ToKey);
}

// Places the object at the caller's position, or at the first point of the path, and launches a
// move back to where it stood.
void Tweener::MoveFrom(GameObject* target, TweenArgs* table)
{
    TweenArgs* args = NormalizeArgs(table);
    Transform* transform = target->get_transform();
    const bool local = IsLocal(args);
    if (Has(args, PathKey))
    {
        OrvaneObject* path = Get(args, PathKey);
        OrvaneArrayOf<Vector3>* given;
        // An array of points is used directly; anything else must be an array of transforms, whose
        // world positions are copied.
        if (IsExactly<OrvaneArrayOf<Vector3>>(path))
            given = static_cast<OrvaneArrayOf<Vector3>*>(path);
        else
        {
            auto* transforms = OrvaneCast<OrvaneArrayOf<Transform*>>(path);
            given = OrvaneNewArrayOf<Vector3>(transforms->Length());
            for (int64_t index = 0; index < transforms->Length(); ++index)
                given->Elements()[index] = transforms->Elements()[index]->get_position();
        }
        const int64_t count = given->Length();
        // The path has to end where the object stands now, so that place is added unless the last
        // point already equals it. For an object at C, the path A, B becomes A, B, C. The count
        // test guards the read of the last point of an empty path.
        const bool appendCurrent = count > 0 && Vector3::op_Inequality(given->Elements()[count - 1], transform->get_position());
        // A new array is filled even when nothing is appended, so the caller's path is not
        // altered.
        OrvaneArrayOf<Vector3>* points = OrvaneNewArrayOf<Vector3>(count + (appendCurrent ? 1 : 0));
        for (int64_t index = 0; index < count; ++index)
            points->Elements()[index] = given->Elements()[index];
        // Must be read before the object is moved to the first point below, otherwise the start
        // would be appended in place of the old position.
        if (appendCurrent)
            points->Elements()[count] = local ? transform->get_localPosition() : transform->get_position();
        // The checked index raises for an empty path, before the object has been moved or a tween
        // launched.
        const Vector3 first = (*points)[0];
        if (local)
            transform->set_localPosition(first);
        else
            transform->set_position(first);
        Put(args, PathKey, points);
    }
    else
    {
        const Vector3 previous = local ? transform->get_localPosition() : transform->get_position();
        // Axis keys are considered only without a position entry. They start from the old
        // position, which stands for the axes that are not named.
        const Vector3 next = Has(args, PositionKey) ? ReadPointOr(args, PositionKey, previous) : ApplyAxisKeys(args, previous, kAxisSet);
        if (local)
            transform->set_localPosition(next);
        else
            transform->set_position(next);
        // The old position replaces the caller's and becomes the goal of the move.
        Put(args, PositionKey, previous);
    }
    GameTween::Launch(target, args, MoveKind, ToKey);
}

// The add and by forms do no work of their own on the object; they differ only in the method word,
// and the amount is left in the table for the tween.
void Tweener::MoveAdd(GameObject* target, TweenArgs* table) { GameTween::Launch(target, NormalizeArgs(table), MoveKind, AddMethod); }
void Tweener::MoveBy(GameObject* target, TweenArgs* table) { GameTween::Launch(target, NormalizeArgs(table), MoveKind, ByMethod); }
// Goes the usual way with a zero amount and zero time, so a tween is still registered and a
// component added.
void Tweener::MoveByZero(GameObject* target) { MoveBy(target, Vector3::get_zero(), 0.0f); }

void Tweener::ScaleTo(GameObject* target, TweenArgs* table)
{
    TweenArgs* args = NormalizeArgs(table);
    ConvertTransform(args, ScaleKey);
    GameTween::Launch(target, args, ScaleKey, ToKey);
}

// Sets the given scale now and launches a tween back to the old one, in local scale throughout.
void Tweener::ScaleFrom(GameObject* target, TweenArgs* table)
{
    TweenArgs* args = NormalizeArgs(table);
    Transform* transform = target->get_transform();
    const Vector3 previous = transform->get_localScale();
    // The last argument makes a Transform lend its local scale; without it ReadPointOr would
    // return its position.
    const Vector3 next = Has(args, ScaleKey) ? ReadPointOr(args, ScaleKey, previous, true) : ApplyAxisKeys(args, previous, kAxisSet);
    transform->set_localScale(next);
    Put(args, ScaleKey, previous);
    GameTween::Launch(target, args, ScaleKey, ToKey);
}

void Tweener::ScaleAdd(GameObject* target, TweenArgs* table) { GameTween::Launch(target, NormalizeArgs(table), ScaleKey, AddMethod); }
void Tweener::ScaleBy(GameObject* target, TweenArgs* table) { GameTween::Launch(target, NormalizeArgs(table), ScaleKey, ByMethod); }

void Tweener::RotateTo(GameObject* target, TweenArgs* table)
{
    TweenArgs* args = NormalizeArgs(table);
    // A Transform under the rotation key is replaced by its world angles, and its position and
    // scale are entered as well.
    ConvertTransform(args, RotationKey);
    GameTween::Launch(target, args, RotateKind, ToKey);
}

void Tweener::RotateFrom(GameObject* target, TweenArgs* table)
{
    TweenArgs* args = NormalizeArgs(table);
    Transform* transform = target->get_transform();
    const bool local = IsLocal(args);
    // Saved in the same space in which the new angles are written below, so the stored goal fits
    // the mode the tween finds in the table.
    const Vector3 previous = local ? transform->get_localEulerAngles() : transform->get_eulerAngles();
    // A rotation entry of another type leaves the angles as they are, and the tween then starts
    // and ends at the same ones.
    Vector3 next = previous;
    if (Has(args, RotationKey))
    {
        OrvaneObject* value = Get(args, RotationKey);
        if (IsExactly<Transform>(value))
            next = static_cast<Transform*>(value)->get_eulerAngles();
        else if (IsExactly<Vector3>(value))
            next = OrvaneUnboxValue<Vector3>(value);
    }
    else
        next = ApplyAxisKeys(args, previous, kAxisSet);
    if (local)
        transform->set_localEulerAngles(next);
    else
        transform->set_eulerAngles(next);
    // Overwrites the caller's rotation only after it has been read and applied; from here on the
    // entry holds the goal.
    Put(args, RotationKey, previous);
    GameTween::Launch(target, args, RotateKind, ToKey);
}

void Tweener::RotateAdd(GameObject* target, TweenArgs* table) { GameTween::Launch(target, NormalizeArgs(table), RotateKind, AddMethod); }
void Tweener::RotateBy(GameObject* target, TweenArgs* table) { GameTween::Launch(target, NormalizeArgs(table), RotateKind, ByMethod); }
// For shakes and punches the method word says which property moves, so the property keys double as
// method words.
void Tweener::ShakePosition(GameObject* target, TweenArgs* table) { GameTween::Launch(target, NormalizeArgs(table), ShakeKind, PositionKey); }
void Tweener::ShakeScale(GameObject* target, TweenArgs* table) { GameTween::Launch(target, NormalizeArgs(table), ShakeKind, ScaleKey); }
void Tweener::ShakeRotation(GameObject* target, TweenArgs* table) { GameTween::Launch(target, NormalizeArgs(table), ShakeKind, RotationKey); }

namespace
{
void LaunchPunch(GameObject* target, TweenArgs* table, GameLiteral methodWord)
{
    TweenArgs* args = Tweener::NormalizeArgs(table);
    // Put replaces any easing the caller gave, unlike AddLinearEasingWhenAbsent: a punch always
    // runs on its own curve.
    Put(args, EasingKey, PunchCurve);
    // In a free function the plain name finds the four-argument Launch, so no namespace is needed
    // here.
    Launch(target, args, PunchKind, methodWord);
}
}

void Tweener::PunchPosition(GameObject* target, TweenArgs* table) { LaunchPunch(target, table, PositionKey); }
void Tweener::PunchRotation(GameObject* target, TweenArgs* table) { LaunchPunch(target, table, RotationKey); }
void Tweener::PunchScale(GameObject* target, TweenArgs* table) { LaunchPunch(target, table, ScaleKey); }

// Value forms.
void Tweener::ColorTo(GameObject* target, Color color, float time) { ColorTo(target, BuildTweenArgs(Lit(ColorKey), color, Lit(DurationKey), time)); }
void Tweener::ColorFrom(GameObject* target, Color color, float time) { ColorFrom(target, BuildTweenArgs(Lit(ColorKey), color, Lit(DurationKey), time)); }
// The table holds an alpha and no colour, which the colour function it reaches has to expect.
void Tweener::AlphaTo(GameObject* target, float alpha, float time) { AlphaTo(target, BuildTweenArgs(Lit(AlphaKey), alpha, Lit(DurationKey), time)); }
void Tweener::AlphaFrom(GameObject* target, float alpha, float time) { AlphaFrom(target, BuildTweenArgs(Lit(AlphaKey), alpha, Lit(DurationKey), time)); }
void Tweener::AudioTo(GameObject* target, float volume, float pitch, float time)
{
    AudioTo(target, BuildTweenArgs(Lit(VolumeKey), volume, Lit(PitchKey), pitch, Lit(DurationKey), time));
}
void Tweener::AudioFrom(GameObject* target, float volume, float pitch, float time)
{
    AudioFrom(target, BuildTweenArgs(Lit(VolumeKey), volume, Lit(PitchKey), pitch, Lit(DurationKey), time));
}
// The number is entered as a delay, not as a duration as in the other value forms.
void Tweener::PlayClip(GameObject* target, AudioClip* clip, float delay) { PlayClip(target, BuildTweenArgs(Lit(AudioClipKey), clip, Lit(DelayKey), delay)); }
void Tweener::LookTo(GameObject* target, Vector3 point, float time) { LookTo(target, BuildTweenArgs(Lit(LookTargetKey), point, Lit(DurationKey), time)); }
void Tweener::LookFrom(GameObject* target, Vector3 point, float time) { LookFrom(target, BuildTweenArgs(Lit(LookTargetKey), point, Lit(DurationKey), time)); }
// The To and From forms enter the vector under the key of the property itself.
void Tweener::MoveTo(GameObject* target, Vector3 position, float time) { MoveTo(target, BuildTweenArgs(Lit(PositionKey), position, Lit(DurationKey), time)); }
void Tweener::MoveFrom(GameObject* target, Vector3 position, float time) { MoveFrom(target, BuildTweenArgs(Lit(PositionKey), position, Lit(DurationKey), time)); }
// The add, by, shake and punch forms share the amount key, because their vector is an extent and
// not a goal; the method word tells the tween how to apply it.
void Tweener::MoveAdd(GameObject* target, Vector3 amount, float time) { MoveAdd(target, BuildTweenArgs(Lit(AmountKey), amount, Lit(DurationKey), time)); }
void Tweener::MoveBy(GameObject* target, Vector3 amount, float time) { MoveBy(target, BuildTweenArgs(Lit(AmountKey), amount, Lit(DurationKey), time)); }
void Tweener::ScaleTo(GameObject* target, Vector3 scale, float time) { ScaleTo(target, BuildTweenArgs(Lit(ScaleKey), scale, Lit(DurationKey), time)); }
void Tweener::ScaleFrom(GameObject* target, Vector3 scale, float time) { ScaleFrom(target, BuildTweenArgs(Lit(ScaleKey), scale, Lit(DurationKey), time)); }
void Tweener::ScaleAdd(GameObject* target, Vector3 amount, float time) { ScaleAdd(target, BuildTweenArgs(Lit(AmountKey), amount, Lit(DurationKey), time)); }
void Tweener::ScaleBy(GameObject* target, Vector3 amount, float time) { ScaleBy(target, BuildTweenArgs(Lit(AmountKey), amount, Lit(DurationKey), time)); }
void Tweener::RotateTo(GameObject* target, Vector3 angles, float time) { RotateTo(target, BuildTweenArgs(Lit(RotationKey), angles, Lit(DurationKey), time)); }
void Tweener::RotateFrom(GameObject* target, Vector3 angles, float time) { RotateFrom(target, BuildTweenArgs(Lit(RotationKey), angles, Lit(DurationKey), time)); }
void Tweener::RotateAdd(GameObject* target, Vector3 amount, float time) { RotateAdd(target, BuildTweenArgs(Lit(AmountKey), amount, Lit(DurationKey), time)); }
void Tweener::RotateBy(GameObject* target, Vector3 amount, float time) { RotateBy(target, BuildTweenArgs(Lit(AmountKey), amount, Lit(DurationKey), time)); }
void Tweener::ShakePosition(GameObject* target, Vector3 amount, float time) { ShakePosition(target, BuildTweenArgs(Lit(AmountKey), amount, Lit(DurationKey), time)); }
void Tweener::ShakeScale(GameObject* target, Vector3 amount, float time) { ShakeScale(target, BuildTweenArgs(Lit(AmountKey), amount, Lit(DurationKey), time)); }
void Tweener::ShakeRotation(GameObject* target, Vector3 amount, float time) { ShakeRotation(target, BuildTweenArgs(Lit(AmountKey), amount, Lit(DurationKey), time)); }
void Tweener::PunchPosition(GameObject* target, Vector3 amount, float time) { PunchPosition(target, BuildTweenArgs(Lit(AmountKey), amount, Lit(DurationKey), time)); }
void Tweener::PunchRotation(GameObject* target, Vector3 amount, float time) { PunchRotation(target, BuildTweenArgs(Lit(AmountKey), amount, Lit(DurationKey), time)); }
void Tweener::PunchScale(GameObject* target, Vector3 amount, float time) { PunchScale(target, BuildTweenArgs(Lit(AmountKey), amount, Lit(DurationKey), time)); }
}
