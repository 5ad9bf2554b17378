/*
 * Answers what size a rectangle asks for by polling the layout sources on it. The named queries
 * pick a selector, one small function for each size, and pass it to QueryLayoutValue, which does
 * the polling and the choice by priority. Ideal sizes join two such queries so that they do not
 * fall below the least size. No state is kept between calls; the component list is borrowed from a
 * pool and given back.
 */
#include "managed/ui-package/layout/UiLayoutQuery.h"

#include <climits>

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/core/RectTransform.h"
#include "managed/engine-api/events/InstancePool.h"
#include "managed/engine-api/math/Mathf.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/layout/IUiLayoutSource.h"
#include "managed/ui-package/layout/UiLayoutRebuilder.h"

namespace
{
using ComponentPool = VorelEngine::Events::ListPool<OrvaneObject*>;
}

namespace VorelEngine::UI
{
// The selectors are plain functions so that their addresses fit LayoutSelector; the interface call
// happens inside.
float UiLayoutQuery::LeastWidthOf(IUiLayoutSource* source) { return source->get_LeastWidth(); }
float UiLayoutQuery::IdealWidthOf(IUiLayoutSource* source) { return source->get_IdealWidth(); }
float UiLayoutQuery::StretchWidthOf(IUiLayoutSource* source) { return source->get_StretchWidth(); }
float UiLayoutQuery::LeastHeightOf(IUiLayoutSource* source) { return source->get_LeastHeight(); }
float UiLayoutQuery::IdealHeightOf(IUiLayoutSource* source) { return source->get_IdealHeight(); }
float UiLayoutQuery::StretchHeightOf(IUiLayoutSource* source) { return source->get_StretchHeight(); }

// The default of 0 is what a rectangle without any usable source reports.
float UiLayoutQuery::QueryLeastWidth(RectTransform* rect) { return QueryLayoutValue(rect, &LeastWidthOf, 0.0f); }
float UiLayoutQuery::QueryStretchWidth(RectTransform* rect) { return QueryLayoutValue(rect, &StretchWidthOf, 0.0f); }
float UiLayoutQuery::QueryLeastHeight(RectTransform* rect) { return QueryLayoutValue(rect, &LeastHeightOf, 0.0f); }
float UiLayoutQuery::QueryStretchHeight(RectTransform* rect) { return QueryLayoutValue(rect, &StretchHeightOf, 0.0f); }

float UiLayoutQuery::QueryIdealWidth(RectTransform* rect)
{
    // The two queries are decided separately, so the least and the ideal may come from different
    // sources. A least of 80 with an ideal of 50 gives 80; with no ideal at all the default 0
    // loses to the least.
    return Mathf::Max(QueryLayoutValue(rect, &LeastWidthOf, 0.0f), QueryLayoutValue(rect, &IdealWidthOf, 0.0f));
}

float UiLayoutQuery::QueryIdealHeight(RectTransform* rect)
{
    return Mathf::Max(QueryLayoutValue(rect, &LeastHeightOf, 0.0f), QueryLayoutValue(rect, &IdealHeightOf, 0.0f));
}

float UiLayoutQuery::QueryLeastSize(RectTransform* rect, int32_t axis) { return axis == 0 ? QueryLeastWidth(rect) : QueryLeastHeight(rect); }
float UiLayoutQuery::QueryIdealSize(RectTransform* rect, int32_t axis) { return axis == 0 ? QueryIdealWidth(rect) : QueryIdealHeight(rect); }
float UiLayoutQuery::QueryStretchSize(RectTransform* rect, int32_t axis) { return axis == 0 ? QueryStretchWidth(rect) : QueryStretchHeight(rect); }

float UiLayoutQuery::QueryLayoutValue(RectTransform* rect, LayoutSelector selector, float defaultValue)
{
    // The full overload writes through its pointer unconditionally, so a local takes the source
    // that this caller does not want.
    IUiLayoutSource* source = nullptr;
    return QueryLayoutValue(rect, selector, defaultValue, &source);
}

// A source of higher priority without a value does not hide the values of lower priorities; the
// earlier source keeps a tie.
float UiLayoutQuery::QueryLayoutValue(RectTransform* rect, LayoutSelector selector, float defaultValue, IUiLayoutSource** source)
{
    *source = nullptr;
    // A null rectangle gives 0 even when the caller passed another default.
    if (Object::op_Equality(rect, nullptr))
        return 0.0f;
    float best = defaultValue;
    // Starting at the lowest integer lets the first source with a value and a higher priority
    // replace the default, even if its value is smaller than the default.
    int32_t bestPriority = INT32_MIN;
    auto* list = ComponentPool::Get();
    rect->GetComponents(System::TypeOf<IUiLayoutSource>(), list);
    for (int32_t i = 0; i < list->get_Count(); ++i)
    {
        OrvaneObject* component = list->get_Item(i);
        // Components that are not behaviours have no enabled state and are kept.
        if (UiLayoutRebuilder::IsInactiveBehaviour(component))
            continue;
        auto* candidate = static_cast<IUiLayoutSource*>(component);
        const int32_t priority = candidate->get_SourcePriority();
        if (priority < bestPriority)
            continue;
        const float value = selector(candidate);
        // Skipped before bestPriority is touched, which is what keeps a high priority without a
        // value from shutting out lower ones.
        if (value < 0.0f)
            continue;
        // Sources given as priority and value, in order: (1, -1) is skipped, (0, 30) sets 30, (0,
        // 50) raises it to 50, and (1, 20) takes over with 20 although it is smaller. The result
        // is 20.
        if (priority > bestPriority)
        {
            best = value;
            bestPriority = priority;
            *source = candidate;
        }
        else if (value > best)
        {
            best = value;
            *source = candidate;
        }
    }
    ComponentPool::Release(list);
    return best;
}
}

using VorelEngine::UI::UiLayoutQuery;

ORVANE_CLASS(UiLayoutQuery, "VorelEngine.UI", "UiLayoutQuery", kUiModule, System::Object)
{
    // Abstract and sealed together are how managed metadata describes a static class: it can be
    // neither created nor derived from.
    ORVANE_CLASS_FLAGS(kOrvaneClassAbstract | kOrvaneClassSealed);
    // The nine named queries are registered; the selectors and QueryLayoutValue are left to native
    // callers.
    ORVANE_METHOD("QueryLeastWidth", &UiLayoutQuery::QueryLeastWidth, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("QueryIdealWidth", &UiLayoutQuery::QueryIdealWidth, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("QueryStretchWidth", &UiLayoutQuery::QueryStretchWidth, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("QueryLeastHeight", &UiLayoutQuery::QueryLeastHeight, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("QueryIdealHeight", &UiLayoutQuery::QueryIdealHeight, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("QueryStretchHeight", &UiLayoutQuery::QueryStretchHeight, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("QueryLeastSize", &UiLayoutQuery::QueryLeastSize, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("QueryIdealSize", &UiLayoutQuery::QueryIdealSize, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("QueryStretchSize", &UiLayoutQuery::QueryStretchSize, kOrvaneStatic, kOrvaneNotVirtual);
}
