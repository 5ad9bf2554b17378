#include "Modules/GameCenter/GameCenterAchievements.h"

#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "Modules/GameCenter/GameCenterCallbacks.h"
#include "Modules/GameCenter/GameCenterViews.h"
#include "Modules/GameCenter/GameKitClasses.h"
#include "Modules/GameCenter/GcLocalUser.h"
#include "Platform/iOS/Foundation/Foundation.h"
#include "Platform/iOS/Games/GameKit.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace
{
// The record "SetAchievementDescription" receives by value.
struct GcAchievementDescriptionData
{
    ScriptingStringPtr identifier;
    ScriptingStringPtr title;
    ScriptingObjectPtr image;  // null here; the image follows through its own call
    ScriptingStringPtr achievedDescription;
    ScriptingStringPtr unachievedDescription;
    int32_t hidden;
    int32_t points;
};
static_assert(sizeof(GcAchievementDescriptionData) == 48, "the managed record is 48 bytes");

// One element of the array "AchievementCallbackWrapper" receives.
struct GcAchievementData
{
    ScriptingStringPtr identifier;
    double percentCompleted;
    int32_t completed;
    int32_t hidden;
    int32_t lastReported;  // seconds since 1970
};
static_assert(sizeof(GcAchievementData) == 32, "the managed record is 32 bytes");

using AchievementCache = std::map<std::string, std::shared_ptr<GKAchievement>>;

// The player's achievements by identifier: absent until a load or a progress report builds it.
// Completions reach it from the framework's thread, internal calls from the main thread.
struct AchievementState
{
    std::mutex mutex;
    std::shared_ptr<AchievementCache> cache;
};

AchievementState& Achievements()
{
    static AchievementState state;
    return state;
}

std::atomic<bool> s_ShowCompletionBanner { false };

// One description load's image requests: each load counts its own, so overlapping loads trigger
// after their own images.
struct DescriptionImageLoads
{
    std::atomic<int32_t> finished { 0 };
    int32_t total = 0;
    std::shared_ptr<ScriptingGCHandle> callback;
};

using ProgressResult = std::function<void(int32_t success)>;

bool GameKitLoaded()
{
    return GetGKLocalPlayer() != nullptr;
}

std::shared_ptr<AchievementCache> BuildCache(const GKAchievementList& achievements)
{
    auto cache = std::make_shared<AchievementCache>();
    for (const std::shared_ptr<GKAchievement>& achievement : achievements)
        (*cache)[achievement->identifier] = achievement;
    return cache;
}

void QueueDescriptionTrigger(const std::shared_ptr<ScriptingGCHandle>& callback)
{
    QueueHeldGameCenterCallback("TriggerAchievementDescriptionCallback", callback, ScriptingArguments {});
}

void LoadDescriptionImage(const std::shared_ptr<GKAchievementDescription>& description, int32_t index, const std::shared_ptr<DescriptionImageLoads>& loads)
{
    GKLoadAchievementImage(description, [index, loads](std::shared_ptr<GKPhoto> image, const GKError* error) {
        if (error == nullptr)
        {
            ScopedThreadAttach attach(GetGameCenterDomain());
            ScriptingArguments arguments;
            arguments.AddObject(TextureFromUIImage(image));
            arguments.AddInt(index);
            InvokeGameCenterCallback("SetAchievementDescriptionImage", arguments);
        }
        if (loads->finished.fetch_add(1) + 1 == loads->total)
            QueueDescriptionTrigger(loads->callback);
    });
}

void FillDescriptions(const GKAchievementDescriptionList& descriptions, const std::shared_ptr<ScriptingGCHandle>& callback)
{
    const int32_t count = static_cast<int32_t>(descriptions.size());
    auto loads = std::make_shared<DescriptionImageLoads>();
    loads->total = count;
    loads->callback = callback;
    {
        ScopedThreadAttach attach(GetGameCenterDomain());
        ScriptingArguments clear;
        clear.AddInt(count);
        InvokeGameCenterCallback("ClearAchievementDescriptions", clear);
        for (int32_t index = 0; index < count; ++index)
        {
            const GKAchievementDescription& description = *descriptions[index];
            GcAchievementDescriptionData record {};
            record.identifier = GameCenterTextOrNull(description.identifier);
            record.title = GameCenterTextOrNull(description.title);
            record.achievedDescription = GameCenterTextOrNull(description.achievedDescription);
            record.unachievedDescription = GameCenterTextOrNull(description.unachievedDescription);
            record.hidden = description.hidden ? 1 : 0;
            record.points = description.maximumPoints;
            ScriptingArguments arguments;
            arguments.AddStruct(&record);
            arguments.AddInt(index);
            InvokeGameCenterCallback("SetAchievementDescription", arguments);
        }
    }
    if (count == 0)
        QueueDescriptionTrigger(callback);
    for (int32_t index = 0; index < count; ++index)
        LoadDescriptionImage(descriptions[index], index, loads);
}

ScriptingArrayPtr AchievementArray(const GKAchievementList& achievements)
{
    const int32_t count = static_cast<int32_t>(achievements.size());
    ScriptingArrayPtr array = CreateGameCenterRecordArray("GcAchievementData", sizeof(GcAchievementData), count);
    if (array == nullptr)
        return nullptr;
    for (int32_t index = 0; index < count; ++index)
    {
        const GKAchievement& achievement = *achievements[index];
        GcAchievementData& element = *static_cast<GcAchievementData*>(GetScriptingArrayElementAddress(array, index, sizeof(GcAchievementData)));
        element.identifier = GameCenterTextOrNull(achievement.identifier);
        element.percentCompleted = achievement.percentComplete;
        element.completed = achievement.IsCompleted() ? 1 : 0;
        element.hidden = achievement.hidden ? 1 : 0;
        element.lastReported = static_cast<int32_t>(std::trunc(achievement.lastReportedDate));
    }
    return array;
}

// Raises the cached progress and sends it; progress that would not rise is not sent and fails.
void ReportProgressWithCache(const std::string& identifier, double progress, const ProgressResult& result)
{
    std::shared_ptr<GKAchievement> achievement;
    {
        AchievementState& state = Achievements();
        std::lock_guard<std::mutex> lock(state.mutex);
        if (state.cache == nullptr)
            state.cache = std::make_shared<AchievementCache>();
        auto found = state.cache->find(identifier);
        if (found != state.cache->end())
        {
            achievement = found->second;
            if (achievement->percentComplete >= 100.0 || progress <= achievement->percentComplete)
                achievement = nullptr;
        }
        else
        {
            achievement = std::make_shared<GKAchievement>();
            achievement->identifier = identifier;
            (*state.cache)[identifier] = achievement;
        }
        if (achievement != nullptr)
        {
            achievement->showsCompletionBanner = s_ShowCompletionBanner;
            achievement->percentComplete = progress;
        }
    }
    if (achievement == nullptr)
    {
        result(0);
        return;
    }
    GKReportAchievements({ achievement }, [result](const GKError* error) { result(error == nullptr ? 1 : 0); });
}
}

namespace GameCenterAchievementBindings
{
void InternalLoadAchievementDescriptions(ScriptingObjectPtr callback)
{
    if (!GameKitLoaded())
        return;
    std::shared_ptr<ScriptingGCHandle> handle = HoldGameCenterCallback(callback);
    GKLoadAchievementDescriptions([handle](const GKAchievementDescriptionList& descriptions, const GKError* error) {
        if (error != nullptr)
        {
            NSLog("Failed to load achievement descriptions %s\n", error->localizedDescription.c_str());
            ScriptingArguments clear;
            clear.AddInt(0);
            QueueGameCenterCallback("ClearAchievementDescriptions", ScriptingGCHandle {}, clear);
            QueueDescriptionTrigger(handle);
            return;
        }
        FillDescriptions(descriptions, handle);
    });
}

void InternalLoadAchievements(ScriptingObjectPtr callback)
{
    if (!GameKitLoaded())
        return;
    std::shared_ptr<ScriptingGCHandle> handle = HoldGameCenterCallback(callback);
    GKLoadAchievements([handle](const GKAchievementList& achievements, const GKError* error) {
        ScopedThreadAttach attach(GetGameCenterDomain());
        GKAchievementList loaded;
        if (error != nullptr)
            NSLog("Failed to load achievements %s\n", error->localizedDescription.c_str());
        else
        {
            loaded = achievements;
            for (size_t index = 0; index < loaded.size(); ++index)
                NSLog("Nr %d: %s - %d - %.0f\n", static_cast<int>(index), loaded[index]->identifier.c_str(), loaded[index]->IsCompleted() ? 1 : 0, loaded[index]->lastReportedDate);
            std::shared_ptr<AchievementCache> cache = BuildCache(loaded);
            AchievementState& state = Achievements();
            std::lock_guard<std::mutex> lock(state.mutex);
            state.cache = cache;
        }
        ScriptingArguments arguments;
        arguments.AddObject(GetScriptingGCHandleTarget(*handle));
        arguments.AddArray(AchievementArray(loaded));
        InvokeGameCenterCallback("AchievementCallbackWrapper", arguments);
    });
}

void InternalReportProgress(ScriptingStringPtr identifier, double progress, ScriptingObjectPtr callback)
{
    if (!GameKitLoaded())
        return;
    std::shared_ptr<ScriptingGCHandle> handle = HoldGameCenterCallback(callback);
    ProgressResult result = [handle](int32_t success) {
        ScriptingArguments arguments;
        arguments.AddInt(success);
        QueueHeldGameCenterCallback("ProgressCallbackWrapper", handle, arguments);
    };
    const std::string id = ScriptingStringToUTF8(identifier).c_str();
    bool cached = false;
    {
        AchievementState& state = Achievements();
        std::lock_guard<std::mutex> lock(state.mutex);
        cached = state.cache != nullptr;
    }
    if (cached)
    {
        ReportProgressWithCache(id, progress, result);
        return;
    }
    GKLoadAchievements([id, progress, result](const GKAchievementList& achievements, const GKError* error) {
        if (error != nullptr)
        {
            result(0);
            return;
        }
        {
            AchievementState& state = Achievements();
            std::lock_guard<std::mutex> lock(state.mutex);
            if (state.cache == nullptr)
                state.cache = BuildCache(achievements);
        }
        ReportProgressWithCache(id, progress, result);
    });
}

void ResetAllAchievements()
{
    if (!GameKitLoaded())
        return;
    GKResetAchievements([](const GKError* error) {
        ScriptingArguments arguments;
        arguments.AddInt(error == nullptr ? 1 : 0);
        QueueGameCenterCallback("TriggerResetAchievementCallback", ScriptingGCHandle {}, arguments);
    });
}

void ShowDefaultAchievementBanner(bool show)
{
    s_ShowCompletionBanner = show;
}

void Internal_ShowAchievementsUI()
{
    ShowGameCenterView(kGameCenterAchievementsView, nullptr, 0);
}
}

void RegisterGameCenterAchievementBindings()
{
    using namespace GameCenterAchievementBindings;
    struct Binding { const char* name; const void* function; };
    const Binding bindings[] = {
        { "VorelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::InternalLoadAchievementDescriptions", reinterpret_cast<const void*>(&InternalLoadAchievementDescriptions) },
        { "VorelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::InternalLoadAchievements", reinterpret_cast<const void*>(&InternalLoadAchievements) },
        { "VorelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::InternalReportProgress", reinterpret_cast<const void*>(&InternalReportProgress) },
        { "VorelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::ResetAllAchievements", reinterpret_cast<const void*>(&ResetAllAchievements) },
        { "VorelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::ShowDefaultAchievementBanner", reinterpret_cast<const void*>(&ShowDefaultAchievementBanner) },
        { "VorelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowAchievementsUI", reinterpret_cast<const void*>(&Internal_ShowAchievementsUI) },
    };
    for (const Binding& binding : bindings)
        RegisterInternalCall(binding.name, binding.function);
}

void ForgetGameCenterAchievementCache()
{
    AchievementState& state = Achievements();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.cache = nullptr;
    s_ShowCompletionBanner = false;
}
