/*
 * Describes an achievement apart from any player's progress on it. The values come in through the
 * constructor and are read through getters; the image alone has a setter, so it can be attached
 * after the rest of the description exists.
 */
#pragma once
// What an achievement is: its texts, image, points and whether it is hidden.
#include <cstdint>

#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine
{
// A forward declaration is enough, as the header handles the texture by pointer alone.
struct Texture2D;
}

namespace VorelEngine::SocialPlatforms
{
struct SocialAchievementDescription : OrvaneObject
{
    OrvaneString* m_Title;
    Texture2D* m_Image;  // may be null
    OrvaneString* m_AchievedDescription;
    OrvaneString* m_UnachievedDescription;
    bool m_Hidden;
    int32_t m_Points;
    OrvaneString* id;

    void ctor(OrvaneString* identifier, OrvaneString* title, Texture2D* image, OrvaneString* achievedDescription,
        OrvaneString* unachievedDescription, bool hidden, int32_t points);
    OrvaneString* ToString();

    OrvaneString* get_id() { return id; }
    OrvaneString* get_title() { return m_Title; }
    Texture2D* get_image() { return m_Image; }
    OrvaneString* get_achievedDescription() { return m_AchievedDescription; }
    OrvaneString* get_unachievedDescription() { return m_UnachievedDescription; }
    bool get_hidden() { return m_Hidden; }
    int32_t get_points() { return m_Points; }
    // Replaces the reference; the former image is neither changed nor released here.
    void SetImage(Texture2D* image) { m_Image = image; }
};
}
