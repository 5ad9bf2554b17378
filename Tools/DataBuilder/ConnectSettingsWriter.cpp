/*
 * Builds a settings object in memory, hands it to a folder writer under its manager slot, then
 * writes the two files in turn and destroys the objects it produced.
 */
#include "Tools/DataBuilder/ConnectSettingsWriter.h"

#include "Modules/VorelConnect/VorelConnectSettings.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/Misc/Resources/PreloadData.h"
#include "Tools/DataBuilder/DataFolderWriter.h"

// The caller owns the returned object and releases it with Object::DestroySingleObject, as
// WriteTestConnectSettings does.
VorelConnectSettings* CreateTestConnectSettings(const std::string& configUrl, const std::string& eventUrl)
{
    VorelConnectSettings* settings = static_cast<VorelConnectSettings*>(
        Object::Produce(&VorelConnectSettings::s_TypeRecord, &VorelConnectSettings::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    settings->m_Enabled = true;
    settings->m_TestMode = true;
    settings->m_TestConfigUrl = configUrl.c_str();
    settings->m_TestEventUrl = eventUrl.c_str();
    settings->analyticsSettings.SetEnabled(true);
    return settings;
}

bool WriteTestConnectSettings(const std::string& folder, const std::string& configUrl, const std::string& eventUrl)
{
    VorelConnectSettings* settings = CreateTestConnectSettings(configUrl, eventUrl);
    PreloadData* preload = static_cast<PreloadData*>(
        Object::Produce(&PreloadData::s_TypeRecord, &PreloadData::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    DataFolderWriter writer(folder);
    writer.AddGlobalManager(kVorelConnectSettingsSlot, *settings);
    // The && stops at the first failure: if the global managers cannot be written, the assets file
    // is not attempted.
    const bool written = writer.WriteGlobalGameManagers() && writer.WriteFile("globalgamemanagers.assets", { { 1, preload } });
    // The result is kept in a local so that both objects, which the writes above still use, are
    // destroyed whether writing succeeded or failed.
    Object::DestroySingleObject(settings);
    Object::DestroySingleObject(preload);
    return written;
}
