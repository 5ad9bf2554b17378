/*
 * Holds one progress record as plain fields: the id and percentage can be changed through setters,
 * while the flags and the date have getters and are filled by the constructors.
 */
#pragma once
// A player's progress on one achievement.
#include "Platform/ManagedRuntime/ClassLibrary/Time/DateTime.h"

namespace VorelEngine::SocialPlatforms
{
struct SocialAchievement : OrvaneObject
{
    bool m_Completed;
    bool m_Hidden;
    System::DateTime m_LastReportedDate;
    OrvaneString* id;
    // Stored as given, with no clamping. Setting 100 here does not make get_completed() true.
    double percentCompleted;

    void ctor(OrvaneString* identifier, double percent, bool completed, bool hidden, System::DateTime lastReportedDate);
    // Not completed, not hidden, reported at the minimum date.
    void ctor(OrvaneString* identifier, double percent);
    // Uses the default achievement id and 0 percent.
    void ctor();
    OrvaneString* ToString();

    OrvaneString* get_id() { return id; }
    void set_id(OrvaneString* value) { id = value; }
    double get_percentCompleted() { return percentCompleted; }
    void set_percentCompleted(double value) { percentCompleted = value; }
    bool get_completed() { return m_Completed; }
    bool get_hidden() { return m_Hidden; }
    System::DateTime get_lastReportedDate() { return m_LastReportedDate; }
};
}
