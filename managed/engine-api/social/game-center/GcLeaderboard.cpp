/*
 * Links a script's leaderboard to the engine query that fills it. Internal_LoadScores starts the
 * query and keeps the returned handle, which Loading and Dispose later pass back to the engine.
 * Results travel the other way: the engine calls the setters, which convert its records and
 * forward them to the script's leaderboard. The static methods at the end are the only ones here
 * that cross into the engine.
 */
#include "managed/engine-api/social/game-center/GcLeaderboard.h"

#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/social/SocialLeaderboard.h"
#include "managed/engine-api/social/SocialScore.h"
#include "managed/engine-api/social/SocialTexts.h"

namespace
{
// One pointer for each engine function, null at first and handed to OrvaneInternalCall together
// with the function's managed signature. The C++ parameter types here must agree with that
// signature text.
void* (*s_LoadScores)(OrvaneObject*, OrvaneString*, int32_t, int32_t, OrvaneArrayOf<OrvaneString*>*, int32_t, int32_t, OrvaneObject*) = nullptr;
bool (*s_Loading)(void*) = nullptr;
void (*s_Dispose)(void*) = nullptr;
}

namespace VorelEngine::SocialPlatforms::GameCenter
{
// Converts the records in their given order and hands over the complete array in one call. A null
// input counts as zero records, so the leaderboard then receives an empty array and not null.
void GcLeaderboard::SetScores(OrvaneArrayOf<GcScoreData>* scoreDatas)
{
    // Leaves before any score object is created, as there would be nobody to receive it.
    if (m_GenericLeaderboard == nullptr)
        return;
    const int32_t count = scoreDatas != nullptr ? scoreDatas->Length() : 0;
    OrvaneArrayOf<SocialScore*>* scores = OrvaneNewArrayOf<SocialScore*>(count);
    for (int32_t index = 0; index < count; ++index)
        scores->Elements()[index] = scoreDatas->Elements()[index].ToScore();
    m_GenericLeaderboard->SetScores(scores);
}

void GcLeaderboard::SetLocalScore(GcScoreData scoreData)
{
    if (m_GenericLeaderboard != nullptr)
        m_GenericLeaderboard->SetLocalUserScore(scoreData.ToScore());
}

void GcLeaderboard::SetMaxRange(uint32_t maxRange)
{
    if (m_GenericLeaderboard != nullptr)
        m_GenericLeaderboard->SetMaxRange(maxRange);
}

void GcLeaderboard::SetTitle(OrvaneString* title)
{
    if (m_GenericLeaderboard != nullptr)
        m_GenericLeaderboard->SetTitle(title);
}

// Passes this object along so that the engine knows whose setters to call. The range is a start
// and a count. m_InternalLeaderboard is assigned only once the engine call returns, so until then
// it keeps its earlier value.
void GcLeaderboard::Internal_LoadScores(OrvaneString* category, int32_t from, int32_t count, OrvaneArrayOf<OrvaneString*>* userIDs,
    int32_t playerScope, int32_t timeScope, OrvaneObject* callback)
{
    m_InternalLeaderboard = GcLeaderboard_LoadScores(this, category, from, count, userIDs, playerScope, timeScope, callback);
}

// The handle is passed on unchecked, so after Dispose the engine is asked about a null query.
bool GcLeaderboard::Loading() { return GcLeaderboard_Loading(m_InternalLeaderboard); }

void GcLeaderboard::Dispose()
{
    GcLeaderboard_Dispose(m_InternalLeaderboard);
    // Forgetting the handle keeps a second Dispose, such as the one from Finalize after an
    // explicit call, from passing an ended query to the engine again.
    m_InternalLeaderboard = nullptr;
}

void* GcLeaderboard::GcLeaderboard_LoadScores(OrvaneObject* leaderboard, OrvaneString* category, int32_t from, int32_t count,
    OrvaneArrayOf<OrvaneString*>* userIDs, int32_t playerScope, int32_t timeScope, OrvaneObject* callback)
{
    // The quoted signature lists the parameters in the order of the call; both the leaderboard and
    // the callback appear in it as System.Object. A changed parameter must be changed in the text,
    // the pointer type and the call alike.
    return OrvaneInternalCall(s_LoadScores,
        "VorelEngine.SocialPlatforms.GameCenter.GcLeaderboard::GcLeaderboard_LoadScores(System.Object,System.String,System.Int32,System.Int32,"
        "System.String[],System.Int32,System.Int32,System.Object)")(leaderboard, category, from, count, userIDs, playerScope, timeScope, callback);
}

bool GcLeaderboard::GcLeaderboard_Loading(void* leaderboard)
{
    return OrvaneInternalCall(s_Loading, "VorelEngine.SocialPlatforms.GameCenter.GcLeaderboard::GcLeaderboard_Loading(System.IntPtr)")(leaderboard);
}

void GcLeaderboard::GcLeaderboard_Dispose(void* leaderboard)
{
    OrvaneInternalCall(s_Dispose, "VorelEngine.SocialPlatforms.GameCenter.GcLeaderboard::GcLeaderboard_Dispose(System.IntPtr)")(leaderboard);
}
}

ORVANE_CLASS(VorelEngine::SocialPlatforms::GameCenter::GcLeaderboard, "VorelEngine.SocialPlatforms.GameCenter", "GcLeaderboard",
    kGameCenterModule, System::Object)
{
    using VorelEngine::SocialPlatforms::GameCenter::GcLeaderboard;
    ORVANE_FIELD(m_InternalLeaderboard, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_GenericLeaderboard, kOrvaneFieldPrivate);
    ORVANE_METHOD(".ctor", &GcLeaderboard::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Contains", &GcLeaderboard::Contains, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetScores", &GcLeaderboard::SetScores, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetLocalScore", &GcLeaderboard::SetLocalScore, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetMaxRange", &GcLeaderboard::SetMaxRange, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetTitle", &GcLeaderboard::SetTitle, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Internal_LoadScores", &GcLeaderboard::Internal_LoadScores, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Loading", &GcLeaderboard::Loading, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Dispose", &GcLeaderboard::Dispose, kOrvaneInstance, kOrvaneNotVirtual);
    // Registered in the finalizer slot, unlike the methods around it, so that collecting an
    // undisposed object also ends its query.
    ORVANE_METHOD("Finalize", &GcLeaderboard::Finalize, kOrvaneInstance, OrvaneObject::kSlotFinalize);
    ORVANE_METHOD("GcLeaderboard_LoadScores", &GcLeaderboard::GcLeaderboard_LoadScores, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("GcLeaderboard_Loading", &GcLeaderboard::GcLeaderboard_Loading, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("GcLeaderboard_Dispose", &GcLeaderboard::GcLeaderboard_Dispose, kOrvaneStatic, kOrvaneNotVirtual);
}
