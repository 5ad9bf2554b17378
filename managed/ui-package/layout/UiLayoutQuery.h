#pragma once
// The read side of layout: asks every layout source on one rectangle for a size and combines the
// answers by priority. Among answers of the highest priority the largest wins; negative answers
// give no value, and a null rectangle answers 0.
#include <cstdint>

#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine
{
struct RectTransform;
}

namespace VorelEngine::UI
{
struct IUiLayoutSource;

struct UiLayoutQuery : OrvaneObject
{
    // One size answer of a source.
    using LayoutSelector = float (*)(IUiLayoutSource* source);

    static float QueryLeastWidth(RectTransform* rect);
    // The larger of the minimum and the preferred width.
    static float QueryIdealWidth(RectTransform* rect);
    static float QueryStretchWidth(RectTransform* rect);
    static float QueryLeastHeight(RectTransform* rect);
    static float QueryIdealHeight(RectTransform* rect);
    static float QueryStretchHeight(RectTransform* rect);
    // Axis 0 asks the width, any other axis the height.
    static float QueryLeastSize(RectTransform* rect, int32_t axis);
    static float QueryIdealSize(RectTransform* rect, int32_t axis);
    static float QueryStretchSize(RectTransform* rect, int32_t axis);

    static float QueryLayoutValue(RectTransform* rect, LayoutSelector selector, float defaultValue);
    // source receives the winning source, or null when the default (or 0) stands.
    static float QueryLayoutValue(RectTransform* rect, LayoutSelector selector, float defaultValue, IUiLayoutSource** source);

    static float LeastWidthOf(IUiLayoutSource* source);
    static float IdealWidthOf(IUiLayoutSource* source);
    static float StretchWidthOf(IUiLayoutSource* source);
    static float LeastHeightOf(IUiLayoutSource* source);
    static float IdealHeightOf(IUiLayoutSource* source);
    static float StretchHeightOf(IUiLayoutSource* source);
};
}
