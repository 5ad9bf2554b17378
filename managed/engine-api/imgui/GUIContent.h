#pragma once
// What a control shows: a text, an image and a tooltip. The engine reads the fields in place.
#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine
{
struct Texture;

struct GUIContent : OrvaneObject
{
    OrvaneString* m_Text;
    Texture* m_Image;
    OrvaneString* m_Tooltip;

    // Shared temporaries, valid until the next Temp call or the end of the pass.
    static GUIContent* s_Text;
    static GUIContent* s_ImageContent;
    static GUIContent* s_TextImage;
    static GUIContent* none;

    static GUIContent* New(OrvaneString* text);
    // Empty text and tooltip, no image.
    void ctor();
    void ctor(OrvaneString* text);
    // Stored unchanged: null strings stay null.
    void ctor(OrvaneString* text, Texture* image, OrvaneString* tooltip);
    // NullReferenceException for a null source.
    void ctor(GUIContent* source);
    static void cctor();
    // The static constructor's work, for callers that reach the statics from native code.
    static void EnsureStatics();
    static GUIContent* get_none() { EnsureStatics(); return none; }

    OrvaneString* get_text() { return m_Text; }
    void set_text(OrvaneString* value) { m_Text = value; }
    Texture* get_image() { return m_Image; }
    void set_image(Texture* value) { m_Image = value; }
    OrvaneString* get_tooltip() { return m_Tooltip; }
    void set_tooltip(OrvaneString* value) { m_Tooltip = value; }

    // The shared text content holding the text.
    static GUIContent* Temp(OrvaneString* text);
    // Forgets what the shared temporaries hold; run at the end of every pass.
    static void ClearStaticCache();
};
}
