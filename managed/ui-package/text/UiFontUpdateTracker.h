#pragma once
// Tells text components when the glyph texture of their dynamic font was rebuilt. Listens to the
// engine font's texture-rebuilt notification exactly while at least one text is tracked. Main
// thread only.
#include "Platform/ManagedRuntime/ClassLibrary/Action.h"
#include "Platform/ManagedRuntime/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ManagedRuntime/ClassLibrary/Collections/HashSet.h"

namespace VorelEngine
{
struct Font;
}

namespace VorelEngine::UI
{
struct Text;

struct UiFontUpdateTracker : OrvaneObject
{
    using TextSet = System::Collections::Generic::HashSet<Text*>;
    using TextsByFont = System::Collections::Generic::Dictionary<Font*, TextSet*>;

    static TextsByFont* s_TrackedTexts;                       // made by the static constructor; sets are never empty
    static System::Action1<Font*>* s_RebuildHandler;          // subscribes; made on first need
    static System::Action1<Font*>* s_RebuildHandlerRemoval;   // unsubscribes; made on first need

    static void cctor();
    // Null texts and texts without a font are ignored; a text is held once.
    static void FollowText(Text* text);
    static void UnfollowText(Text* text);
    // The notification's handler: each text of the font hears of it; an exception from one ends
    // the walk and passes on.
    static void RebuildTextsOf(Font* font);
};
}
