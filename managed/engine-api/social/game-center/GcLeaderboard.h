#pragma once
// Keeps one engine leaderboard query alive for a script leaderboard and fills that leaderboard
// while the query completes (the engine calls the setters by name).
#include <cstdint>

#include "Platform/ManagedRuntime/OrvaneObject.h"
#include "managed/engine-api/social/game-center/GcScoreData.h"

namespace VorelEngine::SocialPlatforms
{
struct SocialLeaderboard;
}

namespace VorelEngine::SocialPlatforms::GameCenter
{
struct GcLeaderboard : OrvaneObject
{
    void* m_InternalLeaderboard;            // the engine's query; zero when none
    SocialLeaderboard* m_GenericLeaderboard;  // the script's leaderboard it fills; may be null

    void ctor(SocialLeaderboard* board) { m_GenericLeaderboard = board; }
    bool Contains(SocialLeaderboard* board) { return m_GenericLeaderboard == board; }

    // Called by the engine as the query completes; each does nothing without a leaderboard.
    void SetScores(OrvaneArrayOf<GcScoreData>* scoreDatas);
    void SetLocalScore(GcScoreData scoreData);
    void SetMaxRange(uint32_t maxRange);
    void SetTitle(OrvaneString* title);

    // Starts the query; a null user-id list asks for everybody.
    void Internal_LoadScores(OrvaneString* category, int32_t from, int32_t count, OrvaneArrayOf<OrvaneString*>* userIDs, int32_t playerScope,
        int32_t timeScope, OrvaneObject* callback);
    bool Loading();
    // Ends the engine's query; safe to repeat.
    void Dispose();
    void Finalize() { Dispose(); }

    static void* GcLeaderboard_LoadScores(OrvaneObject* leaderboard, OrvaneString* category, int32_t from, int32_t count,
        OrvaneArrayOf<OrvaneString*>* userIDs, int32_t playerScope, int32_t timeScope, OrvaneObject* callback);
    static bool GcLeaderboard_Loading(void* leaderboard);
    static void GcLeaderboard_Dispose(void* leaderboard);
};
}
