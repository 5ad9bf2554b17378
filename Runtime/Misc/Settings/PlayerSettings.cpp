/*
 * Keeps the player-wide settings object: its defaults, the repair of out-of-range values, and its
 * stored form. Transfer is one template used for describing, reading and writing, so the order of
 * its calls is the storage layout. Reset supplies the defaults, CheckConsistency brings loaded
 * values into range, and AwakeFromLoad then hands the cursor and the stack trace modes to the
 * engine. Registration adds two callbacks, one for old field names and one that applies the cursor
 * of the current settings object.
 */
#include "Runtime/Misc/Settings/PlayerSettings.h"

#include <algorithm>

#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Sprites/SpriteFrame.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Stored/StoredRect.h"
#include "Runtime/SerializedData/TypeTrees/RenamedFieldTable.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

// RegisterRenamedFields reads className from this record, so the record must be filled in before
// that callback runs.
TypeRecord PlayerSettings::s_TypeRecord {};

namespace
{
// The version this code writes. Older data is recognised by a lower number, as the splash colour
// step does for 12 and below.
constexpr int32_t kStoredClassVersion = 15;
constexpr int32_t kFlowStyleMetaFlag = 0x200000;
// The position in m_StackTraceTypes is the log type, so the list needs one entry for each.
constexpr size_t kStackTraceTypeCount = kLogTypeCount;
// The fill value for entries that a stored list lacks, and for the defaults in Reset.
constexpr int32_t kNewStackTraceType = kStackTraceLogScriptOnly;

// Data of class version 12 and older stored this colour as the splash default.
const ColorRGBAf kOldSplashScreenBackgroundColor { 34.0f / 255.0f, 44.0f / 255.0f, 54.0f / 255.0f, 1.0f };

// Floats are compared exactly, alpha included. A colour that differs in the last bit counts as a
// different one, so the caller keeps it.
bool IsSameColor(const ColorRGBAf& a, const ColorRGBAf& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// A "vector" field: an i32 count, the elements (each aligned after when alignElements is set),
// then alignment. minimumStoredSize is the fewest bytes one stored element takes.
template<class TransferFunction, class T>
void TransferList(TransferFunction& transfer, dynamic_array<T>& list, const char* name, uint64_t minimumStoredSize, bool alignElements = false)
{
    // Describes the layout from one sample element, whatever the list holds, so an empty list
    // still yields a full description of its element type.
    if constexpr (TransferFunction::IsTypeTreeBuild())
    {
        transfer.BeginTransfer(name, "vector", &list, 0);
        transfer.BeginArrayTransfer("Array", "Array", 0);
        T element {};
        transfer.Transfer(element, "data");
        if (alignElements)
            transfer.Align();
        transfer.EndArrayTransfer();
        transfer.EndTransfer();
    }
    else if constexpr (TransferFunction::IsConvertingRead())
    {
        ConversionFunction converter = nullptr;
        const int32_t result = transfer.BeginTransfer(name, "vector", &converter);
        // The field is not in the data, so the list keeps what it had, such as the defaults. This
        // path leaves before EndTransfer and the closing Align, as no field was entered.
        if (result == kConvertingFieldAbsent)
            return;
        // A count that cannot fit is reported as corrupt; the list stays as it was.
        if (result != kConvertingFieldOtherType)
            transfer.ReadArrayElements(list, 1);
        else if (converter != nullptr)
            converter(&list, transfer);
        // Reached for a matching field and for one of another type. In the second case the list is
        // filled by a registered converter; without a converter it keeps its values, and the field
        // is still closed here.
        transfer.EndTransfer();
    }
    else if constexpr (TransferFunction::IsReading())
    {
        int32_t count = 0;
        // The count is checked before the resize, so a refused count causes no allocation and
        // leaves the list unchanged. The smallest element size lets the check judge whether that
        // many elements can be there at all.
        if (!transfer.ReadArrayCount(count, minimumStoredSize))
            return;
        // Sized before the loop because the elements are read in place, through references into
        // the list.
        list.resize_initialized(static_cast<size_t>(count));
        for (T& element : list)
        {
            transfer.Transfer(element, "data");
            if (alignElements)
                transfer.Align();
        }
    }
    else if constexpr (TransferFunction::IsWriting())
    {
        // The count goes out ahead of the elements because the plain read needs it to size the
        // list. It is stored as 32 bits, which limits the length of a list.
        int32_t count = static_cast<int32_t>(list.size());
        transfer.Transfer(count, "size");
        for (T& element : list)
        {
            transfer.Transfer(element, "data");
            if (alignElements)
                transfer.Align();
        }
    }
    else
    {
        // A transfer that neither describes, reads nor writes gets the list as a whole and handles
        // the elements itself.
        transfer.Transfer(list, name);
    }
    // Padding follows the whole list even when the elements were aligned one by one; on an aligned
    // position it adds nothing.
    transfer.Align();
}

// The splash fields lie together in the stored form, without a node of their own.
template<class TransferFunction>
void TransferSplashScreen(TransferFunction& transfer, SplashScreenSettings& splash)
{
    // Comes first because the step below inspects the colour just read.
    transfer.Transfer(splash.m_SplashScreenBackgroundColor, "m_SplashScreenBackgroundColor");
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // Replaces the old default with the current one, but only for data of version 12 or older.
        // For example, 34/255, 44/255, 54/255 with alpha 1 is replaced when read from version 12
        // and kept when read from version 13, where it counts as a chosen colour. Other colours in
        // old data are kept too. Only the converting read knows an older stored version, hence the
        // compile-time branch.
        if (transfer.IsStoredVersionAtMost(12) && IsSameColor(splash.m_SplashScreenBackgroundColor, kOldSplashScreenBackgroundColor))
            splash.m_SplashScreenBackgroundColor = kDefaultSplashScreenBackgroundColor;
    }
    transfer.Transfer(splash.m_ShowVorelSplashScreen, "m_ShowVorelSplashScreen");
    transfer.Transfer(splash.m_ShowVorelSplashLogo, "m_ShowVorelSplashLogo");
    // Pads after the two flags so that the opacity starts on an aligned position. Reader and
    // writer share this call; removing it would shift the fields behind it and break existing
    // data.
    transfer.Align();
    transfer.Transfer(splash.m_SplashScreenOverlayOpacity, "m_SplashScreenOverlayOpacity");
    transfer.Transfer(splash.m_SplashScreenAnimation, "m_SplashScreenAnimation");
    transfer.Transfer(splash.m_SplashScreenLogoStyle, "m_SplashScreenLogoStyle");
    transfer.Transfer(splash.m_SplashScreenDrawMode, "m_SplashScreenDrawMode");
    transfer.Align();
    transfer.Transfer(splash.m_SplashScreenBackgroundAnimationZoom, "m_SplashScreenBackgroundAnimationZoom");
    transfer.Transfer(splash.m_SplashScreenLogoAnimationZoom, "m_SplashScreenLogoAnimationZoom");
    transfer.Transfer(splash.m_SplashScreenBackgroundLandscapeAspect, "m_SplashScreenBackgroundLandscapeAspect");
    transfer.Transfer(splash.m_SplashScreenBackgroundPortraitAspect, "m_SplashScreenBackgroundPortraitAspect");
    // The rect goes through StoredRect, which decides its stored form, instead of being
    // transferred directly. The portrait rect below is handled the same way.
    StoredRect landscapeUvs { splash.m_SplashScreenBackgroundLandscapeUvs };
    transfer.Transfer(landscapeUvs, "m_SplashScreenBackgroundLandscapeUvs");
    StoredRect portraitUvs { splash.m_SplashScreenBackgroundPortraitUvs };
    transfer.Transfer(portraitUvs, "m_SplashScreenBackgroundPortraitUvs");
    // A logo takes at least 12 + 4 = 16 bytes, so a count of 3 stands for 48 bytes or more. Each
    // logo is aligned on its own because alignElements is set.
    TransferList(transfer, splash.m_SplashScreenLogos, "m_SplashScreenLogos", 12 + 4, true);
    transfer.Transfer(splash.m_SplashScreenBackgroundLandscape, "m_SplashScreenBackgroundLandscape");
    transfer.Transfer(splash.m_SplashScreenBackgroundPortrait, "m_SplashScreenBackgroundPortrait");
    transfer.Transfer(splash.m_VirtualRealitySplashScreen, "m_VirtualRealitySplashScreen");
}
}

// The strings are the stored field names and are spelled as ratios, unlike the enumerators that
// index the flags. Changing one would make data that is matched by name miss the field.
template<class TransferFunction>
void AspectRatios::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(flags[k4by3], "4:3");
    transfer.Transfer(flags[k5by4], "5:4");
    transfer.Transfer(flags[k16by10], "16:10");
    transfer.Transfer(flags[k16by9], "16:9");
    transfer.Transfer(flags[kOthers], "Others");
    transfer.Align();
}

// Ends on a flag without padding; VRSettings::Transfer aligns after this member.
template<class TransferFunction>
void VRSettings::Cardboard::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(depthFormat, "depthFormat");
    transfer.Align();
    transfer.Transfer(enableTransitionView, "enableTransitionView");
}

template<class TransferFunction>
void VRSettings::Daydream::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(depthFormat, "depthFormat");
    transfer.Transfer(useSustainedPerformanceMode, "useSustainedPerformanceMode");
    transfer.Transfer(enableVideoLayer, "enableVideoLayer");
    transfer.Transfer(useProtectedVideoMemory, "useProtectedVideoMemory");
    // One alignment serves the three flags above, which lie next to each other. The head tracking
    // values behind it start aligned.
    transfer.Align();
    transfer.Transfer(minimumSupportedHeadTracking, "minimumSupportedHeadTracking");
    transfer.Transfer(maximumSupportedHeadTracking, "maximumSupportedHeadTracking");
}

// Like Cardboard, this leaves the alignment after its last flag to VRSettings::Transfer.
template<class TransferFunction>
void VRSettings::HoloLens::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(depthFormat, "depthFormat");
    transfer.Transfer(depthBufferSharingEnabled, "depthBufferSharingEnabled");
}

template<class TransferFunction>
void VRSettings::Oculus::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(sharedDepthBuffer, "sharedDepthBuffer");
    transfer.Transfer(dashSupport, "dashSupport");
    transfer.Align();
}

// Each member is followed by an alignment, so a nested struct may end on a flag without shifting
// the next one. Where the struct has already aligned itself, as Oculus does, the extra call
// changes nothing.
template<class TransferFunction>
void VRSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(none, "none");
    transfer.Align();
    transfer.Transfer(cardboard, "cardboard");
    transfer.Align();
    transfer.Transfer(daydream, "daydream");
    transfer.Align();
    transfer.Transfer(hololens, "hololens");
    transfer.Align();
    transfer.Transfer(oculus, "oculus");
    transfer.Align();
    transfer.Transfer(enable360StereoCapture, "enable360StereoCapture");
    transfer.Align();
}

// Sets up the lists and the owner link of the splash settings, not the default values; those come
// from Reset. The splash settings receive this object while the members declared after them are
// not yet built, so their constructor must not use those members.
PlayerSettings::PlayerSettings(MemLabelId label)
    : GlobalGameManager(label)
    , m_SplashScreenSettings(this)
    , m_StackTraceTypes(kMemDynamicArray)
    , preloadedAssets(kMemDynamicArray)
    , m_ColorGamuts(kMemDynamicArray)
{
}

// Gives the settings their defaults, base class first. The names and ids, such as companyName and
// productGUID, are not assigned here and keep the values they had.
void PlayerSettings::Reset()
{
    Super::Reset();
    cloudEnabled = false;
    m_SplashScreenSettings.Reset();
    m_HolographicTrackingLossScreen = PPtr<Texture2D>();
    defaultCursor = PPtr<Texture2D>();
    cursorHotspot = Vector2f(0, 0);
    AndroidProfiler = false;
    defaultScreenOrientation = 4;
    targetDevice = 2;
    AndroidFilterTouchesWhenObscured = false;
    AndroidEnableSustainedPerformanceMode = false;
    useOnDemandResources = false;
    accelerometerFrequency = 60;
    defaultScreenWidth = 1024;
    defaultScreenHeight = 768;
    defaultScreenWidthWeb = 960;
    defaultScreenHeightWeb = 600;
    displayResolutionDialog = 1;
    m_SupportedAspectRatios = AspectRatios();
    m_StereoRenderingPath = 0;
    m_ActiveColorSpace = 0;
    m_MTRendering = true;
    mobileMTRenderingBaked = false;
    // One entry for each log type, the length that CheckConsistency also enforces.
    m_StackTraceTypes.resize_initialized(kStackTraceTypeCount, kNewStackTraceType);
    androidShowActivityIndicatorOnLoading = -1;
    iosShowActivityIndicatorOnLoading = -1;
    androidBlitType = 0;
    iosAppInBackgroundBehavior = 0;
    iosAllowHTTPDownload = true;
    allowedAutorotateToPortrait = true;
    allowedAutorotateToPortraitUpsideDown = true;
    allowedAutorotateToLandscapeRight = true;
    allowedAutorotateToLandscapeLeft = true;
    useOSAutorotation = true;
    use32BitDisplayBuffer = true;
    disableDepthAndStencilBuffers = false;
    preserveFramebufferAlpha = false;
    defaultIsNativeResolution = true;
    macRetinaSupport = true;
    runInBackground = false;
    captureSingleScreen = false;
    muteOtherAudioSources = false;
    prepareIOSForRecording = false;
    forceIOSSpeakersWhenRecording = false;
    hideHomeButton = false;
    deferSystemGesturesMode = 0;
    submitAnalytics = true;
    usePlayerLog = true;
    bakeCollisionMeshes = false;
    visibleInBackground = true;
    allowFullscreenSwitch = true;
    fullscreenMode = 1;
    forceSingleInstance = false;
    resizableWindow = false;
    gpuSkinning = false;
    graphicsJobs = false;
    graphicsJobMode = 0;
    xboxPIXTextureCapture = false;
    xboxEnableAvatar = false;
    xboxEnableKinect = false;
    xboxEnableKinectAutoTracking = false;
    xboxSpeechDB = 0;
    xboxEnableFitness = false;
    xboxEnableHeadOrientation = false;
    xboxEnableGuest = false;
    xboxEnablePIXSampling = false;
    metalFramebufferOnly = false;
    vulkanEnableSetSRGBWrite = false;
    vulkanUseSWCommandBuffers = false;
    useMacAppStoreValidation = false;
    macAppStoreCategory = "public.app-category.games";
    n3dsDisableStereoscopicView = false;
    n3dsEnableSharedListOpt = true;
    n3dsEnableVSync = false;
    xboxOneResolution = 0;
    xboxOneSResolution = 0;
    xboxOneXResolution = 3;
    xboxOneMonoLoggingLevel = 0;
    xboxOneLoggingLevel = 1;
    xboxOneDisableEsram = false;
    xboxOnePresentImmediateThreshold = 0;
    switchQueueCommandMemory = 0;
    videoMemoryForVertexBuffers = 0;
    psp2PowerMode = 0;
    psp2AcquireBGM = true;
    bundleVersion = "1.0";
    preloadedAssets.clear();
    metroInputSource = 0;
    wsaTransparentSwapchain = false;
    m_HolographicPauseOnTrackingLoss = true;
    xboxOneDisableKinectGpuReservation = false;
    xboxOneEnable7thCore = true;
    // The whole struct is replaced first and the two differing defaults are set afterwards; in the
    // other order they would be lost.
    vrSettings = VRSettings();
    vrSettings.daydream.maximumSupportedHeadTracking = 1;
    vrSettings.hololens.depthFormat = 1;
    protectGraphicsMemory = false;
    useHDRDisplay = false;
    // Cleared before the push, so repeated resets leave exactly one gamut, the value 0.
    m_ColorGamuts.clear();
    m_ColorGamuts.push_back(0);
    enableNativePlatformBackendsForNewInputSystem = false;
    disableOldInputManagerSupport = false;
    // Zero lies below the range of 30 to 1000 that CheckConsistency enforces, so a default object
    // holds 30 once it has been checked.
    targetPixelDensity = 0;
    resolutionScalingMode = 0;
    androidSupportedAspectRatio = 1;
    androidMaxAspectRatio = 2.1f;
}

// Repairs values in place instead of rejecting the object. A colour space of 7 becomes 1 and -2
// becomes 0; a pixel density of 5000 becomes 1000.
void PlayerSettings::CheckConsistency()
{
    Super::CheckConsistency();
    m_ActiveColorSpace = std::clamp(m_ActiveColorSpace, 0, 1);
    targetPixelDensity = std::clamp(targetPixelDensity, 30, 1000);
    // Data may hold a list made for another number of log types. Bringing it to the current count
    // gives AwakeFromLoad a mode for each type.
    if (m_StackTraceTypes.size() != kStackTraceTypeCount)
        m_StackTraceTypes.resize_initialized(kStackTraceTypeCount, kNewStackTraceType);
    // The field is unsigned, so only the upper limit needs a check: 250 becomes 100 and 0 stays.
    xboxOnePresentImmediateThreshold = std::min(xboxOnePresentImmediateThreshold, 100u);
}

// Passes the loaded values on to the engine. It changes no settings itself, so values should have
// been through CheckConsistency by then.
void PlayerSettings::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    // The cursor is set only in load modes 1 and 2 and with a graphics device present. In other
    // cases it waits for another caller of ApplyCursor, such as ApplyDefaultCursor. The stack
    // trace modes below are set in any mode.
    if ((mode == 1 || mode == 2) && IsGfxDevice())
        ApplyCursor();
    // The list has six entries once checked; a list read without the check applies what it has.
    const size_t count = std::min(m_StackTraceTypes.size(), kStackTraceTypeCount);
    // The index doubles as the log type, so the list order must follow the LogType values. With a
    // list of four entries, types 0 to 3 are set and the others keep their current mode.
    for (size_t type = 0; type < count; ++type)
        SetStackTraceLogType(static_cast<LogType>(type), m_StackTraceTypes[type]);
}

// Uses the texture and the hotspot together, so both fields must have been loaded before the call.
void PlayerSettings::ApplyCursor() const
{
    // Dereferencing may load the texture; without one the cursor stays as it is.
    Texture2D* texture = defaultCursor;
    SetDefaultCursor(texture, cursorHotspot);
}

// Serves as the post-initialise callback, which has no object to work on, so it looks up the
// current settings. If there are none yet, it does nothing.
void PlayerSettings::ApplyDefaultCursor()
{
    const PlayerSettings* settings = GetPlayerSettings();
    if (settings != nullptr)
        settings->ApplyCursor();
}

// Links names found in older data to current ones, old name first. Data holding
// "iPhoneBundleVersion", for instance, is matched to "bundleVersion", the name that Transfer uses.
// The old names must stay exactly as stored, including the spaces in "Override IPod Music". The
// links belong to this class only, through its class name.
void PlayerSettings::RegisterRenamedFields()
{
    const char* const className = s_TypeRecord.className;
    RegisterRenamedField(className, "defaultWebScreenWidth", "defaultScreenWidthWeb");
    RegisterRenamedField(className, "defaultWebScreenHeight", "defaultScreenHeightWeb");
    RegisterRenamedField(className, "iPhoneBundleVersion", "bundleVersion");
    RegisterRenamedField(className, "enableHWStatistics", "submitAnalytics");
    RegisterRenamedField(className, "preloadShaders", "keepLoadedShadersAlive");
    RegisterRenamedField(className, "Override IPod Music", "muteOtherAudioSources");
    RegisterRenamedField(className, "singlePassStereoRendering", "m_StereoRenderingPath");
}

// Only 0 to 3 name a direction with a flag of its own. Other values log an error and give false;
// that includes 4, the default of defaultScreenOrientation, so callers must not pass that setting
// on unchecked.
bool PlayerSettings::GetAllowedAutorotateTo(int32_t orientation) const
{
    switch (orientation)
    {
        case 0: return allowedAutorotateToPortrait;
        case 1: return allowedAutorotateToPortraitUpsideDown;
        case 2: return allowedAutorotateToLandscapeRight;
        case 3: return allowedAutorotateToLandscapeLeft;
        default: break;
    }
    // The valid cases have returned by now, so the error is logged only for an orientation without
    // a flag.
    LogEntry entry;
    entry.message = "orientation out of range";
    entry.line = __LINE__;
    entry.mode = kLogModeError;
    LogMessage(entry);
    return false;
}

// The order of the calls is the stored order, and a plain read goes by position alone. Adding,
// moving or removing a field therefore changes the format for existing data. The strings are the
// names used by reads that match by name. The alignments, mostly after runs of flags, are part of
// the layout as well.
template<class TransferFunction>
void PlayerSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Set ahead of the fields, since the version tells how the fields that follow are to be
    // understood.
    transfer.SetVersion(kStoredClassVersion);

    transfer.Transfer(productGUID, "productGUID");
    transfer.Transfer(AndroidProfiler, "AndroidProfiler");
    transfer.Transfer(AndroidFilterTouchesWhenObscured, "AndroidFilterTouchesWhenObscured");
    transfer.Transfer(AndroidEnableSustainedPerformanceMode, "AndroidEnableSustainedPerformanceMode");
    // The three flags share one alignment, which puts defaultScreenOrientation on an aligned
    // position.
    transfer.Align();
    transfer.Transfer(defaultScreenOrientation, "defaultScreenOrientation");
    transfer.Transfer(targetDevice, "targetDevice");
    transfer.Transfer(useOnDemandResources, "useOnDemandResources");
    transfer.Align();
    transfer.Transfer(accelerometerFrequency, "accelerometerFrequency");
    transfer.Align();
    transfer.Transfer(companyName, "companyName");
    transfer.Transfer(productName, "productName");
    transfer.Transfer(defaultCursor, "defaultCursor");
    transfer.Transfer(cursorHotspot, "cursorHotspot", kFlowStyleMetaFlag);
    // The splash fields are stored in line at this point, so a change to TransferSplashScreen also
    // shifts the fields that follow here.
    TransferSplashScreen(transfer, m_SplashScreenSettings);
    transfer.Transfer(m_HolographicTrackingLossScreen, "m_HolographicTrackingLossScreen");
    transfer.Transfer(defaultScreenWidth, "defaultScreenWidth");
    transfer.Transfer(defaultScreenHeight, "defaultScreenHeight");
    transfer.Transfer(defaultScreenWidthWeb, "defaultScreenWidthWeb");
    transfer.Transfer(defaultScreenHeightWeb, "defaultScreenHeightWeb");
    transfer.Transfer(m_StereoRenderingPath, "m_StereoRenderingPath");
    transfer.Transfer(m_ActiveColorSpace, "m_ActiveColorSpace");
    transfer.Transfer(m_MTRendering, "m_MTRendering");
    transfer.Align();
    // Taken from data that is read by conversion but not written, described or read plainly. A
    // plain stream has no place for it, so moving it out of this branch would shift all later
    // fields. After a plain read it keeps its earlier value.
    if constexpr (TransferFunction::IsConvertingRead())
        transfer.Transfer(mobileMTRenderingBaked, "mobileMTRenderingBaked");
    // Each entry takes four bytes, so a full list of six is stored as a 4-byte count plus 24
    // bytes.
    TransferList(transfer, m_StackTraceTypes, "m_StackTraceTypes", sizeof(int32_t));

    transfer.Transfer(iosShowActivityIndicatorOnLoading, "iosShowActivityIndicatorOnLoading");
    transfer.Transfer(androidShowActivityIndicatorOnLoading, "androidShowActivityIndicatorOnLoading");
    transfer.Transfer(iosAppInBackgroundBehavior, "iosAppInBackgroundBehavior");
    transfer.Transfer(displayResolutionDialog, "displayResolutionDialog");
    transfer.Transfer(iosAllowHTTPDownload, "iosAllowHTTPDownload");
    transfer.Transfer(allowedAutorotateToPortrait, "allowedAutorotateToPortrait");
    transfer.Transfer(allowedAutorotateToPortraitUpsideDown, "allowedAutorotateToPortraitUpsideDown");
    transfer.Transfer(allowedAutorotateToLandscapeRight, "allowedAutorotateToLandscapeRight");
    transfer.Transfer(allowedAutorotateToLandscapeLeft, "allowedAutorotateToLandscapeLeft");
    transfer.Transfer(useOSAutorotation, "useOSAutorotation");
    transfer.Transfer(use32BitDisplayBuffer, "use32BitDisplayBuffer");
    transfer.Transfer(preserveFramebufferAlpha, "preserveFramebufferAlpha");
    transfer.Transfer(disableDepthAndStencilBuffers, "disableDepthAndStencilBuffers");
    // Closes the run of nine flags that starts at iosAllowHTTPDownload. A flag added to the run
    // must go before this call to share the padding.
    transfer.Align();
    transfer.Transfer(androidBlitType, "androidBlitType");
    transfer.Align();
    transfer.Transfer(defaultIsNativeResolution, "defaultIsNativeResolution");
    transfer.Transfer(macRetinaSupport, "macRetinaSupport");
    transfer.Transfer(runInBackground, "runInBackground");
    transfer.Transfer(captureSingleScreen, "captureSingleScreen");
    transfer.Transfer(muteOtherAudioSources, "muteOtherAudioSources");
    // The stored names of this field and the next contain spaces and differ from the member names.
    // They have to stay as they are for existing data to be matched.
    transfer.Transfer(prepareIOSForRecording, "Prepare IOS For Recording");
    transfer.Transfer(forceIOSSpeakersWhenRecording, "Force IOS Speakers When Recording");
    transfer.Align();
    transfer.Transfer(deferSystemGesturesMode, "deferSystemGesturesMode");
    transfer.Transfer(hideHomeButton, "hideHomeButton");
    transfer.Transfer(submitAnalytics, "submitAnalytics");
    transfer.Transfer(usePlayerLog, "usePlayerLog");
    transfer.Transfer(bakeCollisionMeshes, "bakeCollisionMeshes");
    transfer.Transfer(forceSingleInstance, "forceSingleInstance");
    transfer.Transfer(resizableWindow, "resizableWindow");
    transfer.Transfer(useMacAppStoreValidation, "useMacAppStoreValidation");
    transfer.Align();
    transfer.Transfer(macAppStoreCategory, "macAppStoreCategory");
    transfer.Transfer(gpuSkinning, "gpuSkinning");
    transfer.Transfer(graphicsJobs, "graphicsJobs");
    transfer.Transfer(xboxPIXTextureCapture, "xboxPIXTextureCapture");
    transfer.Transfer(xboxEnableAvatar, "xboxEnableAvatar");
    transfer.Transfer(xboxEnableKinect, "xboxEnableKinect");
    transfer.Transfer(xboxEnableKinectAutoTracking, "xboxEnableKinectAutoTracking");
    transfer.Transfer(xboxEnableFitness, "xboxEnableFitness");
    transfer.Transfer(visibleInBackground, "visibleInBackground");
    transfer.Transfer(allowFullscreenSwitch, "allowFullscreenSwitch");
    transfer.Align();
    transfer.Transfer(graphicsJobMode, "graphicsJobMode");
    transfer.Transfer(fullscreenMode, "fullscreenMode");
    transfer.Align();
    transfer.Transfer(xboxSpeechDB, "xboxSpeechDB");
    transfer.Transfer(xboxEnableHeadOrientation, "xboxEnableHeadOrientation");
    transfer.Align();
    transfer.Transfer(xboxEnableGuest, "xboxEnableGuest");
    transfer.Align();
    transfer.Transfer(xboxEnablePIXSampling, "xboxEnablePIXSampling");
    transfer.Align();
    transfer.Transfer(metalFramebufferOnly, "metalFramebufferOnly");
    transfer.Transfer(n3dsDisableStereoscopicView, "n3dsDisableStereoscopicView");
    transfer.Transfer(n3dsEnableSharedListOpt, "n3dsEnableSharedListOpt");
    transfer.Transfer(n3dsEnableVSync, "n3dsEnableVSync");
    transfer.Transfer(xboxOneResolution, "xboxOneResolution");
    transfer.Transfer(xboxOneSResolution, "xboxOneSResolution");
    transfer.Transfer(xboxOneXResolution, "xboxOneXResolution");
    transfer.Transfer(xboxOneMonoLoggingLevel, "xboxOneMonoLoggingLevel");
    transfer.Transfer(xboxOneLoggingLevel, "xboxOneLoggingLevel");
    transfer.Transfer(xboxOneDisableEsram, "xboxOneDisableEsram");
    transfer.Align();
    transfer.Transfer(xboxOnePresentImmediateThreshold, "xboxOnePresentImmediateThreshold");
    transfer.Transfer(switchQueueCommandMemory, "switchQueueCommandMemory");
    transfer.Transfer(videoMemoryForVertexBuffers, "videoMemoryForVertexBuffers");
    transfer.Transfer(psp2PowerMode, "psp2PowerMode");
    transfer.Transfer(psp2AcquireBGM, "psp2AcquireBGM");
    transfer.Align();
    transfer.Transfer(vulkanEnableSetSRGBWrite, "vulkanEnableSetSRGBWrite");
    transfer.Transfer(vulkanUseSWCommandBuffers, "vulkanUseSWCommandBuffers");
    transfer.Align();
    // AspectRatios aligns after its own flags, so bundleVersion needs no further alignment before
    // it.
    transfer.Transfer(m_SupportedAspectRatios, "m_SupportedAspectRatios");
    transfer.Transfer(bundleVersion, "bundleVersion");
    // An entry takes at least 12 bytes, so five assets need 60 or more. Unlike the splash logos,
    // entries are not aligned one by one; padding comes only after the whole list.
    TransferList(transfer, preloadedAssets, "preloadedAssets", 12);
    transfer.Transfer(metroInputSource, "metroInputSource");
    transfer.Transfer(wsaTransparentSwapchain, "wsaTransparentSwapchain");
    transfer.Align();
    transfer.Transfer(m_HolographicPauseOnTrackingLoss, "m_HolographicPauseOnTrackingLoss");
    transfer.Transfer(xboxOneDisableKinectGpuReservation, "xboxOneDisableKinectGpuReservation");
    transfer.Transfer(xboxOneEnable7thCore, "xboxOneEnable7thCore");
    transfer.Align();
    // Stored as a nested node of its own, unlike the splash fields, with its layout defined by
    // VRSettings::Transfer.
    transfer.Transfer(vrSettings, "vrSettings");
    transfer.Align();
    transfer.Transfer(protectGraphicsMemory, "protectGraphicsMemory");
    transfer.Align();
    transfer.Transfer(useHDRDisplay, "useHDRDisplay");
    transfer.Align();
    TransferList(transfer, m_ColorGamuts, "m_ColorGamuts", sizeof(int32_t));
    transfer.Transfer(targetPixelDensity, "targetPixelDensity");
    transfer.Transfer(resolutionScalingMode, "resolutionScalingMode");
    transfer.Transfer(androidSupportedAspectRatio, "androidSupportedAspectRatio");
    transfer.Transfer(androidMaxAspectRatio, "androidMaxAspectRatio");
    transfer.Align();
    transfer.Transfer(cloudProjectId, "cloudProjectId");
    transfer.Transfer(projectName, "projectName");
    transfer.Transfer(organizationId, "organizationId");
    // The stream ends on these three flags, unpadded.
    transfer.Transfer(cloudEnabled, "cloudEnabled");
    // A wider field added after these flags would start unaligned unless an Align came before it.
    transfer.Transfer(enableNativePlatformBackendsForNewInputSystem, "enableNativePlatformBackendsForNewInputSystem");
    transfer.Transfer(disableOldInputManagerSupport, "disableOldInputManagerSupport");
}

// The bodies of the Transfer templates exist only in this source file, so the versions that other
// code links to have to be generated here.
IMPLEMENT_OBJECT_SERIALIZE(PlayerSettings)

PlayerSettings* GetPlayerSettings()
{
    // The cast is unchecked, so this slot must hold nothing but a PlayerSettings. Callers have to
    // allow for null, as ApplyDefaultCursor does.
    return static_cast<PlayerSettings*>(GetManagerFromContext(kPlayerSettingsSlot));
}

// Must run before PlayerSettings objects are created or read by type, since it makes the class
// known to the registry.
void RegisterPlayerSettingsType()
{
    // Value-initialised, so the callbacks not assigned below stay null.
    ClassCallbacks callbacks {};
    // Renamed fields belong to the initialise step and the cursor to the later one, because the
    // cursor needs a settings object while the names need only the type record.
    callbacks.initialize = PlayerSettings::RegisterRenamedFields;
    callbacks.postInitialize = PlayerSettings::ApplyDefaultCursor;
    RegisterObjectClass<PlayerSettings>({ "PlayerSettings", "", "Core", 129, kConcreteClass }, callbacks);
}
