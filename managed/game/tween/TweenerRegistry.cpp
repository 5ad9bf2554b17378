// Pausing, resuming, counting and stopping tweens: by object (optionally with its descendants),
// by kind filter, by name, or every registered tween.
#include "managed/engine-api/services/Time.h"
#include "managed/game/tween/TweenArgsAccess.h"

using namespace VorelEngine;

namespace GameTween
{
namespace
{
// A pointer to a member function lets resuming, pausing and unregistering share the same walks
// below.
typedef void (Tweener::*Action)();

// Kind word followed by method word, cut to the filter's length, against the filter, both lower-cased.
bool KindMatches(OrvaneString* kind, OrvaneString* method, OrvaneString* filter)
{
    // A null filter raises; it does not stand for every tween.
    if (filter == nullptr)
        OrvaneRaiseNullReference();
    // Without a method word the kind alone is compared.
    OrvaneString* words = method != nullptr ? System::String_Concat(kind, method) : kind;
    // The filter acts as a prefix: for a kind "move" and a method "to", the filters "mo", "Move"
    // and "moveto" all match and "to" does not. The filter must be no longer than the joined
    // words, as the cut asks for that many characters.
    OrvaneString* cut = System::String_SubstringLength(words, 0, System::String_get_Length(filter));
    return System::String_Equals(System::String_ToLowerInvariant(cut), System::String_ToLowerInvariant(filter));
}

OrvaneArrayOf<Tweener*>* TweensOf(GameObject* target)
{
    if (target == nullptr)
        OrvaneRaiseNullReference();
    return target->GetComponents<Tweener>();
}

void ForEachTween(GameObject* target, Action action)
{
    // The array is fetched once, before the first action, so the walk keeps its length even when
    // the action is Unregister.
    OrvaneArrayOf<Tweener*>* tweens = TweensOf(target);
    for (int64_t index = 0; index < tweens->Length(); ++index)
        (tweens->Elements()[index]->*action)();
}

void ForEachMatching(GameObject* target, OrvaneString* filter, Action action)
{
    OrvaneArrayOf<Tweener*>* tweens = TweensOf(target);
    for (int64_t index = 0; index < tweens->Length(); ++index)
    {
        Tweener* tween = tweens->Elements()[index];
        if (tween->MatchesFilter(filter))
            (tween->*action)();
    }
}

void ForEachNamed(GameObject* target, OrvaneString* name, Action action)
{
    OrvaneArrayOf<Tweener*>* tweens = TweensOf(target);
    for (int64_t index = 0; index < tweens->Length(); ++index)
    {
        Tweener* tween = tweens->Elements()[index];
        // Names must match in full and in case, unlike the filters, which compare a lower-cased
        // prefix.
        if (System::String_Equals(tween->tweenName, name))
            (tween->*action)();
    }
}

// The object form on the object, then on every descendant, depth first.
template<class ObjectForm>
void WithChildren(GameObject* target, bool children, ObjectForm objectForm)
{
    objectForm(target);
    if (!children)
        return;
    Transform* transform = target->get_transform();
    // The child count is read once, before the descent, so the action must not add or remove child
    // objects.
    const int32_t count = transform->get_childCount();
    for (int32_t index = 0; index < count; ++index)
        WithChildren(transform->GetChild(index)->get_gameObject(), true, objectForm);
}

// The object of every registry entry, one per entry, collected before anything changes.
OrvaneArrayOf<GameObject*>* RegisteredObjects()
{
    // An object with three entries appears three times in the result. The target entry read here
    // is the one Tweener::Launch puts into every table that lacks it.
    auto* registry = Tweener::Registry();
    OrvaneArrayOf<GameObject*>* objects = OrvaneNewArrayOf<GameObject*>(registry->get_Count());
    for (int32_t index = 0; index < registry->get_Count(); ++index)
        objects->Elements()[index] = OrvaneCast<GameObject>(Get(Tweener::RegistryEntry(index), TargetKey));
    return objects;
}

template<class ObjectForm>
void ForEachRegisteredObject(ObjectForm objectForm)
{
    // Works on the collected array, so the stop functions can shrink the registry during the walk
    // without an object being skipped.
    OrvaneArrayOf<GameObject*>* objects = RegisteredObjects();
    for (int64_t index = 0; index < objects->Length(); ++index)
        objectForm(objects->Elements()[index]);
}

// Walks the registry itself, whose length is read at every step.
void ForEachRegistryEntry(Action action)
{
    // Each entry acts on all tweens of its object, so an object with three tweens and three
    // entries has its action run nine times. Resuming and pausing bear the repetition: the first
    // only enables again, the second returns early.
    for (int32_t index = 0; index < Tweener::Registry()->get_Count(); ++index)
        ForEachTween(OrvaneCast<GameObject>(Get(Tweener::RegistryEntry(index), TargetKey)), action);
}
}

bool Tweener::MatchesFilter(OrvaneString* filter)
{
    return KindMatches(kind, method, filter);
}

// Only switches the component on; the paused flag and the remaining delay are not touched here.
void Tweener::ResumeThis()
{
    set_enabled(true);
}

void Tweener::PauseThis()
{
    // A second pause while the wait is stopped subtracts nothing more.
    if (paused)
        return;
    // Keeps only the part of the delay not yet waited: a delay of 3 begun at time 10 and paused at
    // time 11 leaves 2. With no delay there is no wait to stop.
    if (delay > 0.0f)
    {
        delay -= Time::get_time() - delayStartTime;
        // The wait is found by the routine's name, and what is left of it now lives in delay.
        StopCoroutine(Lit(DelayRoutineName));
    }
    paused = true;
    set_enabled(false);
}

void Tweener::Resume(GameObject* target) { ForEachTween(target, &Tweener::ResumeThis); }
void Tweener::Resume(GameObject* target, bool children)
{
    // The lambda calls the form without the flag, because WithChildren does the descending itself.
    WithChildren(target, children, [](GameObject* each) { Resume(each); });
}
void Tweener::Resume(GameObject* target, OrvaneString* filter) { ForEachMatching(target, filter, &Tweener::ResumeThis); }
void Tweener::Resume(GameObject* target, OrvaneString* filter, bool children)
{
    WithChildren(target, children, [filter](GameObject* each) { Resume(each, filter); });
}
void Tweener::Resume(OrvaneString* filter)
{
    // Visits an object once per registry entry, so one with two entries is handled twice.
    ForEachRegisteredObject([filter](GameObject* each) { Resume(each, filter); });
}
void Tweener::ResumeAll() { ForEachRegistryEntry(&Tweener::ResumeThis); }

void Tweener::Pause(GameObject* target) { ForEachTween(target, &Tweener::PauseThis); }
void Tweener::Pause(GameObject* target, bool children)
{
    WithChildren(target, children, [](GameObject* each) { Pause(each); });
}
void Tweener::Pause(GameObject* target, OrvaneString* filter) { ForEachMatching(target, filter, &Tweener::PauseThis); }
void Tweener::Pause(GameObject* target, OrvaneString* filter, bool children)
{
    WithChildren(target, children, [filter](GameObject* each) { Pause(each, filter); });
}
void Tweener::Pause(OrvaneString* filter)
{
    ForEachRegisteredObject([filter](GameObject* each) { Pause(each, filter); });
}
// Repeated visits to one object cost no extra delay, thanks to the early return in PauseThis.
void Tweener::PauseAll() { ForEachRegistryEntry(&Tweener::PauseThis); }

// Counts registry entries, whereas the forms that take an object count the tween components on it.
int32_t Tweener::Count() { return Registry()->get_Count(); }

int32_t Tweener::Count(OrvaneString* filter)
{
    int32_t count = 0;
    for (int32_t index = 0; index < Registry()->get_Count(); ++index)
    {
        TweenArgs* table = RegistryEntry(index);
        // Reads the words from the tables, without touching the components. The method may be
        // absent, as PlayClip enters only a kind; the kind is read without a fallback.
        if (KindMatches(Read<OrvaneString*>(table, KindKey), ReadOr<OrvaneString*>(table, MethodKey, nullptr), filter))
            ++count;
    }
    return count;
}

int32_t Tweener::Count(GameObject* target) { return static_cast<int32_t>(TweensOf(target)->Length()); }

int32_t Tweener::Count(GameObject* target, OrvaneString* filter)
{
    int32_t count = 0;
    OrvaneArrayOf<Tweener*>* tweens = TweensOf(target);
    for (int64_t index = 0; index < tweens->Length(); ++index)
    {
        if (tweens->Elements()[index]->MatchesFilter(filter))
            ++count;
    }
    return count;
}

// Stopping is Unregister run on each tween of the object, with the same walks as pausing and
// resuming.
void Tweener::Stop(GameObject* target) { ForEachTween(target, &Tweener::Unregister); }
void Tweener::Stop(GameObject* target, bool children)
{
    WithChildren(target, children, [](GameObject* each) { Stop(each); });
}
void Tweener::Stop(GameObject* target, OrvaneString* filter) { ForEachMatching(target, filter, &Tweener::Unregister); }
void Tweener::Stop(GameObject* target, OrvaneString* filter, bool children)
{
    WithChildren(target, children, [filter](GameObject* each) { Stop(each, filter); });
}
void Tweener::Stop(OrvaneString* filter)
{
    // Unregistering during the walk is why this goes over the collected objects and not over the
    // registry itself.
    ForEachRegisteredObject([filter](GameObject* each) { Stop(each, filter); });
}

void Tweener::StopByName(GameObject* target, OrvaneString* name) { ForEachNamed(target, name, &Tweener::Unregister); }
void Tweener::StopByName(GameObject* target, OrvaneString* name, bool children)
{
    WithChildren(target, children, [name](GameObject* each) { StopByName(each, name); });
}
void Tweener::StopByName(OrvaneString* name)
{
    ForEachRegisteredObject([name](GameObject* each) { StopByName(each, name); });
}

void Tweener::StopAll()
{
    // Tweens are stopped through their objects first, while the entries that name those objects
    // are still there. Clearing earlier would leave nothing to walk; clearing afterwards drops
    // whatever entries are left.
    ForEachRegisteredObject([](GameObject* each) { Stop(each); });
    Registry()->Clear();
}
}
