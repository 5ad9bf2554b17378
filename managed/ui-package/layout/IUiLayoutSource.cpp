/*
 * Registers the interface through which layout sources are measured and asked for their sizes.
 * Each abstract method is bound to the slot constant that the header's wrapper passes to the
 * interface call.
 */
#include "managed/ui-package/layout/IUiLayoutSource.h"

#include "managed/ui-package/UiModule.h"

using VorelEngine::UI::IUiLayoutSource;

ORVANE_CLASS(IUiLayoutSource, "VorelEngine.UI", "IUiLayoutSource", kUiModule, OrvaneNoBase)
{
    builder.Interface();
    // Name, signature and slot must agree with the wrappers in the header, which pick the method
    // by slot alone.
    ORVANE_ABSTRACT_METHOD("MeasureHorizontal", void(), IUiLayoutSource::kSlotMeasureHorizontal);
    ORVANE_ABSTRACT_METHOD("MeasureVertical", void(), IUiLayoutSource::kSlotMeasureVertical);
    ORVANE_ABSTRACT_METHOD("get_LeastWidth", float(), IUiLayoutSource::kSlotLeastWidth);
    ORVANE_ABSTRACT_METHOD("get_IdealWidth", float(), IUiLayoutSource::kSlotIdealWidth);
    ORVANE_ABSTRACT_METHOD("get_StretchWidth", float(), IUiLayoutSource::kSlotStretchWidth);
    ORVANE_ABSTRACT_METHOD("get_LeastHeight", float(), IUiLayoutSource::kSlotLeastHeight);
    ORVANE_ABSTRACT_METHOD("get_IdealHeight", float(), IUiLayoutSource::kSlotIdealHeight);
    ORVANE_ABSTRACT_METHOD("get_StretchHeight", float(), IUiLayoutSource::kSlotStretchHeight);
    ORVANE_ABSTRACT_METHOD("get_SourcePriority", int32_t(), IUiLayoutSource::kSlotSourcePriority);
}
