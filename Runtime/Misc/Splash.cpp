/*
 * Runs and draws the splash sequence from one shared state, s_State. Start takes timing, zoom and
 * the first logo from the player settings; Update then moves on whenever the current slot's time
 * is up, through the listed logos, the fade-out and the finished phase. Draw calls Update and so
 * does IsSplashFinished once the sequence has started, so either one keeps it going. Times are
 * absolute seconds from one clock, and logoStartTime and logoDuration describe the current slot,
 * the fade-out included. Quads need the material that Start creates.
 */
#include "Runtime/Misc/Splash.h"

#include <algorithm>
#include <cmath>

#include "PlatformDependent/iPhonePlayer/System/TimeBase.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Sprites/SpriteFrame.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Math/Color/ColorRGBAf.h"
#include "Runtime/Math/Color/ColorSpaceConversion.h"
#include "Runtime/Math/Geometry/Rect.h"
#include "Runtime/Misc/Resources/BuiltinResourceManager.h"
#include "Runtime/Misc/PlayerLoop/FramePresentation.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/Settings/PlayerSettings.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
const char* const kEngineLogoName = "VorelSplash-cube.png";
const char* const kSplashShaderName = "Hidden/Internal-GUITexture";
const uint32_t kSplashMaterialHideFlags = 61;
const float kMinimumLogoDuration = 2.0f;
const float kFadeOutDuration = 0.5f;
const float kLogoFadeTime = 0.8f;
// Position, colour and texture coordinate 0.
const uint32_t kSplashQuadChannels = 25;

struct CurrentLogo
{
    bool present = false;
    bool isEngineLogo = false;
    PPtr<Texture2D> texture;
    Rectf textureRect { 0.0f, 0.0f, 1.0f, 1.0f };
    float aspect = 1.0f;
    ColorRGBAf tint { 1.0f, 1.0f, 1.0f, 1.0f };
};

// ResetState puts all of this back, so a value that must survive it has to live outside, as
// s_Material and s_Clock do.
struct SplashState
{
    int32_t phase = Splash::kPhaseNotStarted;
    double splashStartTime = 0.0;
    double logoStartTime = 0.0;
    float logoDuration = 0.0f;
    int32_t logoIndex = 0;
    CurrentLogo logo;
    PPtr<Sprite> engineSprite;
    float engineAspect = 1.0f;
    float totalDuration = kMinimumLogoDuration;
    bool separateEngineLogo = false;
    float backgroundZoom = 0.0f;
    float logoZoom = 0.0f;
    bool paused = false;
    double pauseTime = 0.0;
};

SplashState s_State;
PPtr<Material> s_Material;
Splash::Clock s_Clock = nullptr;

double Now()
{
    return s_Clock != nullptr ? s_Clock() : GetSecondsSinceStart();
}

const SplashScreenSettings* GetSettings()
{
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr ? &settings->GetSplashScreenSettings() : nullptr;
}

// Style 1 gives white, any other value black. Only the engine logo takes this tint; other sprites
// keep the white default of CurrentLogo.
ColorRGBAf LogoStyleTint(const SplashScreenSettings& settings)
{
    return settings.m_SplashScreenLogoStyle == 1 ? ColorRGBAf(1, 1, 1, 1) : ColorRGBAf(0, 0, 0, 1);
}

float SpriteAspect(const Sprite& sprite)
{
    const Rectf& rect = sprite.GetRect();
    return rect.height > 0.0f ? rect.width / rect.height : 1.0f;
}

// The part of the sprite's texture it covers, in texture coordinates.
Rectf SpriteUVRect(const Sprite& sprite)
{
    const Vector4f uvs = sprite.GetOuterUVs();
    return Rectf(uvs.x, uvs.y, uvs.z - uvs.x, uvs.w - uvs.y);
}

void ShowEngineLogo(const SplashScreenSettings& settings)
{
    Sprite* sprite = s_State.engineSprite;
    s_State.logo = CurrentLogo();
    if (sprite == nullptr)
        return;
    s_State.logo.present = true;
    s_State.logo.isEngineLogo = true;
    s_State.logo.texture = sprite->GetRenderData().texture;
    s_State.logo.textureRect = SpriteUVRect(*sprite);
    s_State.logo.aspect = s_State.engineAspect;
    s_State.logo.tint = LogoStyleTint(settings);
}

// Makes logo index current; false past the end of the list.
bool SelectLogo(const SplashScreenSettings& settings, int32_t index)
{
    s_State.logoIndex = index;
    s_State.logo = CurrentLogo();
    if (index < 0 || static_cast<size_t>(index) >= settings.m_SplashScreenLogos.size())
        return false;
    const SplashScreenLogo& entry = settings.m_SplashScreenLogos[index];
    s_State.logoDuration = std::max(entry.duration, kMinimumLogoDuration);
    // The null test comes first because an unset entry would otherwise equal an unset
    // engineSprite.
    if (!entry.logo.IsNull() && entry.logo == s_State.engineSprite)
    {
        ShowEngineLogo(settings);
        return true;
    }
    // An entry whose sprite is null still counts as a logo: its slot runs for the full time
    // without showing a logo of its own.
    Sprite* sprite = entry.logo;
    if (sprite == nullptr)
        return true;
    s_State.logo.present = true;
    s_State.logo.texture = sprite->GetRenderData().texture;
    s_State.logo.textureRect = SpriteUVRect(*sprite);
    s_State.logo.aspect = SpriteAspect(*sprite);
    return true;
}

Sprite* FindEngineSprite()
{
    BuiltinResourceManager& resources = GetBuiltinResourceManager();
    if (resources.GetResourceInstanceID(&Sprite::s_TypeRecord, kEngineLogoName) == 0)
        return nullptr;
    return static_cast<Sprite*>(resources.GetResource(&Sprite::s_TypeRecord, kEngineLogoName));
}

void CreateMaterialOnce()
{
    if (static_cast<Material*>(s_Material) != nullptr)
        return;
    s_Material = Material::CreateMaterial(ScriptMapper::FindShader(kSplashShaderName), kSplashMaterialHideFlags);
}

ColorRGBAf ToActiveColorSpace(const ColorRGBAf& color)
{
    if (!IsLinearColorSpaceActive())
        return color;
    return ColorRGBAf(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b), color.a);
}

// Gives the colour of the background quad and of the clear in Draw. An image gets plain white;
// without one the alpha is forced to 1 and the colour is moved away from that of the logo, by an
// amount the overlay opacity scales.
ColorRGBAf BackgroundColor(const SplashScreenSettings& settings, bool hasImage)
{
    if (hasImage)
        return ToActiveColorSpace(ColorRGBAf(1, 1, 1, 1));
    const ColorRGBAf& source = settings.m_SplashScreenBackgroundColor;
    ColorRGBAf color(source.r, source.g, source.b, 1.0f);
    const float opacity = settings.m_SplashScreenOverlayOpacity;
    if (settings.m_SplashScreenLogoStyle == 1)
    {
        // White logos: scales the colour down until its largest channel is 0.5. For (1, 1, 1) and
        // opacity 1, k is 0.5 and each channel becomes 0.5; opacity 0 makes k 0 and changes
        // nothing.
        const float largest = std::max({ color.r, color.g, color.b });
        if (largest > 0.5f)
        {
            const float k = (1.0f - 0.5f / largest) * opacity;
            color = ColorRGBAf(color.r * (1 - k), color.g * (1 - k), color.b * (1 - k), 1.0f);
        }
    }
    else if (settings.m_SplashScreenLogoStyle == 0)
    {
        // Black logos: blends towards white until the smallest channel is 0.5. With 0.25 as the
        // smallest and opacity 1, k is 1 - 0.5 / 0.75 = 1/3, and 1/3 + 0.25 * 2/3 = 0.5.
        const float smallest = std::min({ color.r, color.g, color.b });
        if (smallest < 0.5f)
        {
            const float k = (1.0f - 0.5f / (1.0f - smallest)) * opacity;
            color = ColorRGBAf(k + color.r * (1 - k), k + color.g * (1 - k), k + color.b * (1 - k), 1.0f);
        }
    }
    return ToActiveColorSpace(color);
}

struct PixelMatrices
{
    Matrix4x4f world;
    Matrix4x4f view;
    Matrix4x4f projection;
};

// Replaces the device's matrices by a projection of width by height pixels with the origin at
// the lower left; returns what it replaced.
PixelMatrices LoadPixelMatrices(GfxDevice& device, float width, float height)
{
    const PixelMatrices saved = { device.GetWorldMatrix(), device.GetViewMatrix(), device.GetProjectionMatrix() };
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, width, 0.0f, height, -1.0f, 100.0f);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::identity);
    device.UpdateViewProjectionMatrix();
    return saved;
}

void RestoreMatrices(GfxDevice& device, const PixelMatrices& saved)
{
    device.SetProjectionMatrix(saved.projection);
    device.SetViewMatrix(saved.view);
    device.SetWorldMatrix(saved.world);
    device.UpdateViewProjectionMatrix();
}

void DrawQuad(GfxDevice& device, Texture* texture, const Rectf& rect, const Rectf& textureRect, const ColorRGBAf& color)
{
    Material* material = s_Material;
    if (material == nullptr)
        return;
    FastPropertyName mainTex;
    mainTex.Init("_MainTex");
    material->SetTextureProperty(mainTex.index, texture);
    if (ShaderPassContext* context = GetGlobalShaderPassContext())
        material->SetPass(0, *context);
    const float u0 = textureRect.x, u1 = textureRect.x + textureRect.width;
    const float v0 = textureRect.y, v1 = textureRect.y + textureRect.height;
    const float x0 = rect.x, x1 = rect.x + rect.width;
    const float y0 = rect.y, y1 = rect.y + rect.height;
    // Corners run round the edge from the lower left; taken row by row instead, the quad would
    // cross itself.
    const float corners[4][4] = { { x0, y0, u0, v0 }, { x0, y1, u0, v1 }, { x1, y1, u1, v1 }, { x1, y0, u1, v0 } };
    device.ImmediateBegin(kPrimitiveQuads, kSplashQuadChannels);
    for (const float* corner : corners)
    {
        device.ImmediateColor(color.r, color.g, color.b, color.a);
        device.ImmediateTexCoord(0, corner[2], corner[3], 0.0f);
        device.ImmediateVertex(corner[0], corner[1], 0.0f);
    }
    device.ImmediateEnd();
}

// The part of the texture rectangle that covers a screen of the given aspect without
// stretching an image of imageAspect.
Rectf CoverScreen(const Rectf& textureRect, float imageAspect, float screenAspect)
{
    Rectf cropped = textureRect;
    if (imageAspect <= 0.0f || screenAspect <= 0.0f)
        return cropped;
    // A screen wider than the image uses the full width and a middle strip of the height. For a
    // square image over (0, 0, 1, 1) and a screen aspect of 2, the height is 0.5 and y 0.25; the
    // other branch does the same with the width.
    if (screenAspect > imageAspect)
    {
        cropped.height = textureRect.height * imageAspect / screenAspect;
        cropped.y += (textureRect.height - cropped.height) * 0.5f;
    }
    else
    {
        cropped.width = textureRect.width * screenAspect / imageAspect;
        cropped.x += (textureRect.width - cropped.width) * 0.5f;
    }
    return cropped;
}

Rectf ScaleAboutCentre(const Rectf& rect, float scale)
{
    const float width = rect.width * scale, height = rect.height * scale;
    return Rectf(rect.x + (rect.width - width) * 0.5f, rect.y + (rect.height - height) * 0.5f, width, height);
}

void DrawBackground(GfxDevice& device, const SplashScreenSettings& settings, float width, float height, double now)
{
    // The portrait image is used only when one is set and the screen is taller than wide;
    // otherwise the landscape one serves. Draw repeats this choice for its clear colour, so the
    // two must stay alike.
    const bool portrait = !settings.m_SplashScreenBackgroundPortrait.IsNull() && width < height;
    Texture2D* image = portrait ? settings.m_SplashScreenBackgroundPortrait : settings.m_SplashScreenBackgroundLandscape;
    ColorRGBAf color = BackgroundColor(settings, image != nullptr);
    if (s_State.phase == Splash::kPhaseFadingOut && !s_State.paused)
    {
        // Eases the alpha out: w runs from 0 to 1 in half a second, and after 0.25 s w is 0.5, the
        // curve gives 0.5 and half the alpha is left. The constants match kFadeOutDuration and
        // must change with it.
        const float w = std::clamp(2.0f * std::min(static_cast<float>(now - s_State.logoStartTime), 0.5f), 0.0f, 1.0f);
        color.a *= 1.0f - (3.0f * w * w - 2.0f * w * w * w);
    }
    const Rectf screen(0.0f, 0.0f, width, height);
    if (image == nullptr)
    {
        DrawQuad(device, nullptr, screen, Rectf(0, 0, 1, 1), color);
        return;
    }
    const float aspect = portrait ? settings.m_SplashScreenBackgroundPortraitAspect : settings.m_SplashScreenBackgroundLandscapeAspect;
    const Rectf& uvs = portrait ? settings.m_SplashScreenBackgroundPortraitUvs : settings.m_SplashScreenBackgroundLandscapeUvs;
    const float zoom = 0.05f * s_State.backgroundZoom;
    const float total = s_State.totalDuration;
    const float elapsed = static_cast<float>(now - s_State.splashStartTime);
    // Shrinks the visible part of the image about its centre, which zooms in. With backgroundZoom
    // 0.2 and a total of 2 s, zoom is 0.01: the scale starts at 1.02 / 1.02 = 1 and is 1 / 1.02,
    // about 0.98, after 2 s.
    const float scale = (zoom * (total - elapsed) + 1.0f) / (zoom * total + 1.0f);
    DrawQuad(device, image, screen, ScaleAboutCentre(CoverScreen(uvs, aspect, width / height), scale), color);
}

struct LogoPlacement
{
    Rectf region;
    bool zoom;
    bool lowerEdge;
    float scale;
    double start;
    double end;
};

void DrawLogo(GfxDevice& device, const CurrentLogo& logo, const LogoPlacement& placement, double now)
{
    // Rises over the first 0.8 s and falls over the last 0.8 s, so in a 2 s slot it is 1 from 0.8
    // s to 1.2 s. Subtracting in double before the cast keeps the precision of large clock values.
    const float alpha = std::clamp(static_cast<float>(std::min(now - placement.start, placement.end - now)) / kLogoFadeTime, 0.0f, 1.0f);
    if (alpha <= 0.0f)
        return;
    const float z = placement.zoom ? 1.0f / (static_cast<float>(now - placement.start) * 0.05f * s_State.logoZoom + 1.0f) : 1.0f;
    float width = z * placement.scale * placement.region.width;
    float height = z * placement.scale * placement.region.height;
    // Fits the logo into the box without stretching it, by reducing the side that is too long. For
    // an aspect of 2, a box of 300 by 100 gives 200 by 100, and one of 100 by 100 gives 100 by 50.
    if (width > height * logo.aspect)
        width = height * logo.aspect;
    else if (logo.aspect > 0.0f)
        height = width / logo.aspect;
    const Rectf& region = placement.region;
    const float x = region.x + (region.width - width) * 0.5f;
    const float y = placement.lowerEdge ? region.y : region.y + (region.height - height) * 0.5f;
    const ColorRGBAf tint = ToActiveColorSpace(logo.tint);
    DrawQuad(device, logo.texture, Rectf(x, y, width, height), logo.textureRect,
        ColorRGBAf(tint.r * 0.5f, tint.g * 0.5f, tint.b * 0.5f, alpha * 0.5f));
}

void DrawLogos(GfxDevice& device, const SplashScreenSettings& settings, float width, float height, double now)
{
    const float m = std::min(width, height);
    // Centred area whose sides lie halfway between the largest square and the full screen. At 1920
    // by 1080, m is 1080 and base is (210, 0, 1500, 1080).
    const Rectf base((width - m) / 4, (height - m) / 4, (width + m) / 2, (height + m) / 2);
    const double slotEnd = s_State.logoStartTime + s_State.logoDuration;
    if (s_State.separateEngineLogo)
    {
        if (s_State.logo.present)
        {
            const Rectf upper((width - m) / 4, height / 2, (width + m) / 2, height / 2);
            DrawLogo(device, s_State.logo, { upper, true, true, 0.8f, s_State.logoStartTime, slotEnd }, now);
        }
        CurrentLogo engine;
        engine.present = true;
        if (Sprite* sprite = s_State.engineSprite)
        {
            engine.texture = sprite->GetRenderData().texture;
            engine.textureRect = SpriteUVRect(*sprite);
        }
        engine.aspect = s_State.engineAspect;
        engine.tint = LogoStyleTint(settings);
        // At 1920 by 1080 this band starts at 162 + 135 - 113.4 = 183.6 and is 226.8 high, so it
        // ends at 410.4, below the upper half (from 540) that the listed logos use.
        const Rectf band(base.x, base.y + 0.15f * base.height + base.height / 8 - 0.105f * m, base.width, 0.21f * m);
        DrawLogo(device, engine, { band, false, false, 1.0f, s_State.splashStartTime, s_State.splashStartTime + s_State.totalDuration }, now);
        return;
    }
    if (!s_State.logo.present)
        return;
    if (s_State.logo.isEngineLogo)
    {
        const Rectf band(base.x, base.y + (base.height - 0.21f * m) / 2, base.width, 0.21f * m);
        DrawLogo(device, s_State.logo, { band, true, false, 1.0f, s_State.logoStartTime, slotEnd }, now);
        return;
    }
    DrawLogo(device, s_State.logo, { base, true, false, 0.8f, s_State.logoStartTime, slotEnd }, now);
}
}

namespace Splash
{
bool IsSplashEnabled()
{
    const SplashScreenSettings* settings = GetSettings();
    return settings != nullptr && settings->m_ShowVorelSplashScreen;
}

// Callbacks hear only of a change, not of a repeated phase. The new phase is stored before they
// run, so GetPhase already answers with it inside them.
void SetPhase(int32_t phase)
{
    if (phase == s_State.phase)
        return;
    s_State.phase = phase;
    GetGlobalCallbacks().splashStateChanged.Invoke(phase);
}

int32_t GetPhase()
{
    return s_State.phase;
}

// Phase and start times are set even when the settings are missing; the slot length of a fresh
// state is then 0 and the next Update begins the fade-out.
void Start()
{
    const SplashScreenSettings* settings = GetSettings();
    SetPhase(kPhaseShowingLogos);
    s_State.splashStartTime = s_State.logoStartTime = Now();
    if (settings == nullptr)
        return;
    if (settings->m_SplashScreenAnimation == 2)
    {
        s_State.backgroundZoom = settings->m_SplashScreenBackgroundAnimationZoom;
        s_State.logoZoom = settings->m_SplashScreenLogoAnimationZoom;
    }
    else
    {
        s_State.backgroundZoom = settings->m_SplashScreenAnimation == 1 ? 0.2f : 0.0f;
        s_State.logoZoom = settings->m_SplashScreenAnimation == 1 ? 0.6f : 0.0f;
    }

    Sprite* engineSprite = FindEngineSprite();
    if (engineSprite == nullptr)
        return;
    // Must be set before SelectLogo runs, which compares the entries with it.
    s_State.engineSprite = engineSprite;
    CreateMaterialOnce();
    s_State.engineAspect = SpriteAspect(*engineSprite);

    float total = 0.0f;
    bool engineSpriteListed = false;
    for (const SplashScreenLogo& entry : settings->m_SplashScreenLogos)
    {
        // Applies the same minimum as SelectLogo, so the total equals the sum of the slots: 0.5 s
        // and 3 s count as 2 + 3 = 5 s.
        total += std::max(entry.duration, kMinimumLogoDuration);
        engineSpriteListed = engineSpriteListed || entry.logo == s_State.engineSprite;
    }
    s_State.totalDuration = std::max(total, kMinimumLogoDuration);
    // A listed engine sprite already has a slot of its own, so it is not shown a second time
    // beside the others.
    s_State.separateEngineLogo = settings->m_ShowVorelSplashLogo && !engineSpriteListed;

    // With an empty list the engine logo takes the only slot, for 2 s, instead of the lower band.
    if (!SelectLogo(*settings, 0) && settings->m_ShowVorelSplashLogo)
    {
        s_State.separateEngineLogo = false;
        ShowEngineLogo(*settings);
        s_State.logoDuration = kMinimumLogoDuration;
    }
}

void Update()
{
    if (s_State.paused)
        return;
    if (s_State.phase == kPhaseNotStarted)
        Start();
    if (s_State.phase == kPhaseFinished)
        return;
    const double now = Now();
    if (now - s_State.logoStartTime < s_State.logoDuration)
        return;
    if (s_State.phase == kPhaseShowingLogos)
    {
        const SplashScreenSettings* settings = GetSettings();
        if (settings == nullptr || !SelectLogo(*settings, s_State.logoIndex + 1))
        {
            SetPhase(kPhaseFadingOut);
            s_State.logoDuration = kFadeOutDuration;
        }
    }
    else
    {
        SetPhase(kPhaseFinished);
    }
    // The new slot starts at the current time and not at the end of the old one, so a late call
    // lengthens the sequence and does not cut the next slot short. Each call takes at most one
    // step.
    s_State.logoStartTime = now;
}

bool IsSplashFinished()
{
    // Asking before the start must not start the sequence, which Update would do.
    if (s_State.phase == kPhaseNotStarted)
        return !IsSplashEnabled();
    Update();
    return s_State.phase == kPhaseFinished;
}

bool IsFadingOrFinished()
{
    return s_State.phase > kPhaseShowingLogos;
}

void BeginFadeOut()
{
    SetPhase(kPhaseFadingOut);
    s_State.logoDuration = kFadeOutDuration;
    s_State.logoStartTime = Now();
}

void SetPaused(bool paused)
{
    // A repeated pause must not overwrite pauseTime, or the resume would count only part of the
    // hold. Paused at 101 and resumed at 110, a slot begun at 100 moves to 109.
    if (paused == s_State.paused)
        return;
    const double now = Now();
    if (paused)
        s_State.pauseTime = now;
    else
        s_State.logoStartTime += now - s_State.pauseTime;
    s_State.paused = paused;
}

void Draw(bool clear)
{
    Update();
    const SplashScreenSettings* settings = GetSettings();
    const ScreenManager* screen = GetScreenManager();
    if (settings == nullptr || screen == nullptr || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    if (!device.IsValidState())
        return;
    // Remembers who opened the frame, so that a caller already inside one keeps it open.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();

    const float width = static_cast<float>(screen->GetWidth());
    const float height = static_cast<float>(screen->GetHeight());
    if (clear)
    {
        const bool portrait = !settings->m_SplashScreenBackgroundPortrait.IsNull() && width < height;
        const PPtr<Texture2D> image = portrait ? settings->m_SplashScreenBackgroundPortrait : settings->m_SplashScreenBackgroundLandscape;
        device.Clear(kGfxClearAll, BackgroundColor(*settings, static_cast<Texture2D*>(image) != nullptr), 1.0f, 0);
    }
    const PixelMatrices saved = LoadPixelMatrices(device, width, height);
    const double now = Now();
    if (s_State.phase != kPhaseFinished)
        DrawBackground(device, *settings, width, height, now);
    if (s_State.phase == kPhaseShowingLogos)
        DrawLogos(device, *settings, width, height, now);
    RestoreMatrices(device, saved);
    if (beganFrame)
        device.EndFrame();
}

void DrawForDisplay()
{
    if (s_State.phase == kPhaseFinished)
    {
        // Only the first call after the end unloads the sprite, because the reference is emptied
        // along with it.
        if (!s_State.engineSprite.IsNull())
        {
            GetBuiltinResourceManager().UnloadResource(&Sprite::s_TypeRecord, kEngineLogoName);
            s_State.engineSprite = PPtr<Sprite>();
        }
        return;
    }
    // Without this return, Draw would start the sequence through Update.
    if (s_State.phase == kPhaseNotStarted)
        return;
    // Clears only while the logos show; in the fade-out the background's falling alpha is drawn
    // over what is already on the display.
    Draw(s_State.phase < kPhaseFadingOut);
}

void SetClock(Clock clock)
{
    s_Clock = clock;
}

// Writes the state directly and not through SetPhase, so no callback runs.
void ResetState()
{
    s_State = SplashState();
}
}
