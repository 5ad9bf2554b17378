#pragma once

#include "Runtime/BaseClasses/BaseBehaviourManager.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/SerializedData/BitField.h"

class Texture;

// A spot, directional, point or area light. The component is thin: every lighting value lives
// in its SharedLightData, which culling, shadow and render jobs read while holding a reference.
// The light copies the record before each write when anyone else holds it, links itself into
// the LightManager while enabled and active, and keeps its halo and lens-flare entries. Main
// thread only.
class Light : public Behaviour, public ListElement
{
    DECLARE_OBJECT_CLASS(Light, Behaviour)
    // Version 8, after the behaviour fields: "m_Type", "m_Color", "m_Intensity", "m_Range",
    // "m_SpotAngle", "m_CookieSize", "m_Shadows", "m_Cookie", "m_DrawHalo", "m_BakingOutput",
    // "m_Flare", "m_RenderMode", "m_CullingMask", "m_Lightmapping", "m_LightShadowCasterMode",
    // "m_AreaSize", "m_BounceIntensity", "m_ColorTemperature", "m_UseColorTemperature".
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit Light(MemLabelId label);
    ~Light() override;

    void AwakeFromLoad(int32_t mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void CleanupBeforeDestroy() override;

    // The record jobs read; take a reference (Retain) to keep it past the next setter.
    const SharedLightData& GetLightData() const { return *m_LightData; }
    SharedLightData* GetLightDataPtr() const { return m_LightData; }
    // The record after unsharing, for writes.
    SharedLightData& GetWritableLightData();
    void UnshareLightData();

    int32_t GetType() const { return m_LightData->type; }
    void SetType(int32_t type);
    ColorRGBAf GetColor() const { return m_LightData->color; }
    void SetColor(const ColorRGBAf& color);
    float GetIntensity() const { return m_LightData->intensity; }
    void SetIntensity(float intensity);
    float GetRange() const { return m_LightData->range; }
    void SetRange(float range);
    float GetSpotAngle() const { return m_LightData->spotAngle; }
    void SetSpotAngle(float angle);
    float GetCookieSize() const { return m_LightData->cookieSize; }
    void SetCookieSize(float size);
    bool GetDrawHalo() const { return m_LightData->drawHalo != 0; }
    void SetDrawHalo(bool draw);
    void SetShadowStrength(float strength);
    void SetShadowBias(float bias);
    void SetShadowNormalBias(float bias);
    void SetShadowNearPlane(float nearPlane);
    void SetColorTemperature(float kelvin);
    void SetCookie(Texture* cookie);
    // Stores the flare asset reference; the flare entry follows at the next refresh.
    void SetFlare(InstanceID flare) { m_Flare = flare; }
    void UpdateFinalColor(bool linearIntensity);

    // Refresh: has-cookie, the record's Precalc, then the halo and flare entries.
    void Precalc();
    void SetupHalo();
    void SetupFlare();
    // Brings the record's matrices up to date when the light moved.
    void SyncTransformChanges();

    int32_t GetHaloHandle() const { return m_HaloHandle; }
    int32_t GetFlareHandle() const { return m_FlareHandle; }

    static void InitializeClass();
    static void CleanupClass();

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    void CopyTransformIntoData();
    bool IsEnabledAndActive() const;

    SharedLightData* m_LightData;
    InstanceID m_Flare = 0;     // PPtr<Flare>
    int32_t m_HaloHandle = 0;   // 0 = none
    int32_t m_FlareHandle = -1; // -1 = none
};

void RegisterLightType();
