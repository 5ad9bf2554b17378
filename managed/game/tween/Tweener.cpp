/*
 * Drives one tween from the moment its component wakes until it is taken off the registry. Set-up
 * finds the tween's table in the shared registry and copies the settings out of it; the start
 * routine waits out the delay, then conflicts are settled, the step is generated and the tween is
 * marked running. Frame or fixed steps write a value and move progress on until the pass ends. A
 * finished pass either schedules the next one through the restart routine or removes the table and
 * the component. The class registrations at the end give the engine its message, routine and
 * enumeration names.
 */
#include "managed/game/tween/Tweener.h"

#include "Platform/ManagedRuntime/ClassLibrary/Enum.h"
#include "Platform/ManagedRuntime/ClassLibrary/Guid.h"
#include "Platform/ManagedRuntime/ClassLibrary/Type.h"
#include "Platform/ManagedRuntime/OrvaneCoroutine.h"
#include "managed/engine-api/Coroutines.h"
#include "managed/engine-api/audio/AudioSource.h"
#include "managed/engine-api/physics/Rigidbody.h"
#include "managed/engine-api/services/Time.h"
#include "managed/game/tween/TweenArgsAccess.h"

using namespace VorelEngine;

namespace GameTween
{
constexpr const char* kTweenImage = "Assembly-CSharp-firstpass.dll";

// Null until StaticInit has run, so the code here goes through Registry() instead of reading it
// directly.
System::Collections::Generic::List<OrvaneObject*>* Tweener::registry = nullptr;

// Constant-initialised with the start-up values, so they hold before the class constructor runs.
float Tweener::Defaults::duration = 1.0f;
float Tweener::Defaults::delay = 0.0f;
NamedColorProperty Tweener::Defaults::colorProperty = _Color;
EaseKind Tweener::Defaults::easeKind = OutExpo;
bool Tweener::Defaults::localSpace = false;
Space Tweener::Defaults::relativeSpace = Space_Local;
Color Tweener::Defaults::drawColor = { 1.0f, 1.0f, 1.0f, 1.0f };
float Tweener::Defaults::stepTimeFactor = 0.05f;
float Tweener::Defaults::stepTime = 0.05f;
float Tweener::Defaults::lookAhead = 0.05f;
bool Tweener::Defaults::ignoreTimeScale = false;
Vector3 Tweener::Defaults::up = { 0.0f, 1.0f, 0.0f };

void Tweener::StaticInit()
{
    registry = System::Collections::Generic::List<OrvaneObject*>::New();
}

System::Collections::Generic::List<OrvaneObject*>* Tweener::Registry()
{
    OrvaneEnsureClassInitialized(OrvaneClassOf<Tweener>());
    return registry;
}

// Writes the same values as the initialisers above, so a default changed before this runs is put
// back.
void Tweener::Defaults::StaticInit()
{
    duration = 1.0f;
    delay = 0.0f;
    colorProperty = _Color;
    easeKind = OutExpo;
    localSpace = false;
    relativeSpace = Space_Local;
    drawColor = Color::get_white();
    stepTimeFactor = 0.05f;
    stepTime = 0.05f;
    lookAhead = 0.05f;
    ignoreTimeScale = false;
    up = Vector3::get_up();
}

namespace
{
// An enumerated setting: absent gives `absent`; a member of the enumeration itself is used; text is
// parsed as a member name ignoring case; anything else warns and gives `failure`.
template<class E>
E ReadEnumSetting(TweenArgs* table, GameLiteral key, E absent, E failure, GameLiteral warning)
{
    if (!Has(table, key))
        return absent;
    OrvaneObject* value = Get(table, key);
    if (IsExactly<E>(value))
        return OrvaneUnboxValue<E>(value);
    if (IsExactly<OrvaneString>(value))
    {
        // Parsing throws when the text names no member. The empty catch lets that case fall
        // through to the warning below.
        try
        {
            // With case ignored, "inquad" and "InQuad" both give InQuad.
            OrvaneObject* parsed = System::Enum_Parse(System::TypeOf<E>(), static_cast<OrvaneString*>(value), true);
            return static_cast<E>(System::Enum_ToInt64(parsed));
        }
        catch (const OrvaneExceptionWrapper&)
        {
        }
    }
    LogTweenWarning(warning);
    return failure;
}

bool IsWord(OrvaneString* text, GameLiteral word) { return TextIs(text, word); }

// The physics-driven tween's second per-frame entry: once every fixed step, while the component is
// enabled. A routine rather than the fixed-update message, so tweens that move no rigid body cost
// the fixed step nothing.
OrvaneCoroutine FixedStepRoutine(Tweener* self)
{
    // One wait object serves all rounds, so the loop allocates nothing per step.
    WaitForFixedUpdate* wait = OrvaneNew<WaitForFixedUpdate>();
    for (;;)
    {
        co_yield wait;
        // A routine goes on running while its component is disabled, so a paused tween has to be
        // held back here.
        if (self->get_enabled())
            self->Tick2();
    }
}

OrvaneCoroutine StartRoutine(Tweener* self)
{
    // Started before the delay: its steps do nothing until StartTween sets running.
    if (self->physicsDriven)
        self->StartCoroutine(FixedStepRoutine(self));
    // Yielding the inner routine resumes this one when the wait is over. The delay routine does
    // not start the tween itself in this case, as startAfterDelay is false.
    if (self->delay > 0.0f)
        co_yield self->StartCoroutine(Lit(DelayRoutineName));
    self->StartTween();
}

OrvaneCoroutine DelayRoutine(Tweener* self)
{
    // Marks when the wait began, from which the part already waited can be worked out.
    self->delayStartTime = Time::get_time();
    WaitForSeconds* wait = OrvaneNew<WaitForSeconds>();
    wait->ctor(self->delay);
    co_yield wait;
    // Set when a paused tween is enabled again. No start routine is waiting on this one then, so
    // it starts the tween itself.
    if (self->startAfterDelay)
    {
        self->startAfterDelay = false;
        self->StartTween();
    }
}

OrvaneCoroutine RestartRoutine(Tweener* self)
{
    // The delay is served again before each further pass: with a delay of 0.1 a loop rests 0.1
    // seconds at each turn.
    if (self->delay > 0.0f)
    {
        self->delayStartTime = Time::get_time();
        WaitForSeconds* wait = OrvaneNew<WaitForSeconds>();
        wait->ctor(self->delay);
        co_yield wait;
    }
    // Later passes keep the start and end values of the first. Generating them again would take
    // the object's present place as a new start.
    self->skipSetUp = true;
    self->StartTween();
}
}

void Tweener::SetUp()
{
    cachedTransform = get_transform();
    ReadArgs();
    realTimeMark = Time::get_realtimeSinceStartup();
}

void Tweener::ReadArgs()
{
    GameObject* own = get_gameObject();
    // The first match wins. The newest table comes first, so a new component on an object that
    // already has tweens picks up its own table, provided the table was registered before the
    // component was added.
    for (int32_t index = 0; index < Registry()->get_Count(); ++index)
    {
        TweenArgs* table = RegistryEntry(index);
        if (Object::op_Equality(OrvaneCast<GameObject>(Get(table, TargetKey)), own))
        {
            args = table;
            break;
        }
    }
    // A component added without a launch has nothing to run: it goes at once.
    if (args == nullptr)
    {
        LogTweenError(NoTweenTableMessage);
        Object::Destroy(this);
        return;
    }
    tweenId = ReadOr<OrvaneString*>(args, IdKey, nullptr);
    kind = ReadOr<OrvaneString*>(args, KindKey, nullptr);
    tweenName = ReadOr<OrvaneString*>(args, NameKey, nullptr);
    method = ReadOr<OrvaneString*>(args, MethodKey, nullptr);
    duration = ReadOr<float>(args, DurationKey, Defaults::duration);
    // A true value set earlier is kept; otherwise having a rigid body decides it.
    physicsDriven = physicsDriven || Object::op_Implicit(GetComponent<Rigidbody>());
    delay = ReadOr<float>(args, DelayKey, Defaults::delay);
    colorProperty = ReadEnumSetting<NamedColorProperty>(args, NamedColorKey, Defaults::colorProperty, _Color, NamedColorParseMessage);
    loopMode = ReadEnumSetting<LoopMode>(args, LoopTypeKey, None, None, LoopTypeParseMessage);
    // Absent and unreadable settings both fall back to the default here, while an unreadable loop
    // type above means no loop.
    easeKind = ReadEnumSetting<EaseKind>(args, EasingKey, Defaults::easeKind, Defaults::easeKind, EasingParseMessage);
    relativeSpace = ReadEnumSetting<Space>(args, SpaceKey, Defaults::relativeSpace, Defaults::relativeSpace, SpaceParseMessage);
    localSpace = ReadOr<bool>(args, IsLocalKey, Defaults::localSpace);
    ignoreTimeScale = ReadOr<bool>(args, IgnoreTimeScaleKey, Defaults::ignoreTimeScale);
    // Only punches, shakes and clips step without a curve; any other tween given no curve eases
    // with the default rather than failing at every step.
    const bool curveless = IsWord(kind, PunchKind) || IsWord(kind, ShakeKind) || IsWord(kind, ClipKind);
    // The setting can be a valid member and still have no curve: "PunchCurve" on a move parses to
    // 32, for which CurveOf gives null, and the default takes over.
    if (!curveless && CurveOf(easeKind) == nullptr)
    {
        LogTweenWarning(EasingParseMessage);
        easeKind = Defaults::easeKind;
    }
    // Must come after the check above, because it binds the curve for the final easeKind.
    SetEasing();
}

System::Collections::IEnumerator* Tweener::Routine1() { return StartRoutine(this); }
// Routines 2 and 3 are started by text elsewhere, so the literals used there must agree with the
// names registered for them below.
System::Collections::IEnumerator* Tweener::Routine2() { return DelayRoutine(this); }
System::Collections::IEnumerator* Tweener::Routine3() { return RestartRoutine(this); }

void Tweener::StartTween()
{
    // Sent at the start of each pass, as the restart routine comes through here too. On the first
    // pass it goes out before the start values are generated.
    SendCallback(Lit(StartCallbackKey));
    if (!skipSetUp)
    {
        ResolveConflicts();
        GenerateTargets();
        // A generator that reported an error, or no generator at all: the tween never runs.
        if (applyStep == nullptr)
        {
            // A component already destroyed or disabled has been dealt with, so no second error is
            // logged.
            if (!Object::op_Implicit(this) || !get_enabled())
                return;
            LogTweenError(NoGeneratorMessage);
            Unregister();
            return;
        }
    }
    // The sound is started once per pass; the steps that follow only measure time.
    if (IsWord(kind, ClipKind))
        audioTarget->PlayOneShot(audioTarget->get_clip());
    // Set last, because Tick and Tick2 call applyStep as soon as they see it.
    running = true;
}

void Tweener::SendCallback(OrvaneString* callbackKey)
{
    // A table marked as a child's sends no callbacks, whatever keys it carries.
    if (!args->ContainsKey(callbackKey) || Has(args, IsChildKey))
        return;
    // The companion settings sit under the callback's own key with a suffix added, so each
    // callback can have its own target and parameter.
    OrvaneString* targetKey = System::String_Concat(callbackKey, Lit(TargetKey));
    GameObject* target = args->ContainsKey(targetKey) ? OrvaneCast<GameObject>(args->get_Item(targetKey)) : get_gameObject();
    OrvaneObject* name = args->get_Item(callbackKey);
    if (!IsExactly<OrvaneString>(name))
    {
        LogTweenError(CallbackNotTextMessage);
        // The table goes with the component, so no orphan entry is left in the registry.
        Unregister();
        return;
    }
    OrvaneString* paramsKey = System::String_Concat(callbackKey, Lit(ParamsSuffix));
    // An absent parameter reads as null, and the message is then sent without a value.
    OrvaneObject* parameter = args->get_Item(paramsKey);
    target->SendMessage(static_cast<OrvaneString*>(name), parameter, SendMessageOptions_DontRequireReceiver);
}

namespace
{
// Same entries apart from the identifier.
bool SameTable(TweenArgs* mine, TweenArgs* theirs)
{
    // Equal counts let the loop check one direction only: if all of mine are found in theirs,
    // theirs has nothing extra.
    if (mine->get_Count() != theirs->get_Count())
        return false;
    OrvaneString* idKey = Lit(IdKey);
    for (auto entry : *mine)
    {
        // Identifiers are made new for each tween, so comparing them would make two equal launches
        // look different. A key that is not text becomes null here and is compared like the rest.
        if (System::String_Equals(OrvaneAs<OrvaneString>(entry.key), idKey))
            continue;
        if (!theirs->ContainsKey(entry.key) || !OrvaneDefaultEquals(theirs->get_Item(entry.key), entry.value))
            return false;
    }
    return true;
}
}

// Decides what happens when the object already runs a tween of the same kind. With another method
// both stay; with the same method but a different table the running one is removed, so a second
// move to a new place replaces the first; with an equal table this new one removes itself.
void Tweener::ResolveConflicts()
{
    OrvaneArrayOf<Tweener*>* tweens = get_gameObject()->GetComponents<Tweener>();
    for (int64_t index = 0; index < tweens->Length(); ++index)
    {
        Tweener* other = tweens->Elements()[index];
        // Value tweens are not compared with one another, and meeting one ends the search.
        if (IsWord(other->kind, ValueKind))
            return;
        // This also skips the tween itself, which is not running yet.
        if (!other->running || !System::String_Equals(other->kind, kind))
            continue;
        if (!System::String_Equals(other->method, method))
            return;
        if (!SameTable(args, other->args))
        {
            other->Unregister();
            return;
        }
        Unregister();
    }
}

// With a duration of 1 and frames of 0.4, steps write progress 0, 0.4 and 0.8; progress then
// stands at 1.2, and the fourth call goes to FinishPass, which writes exactly 1.
void Tweener::Tick()
{
    if (!running || physicsDriven)
        return;
    if ((!reversed && progress < 1.0f) || (reversed && progress > 0.0f))
        Step();
    else
        FinishPass();
}

void Tweener::Tick2()
{
    // The opposite test to the one in Tick, so a tween is stepped by one of the two and not by
    // both.
    if (!running || !physicsDriven)
        return;
    if ((!reversed && progress < 1.0f) || (reversed && progress > 0.0f))
        Step();
    else
        FinishPass();
}

void Tweener::Step()
{
    // The value is written before time moves on, so the first step of a pass shows its starting
    // point and the update callback sees what was just written.
    applyStep->Invoke();
    SendCallback(Lit(UpdateCallbackKey));
    UpdateProgress();
}

void Tweener::UpdateProgress()
{
    // The real-time mark only counts for real-time tweens, whose setting never changes after set-up.
    if (ignoreTimeScale)
    {
        // The mark moves with each step, so a stretch of real time is added once, even while the
        // time scale is 0.
        const float now = Time::get_realtimeSinceStartup();
        elapsed += now - realTimeMark;
        realTimeMark = now;
    }
    else
        elapsed += Time::get_deltaTime();
    // With a duration of 2 and 0.5 elapsed, this is 0.25 going forward and 0.75 coming back.
    progress = reversed ? 1.0f - elapsed / duration : elapsed / duration;
}

void Tweener::FinishPass()
{
    running = false;
    // Removes the overshoot: 1.2 becomes 1 on the way out, and -0.1 becomes 0 on the way back.
    progress = progress > 0.5f ? 1.0f : 0.0f;
    applyStep->Invoke();
    // FinishPass does not go through Step, so a value tween's receiver needs this extra call to
    // hear the final value.
    if (IsWord(kind, ValueKind))
        SendCallback(Lit(UpdateCallbackKey));
    if (loopMode != None)
        ContinueLoop();
    else
        Unregister();
    // Sent after each pass, also for loops. Unregister takes the table off the registry, but args
    // still holds it, so the callback can be read.
    SendCallback(Lit(CompleteCallbackKey));
}

void Tweener::ContinueLoop()
{
    if (loopMode == Restart)
    {
        elapsed = 0.0f;
        progress = 0.0f;
        // Puts the object back at its start now, so it waits there during the delay and not at the
        // end.
        applyStep->Invoke();
    }
    else if (loopMode == BackAndForth)
    {
        // Progress can stay where FinishPass left it: a reversed pass begins at 1 - 0 = 1, the
        // point just reached.
        reversed = !reversed;
        elapsed = 0.0f;
    }
    else
        return;
    StartCoroutine(Lit(RestartRoutineName));
}

// Runs in the late update, after the frame's moves, so the object turns from where it now stands.
void Tweener::EventHandler1()
{
    if (!running || args == nullptr || !Has(args, LookTargetKey))
        return;
    if (IsWord(kind, MoveKind) || IsWord(kind, ShakeKind) || IsWord(kind, PunchKind))
        ApproachLook(get_gameObject(), args);
}

void Tweener::EventHandler2()
{
    // The first enable of a new component also arrives here; with paused false it changes nothing.
    if (!paused)
        return;
    paused = false;
    // A tween paused during its delay waits for what is left of it before StartTween is called.
    if (delay > 0.0f)
    {
        startAfterDelay = true;
        StartDelayRoutine();
    }
}

void Tweener::StartDelayRoutine()
{
    StartCoroutine(Lit(DelayRoutineName));
}

void Tweener::Unregister()
{
    for (int32_t index = 0; index < Registry()->get_Count(); ++index)
    {
        // Found by identifier, because one object may own several tables. The loop stops after the
        // removal, which shifts the later indices.
        if (System::String_Equals(OrvaneAs<OrvaneString>(Get(RegistryEntry(index), IdKey)), tweenId))
        {
            Registry()->RemoveAt(index);
            break;
        }
    }
    Object::Destroy(this);
}

OrvaneString* Tweener::NewTweenId()
{
    return System::Guid::NewGuid().ToString();
}
}

using GameTween::Tweener;

// ReadEnumSetting matches a table's text against these names, so renaming a member changes the
// words that tables may use.
ORVANE_CLASS(GameTween::EaseKind, "", "EaseKind", GameTween::kTweenImage, System::Enum)
{
    ORVANE_ENUM_VALUE(InQuad); ORVANE_ENUM_VALUE(OutQuad); ORVANE_ENUM_VALUE(InOutQuad);
    ORVANE_ENUM_VALUE(InCubic); ORVANE_ENUM_VALUE(OutCubic); ORVANE_ENUM_VALUE(InOutCubic);
    ORVANE_ENUM_VALUE(InQuart); ORVANE_ENUM_VALUE(OutQuart); ORVANE_ENUM_VALUE(InOutQuart);
    ORVANE_ENUM_VALUE(InQuint); ORVANE_ENUM_VALUE(OutQuint); ORVANE_ENUM_VALUE(InOutQuint);
    ORVANE_ENUM_VALUE(InSine); ORVANE_ENUM_VALUE(OutSine); ORVANE_ENUM_VALUE(InOutSine);
    ORVANE_ENUM_VALUE(InExpo); ORVANE_ENUM_VALUE(OutExpo); ORVANE_ENUM_VALUE(InOutExpo);
    ORVANE_ENUM_VALUE(InCirc); ORVANE_ENUM_VALUE(OutCirc); ORVANE_ENUM_VALUE(InOutCirc);
    ORVANE_ENUM_VALUE(Linear); ORVANE_ENUM_VALUE(Spring);
    ORVANE_ENUM_VALUE(InBounce); ORVANE_ENUM_VALUE(OutBounce); ORVANE_ENUM_VALUE(InOutBounce);
    ORVANE_ENUM_VALUE(InBack); ORVANE_ENUM_VALUE(OutBack); ORVANE_ENUM_VALUE(InOutBack);
    ORVANE_ENUM_VALUE(InElastic); ORVANE_ENUM_VALUE(OutElastic); ORVANE_ENUM_VALUE(InOutElastic);
    ORVANE_ENUM_VALUE(PunchCurve);
}
ORVANE_CLASS(GameTween::LoopMode, "", "LoopMode", GameTween::kTweenImage, System::Enum)
{
    ORVANE_ENUM_VALUE(None);
    ORVANE_ENUM_VALUE(Restart);
    ORVANE_ENUM_VALUE(BackAndForth);
}
ORVANE_CLASS(GameTween::NamedColorProperty, "", "NamedColorProperty", GameTween::kTweenImage, System::Enum)
{
    ORVANE_ENUM_VALUE(_Color);
    ORVANE_ENUM_VALUE(_SpecColor);
    ORVANE_ENUM_VALUE(_EmissionColor);
    ORVANE_ENUM_VALUE(_ReflectColor);
}
ORVANE_CLASS(Tweener::EasingFunction, "", "EasingFunction", GameTween::kTweenImage, System::MulticastDelegate)
{
    ORVANE_NESTED_IN(Tweener);
}
ORVANE_CLASS(Tweener::ApplyFunction, "", "ApplyFunction", GameTween::kTweenImage, System::MulticastDelegate)
{
    ORVANE_NESTED_IN(Tweener);
}
ORVANE_CLASS(Tweener::SplinePath, "", "SplinePath", GameTween::kTweenImage, System::Object)
{
    ORVANE_NESTED_IN(Tweener);
    ORVANE_FIELD_OF(Tweener::SplinePath, points, kOrvaneFieldPublic);
}
ORVANE_CLASS(Tweener, "", "Tweener", GameTween::kTweenImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD_OF(Tweener, tweenId, kOrvaneFieldPublic);
    ORVANE_FIELD_OF(Tweener, kind, kOrvaneFieldPublic);
    ORVANE_FIELD_OF(Tweener, method, kOrvaneFieldPublic);
    ORVANE_FIELD_OF(Tweener, easeKind, kOrvaneFieldPublic);
    ORVANE_FIELD_OF(Tweener, duration, kOrvaneFieldPublic);
    ORVANE_FIELD_OF(Tweener, delay, kOrvaneFieldPublic);
    ORVANE_FIELD_OF(Tweener, loopMode, kOrvaneFieldPublic);
    ORVANE_FIELD_OF(Tweener, running, kOrvaneFieldPublic);
    ORVANE_FIELD_OF(Tweener, paused, kOrvaneFieldPublic);
    ORVANE_FIELD_OF(Tweener, tweenName, kOrvaneFieldPublic);
    ORVANE_FIELD_OF(Tweener, args, kOrvaneFieldPublic);
    ORVANE_FIELD_OF(Tweener, easing, kOrvaneFieldPrivate);
    ORVANE_FIELD_OF(Tweener, applyStep, kOrvaneFieldPrivate);
    ORVANE_FIELD_OF(Tweener, audioTarget, kOrvaneFieldPrivate);
    ORVANE_FIELD_OF(Tweener, vec3Slots, kOrvaneFieldPrivate);
    ORVANE_FIELD_OF(Tweener, vec2Slots, kOrvaneFieldPrivate);
    ORVANE_FIELD_OF(Tweener, colorSlots, kOrvaneFieldPrivate);
    ORVANE_FIELD_OF(Tweener, floatSlots, kOrvaneFieldPrivate);
    ORVANE_FIELD_OF(Tweener, rectSlots, kOrvaneFieldPrivate);
    ORVANE_FIELD_OF(Tweener, spline, kOrvaneFieldPrivate);
    ORVANE_FIELD_OF(Tweener, cachedTransform, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(registry, kOrvaneFieldPublic);
    // Registry() triggers this constructor, which creates the list before its first use.
    ORVANE_STATIC_CONSTRUCTOR(&Tweener::StaticInit);
    ORVANE_METHOD("Awake", &Tweener::SetUp, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Start", &Tweener::Routine1, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Routine2", &Tweener::Routine2, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Routine3", &Tweener::Routine3, kOrvaneInstance, kOrvaneNotVirtual);
    // Tick2 has no entry here: the engine does not call it, FixedStepRoutine does.
    ORVANE_METHOD("Update", &Tweener::Tick, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("LateUpdate", &Tweener::EventHandler1, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnEnable", &Tweener::EventHandler2, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(Tweener::Defaults, "", "Defaults", GameTween::kTweenImage, System::Object)
{
    ORVANE_NESTED_IN(Tweener);
    ORVANE_STATIC_CONSTRUCTOR(&Tweener::Defaults::StaticInit);
}
