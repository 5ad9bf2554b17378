#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/Managers/GameManager.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Misc/Settings/SplashScreenSettings.h"
#include "Runtime/SerializedData/SerializeDefines.h"
#include "Runtime/Utilities/GUID.h"

class Texture2D;

// Which screen aspect ratios the desktop resolution dialog offers.
struct AspectRatios
{
    enum Index : int32_t
    {
        kOthers = 0,
        k4by3,
        k5by4,
        k16by10,
        k16by9,
        kCount
    };
    bool flags[kCount] = { true, true, true, true, true };

    static const char* GetTypeString() { return "AspectRatios"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Per-device XR options. Stored in a different order than held: `enable360StereoCapture` last.
struct VRSettings
{
    struct DeviceNone
    {
        static const char* GetTypeString() { return "DeviceNone"; }
        template<class TransferFunction>
        void Transfer(TransferFunction&) {}
    };
    struct Cardboard
    {
        int32_t depthFormat = 0;
        bool enableTransitionView = false;

        static const char* GetTypeString() { return "Google"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };
    struct Daydream
    {
        int32_t depthFormat = 0;
        bool useSustainedPerformanceMode = false;
        bool enableVideoLayer = false;
        bool useProtectedVideoMemory = false;
        int32_t minimumSupportedHeadTracking = 0;
        int32_t maximumSupportedHeadTracking = 0;

        static const char* GetTypeString() { return "Google"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };
    struct HoloLens
    {
        int32_t depthFormat = 0;
        bool depthBufferSharingEnabled = false;

        static const char* GetTypeString() { return "HoloLens"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };
    struct Oculus
    {
        bool sharedDepthBuffer = false;
        bool dashSupport = false;

        static const char* GetTypeString() { return "Oculus"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    DeviceNone none;
    Cardboard cardboard;
    Daydream daydream;
    HoloLens hololens;
    bool enable360StereoCapture = false;
    Oculus oculus;

    static const char* GetTypeString() { return "VRSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The build's player options, held in slot 0 of the manager table: identity, screen and
// orientation defaults, rendering and colour options, logging policy, input options, the splash
// screen, and options only other platforms use that every stored copy carries. Written only while
// loading, on the main thread; readers consult the fields whenever they need them.
class PlayerSettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(PlayerSettings, GlobalGameManager)
public:
    // Only the strings, identity, cursor and tracking-loss references, aspect ratios, lists and
    // part of the splash record are set; everything else comes from Reset or loaded data.
    explicit PlayerSettings(MemLabelId label);

    void Reset() override;
    // Clamps loaded values into range without reporting.
    void CheckConsistency() override;
    // Applies the default cursor (load modes 1 and 2, with a graphics device) and the log's
    // stack-trace policies.
    void AwakeFromLoad(int32_t mode) override;

    // The class's initialise callback: the older names of stored fields.
    static void RegisterRenamedFields();
    // The class's post-initialise callback, run when the graphics stage starts: the default
    // cursor of the loaded settings, if any.
    static void ApplyDefaultCursor();

    // 0 gamma, 1 linear.
    int32_t GetActiveColorSpace() const { return m_ActiveColorSpace; }
    uint32_t GetColorSpace() const { return static_cast<uint32_t>(m_ActiveColorSpace); }
    const core::string& GetCloudProjectId() const { return cloudProjectId; }
    // Whether automatic rotation may turn to orientation 0 portrait, 1 portrait upside down,
    // 2 landscape right or 3 landscape left; any other index is an error and false.
    bool GetAllowedAutorotateTo(int32_t orientation) const;
    SplashScreenSettings& GetSplashScreenSettings() { return m_SplashScreenSettings; }
    const SplashScreenSettings& GetSplashScreenSettings() const { return m_SplashScreenSettings; }

    // Stored with class version 15, in an order of its own.
    DECLARE_OBJECT_SERIALIZE()

    GUID productGUID {};
    core::string cloudProjectId;
    bool cloudEnabled = false;
    core::string projectName;
    core::string organizationId;
    core::string companyName;
    core::string productName;
    SplashScreenSettings m_SplashScreenSettings;
    PPtr<Texture2D> m_HolographicTrackingLossScreen;
    PPtr<Texture2D> defaultCursor;
    Vector2f cursorHotspot { 0, 0 };
    bool AndroidProfiler = false;
    int32_t defaultScreenOrientation = 0;  // 0..3 a fixed orientation, 4 automatic rotation
    int32_t targetDevice = 0;
    bool AndroidFilterTouchesWhenObscured = false;
    bool AndroidEnableSustainedPerformanceMode = false;
    bool useOnDemandResources = false;
    int32_t accelerometerFrequency = 0;  // Hz; 0 or less starts no updates
    int32_t defaultScreenWidth = 0;
    int32_t defaultScreenHeight = 0;
    int32_t defaultScreenWidthWeb = 0;
    int32_t defaultScreenHeightWeb = 0;
    int32_t displayResolutionDialog = 0;
    AspectRatios m_SupportedAspectRatios;
    int32_t m_StereoRenderingPath = 0;
    int32_t m_ActiveColorSpace = 0;  // 0..1 after the consistency check
    bool m_MTRendering = false;
    bool mobileMTRenderingBaked = false;  // only filled from older data
    dynamic_array<int32_t> m_StackTraceTypes;  // one policy per log type; six after the consistency check
    int32_t androidShowActivityIndicatorOnLoading = 0;
    int32_t iosShowActivityIndicatorOnLoading = 0;
    int32_t androidBlitType = 0;
    int32_t iosAppInBackgroundBehavior = 0;
    bool iosAllowHTTPDownload = false;
    bool allowedAutorotateToPortrait = false;
    bool allowedAutorotateToPortraitUpsideDown = false;
    bool allowedAutorotateToLandscapeRight = false;
    bool allowedAutorotateToLandscapeLeft = false;
    bool useOSAutorotation = false;
    bool use32BitDisplayBuffer = false;
    bool disableDepthAndStencilBuffers = false;
    bool preserveFramebufferAlpha = false;
    bool defaultIsNativeResolution = false;
    bool macRetinaSupport = false;
    bool runInBackground = false;
    bool captureSingleScreen = false;
    bool muteOtherAudioSources = false;
    bool prepareIOSForRecording = false;         // stored as "Prepare IOS For Recording"
    bool forceIOSSpeakersWhenRecording = false;  // stored as "Force IOS Speakers When Recording"
    bool hideHomeButton = false;
    int32_t deferSystemGesturesMode = 0;
    bool submitAnalytics = false;
    bool usePlayerLog = false;
    bool bakeCollisionMeshes = false;
    bool visibleInBackground = false;
    bool allowFullscreenSwitch = false;
    int32_t fullscreenMode = 0;
    bool forceSingleInstance = false;
    bool resizableWindow = false;
    bool gpuSkinning = false;
    bool graphicsJobs = false;
    int32_t graphicsJobMode = 0;
    bool xboxPIXTextureCapture = false;
    bool xboxEnableAvatar = false;
    bool xboxEnableKinect = false;
    bool xboxEnableKinectAutoTracking = false;
    uint32_t xboxSpeechDB = 0;
    bool xboxEnableFitness = false;
    bool xboxEnableHeadOrientation = false;
    bool xboxEnableGuest = false;
    bool xboxEnablePIXSampling = false;
    bool metalFramebufferOnly = false;
    bool vulkanEnableSetSRGBWrite = false;
    bool vulkanUseSWCommandBuffers = false;
    bool useMacAppStoreValidation = false;
    core::string macAppStoreCategory;
    bool n3dsDisableStereoscopicView = false;
    bool n3dsEnableSharedListOpt = false;
    bool n3dsEnableVSync = false;
    int32_t xboxOneResolution = 0;
    int32_t xboxOneSResolution = 0;
    int32_t xboxOneXResolution = 0;
    int32_t xboxOneMonoLoggingLevel = 0;
    int32_t xboxOneLoggingLevel = 0;
    bool xboxOneDisableEsram = false;
    uint32_t xboxOnePresentImmediateThreshold = 0;  // at most 100 after the consistency check
    int32_t switchQueueCommandMemory = 0;
    int32_t videoMemoryForVertexBuffers = 0;
    int32_t psp2PowerMode = 0;
    bool psp2AcquireBGM = false;
    core::string bundleVersion;
    dynamic_array<PPtr<Object> > preloadedAssets;
    int32_t metroInputSource = 0;
    bool wsaTransparentSwapchain = false;
    bool m_HolographicPauseOnTrackingLoss = false;
    bool xboxOneDisableKinectGpuReservation = false;
    bool xboxOneEnable7thCore = false;
    VRSettings vrSettings;
    bool protectGraphicsMemory = false;
    bool useHDRDisplay = false;
    dynamic_array<int32_t> m_ColorGamuts;  // in order of preference
    bool enableNativePlatformBackendsForNewInputSystem = false;
    bool disableOldInputManagerSupport = false;
    int32_t targetPixelDensity = 0;  // 30..1000 after the consistency check
    int32_t resolutionScalingMode = 0;  // 0 off, 1 fixed DPI
    int32_t androidSupportedAspectRatio = 0;
    float androidMaxAspectRatio = 0;

protected:
    ~PlayerSettings() override = default;

private:
    void ApplyCursor() const;
};

// The manager in slot 0; null before the global managers are loaded.
PlayerSettings* GetPlayerSettings();

void RegisterPlayerSettingsType();
