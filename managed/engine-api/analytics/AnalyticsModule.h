#pragma once
// The assembly images of the analytics classes: the module's own, the event tracker components,
// the logged event sender's and the data-privacy client's.

constexpr const char* kVorelAnalyticsModule = "VorelEngine.VorelAnalyticsModule.dll";
constexpr const char* kAnalyticsTrackerModule = "VorelEngine.Analytics";
constexpr const char* kEventSenderModule = "VorelEngine.Analytics.EventSender";
constexpr const char* kDataPrivacyModule = "VorelEngine.Analytics.DataPrivacy";
