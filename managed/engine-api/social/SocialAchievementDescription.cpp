/*
 * Fills in achievement descriptions, turns them into text and registers the class with the managed
 * runtime. The constructor takes all values at once and there is no parameterless one, so a
 * description has no defaults of its own. In the registered table the accessors are getters, which
 * leaves the record read-only by that route.
 */
#include "managed/engine-api/social/SocialAchievementDescription.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/social/SocialTextForm.h"
#include "managed/engine-api/social/SocialTexts.h"
#include "managed/engine-api/textures/Texture2D.h"

namespace VorelEngine::SocialPlatforms
{
// Stores the arguments unchecked. The strings and the image are kept as references, not copied,
// and a null image stays null until SetImage replaces it.
void SocialAchievementDescription::ctor(OrvaneString* identifier, OrvaneString* title, Texture2D* image, OrvaneString* achievedDescription,
    OrvaneString* unachievedDescription, bool hidden, int32_t points)
{
    id = identifier;
    m_Title = title;
    m_Image = image;
    m_AchievedDescription = achievedDescription;
    m_UnachievedDescription = unachievedDescription;
    m_Hidden = hidden;
    m_Points = points;
}

OrvaneString* SocialAchievementDescription::ToString()
{
    // The order is id, title, achieved text, unachieved text, points, hidden, which differs from
    // the constructor, where hidden comes before points. The image is left out. Points and hidden
    // are boxed since the join takes objects.
    return JoinParts({ id, TextPart(SocialTexts::kSeparator), m_Title, TextPart(SocialTexts::kSeparator), m_AchievedDescription,
        TextPart(SocialTexts::kSeparator), m_UnachievedDescription, TextPart(SocialTexts::kSeparator), BoxedPart(m_Points),
        TextPart(SocialTexts::kSeparator), BoxedPart(m_Hidden) });
}
}

// Names the class, its module and its base for the runtime. SetImage is not listed, so it is
// reached from C++ and not through this table.
ORVANE_CLASS(VorelEngine::SocialPlatforms::SocialAchievementDescription, "VorelEngine.SocialPlatforms", "SocialAchievementDescription",
    kGameCenterModule, System::Object)
{
    using VorelEngine::SocialPlatforms::SocialAchievementDescription;
    ORVANE_FIELD(m_Title, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Image, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_AchievedDescription, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_UnachievedDescription, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Hidden, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Points, kOrvaneFieldPrivate);
    ORVANE_FIELD(id, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &SocialAchievementDescription::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    // Takes the slot of the object class's ToString, so a virtual call on a plain object reference
    // ends up here.
    ORVANE_METHOD("ToString", &SocialAchievementDescription::ToString, kOrvaneInstance, OrvaneObject::kSlotToString);
    ORVANE_METHOD("get_id", &SocialAchievementDescription::get_id, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_title", &SocialAchievementDescription::get_title, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_image", &SocialAchievementDescription::get_image, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_achievedDescription", &SocialAchievementDescription::get_achievedDescription, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_unachievedDescription", &SocialAchievementDescription::get_unachievedDescription, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_hidden", &SocialAchievementDescription::get_hidden, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_points", &SocialAchievementDescription::get_points, kOrvaneInstance, kOrvaneNotVirtual);
}
