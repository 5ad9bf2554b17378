#pragma once
// A leaderboard a script asks scores of: which part, for which users and times, and what came back.
#include <cstdint>

#include "Platform/ManagedRuntime/OrvaneObject.h"
#include "managed/engine-api/social/SocialRange.h"

namespace VorelEngine::SocialPlatforms
{
struct SocialScore;

struct SocialLeaderboard : OrvaneObject
{
    bool m_Loading;
    SocialScore* m_LocalUserScore;
    uint32_t m_MaxRange;
    OrvaneArrayOf<SocialScore*>* m_Scores;  // never null
    OrvaneString* m_Title;
    OrvaneArrayOf<OrvaneString*>* m_UserIDs;  // never null; empty asks for everybody
    OrvaneString* id;
    int32_t userScope;
    SocialRange range;
    int32_t timeScope;

    // The default id and title, range (1, 10), user scope 0, time scope 2, nothing loaded.
    void ctor();
    OrvaneString* ToString();

    OrvaneString* get_id() { return id; }
    void set_id(OrvaneString* value) { id = value; }
    int32_t get_userScope() { return userScope; }
    void set_userScope(int32_t value) { userScope = value; }
    SocialRange get_range() { return range; }
    void set_range(SocialRange value) { range = value; }
    int32_t get_timeScope() { return timeScope; }
    void set_timeScope(int32_t value) { timeScope = value; }
    bool get_loading() { return m_Loading; }
    SocialScore* get_localUserScore() { return m_LocalUserScore; }
    uint32_t get_maxRange() { return m_MaxRange; }
    OrvaneArrayOf<SocialScore*>* get_scores() { return m_Scores; }
    OrvaneString* get_title() { return m_Title; }
    OrvaneArrayOf<OrvaneString*>* GetUserFilter() { return m_UserIDs; }
    void SetUserFilter(OrvaneArrayOf<OrvaneString*>* userIds) { m_UserIDs = userIds; }
    void SetLocalUserScore(SocialScore* score) { m_LocalUserScore = score; }
    void SetMaxRange(uint32_t maxRange) { m_MaxRange = maxRange; }
    void SetScores(OrvaneArrayOf<SocialScore*>* scores) { m_Scores = scores; }
    void SetTitle(OrvaneString* title) { m_Title = title; }
};
}
