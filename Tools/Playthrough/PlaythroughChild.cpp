#include "Tools/Playthrough/PlaythroughChild.h"

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <limits>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "Classes/AppController.h"
#include "Classes/ProcessEntry.h"
#include "Modules/VorelConnect/VorelConnectSettings.h"
#include "Platform/ManagedRuntime/OrvaneObject.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "Platform/iOS/Host/ApplicationHost.h"
#include "Platform/iOS/Host/PresentedFrame.h"
#include "Platform/iOS/Foundation/RunLoop.h"
#include "Platform/iOS/System/Sandbox.h"
#include "Platform/iOS/Foundation/UserDefaults.h"
#include "Platform/iOS/System/Uptime.h"
#include "PlatformDependent/iPhonePlayer/EngineEntryPoints.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/BaseClasses/Managers/TagManager.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Math/Random/Random.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Testing/Managed/PreferenceCallJournal.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DataBuilder/ConnectSettingsWriter.h"
#include "Tools/Playthrough/PlaythroughCollector.h"
#include "Tools/Playthrough/PlaythroughLegs.h"
#include "Tools/Playthrough/PlaythroughShade.h"
#include "Tools/Playthrough/PlaythroughTarget.h"
#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/audio/AudioMixer.h"
#include "managed/engine-api/audio/AudioMixerSnapshot.h"
#include "managed/game/story-director/StoryDirector.h"
#include "managed/game/story-director/StoryGlobals.h"
#include "managed/ui-package/text/Text.h"

namespace
{
constexpr double kFrameSeconds = 1.0 / 60.0;
// The object whose UI text shows the captions.
const char kCaptionObject[] = "CaptionText";
// Marks the child's result lines among the player's output.
const char kResultPrefix[] = "playthrough: ";
// How long the end of a launch plays on for the expected events to arrive: at least this many
// frames and this long.
constexpr int kEventWaitFrames = 600;
constexpr std::chrono::seconds kEventWaitTime { 10 };
// Renderers whose bounds lie less than this apart touch.
constexpr float kTouchingGap = 0.01f;
// expect lit: at most one pixel in this many of what the object draws may show no light.
constexpr size_t kLitShareDenominator = 100;

// What the launch records as it runs besides the preference calls of script code: the console,
// the one-shot sounds and the captions, each since the leg began.
struct LegRecord
{
    std::string log;
    std::vector<std::string> sounds;  // one-shot clips, by name
    std::vector<std::string> snapshots;  // mixer snapshots transitioned to, by name
    std::vector<std::string> captions;
    std::string lastCaption;
};

LegRecord s_Leg;
std::mutex s_LogMutex;  // loading and job threads log too
bool s_DrawNextFrame = false;

std::string Text(OrvaneString* text)
{
    return text != nullptr ? OrvaneStringToUTF8(text) : std::string();
}

// The engine's own one-shot binding, called after the clip is noted.
void (*s_EnginePlayOneShot)(OrvaneObject*, OrvaneObject*, float) = nullptr;

void RecordPlayOneShot(OrvaneObject* source, OrvaneObject* clip, float volumeScale)
{
    // A destroyed clip has no name to note; the engine's own call reports it.
    auto* engineClip = reinterpret_cast<VorelEngine::Object*>(clip);
    if (VorelEngine::Object::op_Implicit(engineClip))
        s_Leg.sounds.push_back(Text(engineClip->get_name()));
    s_EnginePlayOneShot(source, clip, volumeScale);
}

// The engine's own snapshot transition, called after the snapshot is noted.
void (*s_EngineTransitionTo)(OrvaneObject*, float) = nullptr;

void RecordTransitionTo(OrvaneObject* snapshot, float timeToReach)
{
    auto* engineSnapshot = reinterpret_cast<VorelEngine::Object*>(snapshot);
    if (VorelEngine::Object::op_Implicit(engineSnapshot))
        s_Leg.snapshots.push_back(Text(engineSnapshot->get_name()));
    s_EngineTransitionTo(snapshot, timeToReach);
}

bool RecordConsole(int32_t, const char* format, va_list arguments)
{
    char text[16384];
    va_list copy;
    va_copy(copy, arguments);
    vsnprintf(text, sizeof(text), format, copy);
    va_end(copy);
    std::lock_guard<std::mutex> lock(s_LogMutex);
    s_Leg.log += text;
    return true;
}

// The collector's addresses, for the connect settings put in place once the engine's data is
// prepared: global managers already in place are not loaded from the Data folder.
std::string s_ConfigUrl;
std::string s_EventsUrl;
void (*s_PrepareEngineData)(const char*) = nullptr;

void PrepareDataWithTestConnectSettings(const char* bundlePath)
{
    s_PrepareEngineData(bundlePath);
    // The web services manager that sends what analytics queues comes with the Data folder.
    SetManagerInContext(kVorelConnectSettingsSlot, CreateTestConnectSettings(s_ConfigUrl, s_EventsUrl));
}

// The collector serves on a thread of its own, which allocates through the engine's memory
// manager. The first of the engine runtime's static clean-ups stops it: by then the quit has sent
// what analytics sends, and the memory manager is not yet torn down.
PlaythroughCollector* s_Collector = nullptr;
bool s_CollectorStoppedBeforeTeardown = false;

void StopCollectorBeforeTeardown(void*)
{
    if (s_Collector == nullptr)
        return;
    s_CollectorStoppedBeforeTeardown = GetMemoryManager().IsReady();
    s_Collector->Stop();
}

StaticInitRegistration s_CollectorStop(nullptr, StopCollectorBeforeTeardown, std::numeric_limits<int32_t>::max());

// A frame draws only when a PNG is to be written of it.
void PlayerLoopFrame()
{
    PlayerLoopStep(!s_DrawNextFrame);
}

// The harness plays every refresh of the 60 Hz screen.
int32_t SixtyFramesASecond()
{
    return 60;
}

// The script component of the class on the active object; null when it has none.
MonoBehaviour* FindScriptBehaviour(const std::string& objectName, const std::string& className)
{
    Transform* transform = FindPlaythroughObject(objectName);
    if (transform == nullptr)
        return nullptr;
    GameObject& gameObject = transform->GetGameObject();
    for (uint32_t index = 0; index < gameObject.GetComponentCount(); ++index)
    {
        Component& component = gameObject.GetComponentAtIndex(index);
        if (!component.IsDerivedFrom(&MonoBehaviour::s_TypeRecord))
            continue;
        MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(component);
        if (behaviour.GetScriptClassName() == className.c_str() && behaviour.GetInstance() != nullptr)
            return &behaviour;
    }
    return nullptr;
}

// The script instance of the class on the active object; null when it has none.
void* FindScriptInstance(const std::string& objectName, const char* className)
{
    MonoBehaviour* behaviour = FindScriptBehaviour(objectName, className);
    return behaviour != nullptr ? behaviour->GetInstance() : nullptr;
}

// The UI text of the active object; false when it has none.
bool ReadObjectText(const std::string& name, std::string& text)
{
    void* instance = FindScriptInstance(name, "Text");
    if (instance == nullptr)
        return false;
    text = Text(reinterpret_cast<VorelEngine::UI::Text*>(instance)->get_text());
    return true;
}

std::string ActiveSceneName();

// What the frames of each scene cost, in wall time: the frame that loaded it (the load to the
// end of its first frame), reading its files' bytes, and the frames it played.
struct SceneTimes
{
    std::string name;
    int32_t buildIndex = -1;
    int32_t handle = -1;  // a scene loaded again is a new visit
    double loadMilliseconds = 0.0;
    std::vector<double> frameMilliseconds;
};

std::vector<SceneTimes> s_SceneTimes;

// The wall-time marks of the launch's timing lines: the process start, to the first frame of its
// first scene, and the last tap, to the first frame of the scene loaded after it.
const char kTimingPrefix[] = "playthrough timing ";
const float kBoundsTolerance = 0.01f;  // how far a bone may lie outside its renderer's bounds
std::chrono::steady_clock::time_point s_LaunchStart;
std::chrono::steady_clock::time_point s_TapStart;
int32_t s_TapLine = 0;  // the tap's legs line; 0 once its scene's first frame was reported

double MillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// One refresh of the screen, 1/60 s later; answers whether a display-link frame ran.
bool Frame()
{
    AdvanceHeldUptime(kFrameSeconds);
    const auto start = std::chrono::steady_clock::now();
    const bool ran = RefreshMainScreen() > 0;
    const double milliseconds = MillisecondsSince(start);
    VorelScene* scene = GetSceneManager().GetActiveScene();
    if (scene != nullptr && (s_SceneTimes.empty() || s_SceneTimes.back().handle != scene->handle))
    {
        if (s_SceneTimes.empty())
            std::printf("%sstart to the first frame of %s: %.2f ms\n", kTimingPrefix, scene->name.c_str(), MillisecondsSince(s_LaunchStart));
        else if (s_TapLine != 0)
            std::printf("%stap at line %d to the first frame of %s: %.2f ms\n", kTimingPrefix, s_TapLine, scene->name.c_str(), MillisecondsSince(s_TapStart));
        s_TapLine = 0;
        s_SceneTimes.push_back({ scene->name.c_str(), scene->buildIndex, scene->handle, milliseconds, {} });
    }
    else if (!s_SceneTimes.empty())
        s_SceneTimes.back().frameMilliseconds.push_back(milliseconds);
    std::string caption;
    if (ReadObjectText(kCaptionObject, caption) && caption != s_Leg.lastCaption)
    {
        s_Leg.lastCaption = caption;
        if (!caption.empty())
            s_Leg.captions.push_back(caption);
    }
    return ran;
}

void Frames(double seconds)
{
    const long count = std::lround(seconds / kFrameSeconds);
    for (long frame = 0; frame < count && !HasApplicationEnded(); ++frame)
        Frame();
}

// The story state as script code sees it: the class is set up before its first use.
void EnsureStoryGlobals()
{
    OrvaneEnsureClassInitialized(OrvaneClassOf<StoryGlobals>());
}

// The time it takes to read a built scene's level and shared-assets bytes.
double ReadSceneBytesMilliseconds(int32_t buildIndex)
{
    const auto start = std::chrono::steady_clock::now();
    const std::string data = SandboxBundlePath() + "/Data/";
    for (const std::string& file : { "level" + std::to_string(buildIndex), "sharedassets" + std::to_string(buildIndex) + ".assets" })
    {
        std::FILE* stream = std::fopen((data + file).c_str(), "rb");
        if (stream == nullptr)
            continue;
        std::vector<char> bytes(1 << 16);
        while (std::fread(bytes.data(), 1, bytes.size(), stream) == bytes.size())
        {
        }
        std::fclose(stream);
    }
    return MillisecondsSince(start);
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// One line per visit of a scene: its load beside the hub's first load and beside reading its
// bytes, and the median of its frames.
void PrintSceneTimes()
{
    double hubLoad = 0.0;
    for (const SceneTimes& times : s_SceneTimes)
    {
        if (times.name == "Stage03")
        {
            hubLoad = times.loadMilliseconds;
            break;
        }
    }
    for (const SceneTimes& times : s_SceneTimes)
    {
        std::printf("playthrough scene %s: load %.2f ms (Stage03 %.2f ms, its bytes %.2f ms), median frame %.3f ms over %zu frames\n", times.name.c_str(), times.loadMilliseconds, hubLoad,
                    ReadSceneBytesMilliseconds(times.buildIndex), Median(times.frameMilliseconds), times.frameMilliseconds.size());
    }
}

std::string ActiveSceneName()
{
    VorelScene* scene = GetSceneManager().GetActiveScene();
    return scene != nullptr ? std::string(scene->name.c_str()) : std::string();
}

std::string Joined(const std::vector<std::string>& items)
{
    std::string joined;
    for (const std::string& item : items)
        joined += (joined.empty() ? "" : " | ") + item;
    return joined.empty() ? "(none)" : joined;
}

// Whether wanted appears in had in order, other entries between them allowed.
bool IsInOrder(const std::vector<std::string>& wanted, const std::vector<std::string>& had)
{
    size_t next = 0;
    for (const std::string& entry : had)
        next += next < wanted.size() && entry == wanted[next] ? 1 : 0;
    return next == wanted.size();
}

class LaunchRunner
{
public:
    LaunchRunner(const PlaythroughLaunch& launch, const PlaythroughChildOptions& options, const PlaythroughCollector& collector)
        : m_Launch(launch), m_Options(options), m_Collector(collector)
    {
    }

    int Run()
    {
        if (ScreenManager* screen = GetScreenManager())
            std::printf("playthrough screen: %d x %d pixels\n", screen->GetWidth(), screen->GetHeight());
        for (const PlaythroughLeg& leg : m_Launch.legs)
        {
            // The first leg also sees what the launch itself logged and called.
            if (m_Leg != nullptr)
                BeginLeg();
            m_Leg = &leg;
            for (const PlaythroughStep& step : leg.steps)
            {
                if (step.verb == PlaythroughStep::kKill)
                    Kill();
                RunStep(step);
            }
        }
        CheckEvents();
        PrintSceneTimes();
        std::printf("%s%s\n", kResultPrefix, m_Failures == 0 ? "PASS" : "FAIL");
        std::fflush(stdout);
        return m_Failures == 0 ? 0 : 1;
    }

    bool Terminated() const { return m_Terminated; }

private:
    // The result of what ran so far, then the end no code of the process sees coming.
    void Kill()
    {
        PrintSceneTimes();
        std::printf("%s%s\n", kResultPrefix, m_Failures == 0 ? "PASS" : "FAIL");
        std::fflush(stdout);
        raise(SIGKILL);
    }

    // Every saved word in memory equals the preference file's value, a missing key read as 0.
    void ExpectSaved(const PlaythroughStep& step)
    {
        UserDefaults file(StandardUserDefaultsPath());
        std::string differ;
        for (int32_t slot = 0; slot <= StoryGlobals::kLastProgressSlot; ++slot)
        {
            const bool saved = slot <= 1 || slot == 9 || slot == 11 || slot == 14 || slot == 15 || slot >= 17;
            if (!saved)
                continue;
            UserDefaultsValue value;
            const std::string key = Text(StoryGlobals::PrefKey(slot));
            const int32_t onDisk = file.ValueForKey(key, value) && value.kind == UserDefaultsValue::kNumber ? value.IntValue() : 0;
            if (onDisk != StoryGlobals::Slot(slot))
                differ += " " + key + " " + std::to_string(onDisk) + " (slot " + std::to_string(StoryGlobals::Slot(slot)) + ")";
        }
        if (!differ.empty())
            Fail(step.line, "the preference file differs:" + differ);
    }

    void ExpectEnabled(const PlaythroughStep& step)
    {
        MonoBehaviour* behaviour = FindScriptBehaviour(step.name, step.text);
        if (behaviour == nullptr)
            return Fail(step.line, "no active '" + step.name + "' with a " + step.text);
        if (behaviour->GetEnabled() != (step.verb == PlaythroughStep::kExpectEnabled))
            Fail(step.line, step.name + "'s " + step.text + (behaviour->GetEnabled() ? " is enabled" : " is disabled"));
    }

    void ExpectFontSize(const PlaythroughStep& step)
    {
        auto* text = reinterpret_cast<VorelEngine::UI::Text*>(FindScriptInstance(step.name, "Text"));
        if (text == nullptr)
            return Fail(step.line, "no active UI text '" + step.name + "'");
        ExpectNumber(step, ("the font size of " + step.name).c_str(), text->get_fontSize());
    }

    void BeginLeg()
    {
        {
            // The caption already shown is no caption of the new leg.
            std::lock_guard<std::mutex> lock(s_LogMutex);
            const std::string shown = s_Leg.lastCaption;
            s_Leg = LegRecord();
            s_Leg.lastCaption = shown;
        }
        PreferenceCallJournal().clear();
    }

    void Fail(int32_t line, const std::string& cause)
    {
        ++m_Failures;
        std::printf("%s%s:%d: leg %s: %s\n", kResultPrefix, m_Options.legsFileName.c_str(), line, m_Leg != nullptr ? m_Leg->name.c_str() : "-", cause.c_str());
        std::fflush(stdout);
    }

    void ExpectNumber(const PlaythroughStep& step, const char* what, int64_t had)
    {
        const int64_t wanted = static_cast<int64_t>(step.numbers[0]);
        if (had != wanted)
            Fail(step.line, std::string(what) + " is " + std::to_string(had) + ", not " + std::to_string(wanted));
    }

    // A press, held for the step's seconds when it is a hold, then the lift.
    void Touch(const PlaythroughStep& step)
    {
        const bool hold = step.verb == PlaythroughStep::kHold;
        PlaythroughTapPoint point;
        std::string error;
        const float fx = static_cast<float>(hold ? step.numbers[1] : step.numbers[0]);
        const float fy = static_cast<float>(hold ? step.numbers[2] : step.numbers[1]);
        const bool offset = step.offsets.size() == 3;
        const Vector3f worldOffset = offset ? Vector3f(static_cast<float>(step.offsets[0]), static_cast<float>(step.offsets[1]), static_cast<float>(step.offsets[2])) : Vector3f::zero;
        if (!FindPlaythroughTapPoint(step.name, fx, fy, point, error, offset ? &worldOffset : nullptr))
            return Fail(step.line, std::string(hold ? "cannot hold: " : "cannot tap: ") + error);
        s_TapStart = std::chrono::steady_clock::now();
        s_TapLine = step.line;
        if (hold)
            return Press(point, step.numbers[0]);
        // A run of quick taps at the one point, as a finger double- or triple-taps: each press
        // and lift take a frame, and the system counts the run's taps up.
        for (int32_t tap = 1; tap <= step.taps && !HasApplicationEnded(); ++tap)
        {
            for (int32_t frame = 2; tap > 1 && frame < step.tapFrames && !HasApplicationEnded(); ++frame)
                Frame();
            Press(point, 0.0, tap);
        }
    }

    void Press(const PlaythroughTapPoint& point, double heldSeconds, int tapCount = 1)
    {
        RaisePlaythroughTouch(UITouchPhaseBegan, point, tapCount);
        Frame();
        const long heldFrames = std::lround(heldSeconds / kFrameSeconds);
        for (long frame = 0; frame < heldFrames && !HasApplicationEnded(); ++frame)
        {
            RaisePlaythroughTouch(UITouchPhaseStationary, point, tapCount);
            Frame();
        }
        RaisePlaythroughTouch(UITouchPhaseEnded, point, tapCount);
        Frame();
    }

    void AwaitScene(const PlaythroughStep& step)
    {
        const long most = std::lround(step.numbers[0] / kFrameSeconds);
        for (long frame = 0; ActiveSceneName() != step.name; ++frame)
        {
            if (frame >= most || HasApplicationEnded())
                return Fail(step.line, "scene " + step.name + " did not load within " + std::to_string(step.numbers[0]) + " s; the active scene is '" + ActiveSceneName() + "'");
            Frame();
        }
    }

    // No flag or busy routine keeps input away, and a ground hold beside the player walks it.
    void ExpectWalks(const PlaythroughStep& step)
    {
        auto* director = static_cast<StoryDirector*>(FindScriptInstance("Player", "StoryDirector"));
        if (director == nullptr)
            return Fail(step.line, "no active Player with a StoryDirector");
        if (StoryGlobals::transitionFlag || StoryGlobals::placementFlag || director->busy)
            return Fail(step.line, std::string("input is held off: ") + (StoryGlobals::transitionFlag ? "transitionFlag " : "") + (StoryGlobals::placementFlag ? "placementFlag " : "") + (director->busy ? "busy" : ""));
        Transform* player = FindPlaythroughObject("Player");
        PlaythroughTapPoint point;
        if (!FindPlaythroughGroundPoint(player->GetPosition(), point))
            return Fail(step.line, "no ground in view beside the player to hold");
        const Vector3f before = player->GetPosition();
        Press(point, 1.0);
        if (Magnitude(player->GetPosition() - before) < 0.25f)
            Fail(step.line, "a ground hold beside the player did not walk it");
    }

    void ExpectCount(const PlaythroughStep& step)
    {
        int64_t count = 0;
        GameObjectListNode* lists = GameObject::GetActiveObjectLists();
        for (int list = 0; lists != nullptr && list < 2; ++list)
        {
            for (GameObjectListNode* node = lists[list].next; node != nullptr && node != &lists[list]; node = node->next)
                count += node->owner != nullptr && step.name == node->owner->GetName() ? 1 : 0;
        }
        ExpectNumber(step, ("active objects named " + step.name).c_str(), count);
    }

    void ExpectMesh(const PlaythroughStep& step)
    {
        Transform* transform = FindPlaythroughObject(step.name);
        MeshFilter* filter = transform != nullptr ? static_cast<MeshFilter*>(transform->GetGameObject().QueryComponentByType(&MeshFilter::s_TypeRecord)) : nullptr;
        Mesh* mesh = filter != nullptr ? filter->GetMesh() : nullptr;
        if (mesh == nullptr)
            return Fail(step.line, "no active '" + step.name + "' with a mesh");
        const uint32_t vertices = mesh->GetVertexCount();
        const uint32_t triangles = mesh->GetTotalIndexCount() / 3;
        if (vertices != step.numbers[0] || triangles != step.numbers[1])
            Fail(step.line, "'" + step.name + "' has " + std::to_string(vertices) + " vertices and " + std::to_string(triangles) + " triangles");
    }

    // The skinned renderer nearest above the bone that the bone drives; null without one.
    static SkinnedMeshRenderer* SkinOfBone(Transform& bone)
    {
        for (Transform* at = bone.GetParent(); at != nullptr; at = at->GetParent())
        {
            auto* renderer = static_cast<SkinnedMeshRenderer*>(at->GetGameObject().QueryComponentByType(&SkinnedMeshRenderer::s_TypeRecord));
            if (renderer == nullptr)
                continue;
            for (const PPtr<Transform>& driven : renderer->m_Bones)
            {
                if (driven.GetInstanceID() == bone.GetInstanceID())
                    return renderer;
            }
        }
        return nullptr;
    }

    // Plays the frames; the bone ranges over more than the distance in its renderer's space, and
    // the bounds the renderer drew with hold the bone in every frame.
    void ExpectSwings(const PlaythroughStep& step)
    {
        Transform* bone = FindPlaythroughObject(step.name);
        SkinnedMeshRenderer* renderer = bone != nullptr ? SkinOfBone(*bone) : nullptr;
        if (renderer == nullptr)
            return Fail(step.line, "no active bone '" + step.name + "' of a skinned renderer above it");
        const InstanceID boneID = bone->GetInstanceID();
        Vector3f lowest(1e9f, 1e9f, 1e9f), highest(-1e9f, -1e9f, -1e9f);
        const long frames = std::lround(step.numbers[1] / kFrameSeconds);
        for (long frame = 0; frame < frames && !HasApplicationEnded(); ++frame)
        {
            Frame();
            bone = dynamic_cast<Transform*>(Object::IDToPointer(boneID));
            if (bone == nullptr || SkinOfBone(*bone) != renderer)
                return Fail(step.line, "'" + step.name + "' went away while it was watched");
            const Vector3f world = bone->GetPosition();
            const Vector3f local = renderer->GetGameObject().QueryTransform()->InverseTransformPoint(world);
            lowest = Vector3f(std::min(lowest.x, local.x), std::min(lowest.y, local.y), std::min(lowest.z, local.z));
            highest = Vector3f(std::max(highest.x, local.x), std::max(highest.y, local.y), std::max(highest.z, local.z));
            const AABB& bounds = renderer->m_WorldAABB;
            const Vector3f offset = world - bounds.m_Center;
            const float outside = std::max({ std::fabs(offset.x) - bounds.m_Extent.x, std::fabs(offset.y) - bounds.m_Extent.y, std::fabs(offset.z) - bounds.m_Extent.z });
            if (outside > kBoundsTolerance)
                return Fail(step.line, "the bounds of '" + std::string(renderer->GetGameObject().GetName()) + "' left '" + step.name + "' behind in frame " + std::to_string(frame + 1));
        }
        const float reach = Magnitude(highest - lowest);
        if (!(reach > step.numbers[0]))
            Fail(step.line, "'" + step.name + "' ranged over " + std::to_string(reach) + " in its renderer's space");
    }

    void ExpectTag(const PlaythroughStep& step)
    {
        Transform* transform = FindPlaythroughObject(step.name);
        if (transform == nullptr)
            return Fail(step.line, "no active object '" + step.name + "'");
        const std::string tag = GetTagManager().TagToString(transform->GetGameObject().GetTag()).c_str();
        if (tag != step.text)
            Fail(step.line, "'" + step.name + "' is tagged " + tag);
    }

    struct Pose
    {
        Vector3f position;
        Quaternionf rotation;
    };

    void Mark(const PlaythroughStep& step)
    {
        Transform* transform = FindPlaythroughObject(step.name);
        if (transform == nullptr)
            return Fail(step.line, "no active object '" + step.name + "' to mark");
        m_Marks[step.name] = { transform->GetPosition(), transform->GetRotation() };
    }

    void ExpectPose(const PlaythroughStep& step)
    {
        Transform* transform = FindPlaythroughObject(step.name);
        const auto mark = m_Marks.find(step.name);
        if (transform == nullptr || mark == m_Marks.end())
            return Fail(step.line, "'" + step.name + "' is not an active object marked before");
        const Quaternionf rotation = transform->GetRotation();
        const float turn = 1.0f - std::fabs(Dot(rotation, mark->second.rotation));
        const bool moved = Magnitude(transform->GetPosition() - mark->second.position) > 1e-4f || turn > 1e-6f;
        if (moved != (step.verb == PlaythroughStep::kExpectMoved))
            Fail(step.line, "'" + step.name + (moved ? "' moved" : "' did not move"));
    }

    void ExpectNear(const PlaythroughStep& step)
    {
        Transform* first = FindPlaythroughObject(step.name);
        Transform* second = FindPlaythroughObject(step.other);
        if (first == nullptr || second == nullptr)
            return Fail(step.line, "no active object '" + (first == nullptr ? step.name : step.other) + "'");
        const float distance = Magnitude(first->GetPosition() - second->GetPosition());
        if (!(distance < step.numbers[0]))
            Fail(step.line, "'" + step.name + "' and '" + step.other + "' are " + std::to_string(distance) + " apart");
    }

    // The exposed parameter of the persistent story manager's mixer.
    void ExpectMixer(const PlaythroughStep& step)
    {
        StoryGlobals* globals = StoryGlobals::persistent;
        float value = 0.0f;
        if (globals == nullptr || globals->mixer == nullptr || !globals->mixer->GetFloat(OrvaneNewString(step.name.c_str()), &value))
            return Fail(step.line, "the story mixer has no parameter " + step.name);
        if (std::fabs(value - step.numbers[0]) > 0.1)
            Fail(step.line, "mixer " + step.name + " is " + std::to_string(value));
    }

    static std::string ScreenText(const PlaythroughTapPoint& point)
    {
        return "(" + std::to_string(int(point.x)) + ", " + std::to_string(int(point.y)) + ")";
    }

    // The next frame is drawn and presented.
    static void DrawFrame()
    {
        s_DrawNextFrame = true;
        for (int refresh = 0; refresh < 4 && !Frame(); ++refresh)
        {
        }
        s_DrawNextFrame = false;
        // A render thread presents the frame on its own time; the picture is the one it drew.
        if (IsGfxDevice())
            GetGfxDevice().FinishRendering();
    }

    // A frame drawn and copied into frame, the game's time held still for it.
    static void DrawStillFrame(HostFrameImage& frame)
    {
        TimeManager* time = GetTimeManager();
        const float timeScale = time->GetTimeScale();
        time->SetTimeScale(0.0f);
        DrawFrame();
        CopyPresentedHostFrame(frame);
        time->SetTimeScale(timeScale);
    }

    // Whether the frames show the pixel alike.
    static bool SamePixel(const HostFrameImage& one, const HostFrameImage& other, size_t pixel)
    {
        return std::memcmp(&one.rgba[pixel * 4], &other.rgba[pixel * 4], 3) == 0;
    }

    // A frame drawn with the renderers off, the game's time held still.
    static void DrawStillFrameWithout(const std::vector<Renderer*>& renderers, HostFrameImage& frame)
    {
        for (Renderer* renderer : renderers)
            renderer->SetEnabled(false);
        DrawStillFrame(frame);
        for (Renderer* renderer : renderers)
            renderer->SetEnabled(true);
    }

    // The pixels some renderers draw: the frames drawn with them before and after the one drawn
    // without them agree there and differ from it, so that a change landing between frames
    // (real-time GI's background solve) does not count.
    static std::vector<size_t> DrawnPixels(const HostFrameImage& before, const HostFrameImage& without, const HostFrameImage& after)
    {
        std::vector<size_t> drawn;
        const size_t bytes = after.rgba.size();
        const size_t pixels = before.rgba.size() == bytes && without.rgba.size() == bytes ? bytes / 4 : 0;
        for (size_t pixel = 0; pixel < pixels; ++pixel)
        {
            if (SamePixel(before, after, pixel) && !SamePixel(after, without, pixel))
                drawn.push_back(pixel);
        }
        return drawn;
    }

    // How many pixels of the view the renderers draw: a drawn frame differs from one drawn with
    // them off there.
    static size_t CountPixelsDrawnBy(const std::vector<Renderer*>& renderers)
    {
        HostFrameImage with, without;
        DrawStillFrame(with);
        DrawStillFrameWithout(renderers, without);
        return DrawnPixels(with, without, with).size();
    }

    // The object's particle system holds particles, and they show.
    void ExpectParticles(const PlaythroughStep& step)
    {
        Transform* transform = FindPlaythroughObject(step.name);
        GameObject* gameObject = transform != nullptr ? &transform->GetGameObject() : nullptr;
        ParticleSystem* system = gameObject != nullptr ? static_cast<ParticleSystem*>(gameObject->QueryComponentByType(&ParticleSystem::s_TypeRecord)) : nullptr;
        Renderer* renderer = gameObject != nullptr ? static_cast<Renderer*>(gameObject->QueryComponentByType(&ParticleSystemRenderer::s_TypeRecord)) : nullptr;
        if (system == nullptr || renderer == nullptr)
            return Fail(step.line, "no active '" + step.name + "' with a particle system and its renderer");
        const size_t count = system->GetParticleCount();
        if (count == 0)
            return Fail(step.line, "'" + step.name + "' holds no particles");
        if (CountPixelsDrawnBy({ renderer }) == 0)
            Fail(step.line, "'" + step.name + "' holds " + std::to_string(count) + " particles but draws no pixel of the view");
    }

    // The enabled renderers of the active object and of the active objects below it.
    static void CollectRenderers(Transform& transform, std::vector<Renderer*>& renderers)
    {
        Renderer* renderer = static_cast<Renderer*>(transform.GetGameObject().QueryComponentByType(&Renderer::s_TypeRecord));
        if (renderer != nullptr && renderer->GetEnabled())
            renderers.push_back(renderer);
        for (uint32_t index = 0; index < transform.GetChildCount(); ++index)
        {
            Transform& child = *transform.GetChild(static_cast<int32_t>(index));
            if (child.GetGameObjectPtr() != nullptr && child.GetGameObject().IsActive())
                CollectRenderers(child, renderers);
        }
    }

    // The enabled renderers of the object and of the objects below it; false, with the failure at
    // the line, when there is no such active object or it draws with no renderer.
    bool FindRenderers(const std::string& name, int32_t line, std::vector<Renderer*>& renderers)
    {
        Transform* transform = FindPlaythroughObject(name);
        if (transform == nullptr)
            return Fail(line, "no active object '" + name + "'"), false;
        CollectRenderers(*transform, renderers);
        if (renderers.empty())
            return Fail(line, "'" + name + "' draws with no renderer"), false;
        return true;
    }

    // What the object and the objects below it draw shows in the view: nothing else covers it all.
    void ExpectShows(const PlaythroughStep& step)
    {
        std::vector<Renderer*> renderers;
        if (FindRenderers(step.name, step.line, renderers) && CountPixelsDrawnBy(renderers) == 0)
            Fail(step.line, "'" + step.name + "' draws no pixel of the view");
    }

    // A frame drawn with the game's time held still where no light lights the view directly: the
    // lights leave every camera's culling mask, so that real-time GI, which does not look at the
    // masks, keeps its light.
    static void DrawFrameWithoutDirectLight(HostFrameImage& frame)
    {
        std::vector<std::pair<Light*, uint32_t>> masks;
        for (Light* light = GetLightManager().GetNext(GetLightManager().GetHead()); light != nullptr; light = GetLightManager().GetNext(*light))
            masks.emplace_back(light, light->GetLightData().cullingMask);
        for (const auto& [light, mask] : masks)
            light->GetWritableLightData().cullingMask = 0;
        DrawStillFrame(frame);
        for (const auto& [light, mask] : masks)
            light->GetWritableLightData().cullingMask = mask;
    }

    // Some light of the scene reaches what each object and the objects below it draw in the view:
    // of their pixels, no more than a hundredth show as they do without direct light (the ambient
    // and the real-time GI's indirect light alone).
    void ExpectLit(const PlaythroughStep& step)
    {
        const size_t count = step.items.size();
        std::vector<std::vector<Renderer*>> renderers(count);
        for (size_t object = 0; object < count; ++object)
        {
            if (!FindRenderers(step.items[object], step.line, renderers[object]))
                return;
        }
        HostFrameImage before, after, unlit;
        std::vector<HostFrameImage> without(count);
        DrawStillFrame(before);
        for (size_t object = 0; object < count; ++object)
            DrawStillFrameWithout(renderers[object], without[object]);
        DrawStillFrame(after);
        DrawFrameWithoutDirectLight(unlit);
        if (unlit.rgba.size() != after.rgba.size())
            return Fail(step.line, "no frame was presented");
        for (size_t object = 0; object < count; ++object)
            ExpectPixelsLit(step.line, step.items[object], DrawnPixels(before, without[object], after), after, unlit);
    }

    // No more than a hundredth of the pixels the object draws show alike in the two frames.
    void ExpectPixelsLit(int32_t line, const std::string& name, const std::vector<size_t>& drawn, const HostFrameImage& lit, const HostFrameImage& unlit)
    {
        if (drawn.empty())
            return Fail(line, "'" + name + "' draws no pixel of the view");
        std::vector<size_t> dark;
        std::copy_if(drawn.begin(), drawn.end(), std::back_inserter(dark), [&](size_t pixel) { return SamePixel(lit, unlit, pixel); });
        if (dark.size() * kLitShareDenominator <= drawn.size())
            return;
        const PlaythroughTapPoint first { float(dark[0] % size_t(lit.width)), float(dark[0] / size_t(lit.width)) };
        Fail(line, "no light reaches " + std::to_string(dark.size()) + " of the " + std::to_string(drawn.size()) + " pixels '" + name + "' draws, the first at "
            + ScreenText(first));
    }

    // The world bounds of the two objects' renderers meet: they overlap, or lie less than a
    // hundredth apart.
    void ExpectTouching(const PlaythroughStep& step)
    {
        AABB bounds[2];
        const std::string* names[2] = { &step.name, &step.other };
        for (int side = 0; side < 2; ++side)
        {
            Transform* transform = FindPlaythroughObject(*names[side]);
            Renderer* renderer = transform != nullptr ? static_cast<Renderer*>(transform->GetGameObject().QueryComponentByType(&Renderer::s_TypeRecord)) : nullptr;
            if (renderer == nullptr)
                return Fail(step.line, "no active object '" + *names[side] + "' with a renderer");
            renderer->GetWorldAABB(bounds[side]);
        }
        float gap = -std::numeric_limits<float>::infinity();
        for (int axis = 0; axis < 3; ++axis)
            gap = std::max(gap, std::fabs(bounds[0].m_Center[axis] - bounds[1].m_Center[axis]) - (bounds[0].m_Extent[axis] + bounds[1].m_Extent[axis]));
        if (!(gap < kTouchingGap))
            Fail(step.line, "'" + step.name + "' and '" + step.other + "' are " + std::to_string(gap) + " apart");
    }

    // How bright a drawn frame shows the object, or with an offset the ground under the point that
    // far from it along X and Z (from a unit above it); false, with the cause, when there is no
    // such object or ground, or the point is off screen.
    static bool ShadeAt(const std::string& name, const double* offset, float& shade, std::string& cause, PlaythroughTapPoint& point)
    {
        Transform* transform = FindPlaythroughObject(name);
        if (transform == nullptr)
            return (cause = "no active object '" + name + "'"), false;
        Vector3f world = transform->GetPosition();
        if (offset != nullptr && !FindPlaythroughGroundBelow(world + Vector3f(float(offset[0]), 1.0f, float(offset[1])), world))
            return (cause = "no ground under a point beside '" + name + "'"), false;
        if (!FindPlaythroughScreenPoint(world, point))
            return (cause = "a point of '" + name + "' is off screen"), false;
        shade = PlaythroughShade(GetPresentedHostFrame(), point);
        return shade >= 0.0f || ((cause = "no frame was presented"), false);
    }

    void Shade(const PlaythroughStep& step)
    {
        DrawFrame();
        float shade = 0.0f;
        std::string cause;
        PlaythroughTapPoint point;
        if (!ShadeAt(step.name, nullptr, shade, cause, point))
            return Fail(step.line, "cannot shade: " + cause);
        m_Shades[step.name] = shade;
    }

    // The first point shows darker (or lighter) than the second in one drawn frame, or the object
    // than its shade remembered.
    void ExpectDarker(const PlaythroughStep& step)
    {
        DrawFrame();
        const std::vector<double>& at = step.offsets;
        float shade = 0.0f, than = 0.0f;
        std::string cause;
        PlaythroughTapPoint point, other;
        if (!ShadeAt(step.name, at.empty() ? nullptr : &at[0], shade, cause, point))
            return Fail(step.line, cause);
        if (at.empty())
        {
            const auto remembered = m_Shades.find(step.name);
            if (remembered == m_Shades.end())
                return Fail(step.line, "'" + step.name + "' was not shaded before");
            than = remembered->second;
        }
        else if (!ShadeAt(step.name, &at[2], than, cause, other))
            return Fail(step.line, cause);
        const bool lighter = step.verb == PlaythroughStep::kExpectLighter;
        if (!(lighter ? than <= shade * kPlaythroughDarkerShare : shade <= than * kPlaythroughDarkerShare))
            Fail(step.line, "'" + step.name + "' shows " + std::to_string(int(shade)) + " at " + ScreenText(point) + (lighter ? ", not lighter than " : ", not darker than ")
                + std::to_string(int(than)) + (at.empty() ? " when shaded" : " at " + ScreenText(other)));
    }

    // In a drawn frame the ground between two points beside the object (at the height of the
    // ground under it) shows no line darker than its ends: no seam, shadow or gap crosses it.
    void ExpectNoSeam(const PlaythroughStep& step)
    {
        DrawFrame();
        Transform* transform = FindPlaythroughObject(step.name);
        Vector3f ground;
        if (transform == nullptr || !FindPlaythroughGroundBelow(transform->GetPosition() + Vector3f(0.0f, 1.0f, 0.0f), ground))
            return Fail(step.line, "no active object '" + step.name + "' over ground");
        const std::vector<double>& at = step.offsets;
        PlaythroughTapPoint ends[2];
        for (int end = 0; end < 2; ++end)
        {
            if (!FindPlaythroughScreenPoint(ground + Vector3f(float(at[2 * end]), 0.0f, float(at[2 * end + 1])), ends[end]))
                return Fail(step.line, "a point beside '" + step.name + "' is off screen");
        }
        const HostFrameImage& frame = GetPresentedHostFrame();
        const float darkest = PlaythroughDarkestAlong(frame, ends[0], ends[1]);
        const float darker = std::min(PlaythroughShade(frame, ends[0]), PlaythroughShade(frame, ends[1]));
        if (darkest < 0.0f || darker < 0.0f)
            return Fail(step.line, "no frame was presented");
        if (darkest < darker * kPlaythroughSeamShare)
            Fail(step.line, "the ground from " + ScreenText(ends[0]) + " to " + ScreenText(ends[1]) + " shows a line of " + std::to_string(int(darkest)) + ", darker than its ends' "
                + std::to_string(int(darker)));
    }

    void Png(const PlaythroughStep& step)
    {
        DrawFrame();
        const std::string path = m_Options.outputFolder + "/" + step.name;
        if (!WritePresentedFramePNG(path.c_str()))
            Fail(step.line, "cannot write " + path);
        CopyPresentedHostFrame(m_LastPng);
    }

    // The row of the last PNG's frame, or every row of it, shows no pixel of the main camera's
    // background colour (within one step a channel): ground, walls or what stands in for them
    // fill the view there.
    void ExpectNoBackground(const PlaythroughStep& step)
    {
        uint8_t background[3];
        if (m_LastPng.width <= 0 || m_LastPng.height <= 0)
            return Fail(step.line, "no PNG drawn before to look at");
        if (!FindPlaythroughBackground(background))
            return Fail(step.line, "no main camera whose background to look for");
        const int32_t first = step.hasNumbers ? std::min(m_LastPng.height - 1, static_cast<int32_t>(step.numbers[0] * m_LastPng.height)) : 0;
        const int32_t last = step.hasNumbers ? first : m_LastPng.height - 1;
        int32_t count = 0;
        int32_t firstX = -1, firstY = -1;
        for (int32_t y = first; y <= last; ++y)
        {
            for (int32_t x = 0; x < m_LastPng.width; ++x)
            {
                const uint8_t* pixel = m_LastPng.rgba.data() + (static_cast<size_t>(y) * m_LastPng.width + x) * 4;
                bool same = true;
                for (int channel = 0; channel < 3; ++channel)
                    same = same && std::abs(pixel[channel] - background[channel]) <= 1;
                count += same ? 1 : 0;
                firstX = same && firstY < 0 ? x : firstX;
                firstY = same && firstY < 0 ? y : firstY;
            }
        }
        if (count > 0)
            Fail(step.line, (step.hasNumbers ? "row " + std::to_string(first) : std::string("the frame")) + " shows the background in " + std::to_string(count)
                + " pixels, the first at x " + std::to_string(firstX) + ", y " + std::to_string(firstY));
    }

    void ExpectOnScreen(const PlaythroughStep& step)
    {
        std::string error;
        if (!IsPlaythroughObjectInView(step.name, error))
            Fail(step.line, error);
    }

    // A UI object that its canvas groups let draw at half its alpha or more, so that it reads.
    void ExpectShown(const PlaythroughStep& step)
    {
        const float alpha = PlaythroughGroupAlpha(step.name);
        if (alpha < 0.0f)
            return Fail(step.line, "no active object '" + step.name + "'");
        if (alpha < 0.5f)
            Fail(step.line, "'" + step.name + "' is drawn at alpha " + std::to_string(alpha));
    }

    // Two UI objects' screen rectangles do not overlap.
    void ExpectApart(const PlaythroughStep& step)
    {
        Rectf first;
        Rectf second;
        std::string error;
        if (!FindPlaythroughScreenRect(step.name, first, error) || !FindPlaythroughScreenRect(step.other, second, error))
            return Fail(step.line, error);
        const bool overlap = first.x < second.x + second.width && second.x < first.x + first.width && first.y < second.y + second.height &&
            second.y < first.y + first.height;
        if (overlap)
            Fail(step.line, "'" + step.name + "' and '" + step.other + "' overlap on screen");
    }

    void ExpectSlot(const PlaythroughStep& step)
    {
        const int32_t slot = static_cast<int32_t>(step.numbers[0]);
        const bool named = slot == 0 || slot == 1 || slot == 3 || (slot >= 119 && slot <= 121);
        if (!named && (slot < StoryGlobals::kFirstProgressSlot || slot > StoryGlobals::kLastProgressSlot))
            return Fail(step.line, "slot " + std::to_string(slot) + " is no word of the story state");
        const int32_t had = StoryGlobals::Slot(slot);
        if (had != static_cast<int32_t>(step.numbers[1]))
            Fail(step.line, "slot " + std::to_string(slot) + " is " + std::to_string(had) + ", not " + std::to_string(static_cast<int32_t>(step.numbers[1])));
    }

    // The preference file as it stands on disk, read as the store reads it.
    void ExpectPref(const PlaythroughStep& step)
    {
        UserDefaults file(StandardUserDefaultsPath());
        UserDefaultsValue value;
        const bool present = file.ValueForKey(step.name, value);
        if (!step.hasNumbers)
        {
            if (present)
                Fail(step.line, "the preference file holds " + step.name);
            return;
        }
        if (!present)
            return Fail(step.line, "the preference file lacks " + step.name);
        if (value.kind != UserDefaultsValue::kNumber || value.IntValue() != static_cast<int32_t>(step.numbers[0]))
            Fail(step.line, "the preference file holds " + step.name + " = " + std::to_string(value.IntValue()) + ", not " + std::to_string(static_cast<int32_t>(step.numbers[0])));
    }

    void ExpectJournal(const PlaythroughStep& step)
    {
        const bool only = step.verb == PlaythroughStep::kExpectJournalOnly;
        if (only ? PreferenceCallJournal() != step.items : !IsInOrder(step.items, PreferenceCallJournal()))
            Fail(step.line, "the preference calls were " + Joined(PreferenceCallJournal()));
    }

    void ExpectNoWrites(const PlaythroughStep& step)
    {
        for (const std::string& entry : PreferenceCallJournal())
        {
            if (entry == "save" || entry.compare(0, 4, "set ") == 0)
                return Fail(step.line, "the leg wrote preferences: " + Joined(PreferenceCallJournal()));
        }
    }

    void ExpectText(const PlaythroughStep& step)
    {
        std::string text;
        if (!ReadObjectText(step.name, text))
            return Fail(step.line, "no active UI text '" + step.name + "'");
        if (text != step.text)
            Fail(step.line, "'" + step.name + "' shows \"" + text + "\"");
    }

    void ExpectLog(const PlaythroughStep& step)
    {
        std::lock_guard<std::mutex> lock(s_LogMutex);
        if (step.verb == PlaythroughStep::kExpectLogOnce)
        {
            int count = 0;
            for (size_t at = s_Leg.log.find(step.text); at != std::string::npos; at = s_Leg.log.find(step.text, at + step.text.size()))
                ++count;
            if (count != 1)
                Fail(step.line, "the log holds \"" + step.text + "\" " + std::to_string(count) + " times");
            return;
        }
        const bool found = s_Leg.log.find(step.text) != std::string::npos;
        if (found != (step.verb == PlaythroughStep::kExpectLog))
            Fail(step.line, std::string(found ? "the log holds \"" : "the log lacks \"") + step.text + "\"");
    }

    void RunStep(const PlaythroughStep& step)
    {
        EnsureStoryGlobals();
        switch (step.verb)
        {
        case PlaythroughStep::kWait: return Frames(step.numbers[0]);
        case PlaythroughStep::kAwaitScene: return AwaitScene(step);
        case PlaythroughStep::kTap:
        case PlaythroughStep::kHold: return Touch(step);
        case PlaythroughStep::kMark: return Mark(step);
        case PlaythroughStep::kExpectNear: return ExpectNear(step);
        case PlaythroughStep::kExpectStill:
        case PlaythroughStep::kExpectMoved: return ExpectPose(step);
        case PlaythroughStep::kExpectMixer: return ExpectMixer(step);
        case PlaythroughStep::kPng: return Png(step);
        case PlaythroughStep::kShade: return Shade(step);
        case PlaythroughStep::kExpectDarker:
        case PlaythroughStep::kExpectLighter: return ExpectDarker(step);
        case PlaythroughStep::kResign: return SendResignActive();
        case PlaythroughStep::kTerminate:
            m_Terminated = true;
            return SendTerminate();
        case PlaythroughStep::kExpectSnapshot:
            if (s_Leg.snapshots != step.items)
                Fail(step.line, "the snapshots were " + Joined(s_Leg.snapshots));
            return;
        case PlaythroughStep::kExpectWalks: return ExpectWalks(step);
        case PlaythroughStep::kExpectCount: return ExpectCount(step);
        case PlaythroughStep::kExpectMesh: return ExpectMesh(step);
        case PlaythroughStep::kExpectSwings: return ExpectSwings(step);
        case PlaythroughStep::kExpectTag: return ExpectTag(step);
        case PlaythroughStep::kExpectScene:
            if (ActiveSceneName() != step.name)
                Fail(step.line, "the active scene is '" + ActiveSceneName() + "'");
            return;
        case PlaythroughStep::kExpectStage: return ExpectNumber(step, "storyStage", StoryGlobals::storyStage);
        case PlaythroughStep::kExpectArea: return ExpectNumber(step, "currentArea", StoryGlobals::currentArea);
        case PlaythroughStep::kExpectSpawn: return ExpectNumber(step, "spawnIndex", StoryGlobals::spawnIndex);
        case PlaythroughStep::kExpectSlot: return ExpectSlot(step);
        case PlaythroughStep::kExpectPref: return ExpectPref(step);
        case PlaythroughStep::kExpectJournal:
        case PlaythroughStep::kExpectJournalOnly: return ExpectJournal(step);
        case PlaythroughStep::kExpectNoWrites: return ExpectNoWrites(step);
        case PlaythroughStep::kExpectText: return ExpectText(step);
        case PlaythroughStep::kExpectCaptions:
            if (s_Leg.captions != step.items)
                Fail(step.line, "the captions were " + Joined(s_Leg.captions));
            return;
        case PlaythroughStep::kExpectSounds:
            if (s_Leg.sounds != step.items)
                Fail(step.line, "the one-shot sounds were " + Joined(s_Leg.sounds));
            return;
        case PlaythroughStep::kExpectActive:
        case PlaythroughStep::kExpectAbsent:
            if ((FindPlaythroughObject(step.name) != nullptr) != (step.verb == PlaythroughStep::kExpectActive))
                Fail(step.line, step.verb == PlaythroughStep::kExpectActive ? "no active object '" + step.name + "'" : "'" + step.name + "' is active");
            return;
        case PlaythroughStep::kExpectLog:
        case PlaythroughStep::kExpectNoLog:
        case PlaythroughStep::kExpectLogOnce: return ExpectLog(step);
        case PlaythroughStep::kExpectSaved: return ExpectSaved(step);
        case PlaythroughStep::kExpectFontSize: return ExpectFontSize(step);
        case PlaythroughStep::kExpectEnabled:
        case PlaythroughStep::kExpectDisabled: return ExpectEnabled(step);
        case PlaythroughStep::kExpectParticles: return ExpectParticles(step);
        case PlaythroughStep::kRotate: return SendDeviceOrientation(static_cast<int>(step.numbers[0]));
        case PlaythroughStep::kExpectNoBackground: return ExpectNoBackground(step);
        case PlaythroughStep::kExpectOnScreen: return ExpectOnScreen(step);
        case PlaythroughStep::kExpectApart: return ExpectApart(step);
        case PlaythroughStep::kExpectShown: return ExpectShown(step);
        case PlaythroughStep::kExpectShows: return ExpectShows(step);
        case PlaythroughStep::kExpectLit: return ExpectLit(step);
        case PlaythroughStep::kExpectTouching: return ExpectTouching(step);
        case PlaythroughStep::kExpectNoSeam: return ExpectNoSeam(step);
        case PlaythroughStep::kKill: return;
        case PlaythroughStep::kExpectEvent:
            m_ExpectedEvents.push_back({ &step, m_Leg });
            return;
        }
    }

    // The launch's custom events are exactly those its legs expect, in order. Frames play on
    // until they have all come (or the wait runs out), then a moment more for any extra one.
    void CheckEvents()
    {
        // Sending runs on threads of its own: on a busy machine the wait is long in real time.
        const auto start = std::chrono::steady_clock::now();
        for (int frame = 0; m_Collector.CustomEvents().size() < m_ExpectedEvents.size() && !HasApplicationEnded(); ++frame)
        {
            if (frame >= kEventWaitFrames && std::chrono::steady_clock::now() - start > kEventWaitTime)
                break;
            Frame();
            if (frame >= kEventWaitFrames)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        Frames(1.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const std::vector<PlaythroughCollector::Event> events = m_Collector.CustomEvents();
        std::printf("analytics collector: %d requests, %zu custom events\n", m_Collector.RequestCount(), events.size());
        for (size_t index = 0; index < m_ExpectedEvents.size(); ++index)
        {
            const PlaythroughStep& step = *m_ExpectedEvents[index].step;
            m_Leg = m_ExpectedEvents[index].leg;
            if (index >= events.size())
            {
                Fail(step.line, "event " + step.name + " did not arrive");
                continue;
            }
            if (events[index].name != step.name)
                Fail(step.line, "event " + std::to_string(index + 1) + " is " + events[index].name + ", not " + step.name);
            for (const std::string& parameter : step.items)
            {
                if (!PlaythroughCollector::HasParameter(events[index], parameter))
                    Fail(step.line, "event " + step.name + " lacks " + parameter + ": " + events[index].parameters);
            }
        }
        for (size_t index = m_ExpectedEvents.size(); index < events.size(); ++index)
            Fail(m_Launch.line, "unexpected event " + events[index].name + " " + events[index].parameters);
    }

    struct ExpectedEvent
    {
        const PlaythroughStep* step;
        const PlaythroughLeg* leg;
    };

    const PlaythroughLaunch& m_Launch;
    const PlaythroughChildOptions& m_Options;
    const PlaythroughCollector& m_Collector;
    const PlaythroughLeg* m_Leg = nullptr;
    std::vector<ExpectedEvent> m_ExpectedEvents;
    std::map<std::string, Pose> m_Marks;
    std::map<std::string, float> m_Shades;  // by object, as shade remembered them
    HostFrameImage m_LastPng;  // the frame the last png step wrote
    int m_Failures = 0;
    bool m_Terminated = false;  // a leg sent the host's terminate event
};
}

namespace
{
// The preference file replaced by exactly these bytes, its folder made when missing.
bool WritePresetBytes(const std::string& bytes)
{
    const std::string path = StandardUserDefaultsPath();
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}
}

int RunPlaythroughLaunch(const PlaythroughLaunch& launch, const PlaythroughChildOptions& options)
{
    s_LaunchStart = std::chrono::steady_clock::now();
    SetSandboxRoot(options.sandboxRoot);
    if (launch.hasPresetBytes && !WritePresetBytes(launch.presetBytes))
    {
        std::printf("%s%s:%d: cannot write the preset preference bytes\n", kResultPrefix, options.legsFileName.c_str(), launch.line);
        return 2;
    }
    if (!launch.presets.empty())
    {
        // A saved game, as the store file holds it, before the player's start-up reads it.
        UserDefaults file(StandardUserDefaultsPath());
        for (const PlaythroughPreset& preset : launch.presets)
            file.SetInteger(preset.key, preset.value);
        if (!file.Synchronize())
        {
            std::printf("%s%s:%d: cannot write the preset preferences\n", kResultPrefix, options.legsFileName.c_str(), launch.line);
            return 2;
        }
    }
    HoldUptime();
    std::vector<const char*> arguments = { "vorel-player", "-headless" };
    const std::string threadingFlag = "-" + launch.gfxThreading;
    if (!launch.gfxThreading.empty())
        arguments.insert(arguments.end(), { threadingFlag.c_str(), "1" });
    if (launch.metal)
        EnableHostMetalDevice();
    StartPlayerProcess(static_cast<int>(arguments.size()), arguments.data());
    SetConsoleOutputHook(RecordConsole);
    // The engine's bindings are registered before they are wrapped (the managed domain registers
    // them again when it loads, under their plain names, which leaves the wrappers in place).
    RegisterAllInternalCalls();
    InstallPreferenceCallJournal();
    InterceptInternalCall("VorelEngine.AudioSource::PlayOneShotHelper(VorelEngine.AudioClip,System.Single)", s_EnginePlayOneShot, &RecordPlayOneShot);
    InterceptInternalCall("VorelEngine.Audio.AudioMixerSnapshot::TransitionTo(System.Single)", s_EngineTransitionTo, &RecordTransitionTo);

    PlaythroughCollector collector;
    s_Collector = &collector;
    s_ConfigUrl = collector.ConfigUrl();
    s_EventsUrl = collector.EventsUrl();
    ShellEngineCalls calls = GetShellEngineCalls();
    s_PrepareEngineData = calls.prepareEngineData;
    calls.prepareEngineData = PrepareDataWithTestConnectSettings;
    calls.runPlayerLoopFrame = PlayerLoopFrame;
    calls.targetFrameRate = SixtyFramesASecond;
    SetShellEngineCalls(calls);

    // Before any script's set-up draws from it.
    GetGlobalRandom().SetSeed(options.randomSeed);
    SendLaunch(GetAppControllerDelegate());
    SendBecomeActive();
    RunMainRunLoopTurn();
    LaunchRunner runner(launch, options, collector);
    int status = runner.Run();
    if (!runner.Terminated())
        SendTerminate();
    s_Collector = nullptr;
    SetConsoleOutputHook(nullptr);
    if (!s_CollectorStoppedBeforeTeardown)
    {
        std::printf("%s%s:%d: the analytics collector still served when the engine tore its memory manager down\n", kResultPrefix, options.legsFileName.c_str(), launch.line);
        status = 1;
    }
    return status;
}
