/*
 * Declares the tween component, its enumerations and the builder for argument tables. A tween is
 * passed around as a table: a static starter takes it for a target object, the registry holds it,
 * and the component created for it reads its settings from there. Inside the component the work is
 * split between a generator, which fixes start and end values and picks the step, and that step,
 * which is called with the current progress until the pass ends. The curves, approach steps and
 * path functions are static and need no component.
 */
#pragma once
// The tween component: one tween, described by its argument table, run on the object the
// component is attached to. Static members start tweens from tables, ease values, step objects
// towards targets at once, work with paths and act on the registry of running tweens.
//
// Keys and words are entries of the game's literal table (GameLiterals.h). Tables are
// System.Collections.Hashtable objects; a table form normalises its table first (lower-case text
// keys, integers and doubles as floats).
#include <cstdint>

#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/ClassLibrary/Collections/Hashtable.h"
#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/color/Color.h"
#include "managed/engine-api/math/Rect.h"
#include "managed/engine-api/math/Vector2.h"
#include "managed/engine-api/math/Vector3.h"
#include "managed/game/GameLiterals.h"

namespace VorelEngine
{
// Declared by name only, as pointers are all this header needs of them.
struct AudioSource;
struct AudioClip;
}

namespace GameTween
{
using TweenArgs = System::Collections::Hashtable;

// Easing curves by number; 32 has no curve (punches use their own).
enum EaseKind : int32_t
{
    // The order fixes the numbers, from InQuad 0 through Linear 21 to PunchCurve 32. CurveOf works
    // by number, so a new curve has to go in before PunchCurve and be added there in the same
    // place.
    InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint, InSine, OutSine, InOutSine, InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc, Linear, Spring, InBounce, OutBounce, InOutBounce, InBack, OutBack,
    InOutBack, InElastic, OutElastic, InOutElastic, PunchCurve,
};

// Consulted when a pass ends. A value outside these three would neither schedule another pass nor
// remove the tween.
enum LoopMode : int32_t
{
    None = 0,           // the pass ends the tween
    Restart = 1,        // every pass runs from the start value again
    BackAndForth = 2,   // passes alternate direction
};

// Member names are the material colour properties a colour tween writes.
enum NamedColorProperty : int32_t
{
    // Also the fallback when a table names a property that cannot be parsed.
    _Color = 0,
    _SpecColor = 1,
    _EmissionColor = 2,
    _ReflectColor = 3,
};

// Builds a table from alternating keys and values, unchanged; null (logged) for an odd count.
TweenArgs* BuildTweenArgs(OrvaneArrayOf<OrvaneObject*>* keysAndValues);
// The same from a C++ list.
template<class... A>
TweenArgs* BuildTweenArgs(A... keysAndValues)
{
    // Keys land on even positions and values on odd ones, so the arguments must come in pairs: a
    // call with x, 2, delay, 0.1 fills slots 0 to 3.
    OrvaneArrayOf<OrvaneObject*>* list = OrvaneNewArrayOf<OrvaneObject*>(static_cast<int64_t>(sizeof...(A)));
    // The comma fold below runs from left to right, so the index grows in the order the arguments
    // were written.
    int64_t index = 0;
    ((list->Elements()[index++] = OrvaneBoxArgument(keysAndValues)), ...);
    return BuildTweenArgs(list);
}

// One component stands for one tween, so an object running three tweens carries three of these.
// Its table must be in the registry before it wakes; without one it logs an error and destroys
// itself.
struct Tweener : VorelEngine::MonoBehaviour
{
    // A managed delegate over an easing curve; value is the progress of the pass, not a time in
    // seconds.
    struct EasingFunction : System::MulticastDelegate
    {
        float Invoke(float start, float end, float value) { return OrvaneDelegateInvoke<float>(this, start, end, value); }
    };
    // Takes no arguments because a step reads progress and the value slots from the tween it is
    // bound to.
    struct ApplyFunction : System::MulticastDelegate
    {
        void Invoke() { OrvaneDelegateInvoke<void>(this); }
    };
    // A Catmull-Rom spline over its own copy of control points.
    struct SplinePath : OrvaneObject
    {
        OrvaneArrayOf<VorelEngine::Vector3>* points;

        // A separate call after allocation, as with the engine's wait objects; points is not
        // filled before it.
        void ctor(OrvaneArrayOf<VorelEngine::Vector3>* controlPoints);
        VorelEngine::Vector3 Interpolate(float t);
    };
    // Start-up defaults, shared by every tween.
    struct Defaults : OrvaneObject
    {
        // Seconds for one pass when the table names no duration.
        static float duration;
        static float delay;
        static NamedColorProperty colorProperty;
        // Also replaces a requested setting that has no curve, so it has to be a member with a
        // curve itself.
        static EaseKind easeKind;
        static bool localSpace;
        // Used both when the table is silent and when its text cannot be parsed.
        static VorelEngine::Space relativeSpace;
        static VorelEngine::Color drawColor;
        static float stepTimeFactor;
        static float stepTime;
        static float lookAhead;
        static bool ignoreTimeScale;
        static VorelEngine::Vector3 up;

        // The class constructor. It assigns the fields again, so changes to the defaults belong
        // after it has run.
        static void StaticInit();
    };

    // Equals the identifier stored in the table; Unregister finds the registry entry by comparing
    // the two.
    OrvaneString* tweenId;
    // With method, selects the generator. It also singles out clips, which play a sound at the
    // start of a pass, and value tweens, which get an extra update callback at the end of one.
    OrvaneString* kind;
    // Two running tweens of one kind can share an object as long as their methods differ.
    OrvaneString* method;
    EaseKind easeKind;
    // Seconds for one pass in one direction, so a back-and-forth round takes twice this, plus the
    // delays.
    float duration;
    float delay;                // wait before each pass; pausing subtracts what was waited
    LoopMode loopMode;
    // Set at the end of StartTween and cleared when a pass ends. It is false during a delay, which
    // is why the frame step writes nothing then.
    bool running;
    // Tells the enable handler that an enable is a return from a pause and not the first one.
    bool paused;
    OrvaneString* tweenName;
    // Seconds spent in the current pass. It goes back to 0 between the passes of a loop.
    float elapsed;
    float progress;             // elapsed / duration, or 1 minus that while reversed; not clamped
    // Game time at which the latest wait began, noted anew for each wait.
    float delayStartTime;
    bool localSpace;
    bool skipSetUp;             // set by the restart routine; never cleared
    // Flipped after each pass of a back-and-forth tween; while it is set, a pass ends when
    // progress falls to 0.
    bool reversed;
    // Decides who starts the tween after a delay. On the first wait the start routine does; after
    // a pause the delay routine has to, and without the flag a first start would happen twice.
    bool startAfterDelay;
    bool physicsDriven;         // stepped in the fixed update; moves go through the rigid body
    TweenArgs* args;            // the very table held in the registry
    VorelEngine::Space relativeSpace;
    EasingFunction* easing;     // null for PunchCurve
    // Still null after the generators have run means the tween cannot start; StartTween then
    // reports it and removes the tween.
    ApplyFunction* applyStep;
    // Has to be set before a clip tween starts, because StartTween plays through it at once.
    VorelEngine::AudioSource* audioTarget;
    OrvaneArrayOf<VorelEngine::Vector3>* vec3Slots;    // start, end, current, working slots
    OrvaneArrayOf<VorelEngine::Vector2>* vec2Slots;
    OrvaneArrayOf<VorelEngine::Color>* colorSlots;     // rows of start, end, current
    OrvaneArrayOf<float>* floatSlots;
    OrvaneArrayOf<VorelEngine::Rect>* rectSlots;
    SplinePath* spline;
    VorelEngine::Vector3 preStep;
    VorelEngine::Vector3 postStep;
    NamedColorProperty colorProperty;
    // Real time up to which elapsed has been counted; first set when the component wakes.
    float realTimeMark;
    // Makes the tween follow the real clock, so it keeps moving while the game's time scale is 0.
    bool ignoreTimeScale;
    VorelEngine::Transform* cachedTransform;

    // Tables of the launched tweens, newest first; made by the class's static constructor.
    static System::Collections::Generic::List<OrvaneObject*>* registry;
    // Puts a new, empty list in place, so running it again would drop the tables of live tweens.
    static void StaticInit();
    // The registry, running the static constructor first when needed.
    static System::Collections::Generic::List<OrvaneObject*>* Registry();
    // The cast is unchecked, so nothing but argument tables may be put in the list. Removing an
    // entry shifts the ones after it, so an index must not be kept across a removal.
    static TweenArgs* RegistryEntry(int32_t index) { return static_cast<TweenArgs*>(Registry()->get_Item(index)); }

    // Engine messages: set-up (awake), the start routine (start), the frame step (update), the
    // look handler (late update) and the enable handler. Tick2 is stepped once every fixed step by
    // a routine that the start routine runs for physics-driven tweens only.
    void SetUp();
    // Waits out the delay, if there is one, and starts the tween; for physics-driven tweens it
    // first sets the fixed-step routine going.
    System::Collections::IEnumerator* Routine1();
    // Waits for the delay as it stands when the routine begins.
    System::Collections::IEnumerator* Routine2();
    // Runs between the passes of a loop: it serves the delay again, then starts the next pass
    // without generating new values.
    System::Collections::IEnumerator* Routine3();
    void Tick();
    void Tick2();
    void EventHandler1();
    void EventHandler2();

    // Copies the settings once, when the component wakes, so most later edits to the table do not
    // reach the tween. Callback entries are the exception: they are looked up again at each send.
    void ReadArgs();
    // Begins a pass. On the first pass it settles conflicts before generating values, so a tween
    // being replaced is dealt with first.
    void StartTween();
    // Does nothing when the table has no such key. A callback that is not text is an error that
    // ends the tween.
    void SendCallback(OrvaneString* callbackKey);
    void ResolveConflicts();
    // Writes the value for the present progress, reports it, then advances the clock, in that
    // order.
    void Step();
    void UpdateProgress();
    // Forces progress to an exact end and writes it once more, so the last value does not depend
    // on the frame length.
    void FinishPass();
    // Prepares the next pass but does not run it; running stays false until the restart routine
    // calls StartTween.
    void ContinueLoop();
    void StartDelayRoutine();
    // Takes the table off the registry and destroys the component. The two go together, so no
    // table is left behind without a tween to run it.
    void Unregister();
    // A new GUID as text, which tells apart tweens launched on the same object with equal
    // settings.
    static OrvaneString* NewTweenId();

    // Starting tweens.
    static TweenArgs* NormalizeArgs(TweenArgs* table);
    // The table has to name its target and be first among that object's tables by the time the
    // component wakes, because ReadArgs takes the first one that matches.
    static void Launch(VorelEngine::GameObject* target, TweenArgs* table);
    // The receiver learns the value through the update callback, so a table without one has no
    // visible effect.
    static void TweenValue(VorelEngine::GameObject* target, TweenArgs* table);
    static void ColorTo(VorelEngine::GameObject* target, TweenArgs* table);
    static void ColorTo(VorelEngine::GameObject* target, VorelEngine::Color color, float time);
    static void ColorFrom(VorelEngine::GameObject* target, TweenArgs* table);
    static void ColorFrom(VorelEngine::GameObject* target, VorelEngine::Color color, float time);
    static void AlphaTo(VorelEngine::GameObject* target, TweenArgs* table);
    static void AlphaTo(VorelEngine::GameObject* target, float alpha, float time);
    static void AlphaFrom(VorelEngine::GameObject* target, TweenArgs* table);
    static void AlphaFrom(VorelEngine::GameObject* target, float alpha, float time);
    static void AudioTo(VorelEngine::GameObject* target, TweenArgs* table);
    static void AudioTo(VorelEngine::GameObject* target, float volume, float pitch, float time);
    static void AudioFrom(VorelEngine::GameObject* target, TweenArgs* table);
    static void AudioFrom(VorelEngine::GameObject* target, float volume, float pitch, float time);
    static void PlayClip(VorelEngine::GameObject* target, TweenArgs* table);
    static void PlayClip(VorelEngine::GameObject* target, VorelEngine::AudioClip* clip, float delay);
    static void LookTo(VorelEngine::GameObject* target, TweenArgs* table);
    static void LookTo(VorelEngine::GameObject* target, VorelEngine::Vector3 point, float time);
    static void LookFrom(VorelEngine::GameObject* target, TweenArgs* table);
    static void LookFrom(VorelEngine::GameObject* target, VorelEngine::Vector3 point, float time);
    static void MoveTo(VorelEngine::GameObject* target, TweenArgs* table);
    static void MoveTo(VorelEngine::GameObject* target, VorelEngine::Vector3 position, float time);
    static void MoveFrom(VorelEngine::GameObject* target, TweenArgs* table);
    static void MoveFrom(VorelEngine::GameObject* target, VorelEngine::Vector3 position, float time);
    static void MoveAdd(VorelEngine::GameObject* target, TweenArgs* table);
    static void MoveAdd(VorelEngine::GameObject* target, VorelEngine::Vector3 amount, float time);
    // The amount is relative: in the sample test an x of 2 takes an object from 0 to 2.
    static void MoveBy(VorelEngine::GameObject* target, TweenArgs* table);
    static void MoveBy(VorelEngine::GameObject* target, VorelEngine::Vector3 amount, float time);
    static void MoveByZero(VorelEngine::GameObject* target);
    static void ScaleTo(VorelEngine::GameObject* target, TweenArgs* table);
    static void ScaleTo(VorelEngine::GameObject* target, VorelEngine::Vector3 scale, float time);
    static void ScaleFrom(VorelEngine::GameObject* target, TweenArgs* table);
    static void ScaleFrom(VorelEngine::GameObject* target, VorelEngine::Vector3 scale, float time);
    static void ScaleAdd(VorelEngine::GameObject* target, TweenArgs* table);
    static void ScaleAdd(VorelEngine::GameObject* target, VorelEngine::Vector3 amount, float time);
    static void ScaleBy(VorelEngine::GameObject* target, TweenArgs* table);
    static void ScaleBy(VorelEngine::GameObject* target, VorelEngine::Vector3 amount, float time);
    static void RotateTo(VorelEngine::GameObject* target, TweenArgs* table);
    static void RotateTo(VorelEngine::GameObject* target, VorelEngine::Vector3 angles, float time);
    static void RotateFrom(VorelEngine::GameObject* target, TweenArgs* table);
    static void RotateFrom(VorelEngine::GameObject* target, VorelEngine::Vector3 angles, float time);
    static void RotateAdd(VorelEngine::GameObject* target, TweenArgs* table);
    static void RotateAdd(VorelEngine::GameObject* target, VorelEngine::Vector3 amount, float time);
    // Amounts are in full turns, not degrees: 0.25 is 90 degrees.
    static void RotateBy(VorelEngine::GameObject* target, TweenArgs* table);
    static void RotateBy(VorelEngine::GameObject* target, VorelEngine::Vector3 amount, float time);
    static void ShakePosition(VorelEngine::GameObject* target, TweenArgs* table);
    static void ShakePosition(VorelEngine::GameObject* target, VorelEngine::Vector3 amount, float time);
    static void ShakeScale(VorelEngine::GameObject* target, TweenArgs* table);
    static void ShakeScale(VorelEngine::GameObject* target, VorelEngine::Vector3 amount, float time);
    static void ShakeRotation(VorelEngine::GameObject* target, TweenArgs* table);
    static void ShakeRotation(VorelEngine::GameObject* target, VorelEngine::Vector3 amount, float time);
    static void PunchPosition(VorelEngine::GameObject* target, TweenArgs* table);
    static void PunchPosition(VorelEngine::GameObject* target, VorelEngine::Vector3 amount, float time);
    static void PunchRotation(VorelEngine::GameObject* target, TweenArgs* table);
    static void PunchRotation(VorelEngine::GameObject* target, VorelEngine::Vector3 amount, float time);
    static void PunchScale(VorelEngine::GameObject* target, TweenArgs* table);
    static void PunchScale(VorelEngine::GameObject* target, VorelEngine::Vector3 amount, float time);

    // Start and end values, and the apply step, for the tween's kind and method.
    void GenerateTargets();
    void GenerateValueFloat();
    void GenerateValueVector2();
    void GenerateValueVector3();
    void GenerateValueColor();
    void GenerateValueRect();
    void GenerateColorTo();
    bool GenerateAudioTo();
    bool GenerateMovePath();
    void GenerateMoveTo();
    void GenerateMoveBy();
    void GenerateScaleTo();
    void GenerateScaleBy();
    void GenerateScaleAdd();
    void GenerateRotateTo();
    void GenerateRotateAdd();
    void GenerateRotateBy();
    void GenerateShakePosition();
    void GenerateShakeScale();
    void GenerateShakeRotation();
    void GeneratePunchPosition();
    void GeneratePunchRotation();
    void GeneratePunchScale();
    bool GenerateLookTo();
    void GenerateClip();

    // Per-step writes.
    void ApplyValueFloat();
    void ApplyValueVector2();
    void ApplyValueVector3();
    void ApplyValueColor();
    void ApplyValueRect();
    void ApplyColor();
    void ApplyAudio();
    // Empty because the sound is started by StartTween. A clip tween still needs a step that can
    // be called, since a null one counts as a failed start.
    void ApplyClip() {}
    void ApplyMovePath();
    void ApplyMoveTo();
    void ApplyMoveBy();
    void ApplyScale();
    void ApplyLook();
    void ApplyRotateTo();
    void ApplyRotateBy();
    void ApplyShakePosition();
    void ApplyShakeScale();
    void ApplyShakeRotation();
    void ApplyPunchPosition();
    void ApplyPunchRotation();
    void ApplyPunchScale();

    // Blends degrees along the shorter way round. From 10 to 350 the difference of 340 becomes
    // -20, so the end value is -10; callers must accept results outside 0 to 360.
    static float EaseAngleLerp(float start, float end, float value);
    static float StepTowardFloat(float current, float target, float speed);
    static VorelEngine::Vector2 StepTowardVector2(VorelEngine::Vector2 current, VorelEngine::Vector2 target, float speed);
    static VorelEngine::Vector3 StepTowardVector3(VorelEngine::Vector3 current, VorelEngine::Vector3 target, float speed);
    static VorelEngine::Rect StepTowardRect(VorelEngine::Rect current, VorelEngine::Rect target, float speed);

    // Easing: curves of (start, end, value).
    void SetEasing();
    // In these curves s and e are the start and end values and v is the progress between them.
    // Values between the ends may leave the range from s to e, and not all curves meet both ends
    // exactly.
    static float EaseInQuad(float s, float e, float v);
    static float EaseOutQuad(float s, float e, float v);
    static float EaseInOutQuad(float s, float e, float v);
    static float EaseInCubic(float s, float e, float v);
    // Over a span of 8, half way gives 8 * (1 - 0.125) = 7.
    static float EaseOutCubic(float s, float e, float v);
    static float EaseInOutCubic(float s, float e, float v);
    static float EaseInQuart(float s, float e, float v);
    static float EaseOutQuart(float s, float e, float v);
    static float EaseInOutQuart(float s, float e, float v);
    static float EaseInQuint(float s, float e, float v);
    static float EaseOutQuint(float s, float e, float v);
    static float EaseInOutQuint(float s, float e, float v);
    static float EaseInSine(float s, float e, float v);
    static float EaseOutSine(float s, float e, float v);
    static float EaseInOutSine(float s, float e, float v);
    // At progress 0 this is already 1/1024 of the span past the start.
    static float EaseInExpo(float s, float e, float v);
    // The start-up default curve. At progress 1 it has covered 1023/1024 of the span, so code that
    // needs the exact end cannot rely on the curve alone.
    static float EaseOutExpo(float s, float e, float v);
    static float EaseInOutExpo(float s, float e, float v);
    static float EaseInCirc(float s, float e, float v);
    static float EaseOutCirc(float s, float e, float v);
    static float EaseInOutCirc(float s, float e, float v);
    // Progress is clamped first, so -1 gives the start value.
    static float EaseLinear(float s, float e, float v);
    // Clamps progress as well, and meets both ends exactly. In between it overshoots: from 0 to 1
    // it stands at about 1.051 half way.
    static float EaseSpring(float s, float e, float v);
    static float EaseInBounce(float s, float e, float v);
    static float EaseOutBounce(float s, float e, float v);
    static float EaseInOutBounce(float s, float e, float v);
    // Pulls back before moving on: from 0 to 1 it is at about -0.088 half way.
    static float EaseInBack(float s, float e, float v);
    static float EaseOutBack(float s, float e, float v);
    static float EaseInOutBack(float s, float e, float v);
    // Swings around the start before leaving it; half way from 0 to 1 it is 1/64 below 0. The end
    // is met exactly.
    static float EaseInElastic(float s, float e, float v);
    static float EaseOutElastic(float s, float e, float v);
    static float EaseInOutElastic(float s, float e, float v);
    // Takes an amplitude in place of two ends and is 0 at both progress 0 and 1, so a punched
    // object comes back to where it was. This different shape is why it has no place in CurveOf.
    static float Punch(float amplitude, float value);
    // The curve of a member 0 to 31; null for any other value.
    static float (*CurveOf(int32_t kind))(float, float, float);

    // Immediate approach steps: one smoothing step of the frame's length towards a target.
    static void ApproachColor(VorelEngine::GameObject* target, TweenArgs* table);
    static void ApproachColor(VorelEngine::GameObject* target, VorelEngine::Color color, float time);
    static void ApproachAlpha(VorelEngine::GameObject* target, TweenArgs* table);
    static void ApproachAlpha(VorelEngine::GameObject* target, float alpha, float time);
    static void ApproachAudio(VorelEngine::GameObject* target, TweenArgs* table);
    static void ApproachAudio(VorelEngine::GameObject* target, float volume, float pitch, float time);
    static void ApproachRotation(VorelEngine::GameObject* target, TweenArgs* table);
    static void ApproachRotation(VorelEngine::GameObject* target, VorelEngine::Vector3 angles, float time);
    static void ApproachScale(VorelEngine::GameObject* target, TweenArgs* table);
    static void ApproachScale(VorelEngine::GameObject* target, VorelEngine::Vector3 scale, float time);
    static void ApproachPosition(VorelEngine::GameObject* target, TweenArgs* table);
    static void ApproachPosition(VorelEngine::GameObject* target, VorelEngine::Vector3 position, float time);
    // The late-update handler passes a running tween's own registry table here frame after frame,
    // so its entries must remain usable for the next call.
    static void ApproachLook(VorelEngine::GameObject* target, TweenArgs* table);
    static void ApproachLook(VorelEngine::GameObject* target, VorelEngine::Vector3 point, float time);

    // Paths.
    static OrvaneArrayOf<VorelEngine::Vector3>* PathControlPoints(OrvaneArrayOf<VorelEngine::Vector3>* points);
    static VorelEngine::Vector3 EvaluateControlPoints(OrvaneArrayOf<VorelEngine::Vector3>* controlPoints, float t);
    static VorelEngine::Vector3 EvaluatePath(OrvaneArrayOf<VorelEngine::Vector3>* points, float t);
    static VorelEngine::Vector3 EvaluatePath(OrvaneArrayOf<VorelEngine::Transform*>* transforms, float t);
    static void PlaceOnPath(VorelEngine::GameObject* target, OrvaneArrayOf<VorelEngine::Vector3>* points, float t);
    static void PlaceOnPath(VorelEngine::Transform* target, OrvaneArrayOf<VorelEngine::Vector3>* points, float t);
    static void PlaceOnPath(VorelEngine::GameObject* target, OrvaneArrayOf<VorelEngine::Transform*>* transforms, float t);
    static void PlaceOnPath(VorelEngine::Transform* target, OrvaneArrayOf<VorelEngine::Transform*>* transforms, float t);
    static float MeasurePath(OrvaneArrayOf<VorelEngine::Vector3>* points);
    static float MeasurePath(OrvaneArrayOf<VorelEngine::Transform*>* transforms);
    static void DrawPolylineInMode(OrvaneArrayOf<VorelEngine::Vector3>* points, OrvaneString* mode, VorelEngine::Color color);
    static void DrawCurveInMode(OrvaneArrayOf<VorelEngine::Vector3>* points, OrvaneString* mode, VorelEngine::Color color);
    static void DrawPolyline(OrvaneArrayOf<VorelEngine::Vector3>* points);
    static void DrawPolyline(OrvaneArrayOf<VorelEngine::Vector3>* points, VorelEngine::Color color);
    static void DrawPolyline(OrvaneArrayOf<VorelEngine::Transform*>* transforms);
    static void DrawPolyline(OrvaneArrayOf<VorelEngine::Transform*>* transforms, VorelEngine::Color color);
    static void DrawPolylineGizmos(OrvaneArrayOf<VorelEngine::Vector3>* points);
    static void DrawPolylineGizmos(OrvaneArrayOf<VorelEngine::Vector3>* points, VorelEngine::Color color);
    static void DrawPolylineGizmos(OrvaneArrayOf<VorelEngine::Transform*>* transforms);
    static void DrawPolylineGizmos(OrvaneArrayOf<VorelEngine::Transform*>* transforms, VorelEngine::Color color);
    static void DrawPolylineUnsupported(OrvaneArrayOf<VorelEngine::Vector3>* points);
    static void DrawPolylineUnsupported(OrvaneArrayOf<VorelEngine::Vector3>* points, VorelEngine::Color color);
    static void DrawPolylineUnsupported(OrvaneArrayOf<VorelEngine::Transform*>* transforms);
    static void DrawPolylineUnsupported(OrvaneArrayOf<VorelEngine::Transform*>* transforms, VorelEngine::Color color);
    static void DrawCurve(OrvaneArrayOf<VorelEngine::Vector3>* points);
    static void DrawCurve(OrvaneArrayOf<VorelEngine::Vector3>* points, VorelEngine::Color color);
    static void DrawCurve(OrvaneArrayOf<VorelEngine::Transform*>* transforms);
    static void DrawCurve(OrvaneArrayOf<VorelEngine::Transform*>* transforms, VorelEngine::Color color);
    static void DrawCurveGizmos(OrvaneArrayOf<VorelEngine::Vector3>* points);
    static void DrawCurveGizmos(OrvaneArrayOf<VorelEngine::Vector3>* points, VorelEngine::Color color);
    static void DrawCurveGizmos(OrvaneArrayOf<VorelEngine::Transform*>* transforms);
    static void DrawCurveGizmos(OrvaneArrayOf<VorelEngine::Transform*>* transforms, VorelEngine::Color color);
    static void DrawCurveUnsupported(OrvaneArrayOf<VorelEngine::Vector3>* points);
    static void DrawCurveUnsupported(OrvaneArrayOf<VorelEngine::Vector3>* points, VorelEngine::Color color);
    static void DrawCurveUnsupported(OrvaneArrayOf<VorelEngine::Transform*>* transforms);
    static void DrawCurveUnsupported(OrvaneArrayOf<VorelEngine::Transform*>* transforms, VorelEngine::Color color);

    // Registry operations.
    static void Resume(VorelEngine::GameObject* target);
    static void Resume(VorelEngine::GameObject* target, bool children);
    static void Resume(VorelEngine::GameObject* target, OrvaneString* filter);
    static void Resume(VorelEngine::GameObject* target, OrvaneString* filter, bool children);
    static void Resume(OrvaneString* filter);
    static void ResumeAll();
    static void Pause(VorelEngine::GameObject* target);
    static void Pause(VorelEngine::GameObject* target, bool children);
    static void Pause(VorelEngine::GameObject* target, OrvaneString* filter);
    static void Pause(VorelEngine::GameObject* target, OrvaneString* filter, bool children);
    static void Pause(OrvaneString* filter);
    static void PauseAll();
    // Counts tables in the registry, so tweens still waiting out a delay or resting between loops
    // are included.
    static int32_t Count();
    static int32_t Count(OrvaneString* filter);
    static int32_t Count(VorelEngine::GameObject* target);
    static int32_t Count(VorelEngine::GameObject* target, OrvaneString* filter);
    static void Stop(VorelEngine::GameObject* target);
    static void Stop(VorelEngine::GameObject* target, bool children);
    static void Stop(VorelEngine::GameObject* target, OrvaneString* filter);
    static void Stop(VorelEngine::GameObject* target, OrvaneString* filter, bool children);
    static void Stop(OrvaneString* filter);
    static void StopByName(VorelEngine::GameObject* target, OrvaneString* name);
    static void StopByName(VorelEngine::GameObject* target, OrvaneString* name, bool children);
    static void StopByName(OrvaneString* name);
    static void StopAll();

    void ResumeThis();
    // The enable handler resumes a tween only if paused is set, and it waits for whatever delay
    // then holds. A delay of 1 second paused after 0.4 therefore has to be left at 0.6.
    void PauseThis();
    bool MatchesFilter(OrvaneString* filter);
};
}
