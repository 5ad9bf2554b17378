/*
 * Implements a light component whose values sit in a reference-counted record that other code may
 * still be reading. Writes therefore go through UnshareLightData, which swaps in a private copy
 * when the count is not one. Several setters then run Precalc, which renews the record's derived
 * values and the halo and flare entries. AddToManager links the light into the manager's list and
 * asks for transform-change marks, which SyncTransformChanges tests; RemoveFromManager undoes
 * both. Transfer defines the stored layout and upgrades older data. The rest exposes settings to
 * animation as floats and registers the class.
 */
#include "Runtime/Camera/Lighting/Light.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Animation/Bindings/GenericPropertyBinding.h"
#include "Runtime/Animation/IAnimation.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/BaseClasses/Registration/TypeRegistry.h"
#include "Runtime/Camera/Lighting/FlareManager.h"
#include "Runtime/Camera/Lighting/HaloManager.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Camera/Settings/RenderSettings.h"
#include "Runtime/Graphics/Images/PixelAccess.h"
#include "Runtime/Math/Color/ColorSpaceConversion.h"
#include "Runtime/SerializedData/TypeTrees/RenamedFieldTable.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchy.h"

TypeRecord Light::s_TypeRecord {};

namespace
{
// "m_Flare" as stored: a reference to a flare asset. The flare asset class is not built into
// this engine, so a stored reference can name an object but never resolve to a flare.
struct FlareReference
{
    InstanceID instanceID = 0;

    static const char* GetTypeString() { return "PPtr<Flare>"; }
    // Goes through a temporary PPtr<Object> so that the id is handled as an ordinary object
    // reference. Copying the id back is what lets a read or a remap reach this struct, and from
    // there Light::Transfer moves it into m_Flare.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        PPtr<Object> reference(instanceID);
        reference.Transfer(transfer);
        instanceID = reference.GetInstanceID();
    }
};

SharedLightData* NewLightData(MemLabelId label, const SharedLightData* source)
{
    void* memory = NewWithLabel(sizeof(SharedLightData), label, 16, __FILE__, __LINE__);
    if (source != nullptr)
        return new (memory) SharedLightData(label, *source);
    return new (memory) SharedLightData(label);
}

// The shader colour as the halo and flare drawing want it: display-encoded in every colour space.
ColorRGBAf GetDisplayColor(const SharedLightData& data)
{
    const Vector4f& shaderColor = data.shaderConstants.color;
    ColorRGBAf color(shaderColor.x, shaderColor.y, shaderColor.z, shaderColor.w);
    // The shader colour is linear in every space but gamma, as the light writes it.
    if (GetActiveColorSpace() != 0)
        color = ColorRGBAf(LinearToGammaSpace(color.r), LinearToGammaSpace(color.g), LinearToGammaSpace(color.b), color.a);
    return color;
}

// True only when the id resolves to an object of the Flare type or one derived from it. A zero id,
// an unregistered Flare type and an id with no object behind it all give false.
bool IsFlareAsset(InstanceID id)
{
    const TypeRecord* flareType = FindTypeByName("Flare", 0);
    if (id == 0 || flareType == nullptr)
        return false;
    const Object* object = Object::IDToPointer(id);
    return object != nullptr && object->IsDerivedFrom(flareType);
}
}

Light::Light(MemLabelId label)
    : Behaviour(label)
    , m_LightData(NewLightData(label, nullptr))
{
}

Light::~Light()
{
    if (m_LightData != nullptr)
        m_LightData->Release();
}

// Gives this light a record nobody else holds. With a count of 3, say this light and two jobs, a
// copy is made, the old record falls to 2 and the jobs go on reading the old values. Pointers
// taken before the call may then refer to the old record, so fetch them again.
void Light::UnshareLightData()
{
    if (m_LightData->GetRefCount() == 1)
        return;
    SharedLightData* copy = NewLightData(GetMemoryLabel(), m_LightData);
    // The release must follow the copy, since it drops the last reference to the source if the
    // other holders have let go meanwhile.
    m_LightData->Release();
    m_LightData = copy;
}

// The reference is good for writes only until someone else retains the record; after that, call
// this again instead of keeping it.
SharedLightData& Light::GetWritableLightData()
{
    UnshareLightData();
    return *m_LightData;
}

bool Light::IsEnabledAndActive() const
{
    const GameObject* gameObject = GetGameObjectPtr();
    return GetEnabled() && gameObject != nullptr && gameObject->IsActive();
}

void Light::CopyTransformIntoData()
{
    const GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    if (transform != nullptr)
        GetWritableLightData().UpdateTransform(*transform);
}

void Light::Reset()
{
    Super::Reset();
    UnshareLightData();
    m_LightData->Reset();
}

void Light::CheckConsistency()
{
    Super::CheckConsistency();
    UnshareLightData();
    m_LightData->CheckConsistency();
}

// Runs the steps in dependency order: a private record first, then the owner id and transform,
// then derived values, then the cookie binding. Bit 0 of mode skips the transform copy, as does a
// disabled light, whose transform is copied later by AddToManager.
void Light::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    UnshareLightData();
    m_LightData->ownerID = GetInstanceID();
    if ((mode & 1) == 0 && IsEnabledAndActive())
        CopyTransformIntoData();
    Precalc();
    m_LightData->FillCookieBinding();
}

// Leaves m_LightData null, so the destructor does not release the record a second time. Getters
// and setters dereference the pointer unchecked and must not be used after this.
void Light::CleanupBeforeDestroy()
{
    Super::CleanupBeforeDestroy();
    if (m_LightData != nullptr)
        m_LightData->Release();
    m_LightData = nullptr;
}

// Can be called again while the light is listed: the list and dispatch steps are skipped, but the
// transform is copied and both entries are refreshed.
void Light::AddToManager()
{
    UnshareLightData();
    CopyTransformIntoData();
    if (!IsInList())
    {
        LightManager& manager = GetLightManager();
        // The system must be registered before its handle is read below; -1 there means no handle,
        // and the light then goes without change marks.
        manager.RegisterTransformSystem();
        manager.AddLight(*this);
        if (Transform* transform = GetGameObject().QueryTransform(); transform != nullptr && manager.GetTransformSystem() != -1)
        {
            const TransformAccess access = transform->GetTransformAccess();
            // From here on a move is expected to set this system's bit in the hierarchy's change
            // mask, which SyncTransformChanges reads.
            TransformChangeDispatch::SetSystemInterested(*access.hierarchy, access.index, manager.GetTransformSystem(), true);
        }
    }
    SetupHalo();
    SetupFlare();
}

// Undoes AddToManager. A second call does nothing, because the light is no longer listed and both
// handles already hold their empty values, 0 for the halo and -1 for the flare.
void Light::RemoveFromManager()
{
    if (IsInList())
    {
        LightManager& manager = GetLightManager();
        manager.RemoveLight(*this);
        Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;
        if (transform != nullptr && manager.GetTransformSystem() != -1)
        {
            const TransformAccess access = transform->GetTransformAccess();
            TransformChangeDispatch::SetSystemInterested(*access.hierarchy, access.index, manager.GetTransformSystem(), false);
        }
    }
    if (m_HaloHandle != 0)
    {
        if (HaloManager* halos = GetHaloManagerPtr())
            halos->DeleteHalo(m_HaloHandle);
        m_HaloHandle = 0;
    }
    if (m_FlareHandle != -1)
    {
        if (FlareManager* flares = GetFlareManagerPtr())
            flares->DeleteFlare(m_FlareHandle);
        m_FlareHandle = -1;
    }
}

// Cheap when nothing moved: a listed light with a registered system returns early if its change
// bit is clear. Otherwise the manager is asked to process its pending changes, through a call that
// does not name this light.
void Light::SyncTransformChanges()
{
    const LightManager& manager = GetLightManager();
    if (IsInList() && manager.GetTransformSystem() != -1)
    {
        Transform* transform = GetGameObject().QueryTransform();
        if (transform != nullptr)
        {
            const TransformAccess access = transform->GetTransformAccessNoSync();
            // System handle 3 gives the mask 8. The literal is 64-bit so that a handle above 31
            // still shifts within range.
            const uint64_t bit = 1ull << manager.GetTransformSystem();
            if (access.hierarchy == nullptr || (access.hierarchy->hasChangedMask[access.index] & bit) == 0)
                return;
        }
    }
    GetLightManager().ProcessTransformChanges();
}

// The has-cookie flag is set before the record's own Precalc so that it is current there. The halo
// and flare come last because they draw with the colour and range held in the record.
void Light::Precalc()
{
    UnshareLightData();
    m_LightData->hasCookie = static_cast<Texture*>(m_LightData->cookie) != nullptr ? 1 : 0;
    m_LightData->Precalc();
    SetupHalo();
    SetupFlare();
}

void Light::UpdateFinalColor(bool linearIntensity)
{
    GetWritableLightData().UpdateFinalColor(linearIntensity);
}

// Brings the halo entry in line with the light: deletes it when halos are off or the light is
// inactive, otherwise creates it on first use and updates it. Without a halo manager nothing
// changes, including the handle.
void Light::SetupHalo()
{
    HaloManager* manager = GetHaloManagerPtr();
    if (manager == nullptr)
        return;
    HaloManager& halos = *manager;
    if (!m_LightData->drawHalo || !IsEnabledAndActive())
    {
        if (m_HaloHandle != 0)
            halos.DeleteHalo(m_HaloHandle);
        m_HaloHandle = 0;
        return;
    }
    if (m_HaloHandle == 0)
        m_HaloHandle = halos.AddHalo();
    if (m_HaloHandle == 0)
        return;
    const RenderSettings* settings = GetRenderSettings();
    const float haloStrength = settings != nullptr ? settings->GetHaloStrength() : 0.5f;
    const float scale = LinearToGammaSpace(haloStrength);
    const ColorRGBAf color = GetDisplayColor(*m_LightData);
    const PackedColorRGBA packed = ToColorRGBA32(ColorRGBAf(color.r * scale, color.g * scale, color.b * scale, color.a * scale));
    // An area light of 2 by 5 uses 5; with a halo strength of 0.5 the halo is given size 2.5.
    const float range = m_LightData->type == kLightArea ? std::max(m_LightData->areaSize.x, m_LightData->areaSize.y) : m_LightData->range;
    halos.UpdateHalo(m_HaloHandle, GetGameObject().QueryTransform(), packed, 1 << GetGameObject().GetLayer(), this, haloStrength * range);
}

void Light::SetupFlare()
{
    FlareManager* manager = GetFlareManagerPtr();
    if (manager == nullptr)
        return;
    FlareManager& flares = *manager;
    if (!IsFlareAsset(m_Flare) || !IsEnabledAndActive())
    {
        if (m_FlareHandle != -1)
            flares.DeleteFlare(m_FlareHandle);
        m_FlareHandle = -1;
        return;
    }
    // Pending moves are applied before the entry is filled in, so the record read below is the
    // current one, even if processing replaced it.
    SyncTransformChanges();
    if (m_FlareHandle == -1)
        m_FlareHandle = flares.AddFlare();
    const RenderSettings* settings = GetRenderSettings();
    const float strength = settings != nullptr ? settings->GetFlareStrength() : 1.0f;
    const float fadeSpeed = settings != nullptr ? settings->GetFlareFadeSpeed() : 3.0f;
    const int32_t kFlareIgnoreLayers = 6;
    flares.UpdateFlare(m_FlareHandle, m_Flare, GetGameObject().QueryTransform(), m_LightData->type == kLightDirectional, GetDisplayColor(*m_LightData),
        1 << GetGameObject().GetLayer(), kFlareIgnoreLayers, strength, fadeSpeed);
}

void Light::SetType(int32_t type)
{
    GetWritableLightData().type = type;
    Precalc();
}

void Light::SetColor(const ColorRGBAf& color)
{
    GetWritableLightData().color = color;
    Precalc();
}

void Light::SetIntensity(float intensity)
{
    GetWritableLightData().intensity = std::max(intensity, 0.0f);
    Precalc();
}

void Light::SetRange(float range)
{
    // The comparison is false for NaN too, so NaN and negative values are both stored as 0.
    GetWritableLightData().range = range > 0.0f ? range : 0.0f;
    Precalc();
}

void Light::SetSpotAngle(float angle)
{
    GetWritableLightData().spotAngle = angle;
    // The raw angle is already stored; this lets the record correct it before Precalc derives
    // anything from it. Going through m_LightData directly is allowed because the line above has
    // just unshared it.
    m_LightData->CheckConsistency();
    Precalc();
}

void Light::SetCookieSize(float size)
{
    GetWritableLightData().cookieSize = size;
    m_LightData->CheckConsistency();
    Precalc();
}

void Light::SetDrawHalo(bool draw)
{
    GetWritableLightData().drawHalo = draw ? 1 : 0;
    SetupHalo();
}

void Light::SetShadowStrength(float strength)
{
    GetWritableLightData().shadows.strength = strength;
}

void Light::SetShadowBias(float bias)
{
    GetWritableLightData().shadows.bias = bias;
}

void Light::SetShadowNormalBias(float bias)
{
    GetWritableLightData().shadows.normalBias = bias;
}

void Light::SetShadowNearPlane(float nearPlane)
{
    GetWritableLightData().shadows.nearPlane = nearPlane;
}

void Light::SetColorTemperature(float kelvin)
{
    GetWritableLightData().colorTemperature = kelvin;
}

void Light::SetCookie(Texture* cookie)
{
    GetWritableLightData().cookie = cookie;
    m_LightData->CheckConsistency();
    m_LightData->FillCookieBinding();
    Precalc();
}

// The order of the calls is the stored order, so fields cannot be moved freely. Upgrades for old
// data run in two places: the baking fields where the old flag is read, the others after all
// fields have been transferred.
template<class TransferFunction>
void Light::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(8);
    // Reading and remapping write into the record, so another holder must not see it change.
    if constexpr (TransferFunction::IsReading() || TransferFunction::IsRemapPPtrTransfer())
        UnshareLightData();
    SharedLightData& data = *m_LightData;
    BitField cullingMask { data.cullingMask };
    FlareReference flare { m_Flare };

    transfer.Transfer(data.type, "m_Type");
    transfer.Transfer(data.color, "m_Color");
    transfer.Transfer(data.intensity, "m_Intensity");
    transfer.Transfer(data.range, "m_Range");
    transfer.Transfer(data.spotAngle, "m_SpotAngle");
    transfer.Transfer(data.cookieSize, "m_CookieSize");
    transfer.Transfer(data.shadows, "m_Shadows");
    transfer.Transfer(data.cookie, "m_Cookie");
    transfer.Transfer(data.drawHalo, "m_DrawHalo");
    transfer.Align();
    if constexpr (TransferFunction::IsConvertingRead())
    {
        if (transfer.IsStoredVersionAtMost(6))
        {
            bool actuallyLightmapped = data.bakingOutput.isBaked != 0;
            transfer.Transfer(actuallyLightmapped, "m_ActuallyLightmapped");
            data.bakingOutput.probeOcclusionLightIndex = -1;
            data.bakingOutput.occlusionMaskChannel = -1;
            data.bakingOutput.lightmapBakeMode.lightmapBakeType = actuallyLightmapped ? kLightBakeBaked : kLightBakeRealtime;
            if (!actuallyLightmapped)
                data.bakingOutput.lightmapBakeMode.mixedLightingMode = 2;
            data.bakingOutput.isBaked = actuallyLightmapped ? 1 : 0;
        }
    }
    transfer.Transfer(data.bakingOutput, "m_BakingOutput");
    transfer.Align();
    transfer.Transfer(flare, "m_Flare");
    transfer.Transfer(data.renderMode, "m_RenderMode");
    transfer.Transfer(cullingMask, "m_CullingMask");
    transfer.Transfer(data.lightmapping, "m_Lightmapping");
    transfer.Transfer(data.shadowCasterMode, "m_LightShadowCasterMode");
    transfer.Transfer(data.areaSize, "m_AreaSize", 0x200000);
    transfer.Transfer(data.bounceIntensity, "m_BounceIntensity");
    data.RefreshFalloffTable();
    transfer.Transfer(data.colorTemperature, "m_ColorTemperature");
    transfer.Transfer(data.useColorTemperature, "m_UseColorTemperature");
    transfer.Align();

    if constexpr (TransferFunction::IsReading() || TransferFunction::IsRemapPPtrTransfer())
    {
        data.cullingMask = cullingMask.m_Bits;
        m_Flare = flare.instanceID;
    }
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // Upgrades are cumulative: data of version 2 passes this test and the two after it. A spot
        // angle of 30 gives a cookie size of 60.
        if (transfer.IsStoredVersionAtMost(2))
            data.cookieSize = 2.0f * data.spotAngle;
        if (transfer.IsStoredVersionAtMost(5))
        {
            // Doubling comes before the encoding: a stored 0.5 becomes 1.0, which the
            // linear-to-gamma curve leaves at 1.0 in colour space 1.
            data.intensity *= 2.0f;
            if (GetActiveColorSpace() == 1)
                data.intensity = LinearToGammaSpace(data.intensity);
        }
        if (transfer.IsStoredVersionAtMost(7))
        {
            data.colorTemperature = 6570.0f;
            data.useColorTemperature = 0;
        }
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Light)

namespace
{
// One binding serves all lights. Null means not yet registered, which InitializeClass uses to
// avoid registering twice.
GenericPropertyBinding* s_AnimationBinding = nullptr;

Light& AsLight(Object& target)
{
    return static_cast<Light&>(target);
}

// Channel indexes r, g, b, a as four consecutive floats, so it must be 0 to 3.
template<int Channel>
float GetColorChannel(Object& target, const BoundValue&)
{
    const ColorRGBAf color = AsLight(target).GetColor();
    return (&color.r)[Channel];
}

// Changes one channel of a copy and stores the whole colour through SetColor, so animating four
// channels runs Precalc four times.
template<int Channel>
void SetColorChannel(Object& target, const BoundValue&, float value)
{
    ColorRGBAf color = AsLight(target).GetColor();
    (&color.r)[Channel] = value;
    AsLight(target).SetColor(color);
}

// Treats an animated float as a switch: 0.0005 is off, while 0.5 and -1 are on.
bool IsSwitchedOn(float value)
{
    return std::fabs(value) > 0.001f;
}

struct AnimatedLightProperty
{
    const char* path;
    const TypeRecord* type;
    GenericPropertyGetter getter;
    GenericPropertySetter setter;
};

const AnimatedLightProperty kAnimatedProperties[] = {
    { "m_Color.r", &PlainTypes::Float, GetColorChannel<0>, SetColorChannel<0> },
    { "m_Color.g", &PlainTypes::Float, GetColorChannel<1>, SetColorChannel<1> },
    { "m_Color.b", &PlainTypes::Float, GetColorChannel<2>, SetColorChannel<2> },
    { "m_Color.a", &PlainTypes::Float, GetColorChannel<3>, SetColorChannel<3> },
    { "m_CookieSize", &PlainTypes::Float, [](Object& t, const BoundValue&) { return AsLight(t).GetCookieSize(); },
        [](Object& t, const BoundValue&, float v) { AsLight(t).SetCookieSize(v); } },
    { "m_Intensity", &PlainTypes::Float, [](Object& t, const BoundValue&) { return AsLight(t).GetIntensity(); },
        [](Object& t, const BoundValue&, float v) { AsLight(t).SetIntensity(v); } },
    { "m_Range", &PlainTypes::Float,
        [](Object& t, const BoundValue&) {
            const SharedLightData& data = AsLight(t).GetLightData();
            return data.type == kLightArea ? data.areaRange : data.range;
        },
        [](Object& t, const BoundValue&, float v) { AsLight(t).SetRange(v); } },
    { "m_Shadows.m_Strength", &PlainTypes::Float, [](Object& t, const BoundValue&) { return AsLight(t).GetLightData().shadows.strength; },
        [](Object& t, const BoundValue&, float v) { AsLight(t).SetShadowStrength(v); } },
    { "m_Shadows.m_Bias", &PlainTypes::Float, [](Object& t, const BoundValue&) { return AsLight(t).GetLightData().shadows.bias; },
        [](Object& t, const BoundValue&, float v) { AsLight(t).SetShadowBias(v); } },
    { "m_Shadows.m_NormalBias", &PlainTypes::Float, [](Object& t, const BoundValue&) { return AsLight(t).GetLightData().shadows.normalBias; },
        [](Object& t, const BoundValue&, float v) { AsLight(t).SetShadowNormalBias(v); } },
    { "m_Shadows.m_NearPlane", &PlainTypes::Float, [](Object& t, const BoundValue&) { return AsLight(t).GetLightData().shadows.nearPlane; },
        [](Object& t, const BoundValue&, float v) { AsLight(t).SetShadowNearPlane(v); } },
    { "m_SpotAngle", &PlainTypes::Float, [](Object& t, const BoundValue&) { return AsLight(t).GetSpotAngle(); },
        [](Object& t, const BoundValue&, float v) { AsLight(t).SetSpotAngle(v); } },
    { "m_DrawHalo", &PlainTypes::Bool, [](Object& t, const BoundValue&) { return AsLight(t).GetDrawHalo() ? 1.0f : 0.0f; },
        [](Object& t, const BoundValue&, float v) { AsLight(t).SetDrawHalo(IsSwitchedOn(v)); } },
    // Registered as a switch: animation turns the temperature to 1 or 0.
    { "m_ColorTemperature", &PlainTypes::Bool, [](Object& t, const BoundValue&) { return AsLight(t).GetLightData().colorTemperature != 0.0f ? 1.0f : 0.0f; },
        [](Object& t, const BoundValue&, float v) { AsLight(t).SetColorTemperature(IsSwitchedOn(v) ? 1.0f : 0.0f); } },
};
}

void Light::InitializeClass()
{
    // The rename is registered before the early return so that it applies even without an
    // animation module.
    RegisterRenamedField("Light", "m_IndirectIntensity", "m_BounceIntensity");
    IAnimation* animation = GetIAnimation();
    if (animation == nullptr || s_AnimationBinding != nullptr)
        return;
    s_AnimationBinding = NewObjectWithLabel<GenericPropertyBinding>(kMemAnimation);
    for (const AnimatedLightProperty& property : kAnimatedProperties)
        s_AnimationBinding->RegisterProperty(property.path, property.type, property.getter, property.setter);
    animation->RegisterBindingInterface(&s_TypeRecord, kLightBindingKind, s_AnimationBinding);
}

// Clearing the pointer lets a later InitializeClass build the binding again; left set, that call
// would return early with a dangling one.
void Light::CleanupClass()
{
    DeleteObjectWithLabel(s_AnimationBinding, kMemAnimation);
    s_AnimationBinding = nullptr;
    CleanupLightManager();
}


void RegisterLightType()
{
    ClassCallbacks callbacks;
    callbacks.initialize = Light::InitializeClass;
    callbacks.cleanup = Light::CleanupClass;
    RegisterObjectClass<Light>({ "Light", "", "Core", 108, kConcreteClass }, callbacks);
}
