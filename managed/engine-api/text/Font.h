#pragma once
// A font asset: what the engine answers about it, and the notification that its glyph texture was
// rebuilt, so that text drawn with it can be laid out again.
#include <cstdint>

#include "Platform/ManagedRuntime/ClassLibrary/Action.h"
#include "managed/engine-api/EngineObjects.h"

namespace VorelEngine
{
struct Material;

struct Font : Object
{
    // Told after this font's own texture rebuilds, after the static listeners.
    struct RebuildCallback : System::MulticastDelegate
    {
        void Invoke();
    };

    RebuildCallback* m_RebuildCallback;  // may be null

    static System::Action1<Font*>* textureRebuilt;  // subscribers, earliest first; may be null
    // Lock-free: concurrent subscriptions never lose each other.
    static void add_textureRebuilt(System::Action1<Font*>* value);
    static void remove_textureRebuilt(System::Action1<Font*>* value);
    // Called by the engine when it has rebuilt the font's glyph texture; the static listeners hear
    // of it even for a null font, which then raises NullReferenceException.
    static void InvokeTextureRebuilt_Internal(Font* font);

    // Each raises NullReferenceException for a destroyed font.
    Material* get_material();
    bool get_dynamic();
    int32_t get_fontSize();
    bool HasCharacter(char16_t character);
};
}
