/*
 * Lays out the record in which the engine hands over one description, with a method that converts
 * it for scripts.
 */
#pragma once
// An achievement description as the platform delivers it.
#include <cstdint>

#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace VorelEngine
{
struct Texture2D;
}

namespace VorelEngine::SocialPlatforms
{
struct SocialAchievementDescription;
}

namespace VorelEngine::SocialPlatforms::GameCenter
{
struct GcAchievementDescriptionData
{
    OrvaneString* m_Identifier;
    OrvaneString* m_Title;
    Texture2D* m_Image;  // may be null
    OrvaneString* m_AchievedDescription;
    OrvaneString* m_UnachievedDescription;
    int32_t m_Hidden;    // non-zero = hidden
    int32_t m_Points;

    SocialAchievementDescription* ToAchievementDescription();
};
// With 8-byte pointers, five pointers take 40 bytes and the two integers 8, leaving no padding.
static_assert(sizeof(GcAchievementDescriptionData) == 48, "the engine's 48-byte record");
}
