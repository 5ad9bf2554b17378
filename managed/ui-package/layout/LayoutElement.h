#pragma once
// Lets an author state sizes for a rectangle explicitly, or take the rectangle out of its parent
// group's layout. Every size starts unset (-1); the priority 1 outranks the groups (0) for each
// value that is set.
#include "managed/ui-package/core/UiBehaviourBase.h"

namespace VorelEngine::UI
{
struct LayoutElement : UiBehaviourBase
{
    bool m_SkipLayout;          // stored; the answer of IsLayoutIgnored
    float m_LeastWidth;         // stored; negative: no value
    float m_LeastHeight;        // stored
    float m_IdealWidth;         // stored
    float m_IdealHeight;        // stored
    float m_StretchWidth;       // stored
    float m_StretchHeight;      // stored
    int32_t m_SourcePriority;   // stored

    void ctor();

    // Setters mark the layout only on a change (exact comparison).
    bool get_IsLayoutIgnored() { return m_SkipLayout; }
    void set_IsLayoutIgnored(bool value);
    float get_LeastWidth() { return m_LeastWidth; }
    void set_LeastWidth(float value);
    float get_LeastHeight() { return m_LeastHeight; }
    void set_LeastHeight(float value);
    float get_IdealWidth() { return m_IdealWidth; }
    void set_IdealWidth(float value);
    float get_IdealHeight() { return m_IdealHeight; }
    void set_IdealHeight(float value);
    float get_StretchWidth() { return m_StretchWidth; }
    void set_StretchWidth(float value);
    float get_StretchHeight() { return m_StretchHeight; }
    void set_StretchHeight(float value);
    int32_t get_SourcePriority() { return m_SourcePriority; }
    void set_SourcePriority(int32_t value);

    // IUiLayoutSource: nothing to compute.
    void MeasureHorizontal() {}
    void MeasureVertical() {}

    // Marks the own rectangle for a layout rebuild while live.
    void MarkElementDirty();

    void OnEnable();
    void OnDisable();
    void OnBeforeTransformParentChanged() { MarkElementDirty(); }
    void OnTransformParentChanged() { MarkElementDirty(); }
    void OnDidApplyAnimationProperties() { MarkElementDirty(); }

private:
    template<class T>
    void Change(T& field, T value);
};
}
