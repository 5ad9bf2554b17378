/*
 * Gathers the texts for a crash report in one record shared by the whole process. Analytics
 * identifiers arrive through callbacks, while the exception's texts are stored by a direct call,
 * so either part may be filled without the other. A static registration object ties the callbacks
 * to start-up and clean-up.
 */
#include "PlatformDependent/iPhonePlayer/CrashReportTexts.h"

#include "Modules/VorelAnalytics/VorelAnalytics.h"
#include "Modules/VorelAnalytics/VorelConnectService.h"
#include "PlatformDependent/iPhonePlayer/PlatformServices.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Scripting/Marshalling/ScriptingStrings.h"

namespace
{
CrashReportTexts& Texts()
{
    // Built on first use, so it does not depend on the order in which files initialise their
    // statics.
    static CrashReportTexts s_Texts;
    return s_Texts;
}

void RefreshProjectId()
{
    Texts().projectId = VorelEngine::Analytics::GetAnalyticsIdentifierTexts().projectId;
}

void RefreshSessionIdentifiers(int32_t state, uint64_t, uint64_t)
{
    // Taken once, so the three identifiers below come from the same answer.
    const VorelEngine::Analytics::AnalyticsIdentifierTexts identifiers = VorelEngine::Analytics::GetAnalyticsIdentifierTexts();
    CrashReportTexts& texts = Texts();
    texts.sessionState = state;
    texts.userId = identifiers.userId;
    texts.sessionId = identifiers.sessionId;
    texts.deviceId = identifiers.deviceId;
}

void JoinCrashContextCallbacks(void*)
{
    GetGlobalCallbacks().afterFirstGlobalManagersLoaded.Register(RefreshProjectId);
    RegisterConnectCallback(GetAnalyticsSessionStateCallbacks(), RefreshSessionIdentifiers);
}

void LeaveCrashContextCallbacks(void*)
{
    // Must name the same functions as JoinCrashContextCallbacks, or a callback would stay
    // registered.
    GetGlobalCallbacks().afterFirstGlobalManagersLoaded.Unregister(RefreshProjectId);
    UnregisterConnectCallback(GetAnalyticsSessionStateCallbacks(), RefreshSessionIdentifiers);
}

StaticInitRegistration s_CrashContextHooks(JoinCrashContextCallbacks, LeaveCrashContextCallbacks, 0);
}

void StorePlatformTexts(ScriptingStringPtr exceptionType, ScriptingStringPtr message, ScriptingStringPtr stackTrace)
{
    CrashReportTexts& texts = Texts();
    texts.exceptionType = ScriptingStringToEngineString(exceptionType);
    texts.message = ScriptingStringToEngineString(message);
    texts.stackTrace = ScriptingStringToEngineString(stackTrace);
    texts.set = true;
}

const CrashReportTexts& GetCrashReportTexts() { return Texts(); }

void TrapProcess()
{
    // Runs no destructors or exit handlers, so the texts have to be stored before this call.
    __builtin_trap();
}
