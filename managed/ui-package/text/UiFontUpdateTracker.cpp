/*
 * Passes a font's texture rebuild on to the enabled texts that use it, through a dictionary from
 * each font to its set of texts. One handler on the static Font event serves all fonts: it is
 * added with the first font entry and removed with the last. This rests on the rule that no entry
 * keeps an empty set, so an empty dictionary means that nothing is subscribed.
 */
#include "managed/ui-package/text/UiFontUpdateTracker.h"

#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/text/Font.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/text/Text.h"

namespace VorelEngine::UI
{
// Created by the static constructor, so the methods call EnsureStatics before they touch it.
UiFontUpdateTracker::TextsByFont* UiFontUpdateTracker::s_TrackedTexts = nullptr;
// Both delegates are made on first use and then kept, so later subscriptions allocate no new ones.
System::Action1<Font*>* UiFontUpdateTracker::s_RebuildHandler = nullptr;
System::Action1<Font*>* UiFontUpdateTracker::s_RebuildHandlerRemoval = nullptr;

namespace
{
void EnsureStatics() { OrvaneEnsureClassInitialized(OrvaneClassOf<UiFontUpdateTracker>()); }

// The text's font, or null for a null text or a text without a live font.
Font* FontOf(Text* text)
{
    if (text == nullptr)
        return nullptr;
    Font* font = text->get_font();
    // The engine's equality also treats a destroyed font as null, which a plain pointer comparison
    // would miss.
    return Object::op_Equality(font, nullptr) ? nullptr : font;
}
}

void UiFontUpdateTracker::cctor()
{
    s_TrackedTexts = TextsByFont::New();
}

void UiFontUpdateTracker::FollowText(Text* text)
{
    Font* font = FontOf(text);
    if (font == nullptr)
        return;
    EnsureStatics();
    TextSet* texts = nullptr;
    if (!s_TrackedTexts->TryGetValue(font, &texts))
    {
        // This has to be asked before the new entry is added, as the count is at least 1
        // afterwards. A second font finds a count of 1 and does not subscribe again.
        if (s_TrackedTexts->get_Count() == 0)
        {
            if (s_RebuildHandler == nullptr)
                s_RebuildHandler = OrvaneNewDelegate<System::Action1<Font*>>(nullptr, &RebuildTextsOf);
            Font::add_textureRebuilt(s_RebuildHandler);
        }
        texts = TextSet::New();
        s_TrackedTexts->Add(font, texts);
    }
    // Adding to a set makes a repeated call for the same text harmless.
    texts->Add(text);
}

// The set is looked up by the font the text has now, so a text must be untracked before its font
// changes; afterwards it would stay in the old font's set.
void UiFontUpdateTracker::UnfollowText(Text* text)
{
    Font* font = FontOf(text);
    if (font == nullptr)
        return;
    EnsureStatics();
    TextSet* texts = nullptr;
    if (!s_TrackedTexts->TryGetValue(font, &texts))
        return;
    texts->Remove(text);
    if (texts->get_Count() != 0)
        return;
    // Dropping the emptied entry lets the count reach 0, which ends the subscription here and
    // makes FollowText subscribe again later.
    s_TrackedTexts->Remove(font);
    if (s_TrackedTexts->get_Count() != 0)
        return;
    // A different object from the handler that was added, but delegates compare by target and
    // method, so the removal still matches.
    if (s_RebuildHandlerRemoval == nullptr)
        s_RebuildHandlerRemoval = OrvaneNewDelegate<System::Action1<Font*>>(nullptr, &RebuildTextsOf);
    Font::remove_textureRebuilt(s_RebuildHandlerRemoval);
}

void UiFontUpdateTracker::RebuildTextsOf(Font* font)
{
    EnsureStatics();
    TextSet* texts = nullptr;
    if (font == nullptr || !s_TrackedTexts->TryGetValue(font, &texts))
        return;
    // The set is walked in place, so OnFontTextureRebuilt must not track or untrack texts of this
    // font.
    for (Text* text : *texts)
        text->OnFontTextureRebuilt();
}
}

using VorelEngine::UI::Text;
using VorelEngine::UI::UiFontUpdateTracker;

ORVANE_CLASS(UiFontUpdateTracker::TextSet, "System.Collections.Generic", "HashSet`1", "mscorlib.dll", System::Object)
{
    ORVANE_INFLATED_FROM(System::Collections::Generic::HashSet<OrvaneGenericParameter<0>>, Text*);
    System::Collections::Generic::DescribeHashSet<Text*>(builder);
}

ORVANE_CLASS(UiFontUpdateTracker::TextsByFont, "System.Collections.Generic", "Dictionary`2", "mscorlib.dll", System::Object)
{
    ORVANE_INFLATED_FROM(System::Collections::Generic::Dictionary<OrvaneGenericParameter<0>, OrvaneGenericParameter<1>>, VorelEngine::Font*,
        UiFontUpdateTracker::TextSet*);
    System::Collections::Generic::DescribeDictionary<VorelEngine::Font*, UiFontUpdateTracker::TextSet*>(builder);
}

ORVANE_CLASS(UiFontUpdateTracker, "VorelEngine.UI", "UiFontUpdateTracker", kUiModule, System::Object)
{
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_STATIC_FIELD(s_TrackedTexts, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_RebuildHandler, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_RebuildHandlerRemoval, kOrvaneFieldPrivate);
    // EnsureStatics relies on this registration to have the dictionary created.
    ORVANE_STATIC_CONSTRUCTOR(&UiFontUpdateTracker::cctor);
    ORVANE_METHOD("FollowText", &UiFontUpdateTracker::FollowText, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("UnfollowText", &UiFontUpdateTracker::UnfollowText, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("RebuildTextsOf", &UiFontUpdateTracker::RebuildTextsOf, kOrvaneStatic, kOrvaneNotVirtual);
}
