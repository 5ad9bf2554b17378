#pragma once
// TweenDriver`1: runs one tween at a time on a host script's coroutines, one step per frame, and
// sends the progress to the tween record, which computes the value and invokes its target event.
// Starting a tween stops the running one; on an inactive host the end value is applied at once.
// T is a tween record value type with HasTargetEvent, get_duration, get_unscaledTime and Apply
// (which sends the value at a progress).
#include "Platform/ManagedRuntime/ClassLibrary/Collections/IEnumerator.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/math/Mathf.h"
#include "managed/engine-api/services/Time.h"
#include "managed/engine-api/services/logging/Debug.h"

namespace VorelEngine::Events
{
template<class T>
struct TweenDriver : OrvaneObject
{
    // The routine of one tween: a copy of the record taken when it was made.
    struct TweenRoutineState : OrvaneObject
    {
        T record;
        float elapsed;
        float progress;             // the last progress sent
        OrvaneObject* current;      // always null: resume at the next frame
        bool disposing;
        int32_t state;              // 0 not started, 1 running, -1 finished or disposed

        bool MoveNext()
        {
            const int32_t was = state;
            state = -1;
            if (was == 0)
            {
                if (!record.HasTargetEvent())
                    return false;
                elapsed = 0.0f;
            }
            else if (was != 1)
                return false;
            const float duration = record.get_duration();
            if (elapsed < duration)
            {
                elapsed += record.get_unscaledTime() ? Time::get_unscaledDeltaTime() : Time::get_deltaTime();
                progress = Mathf::Clamp01(elapsed / duration);
                record.Apply(progress);
                current = nullptr;
                if (!disposing)
                    state = 1;
                return true;
            }
            record.Apply(1.0f);
            return false;
        }
        OrvaneObject* get_Current() { return current; }
        void Dispose()
        {
            disposing = true;
            state = -1;
        }
        void Reset() { System::RaiseNew<System::NotSupportedException>(nullptr); }
    };

    MonoBehaviour* m_Host;                          // null until SetHost
    System::Collections::IEnumerator* m_Routine;    // the running tween's routine; null when none

    void ctor() {}
    void SetHost(MonoBehaviour* host) { m_Host = host; }

    void PlayTween(T record)
    {
        if (Object::op_Equality(m_Host, nullptr))
        {
            Debug::LogWarning(OrvaneNewString("A tween was started before its driver was given a host script; nothing is animated."));
            return;
        }
        CancelTween();
        if (!m_Host->get_gameObject()->get_activeInHierarchy())
        {
            record.Apply(1.0f);
            return;
        }
        m_Routine = TweenRoutine(record);
        m_Host->StartCoroutine(m_Routine);
    }

    void CancelTween()
    {
        if (m_Routine == nullptr)
            return;
        m_Host->StopCoroutine(m_Routine);
        m_Routine = nullptr;
    }

    static System::Collections::IEnumerator* TweenRoutine(T record)
    {
        auto* routine = OrvaneNew<TweenRoutineState>();
        routine->record = record;
        return reinterpret_cast<System::Collections::IEnumerator*>(routine);
    }
};

// What each driver instance registers; its routine class is registered apart, nested in it.
template<class T>
void DescribeTweenDriver(OrvaneClassBuilder& builder)
{
    using Self = TweenDriver<T>;
    ORVANE_FIELD_OF(Self, m_Host, kOrvaneFieldPrivate);
    ORVANE_FIELD_OF(Self, m_Routine, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &Self::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetHost", &Self::SetHost, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("PlayTween", &Self::PlayTween, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("CancelTween", &Self::CancelTween, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("TweenRoutine", &Self::TweenRoutine, kOrvaneStatic, kOrvaneNotVirtual);
}

// A driver instance over the record type T, inflated from the generic definition.
template<class T>
void DescribeTweenDriverInstance(OrvaneClassBuilder& builder)
{
    ORVANE_INFLATED_FROM(TweenDriver<OrvaneGenericParameter<0>>, T);
    DescribeTweenDriver<T>(builder);
}

template<class T>
void DescribeTweenRoutine(OrvaneClassBuilder& builder)
{
    using Self = typename TweenDriver<T>::TweenRoutineState;
    ORVANE_NESTED_IN(TweenDriver<T>);
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_INTERFACE(System::Collections::IEnumerator);
    ORVANE_INTERFACE(System::IDisposable);
    ORVANE_FIELD_OF(Self, record, kOrvaneFieldPrivate);
    ORVANE_FIELD_OF(Self, elapsed, kOrvaneFieldPrivate);
    ORVANE_FIELD_OF(Self, progress, kOrvaneFieldPrivate);
    ORVANE_FIELD_OF(Self, current, kOrvaneFieldPrivate);
    ORVANE_FIELD_OF(Self, disposing, kOrvaneFieldPrivate);
    ORVANE_FIELD_OF(Self, state, kOrvaneFieldPrivate);
    ORVANE_METHOD("MoveNext", &Self::MoveNext, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_Current", &Self::get_Current, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Dispose", &Self::Dispose, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Reset", &Self::Reset, kOrvaneInstance, kOrvaneNotVirtual);
}
}
