// The game's lit scenes frame by frame, beside the same content without its lighting lines: the
// hub (the suns' soft shadows in two cascades) and the cave (thirteen lamps on the deferred path,
// light probes). Both Data folders are written once by the data builder of this build; the
// playthrough harness plays each scene from a new game or a saved one and draws 240 frames, and
// the figure is the scene's median frame as the harness prints it ("playthrough scene ... median
// frame"), 750 x 1334 on the machine's OpenGL ES. The content without lighting is this content
// with the game's shadows line, the lights' shadows, the floors' nocast, the cave camera's path,
// the important lamps and the light-probe, reflection-probe and GI lines taken out. Limits: the hub within 2.5x, the cave
// within 3x of the unlit frame. Beside them the cave as it stands against the same content without its real-time GI
// (its gi line taken out): within 2x. Repetitions interleave, so that load weighs on both alike.
// --save_frames=DIR keeps the last lit frame of the hub and of the cave (hub.png, cave.png) in DIR;
// --check_frames=DIR holds them against the ones kept there, each within 3/255 on 99.5 % of its
// pixels. --pass_table instead prints, for the title, the hub and the cave with and without their
// lighting, each drawn frame's passes (the GL call tracer, PassTrace.cpp, preloaded into the
// players): draws, pixels shaded and time, medians over the frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/Testing/Player/PlayerFramePng.h"
#include "Runtime/Testing/TemporaryFolder.h"

namespace
{
const int kDrawnFrames = 240;  // well over the frames the scene plays undrawn before them
const int kTableFrames = 40;   // the frames a pass table is the median of, after the first
const int kTableWarmUp = 4;    // the drawn frames that compile programs, left out
const double kFrameTolerance = 3.0;
const double kFrameAgreement = 0.995;

enum SceneKind
{
    kTitle,
    kHub,
    kCave,
};

// The options of this program, taken out of the command line before the benchmark library reads it.
struct LightingOptions
{
    std::string saveFrames;    // where the lit frames are kept; empty: nowhere
    std::string checkFrames;   // where the lit frames to hold them against are; empty: no check
    bool passTable = false;
};

LightingOptions& Options()
{
    static LightingOptions s_Options;
    return s_Options;
}

std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

bool IsGILine(const std::string& line)
{
    return line.rfind("gi ", 0) == 0;
}

// A scene description without its gi line.
std::string WithoutGI(const std::string& text)
{
    std::istringstream lines(text);
    std::string line, kept;
    while (std::getline(lines, line))
        kept += IsGILine(line) ? std::string() : line + "\n";
    return kept;
}

// One scene description or the game file without its lighting.
std::string WithoutLighting(const std::string& text)
{
    std::istringstream lines(text);
    std::string line, kept;
    while (std::getline(lines, line))
    {
        const bool lightingLine = line.rfind("shadows ", 0) == 0 || line.rfind("lightprobes ", 0) == 0 || line.rfind("reflectionprobe", 0) == 0
            || IsGILine(line) || (line.rfind("light ", 0) == 0 && line.find(" important") != std::string::npos);
        if (lightingLine)
            continue;
        for (const char* key : { " shadows soft", " shadows hard", " path 3", " nocast" })
        {
            for (size_t at = line.find(key); at != std::string::npos; at = line.find(key))
                line.erase(at, std::string(key).size());
        }
        for (size_t at = line.find("Vorel/ProbeLit"); at != std::string::npos; at = line.find("Vorel/ProbeLit"))
            line.replace(at, 14, "Vorel/Lit");
        kept += line + "\n";
    }
    return kept;
}

// The content as it stands and without its lighting, each built into a Data folder once.
struct LightingBundles
{
    TemporaryFolder folder;
    bool written = false;

    LightingBundles()
    {
        namespace fs = std::filesystem;
        const std::string unlit = folder.Child("UnlitContent");
        fs::copy(VOREL_CONTENT_FOLDER, unlit, fs::copy_options::recursive);
        WriteText(unlit + "/SampleGame.txt", WithoutLighting(ReadText(unlit + "/SampleGame.txt")));
        for (const auto& entry : fs::directory_iterator(unlit + "/Scenes"))
        {
            if (entry.path().extension() == ".txt" && entry.path().filename() != "README.md")
                WriteText(entry.path().string(), WithoutLighting(ReadText(entry.path().string())));
        }
        const std::string withoutGI = folder.Child("NoGIContent");
        fs::copy(VOREL_CONTENT_FOLDER, withoutGI, fs::copy_options::recursive);
        WriteText(withoutGI + "/Scenes/Stage09.txt", WithoutGI(ReadText(withoutGI + "/Scenes/Stage09.txt")));
        const std::string build = std::string("'") + VOREL_DATABUILDER_PATH + "' ";
        written = std::system((build + "'" VOREL_CONTENT_FOLDER "' '" + folder.Child("LitData") + "' > /dev/null 2>&1").c_str()) == 0
            && std::system((build + "'" + unlit + "' '" + folder.Child("UnlitData") + "' > /dev/null 2>&1").c_str()) == 0
            && std::system((build + "'" + withoutGI + "' '" + folder.Child("NoGIData") + "' > /dev/null 2>&1").c_str()) == 0;
    }
};

LightingBundles& Bundles()
{
    static LightingBundles s_Bundles;
    return s_Bundles;
}

const char* SceneName(SceneKind kind)
{
    return kind == kTitle ? "Title" : kind == kHub ? "Stage03" : "Stage09";
}

// Legs that reach the scene (the title some seconds in, the hub from the lantern's tap, the cave
// from the tunnel with its lamps in view), then draw that many frames (each shade draws one) and
// write the last one to frame.png.
std::string SceneLegs(SceneKind kind, int drawnFrames)
{
    std::string legs = kind == kCave ? "launch fresh\npreset progress0 6\npreset progress1 1\npreset stage 9\npreset progress28 1\npreset progress70 3\npreset progress92 1\n"
                                     : "launch fresh\n";
    legs += kind == kTitle ? "leg frames\n  wait 6.5\n" : "leg frames\n  wait 1.5\n  tap Lantern\n  wait 2\n";
    legs += std::string("  expect scene ") + SceneName(kind) + "\n";
    for (int frame = 0; frame < drawnFrames; ++frame)
        legs += kind == kTitle ? "  shade Lantern\n" : "  shade Player\n";
    return legs + "  png frame.png\n";
}

// Plays the scene's legs on the Data folder, the environment's assignments before the harness's
// command; its standard output, or nothing when it did not pass.
std::optional<std::string> PlayScene(const std::string& data, SceneKind kind, int drawnFrames, const std::string& environment = std::string())
{
    LightingBundles& bundles = Bundles();
    const std::string legs = bundles.folder.Child(std::string(SceneName(kind)) + ".txt");
    WriteText(legs, SceneLegs(kind, drawnFrames));
    const std::string output = bundles.folder.Child("out");
    std::filesystem::remove_all(output);
    const std::string command = environment + " '" + VOREL_PLAYTHROUGH_PATH + "' '" + legs + "' '" + data + "' '" + output + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return std::nullopt;
    std::string text;
    char line[1024];
    while (std::fgets(line, sizeof(line), pipe) != nullptr)
        text += line;
    if (pclose(pipe) != 0)
        return std::nullopt;
    return text;
}

// The scene's median frame in milliseconds as the harness prints it; negative when it did not
// play. The scene's last frame is left in out/frame.png.
double MedianFrame(const std::string& data, SceneKind kind)
{
    const std::optional<std::string> output = PlayScene(data, kind, kDrawnFrames);
    if (!output)
        return -1.0;
    std::istringstream lines(*output);
    std::string line;
    double median = -1.0;
    const std::string prefix = std::string("playthrough scene ") + SceneName(kind) + ":";
    while (std::getline(lines, line))
    {
        const size_t at = line.find("median frame ");
        if (line.rfind(prefix, 0) == 0 && at != std::string::npos)
            median = std::atof(line.c_str() + at + 13);
    }
    return median;
}

// Where the lit scene's last frame is kept for the frames check.
std::string LitFramePath(SceneKind kind)
{
    return Bundles().folder.Child(kind == kHub ? "hub.png" : "cave.png");
}

void SceneFrame(benchmark::State& state, SceneKind kind, const char* dataName)
{
    if (!Bundles().written)
    {
        state.SkipWithError("the data builder could not write the Data folders");
        return;
    }
    const std::string data = Bundles().folder.Child(dataName);
    for (auto _ : state)
    {
        const double milliseconds = MedianFrame(data, kind);
        if (milliseconds < 0.0)
        {
            state.SkipWithError("the playthrough did not pass");
            return;
        }
        state.SetIterationTime(milliseconds / 1000.0);
    }
    std::error_code ignored;
    if (std::string(dataName) == "LitData")
        std::filesystem::copy_file(Bundles().folder.Child("out/frame.png"), LitFramePath(kind), std::filesystem::copy_options::overwrite_existing, ignored);
}

void HubUnlit(benchmark::State& state) { SceneFrame(state, kHub, "UnlitData"); }
void HubLit(benchmark::State& state) { SceneFrame(state, kHub, "LitData"); }
void CaveUnlit(benchmark::State& state) { SceneFrame(state, kCave, "UnlitData"); }
void CaveLit(benchmark::State& state) { SceneFrame(state, kCave, "LitData"); }
void CaveWithoutGI(benchmark::State& state) { SceneFrame(state, kCave, "NoGIData"); }
BENCHMARK(HubUnlit)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(HubLit)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(CaveUnlit)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(CaveLit)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(CaveWithoutGI)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Keeps the lit frames in the folder the options name, or holds them against the ones kept there.
void SaveOrCheckFrames()
{
    const LightingOptions& options = Options();
    for (SceneKind kind : { kHub, kCave })
    {
        const std::string name = kind == kHub ? "hub.png" : "cave.png";
        const char* label = kind == kHub ? "the hub's lit frame" : "the cave's lit frame";
        if (!std::filesystem::exists(LitFramePath(kind)))
        {
            if (!options.saveFrames.empty() || !options.checkFrames.empty())
                std::printf("  %s: not drawn in this run\n", label);
            continue;
        }
        if (!options.saveFrames.empty())
        {
            std::error_code error;
            std::filesystem::create_directories(options.saveFrames, error);
            std::filesystem::copy_file(LitFramePath(kind), options.saveFrames + "/" + name, std::filesystem::copy_options::overwrite_existing, error);
            std::printf("  %s kept as %s/%s%s\n", label, options.saveFrames.c_str(), name.c_str(), error ? ": it could not be written" : "");
        }
        if (!options.checkFrames.empty())
        {
            uint32_t width = 0, height = 0;
            const std::vector<uint8_t> kept = DecodePlayerFramePng(options.checkFrames + "/" + name, width, height);
            const std::vector<uint8_t> drawn = DecodePlayerFramePng(LitFramePath(kind), width, height);
            const double agreement = FrameAgreement(kept, drawn, int(kFrameTolerance));
            std::printf("  %s against %s/%s: %.2f %% of its pixels within %.0f/255  limit %.1f %%: %s\n", label, options.checkFrames.c_str(), name.c_str(),
                100.0 * agreement, kFrameTolerance, 100.0 * kFrameAgreement, agreement >= kFrameAgreement ? "met" : "MISSED");
        }
    }
}

void PrintLimits(const MedianCollector& times)
{
    times.PrintRatioWithinLimit("the hub's drawn frame, lit vs without lighting", "HubUnlit/iterations:1/manual_time", "HubLit/iterations:1/manual_time", 2.5);
    times.PrintRatioWithinLimit("the cave's drawn frame, lit vs without lighting", "CaveUnlit/iterations:1/manual_time", "CaveLit/iterations:1/manual_time", 3.0);
    times.PrintRatioWithinLimit("the cave's drawn frame, with real-time GI vs without", "CaveWithoutGI/iterations:1/manual_time", "CaveLit/iterations:1/manual_time", 2.0);
    SaveOrCheckFrames();
}

// One pass of the traced frames: its figures in every frame it ran in.
struct TracedPass
{
    std::string name;
    std::vector<double> draws, pixels, milliseconds, cpuMilliseconds;
};

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// The tracer's lines (PassTrace.cpp: "frame N", then "pass NAME DRAWS PIXELS MS CPU_MS" per pass)
// as passes in the order they first ran, the warm-up frames left out; frameMilliseconds and
// frameCpuMilliseconds, when given, get each frame's sums of the two times.
std::vector<TracedPass> ReadPassTrace(const std::string& path, std::vector<double>* frameMilliseconds, std::vector<double>* frameCpuMilliseconds)
{
    std::vector<TracedPass> passes;
    std::istringstream lines(ReadText(path));
    std::string line;
    int frame = -1;
    double milliseconds = 0.0, cpuMilliseconds = 0.0;
    auto endFrame = [&]() {
        if (frame >= kTableWarmUp && frameMilliseconds != nullptr)
        {
            frameMilliseconds->push_back(milliseconds);
            frameCpuMilliseconds->push_back(cpuMilliseconds);
        }
        milliseconds = cpuMilliseconds = 0.0;
    };
    while (std::getline(lines, line))
    {
        if (line.rfind("frame ", 0) == 0)
        {
            endFrame();
            ++frame;
            continue;
        }
        std::istringstream fields(line);
        std::string kind, name;
        double draws = 0.0, pixels = 0.0, ms = 0.0, cpuMs = 0.0;
        if (!std::getline(fields, kind, '\t') || kind != "pass" || !std::getline(fields, name, '\t') || !(fields >> draws >> pixels >> ms >> cpuMs) || frame < kTableWarmUp)
            continue;
        auto pass = std::find_if(passes.begin(), passes.end(), [&name](const TracedPass& traced) { return traced.name == name; });
        if (pass == passes.end())
            pass = passes.insert(passes.end(), TracedPass { name, {}, {}, {}, {} });
        pass->draws.push_back(draws);
        pass->pixels.push_back(pixels);
        pass->milliseconds.push_back(ms);
        pass->cpuMilliseconds.push_back(cpuMs);
        milliseconds += ms;
        cpuMilliseconds += cpuMs;
    }
    endFrame();
    return passes;
}

// Traces the scene on one Data folder twice, timing its passes and counting their pixels, and
// prints its table; false when a run did not play.
bool PrintPassTable(SceneKind kind, const char* dataName, const char* label)
{
    LightingBundles& bundles = Bundles();
    const std::string data = bundles.folder.Child(dataName);
    const std::string timed = bundles.folder.Child("timed-passes.txt");
    const std::string counted = bundles.folder.Child("counted-passes.txt");
    const std::string tracer = std::string("LD_PRELOAD='") + VOREL_PASS_TRACE_PATH + "' VOREL_PASS_TRACE_SHADERS='" VOREL_CONTENT_FOLDER "/Shaders' VOREL_PASS_TRACE=";
    std::filesystem::remove(timed);
    std::filesystem::remove(counted);
    if (!PlayScene(data, kind, kTableWarmUp + kTableFrames, tracer + "'" + timed + "'")
        || !PlayScene(data, kind, kTableWarmUp + kTableFrames, tracer + "'" + counted + "' VOREL_PASS_TRACE_PIXELS=1"))
        return false;
    std::vector<double> frameMilliseconds, frameCpuMilliseconds;
    const std::vector<TracedPass> passes = ReadPassTrace(timed, &frameMilliseconds, &frameCpuMilliseconds);
    const std::vector<TracedPass> counts = ReadPassTrace(counted, nullptr, nullptr);
    std::printf("\n%s: medians over %zu drawn frames at 750 x 1334, each pass waited for\n", label, frameMilliseconds.size());
    std::printf("  %-34s %7s %11s %9s %9s\n", "pass", "draws", "pixels", "ms", "cpu ms");
    for (const TracedPass& pass : passes)
    {
        auto count = std::find_if(counts.begin(), counts.end(), [&pass](const TracedPass& traced) { return traced.name == pass.name; });
        const double pixels = count != counts.end() ? Median(count->pixels) : 0.0;
        std::printf("  %-34s %7.0f %11.0f %9.2f %9.2f\n", pass.name.c_str(), Median(pass.draws), pixels, Median(pass.milliseconds), Median(pass.cpuMilliseconds));
    }
    std::printf("  %-34s %7s %11s %9.2f %9.2f\n", "frame (its passes)", "", "", Median(frameMilliseconds), Median(frameCpuMilliseconds));
    return true;
}

int PrintPassTables()
{
    if (!Bundles().written)
    {
        std::fprintf(stderr, "the data builder could not write the Data folders\n");
        return 1;
    }
    std::printf("Each drawn frame's passes (GL calls traced in the player; the pixels a pass shades are the fragments that pass its\n"
                "depth and stencil tests, counted in a second run; ms is its wall time, cpu ms the time of the driver's threads and\n"
                "the calling thread, which a busy machine disturbs less)\n");
    bool played = true;
    played = PrintPassTable(kTitle, "LitData", "the title") && played;
    played = PrintPassTable(kHub, "LitData", "the hub, lit") && played;
    played = PrintPassTable(kHub, "UnlitData", "the hub without its lighting") && played;
    played = PrintPassTable(kCave, "LitData", "the cave, lit") && played;
    played = PrintPassTable(kCave, "UnlitData", "the cave without its lighting") && played;
    if (!played)
        std::fprintf(stderr, "a traced playthrough did not pass\n");
    return played ? 0 : 1;
}

// Takes this program's options out of the arguments.
std::vector<char*> TakeOptions(int argc, char** argv)
{
    std::vector<char*> rest;
    for (int index = 0; index < argc; ++index)
    {
        const std::string argument = argv[index];
        if (argument.rfind("--save_frames=", 0) == 0)
            Options().saveFrames = argument.substr(14);
        else if (argument.rfind("--check_frames=", 0) == 0)
            Options().checkFrames = argument.substr(15);
        else if (argument == "--pass_table")
            Options().passTable = true;
        else
            rest.push_back(argv[index]);
    }
    return rest;
}
}

int main(int argc, char** argv)
{
    std::vector<char*> arguments = TakeOptions(argc, argv);
    if (Options().passTable)
        return PrintPassTables();
    BenchmarkProgram program;
    program.defaultRepetitions = 5;
    program.interleaveRepetitions = true;
    program.limits = PrintLimits;
    return RunBenchmarks(int(arguments.size()), arguments.data(), program);
}
