#pragma once
// How keyboard and controller moves leave a selectable: automatically along the allowed axes, or
// only to the four configured targets.
#include <cstdint>

namespace VorelEngine::UI
{
struct Selectable;

// Read as bits for automatic navigation: bit 0 allows left and right, bit 1 up and down.
enum UiNavMode : int32_t
{
    NavOff = 0,
    NavHorizontal = 1,
    NavVertical = 2,
    NavBoth = 3,
    NavExplicit = 4,    // only the configured targets
};

struct Navigation
{
    UiNavMode m_Mode;
    Selectable* m_SelectOnUp;       // each target may be null
    Selectable* m_SelectOnDown;
    Selectable* m_SelectOnLeft;
    Selectable* m_SelectOnRight;

    // Automatic in all four directions, no targets.
    static Navigation get_defaultNavigation() { return Navigation { NavBoth, nullptr, nullptr, nullptr, nullptr }; }

    UiNavMode get_mode() { return m_Mode; }
    void set_mode(UiNavMode value) { m_Mode = value; }
    Selectable* get_selectOnUp() { return m_SelectOnUp; }
    void set_selectOnUp(Selectable* value) { m_SelectOnUp = value; }
    Selectable* get_selectOnDown() { return m_SelectOnDown; }
    void set_selectOnDown(Selectable* value) { m_SelectOnDown = value; }
    Selectable* get_selectOnLeft() { return m_SelectOnLeft; }
    void set_selectOnLeft(Selectable* value) { m_SelectOnLeft = value; }
    Selectable* get_selectOnRight() { return m_SelectOnRight; }
    void set_selectOnRight(Selectable* value) { m_SelectOnRight = value; }

    // Same mode, and each target pair equal as engine objects (a destroyed one equals null).
    bool Equals(Navigation other) const;
};
}
