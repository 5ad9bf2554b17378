#pragma once

// The internal calls of the managed analytics API: VorelAnalyticsHandler, CustomEventData,
// AnalyticsSessionInfo, RemoteConfigSettings and PerformanceReporting.
void RegisterVorelAnalyticsBindings();
