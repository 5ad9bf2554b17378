#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/Managers/GameManager.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/SerializedData/SerializeDefines.h"

class VorelConnectSettings;

// One online service's switches inside the connect settings. Each record is stored under its
// class name, which is both its field name and its type name.
class BaseConnectSettings
{
public:
    virtual ~BaseConnectSettings() {}

    void SetOwner(VorelConnectSettings* owner) { m_Owner = owner; }
    // Back to the defaults; texts keep their values unless the record says otherwise.
    virtual void Reset() { m_Enabled = false; }
    // The enable operation with the service's rules.
    virtual void SetEnabled(bool enabled) { StoreEnabled(enabled); }
    // The enable operation without any rule.
    void SetEnabledOnly(bool enabled) { StoreEnabled(enabled); }
    bool GetEnabled() const { return m_Enabled; }

    bool m_Enabled = false;

protected:
    void StoreEnabled(bool enabled) { m_Enabled = enabled; }

    VorelConnectSettings* m_Owner = nullptr;  // the manager that embeds the record
};

class CrashReportingSettings : public BaseConnectSettings
{
public:
    static const char* GetTypeString() { return "CrashReportingSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    core::string m_EventUrl;
    core::string m_NativeEventUrl;
};

// Cannot be on while analytics is off.
class PurchasingServiceSettings : public BaseConnectSettings
{
public:
    static const char* GetTypeString() { return "PurchasingServiceSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void Reset() override;
    // Turning purchasing on turns analytics on.
    void SetEnabled(bool enabled) override;

    bool m_TestMode = false;
};

class VorelAnalyticsSettings : public BaseConnectSettings
{
public:
    static const char* GetTypeString() { return "VorelAnalyticsSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void Reset() override;
    // Turning analytics off turns purchasing off.
    void SetEnabled(bool enabled) override;

    bool m_InitializeOnStartup = true;
    bool m_TestMode = false;
    core::string m_TestEventUrl;
    core::string m_TestConfigUrl;
};

class AdsServiceSettings : public BaseConnectSettings
{
public:
    static const char* GetTypeString() { return "AdsServiceSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Also clears the game id.
    void Reset() override;

    bool m_InitializeOnStartup = true;
    bool m_TestMode = false;
    core::string m_GameId;
};

class PerformanceReportingSettings : public BaseConnectSettings
{
public:
    static const char* GetTypeString() { return "PerformanceReportingSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The project's settings for the online services: the connect service's own switches and test
// endpoints, and one record per service. Loaded with the global managers; afterwards changed
// only through the records' enable operations.
class VorelConnectSettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(VorelConnectSettings, GlobalGameManager)
public:
    explicit VorelConnectSettings(MemLabelId label);

    // Switches off and test init mode 0, texts kept; then every record's Reset.
    void Reset() override;

    DECLARE_OBJECT_SERIALIZE()

    bool GetEnabled() const { return m_Enabled; }
    // The embedded records in the order crash reporting, purchasing, analytics, ads,
    // performance reporting.
    const dynamic_array<BaseConnectSettings*>& GetServiceSettings() const { return m_ServiceSettings; }

    bool m_Enabled = false;
    bool m_TestMode = false;
    core::string m_TestEventUrl;
    core::string m_TestConfigUrl;
    int32_t m_TestInitMode = 0;

    CrashReportingSettings crashReportingSettings;
    PurchasingServiceSettings purchasingServiceSettings;
    VorelAnalyticsSettings analyticsSettings;
    AdsServiceSettings adsServiceSettings;
    PerformanceReportingSettings performanceReportingSettings;

protected:
    ~VorelConnectSettings() override;

private:
    dynamic_array<BaseConnectSettings*> m_ServiceSettings;  // the records above, not owned
};

// Null while the global managers are not loaded.
VorelConnectSettings* GetVorelConnectSettings();

// The user id of an earlier version's analytics "values" file in the persistent data folder;
// empty when there is none.
core::string ReadLegacyCloudUserId();

void RegisterVorelConnectSettingsType();
