/*
 * Builds achievement progress records, gives them a text form and registers the class with the
 * managed runtime. The shorter constructors pass their defaults on to the five-argument one, which
 * is the one place that sets the fields. The registration then exposes the fields, the accessors
 * and the parameterless constructor by name.
 */
#include "managed/engine-api/social/SocialAchievement.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/social/SocialTextForm.h"
#include "managed/engine-api/social/SocialTexts.h"

namespace VorelEngine::SocialPlatforms
{
void SocialAchievement::ctor(OrvaneString* identifier, double percent, bool completed, bool hidden, System::DateTime lastReportedDate)
{
    id = identifier;
    percentCompleted = percent;
    m_Completed = completed;
    m_Hidden = hidden;
    m_LastReportedDate = lastReportedDate;
}

// For a record that has just an id and a percentage: ("first", 50.0) is stored as 50 percent, not
// completed and not hidden, since the flags are not worked out from the percentage.
void SocialAchievement::ctor(OrvaneString* identifier, double percent)
{
    System::DateTime minimum;
    // Tick 0 marks a date that was never reported; it lies well before the Unix epoch.
    minimum.ctorTicks(0);
    ctor(identifier, percent, false, false, minimum);
}

void SocialAchievement::ctor() { ctor(OrvaneNewString(SocialTexts::kDefaultAchievementId), 0.0); }

OrvaneString* SocialAchievement::ToString()
{
    // Numbers, flags and the date are boxed because the join takes objects; id is already one and
    // goes in as it is.
    return JoinParts({ id, TextPart(SocialTexts::kSeparator), BoxedPart(percentCompleted), TextPart(SocialTexts::kSeparator),
        BoxedPart(m_Completed), TextPart(SocialTexts::kSeparator), BoxedPart(m_Hidden), TextPart(SocialTexts::kSeparator),
        BoxedPart(m_LastReportedDate) });
}
}

ORVANE_CLASS(VorelEngine::SocialPlatforms::SocialAchievement, "VorelEngine.SocialPlatforms", "SocialAchievement", kGameCenterModule, System::Object)
{
    using VorelEngine::SocialPlatforms::SocialAchievement;
    ORVANE_FIELD(m_Completed, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Hidden, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_LastReportedDate, kOrvaneFieldPrivate);
    ORVANE_FIELD(id, kOrvaneFieldPrivate);
    ORVANE_FIELD(percentCompleted, kOrvaneFieldPrivate);
    // The cast picks one of three ctor overloads; without it the address would be ambiguous. The
    // overloads with arguments are not in this table.
    ORVANE_METHOD(".ctor", static_cast<void (SocialAchievement::*)()>(&SocialAchievement::ctor), kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ToString", &SocialAchievement::ToString, kOrvaneInstance, OrvaneObject::kSlotToString);
    ORVANE_METHOD("get_id", &SocialAchievement::get_id, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_id", &SocialAchievement::set_id, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_percentCompleted", &SocialAchievement::get_percentCompleted, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_percentCompleted", &SocialAchievement::set_percentCompleted, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_completed", &SocialAchievement::get_completed, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_hidden", &SocialAchievement::get_hidden, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_lastReportedDate", &SocialAchievement::get_lastReportedDate, kOrvaneInstance, kOrvaneNotVirtual);
}
