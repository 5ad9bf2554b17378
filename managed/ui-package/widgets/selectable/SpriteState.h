#pragma once
// The sprites a selectable shows on its image in the highlighted, pressed and disabled looks; the
// normal look shows the image's own sprite.
namespace VorelEngine
{
struct Sprite;
}

namespace VorelEngine::UI
{
struct SpriteState
{
    Sprite* m_HighlightedSprite;    // each may be null
    Sprite* m_PressedSprite;
    Sprite* m_DisabledSprite;

    Sprite* get_highlightedSprite() { return m_HighlightedSprite; }
    void set_highlightedSprite(Sprite* value) { m_HighlightedSprite = value; }
    Sprite* get_pressedSprite() { return m_PressedSprite; }
    void set_pressedSprite(Sprite* value) { m_PressedSprite = value; }
    Sprite* get_disabledSprite() { return m_DisabledSprite; }
    void set_disabledSprite(Sprite* value) { m_DisabledSprite = value; }

    // Each pair equal as engine objects (a destroyed sprite equals null).
    bool Equals(SpriteState other) const;
};
}
