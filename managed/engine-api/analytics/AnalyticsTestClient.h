#pragma once
// For the analytics tests: the analytics module's own client made afresh, with analytics switched
// on and preferences of the test's own; it keeps every event it accepts pending. The facade's
// handler is dropped on both sides, so each test makes its own.
#include <string>
#include <vector>

#include "Modules/VorelAnalytics/VorelAnalytics.h"
#include "Modules/VorelConnect/VorelConnectSettings.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Player/ScopedPreferencesSandbox.h"
#include "managed/engine-api/analytics/Analytics.h"
#include "managed/engine-api/analytics/VorelAnalyticsHandler.h"

class ScopedAnalyticsClient
{
public:
    ScopedAnalyticsClient()
    {
        m_Settings.Get().analyticsSettings.m_Enabled = true;
        m_ModuleClientWasUp = VorelEngine::Analytics::GetVorelAnalytics() != nullptr;
        VorelEngine::Analytics::DestroyVorelAnalytics();
        VorelEngine::Analytics::CreateVorelAnalytics();
        DropFacadeHandler();
    }
    ~ScopedAnalyticsClient()
    {
        DropFacadeHandler();
        VorelEngine::Analytics::DestroyVorelAnalytics();
        if (m_ModuleClientWasUp)
            VorelEngine::Analytics::CreateVorelAnalytics();
    }
    ScopedAnalyticsClient(const ScopedAnalyticsClient&) = delete;
    ScopedAnalyticsClient& operator=(const ScopedAnalyticsClient&) = delete;

    static void DropFacadeHandler()
    {
        using VorelEngine::Analytics::Analytics;
        if (Analytics::s_VorelAnalyticsHandler != nullptr)
            Analytics::s_VorelAnalyticsHandler->Dispose();
        Analytics::s_VorelAnalyticsHandler = nullptr;
    }

    // The texts of the events the client accepted, oldest first.
    static std::vector<std::string> Pending()
    {
        std::vector<std::string> texts;
        for (const core::string& text : VorelEngine::Analytics::GetVorelAnalytics()->CopyPendingTexts())
            texts.push_back(text.c_str());
        return texts;
    }

    VorelConnectSettings& Settings() { return m_Settings.Get(); }

private:
    ScopedPreferencesSandbox m_Sandbox;
    ScopedManager<VorelConnectSettings, kVorelConnectSettingsSlot> m_Settings;
    bool m_ModuleClientWasUp = false;
};
