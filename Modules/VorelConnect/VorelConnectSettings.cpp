/*
 * Keeps the project's switches and test addresses for a set of online services, and separately
 * looks up a user id in a values file on disk. The manager embeds one record per service; its
 * constructor lists them and gives each a pointer back to the manager. Through that pointer
 * purchasing and analytics reach each other, so turning one on or off can change the other. The
 * Transfer methods fill the fields directly and run none of these rules. ReadLegacyCloudUserId
 * depends on the player settings and the data folder, not on the manager.
 */
#include "Modules/VorelConnect/VorelConnectSettings.h"

#include <cstring>

#include "Modules/CloudWebServices/DataBlock.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/File/ApplicationDataFolders.h"
#include "Runtime/Misc/Settings/PlayerSettings.h"
#include "Runtime/Paths/FileUtilities.h"
#include "Runtime/Paths/PathNameUtility.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/Strings/StringUtility.h"

TypeRecord VorelConnectSettings::s_TypeRecord {};

template<class TransferFunction>
void CrashReportingSettings::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the stored layout: data without field descriptions is read back
    // by position, so moving or dropping one shifts what follows.
    transfer.Transfer(m_EventUrl, "m_EventUrl");
    transfer.Align();
    transfer.Transfer(m_NativeEventUrl, "m_NativeEventUrl");
    transfer.Align();
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Align();
}

void PurchasingServiceSettings::Reset()
{
    BaseConnectSettings::Reset();
    m_TestMode = false;
}

void PurchasingServiceSettings::SetEnabled(bool enabled)
{
    StoreEnabled(enabled);
    // With both services off, SetEnabled(true) stores purchasing and then calls analytics with
    // true. That call does not come back here, because analytics calls purchasing only when it is
    // being turned off. A record without an owner changes only itself.
    if (enabled && m_Owner != nullptr && !m_Owner->analyticsSettings.GetEnabled())
        m_Owner->analyticsSettings.SetEnabled(true);
}

template<class TransferFunction>
void PurchasingServiceSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Transfer(m_TestMode, "m_TestMode");
    transfer.Align();
}

void VorelAnalyticsSettings::Reset()
{
    BaseConnectSettings::Reset();
    // Has to agree with the initializer in the class, so that a reset record equals a new one.
    m_InitializeOnStartup = true;
    m_TestMode = false;
}

void VorelAnalyticsSettings::SetEnabled(bool enabled)
{
    StoreEnabled(enabled);
    // Purchasing is called with false, which skips its own rule, so the two methods cannot call
    // each other endlessly.
    if (!enabled && m_Owner != nullptr && m_Owner->purchasingServiceSettings.GetEnabled())
        m_Owner->purchasingServiceSettings.SetEnabled(false);
}

template<class TransferFunction>
void VorelAnalyticsSettings::Transfer(TransferFunction& transfer)
{
    // The three bools are stored side by side and share one Align, while each text below gets its
    // own.
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Transfer(m_InitializeOnStartup, "m_InitializeOnStartup");
    transfer.Transfer(m_TestMode, "m_TestMode");
    transfer.Align();
    transfer.Transfer(m_TestEventUrl, "m_TestEventUrl");
    transfer.Align();
    transfer.Transfer(m_TestConfigUrl, "m_TestConfigUrl");
    transfer.Align();
}

void AdsServiceSettings::Reset()
{
    BaseConnectSettings::Reset();
    m_InitializeOnStartup = true;
    m_TestMode = false;
    m_GameId = "";
}

template<class TransferFunction>
void AdsServiceSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Transfer(m_InitializeOnStartup, "m_InitializeOnStartup");
    transfer.Transfer(m_TestMode, "m_TestMode");
    transfer.Align();
    transfer.Transfer(m_GameId, "m_GameId");
    transfer.Align();
}

template<class TransferFunction>
void PerformanceReportingSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Align();
}

VorelConnectSettings::VorelConnectSettings(MemLabelId label)
    : GlobalGameManager(label)
    , m_TestEventUrl(kMemString)
    , m_TestConfigUrl(kMemString)
    , m_ServiceSettings(kMemDynamicArray)
{
    // The casts give the braced list a single element type, without which it would not compile.
    // The stored pointers lead into this very object, so a copied or moved manager would still
    // list the records of the old one.
    for (BaseConnectSettings* record : { static_cast<BaseConnectSettings*>(&crashReportingSettings), static_cast<BaseConnectSettings*>(&purchasingServiceSettings),
             static_cast<BaseConnectSettings*>(&analyticsSettings), static_cast<BaseConnectSettings*>(&adsServiceSettings),
             static_cast<BaseConnectSettings*>(&performanceReportingSettings) })
    {
        m_ServiceSettings.push_back(record);
        record->SetOwner(this);
    }
}

VorelConnectSettings::~VorelConnectSettings() = default;

void VorelConnectSettings::Reset()
{
    Super::Reset();
    m_Enabled = false;
    m_TestMode = false;
    m_TestInitMode = 0;
    // The call is virtual, so each record applies its own defaults; crash reporting and
    // performance reporting use the base version, which only turns them off.
    for (BaseConnectSettings* record : m_ServiceSettings)
        record->Reset();
}

template<class TransferFunction>
void VorelConnectSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // No object references.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;

    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Transfer(m_TestMode, "m_TestMode");
    transfer.Align();
    transfer.Transfer(m_TestEventUrl, "m_TestEventUrl");
    transfer.Align();
    transfer.Transfer(m_TestConfigUrl, "m_TestConfigUrl");
    transfer.Align();
    transfer.Transfer(m_TestInitMode, "m_TestInitMode");
    transfer.Align();
    transfer.Transfer(crashReportingSettings, CrashReportingSettings::GetTypeString());
    transfer.Transfer(purchasingServiceSettings, PurchasingServiceSettings::GetTypeString());
    transfer.Transfer(analyticsSettings, VorelAnalyticsSettings::GetTypeString());
    transfer.Transfer(adsServiceSettings, AdsServiceSettings::GetTypeString());
    transfer.Transfer(performanceReportingSettings, PerformanceReportingSettings::GetTypeString());
}

IMPLEMENT_OBJECT_SERIALIZE(VorelConnectSettings)

VorelConnectSettings* GetVorelConnectSettings()
{
    // The slot has to hold this type or null, since static_cast does not check it.
    return static_cast<VorelConnectSettings*>(GetManagerFromContext(kVorelConnectSettingsSlot));
}

core::string ReadLegacyCloudUserId()
{
    core::string result(kMemString);
    const PlayerSettings* playerSettings = GetPlayerSettings();
    const core::string folder = GetPersistentDataFolder();
    const core::string project = playerSettings != nullptr ? playerSettings->GetCloudProjectId() : core::string(kMemString);
    core::string text(kMemString);
    bool found = false;
    // For the project "proj" this tries Vorel/proj/Analytics/values first and
    // Vorel/proj/Cloud/Analytics/values second, both below the persistent data folder.
    for (const char* format : { "%s/Vorel/%s/Analytics", "%s/Vorel/%s/Cloud/Analytics" })
    {
        const core::string path = AppendPath(FormatString(format, folder.c_str(), project.c_str()), core::string("values"));
        // A file that opens ends the search, even when it is empty.
        if (IsFileCreated(path))
        {
            VorelEngine::CloudWebService::ReadFileContent(path, text);
            found = true;
            break;
        }
    }
    if (!found)
        return result;

    // This is a plain text search, not a JSON parse: the member must be written exactly so, and a
    // space after the colon would give an empty result.
    static const char kOpening[] = "\"userid\":\"";
    const char* begin = std::strstr(text.c_str(), kOpening);
    if (begin == nullptr)
        return result;
    // The array size counts the terminating zero, so 11 - 1 = 10 characters are skipped and begin
    // stands on the id's first character.
    begin += sizeof(kOpening) - 1;
    const char* end = std::strchr(begin, '"');
    // An id without a closing quote counts as missing instead of running to the end of the text.
    if (end == nullptr)
        return result;
    return core::string(begin, size_t(end - begin), kMemString);
}

void RegisterVorelConnectSettingsType()
{
    RegisterObjectClass<VorelConnectSettings>({ "VorelConnectSettings", "", "VorelConnect", 310, kConcreteClass });
}
