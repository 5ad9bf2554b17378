#pragma once
// A component that reports sizes for its own rectangle: minimum ("least"), preferred ("ideal")
// and flexible ("stretch") per axis. A negative answer gives no value. The width answers are read
// after MeasureHorizontal has run in the current layout pass, the height answers after
// MeasureVertical; among several sources on one object the highest priority wins.
#include <cstdint>

#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace VorelEngine::UI
{
struct IUiLayoutSource : OrvaneObject
{
    enum : int32_t
    {
        kSlotMeasureHorizontal,
        kSlotMeasureVertical,
        kSlotLeastWidth,
        kSlotIdealWidth,
        kSlotStretchWidth,
        kSlotLeastHeight,
        kSlotIdealHeight,
        kSlotStretchHeight,
        kSlotSourcePriority,
    };

    void MeasureHorizontal() { Call<void>(kSlotMeasureHorizontal); }
    void MeasureVertical() { Call<void>(kSlotMeasureVertical); }
    float get_LeastWidth() { return Call<float>(kSlotLeastWidth); }
    float get_IdealWidth() { return Call<float>(kSlotIdealWidth); }
    float get_StretchWidth() { return Call<float>(kSlotStretchWidth); }
    float get_LeastHeight() { return Call<float>(kSlotLeastHeight); }
    float get_IdealHeight() { return Call<float>(kSlotIdealHeight); }
    float get_StretchHeight() { return Call<float>(kSlotStretchHeight); }
    int32_t get_SourcePriority() { return Call<int32_t>(kSlotSourcePriority); }

private:
    template<class R>
    R Call(int32_t slot)
    {
        return OrvaneCallInterface<R>(this, OrvaneClassOf<IUiLayoutSource>(), slot);
    }
};
}
