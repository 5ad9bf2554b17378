// The game's lit scenes frame by frame, beside the same content without its lighting lines: the
// hub (the suns' soft shadows in two cascades) and the cave (nine lamps on the deferred path,
// light probes). Both Data folders are written once by the data builder of this build; the
// playthrough harness plays each scene from a new game or a saved one and draws 240 frames, and
// the figure is the scene's median frame as the harness prints it ("playthrough scene ... median
// frame"), 750 x 1334 on the machine's OpenGL ES. The content without lighting is this content
// with the game's shadows line, the lights' shadows, the floors' nocast, the cave camera's path,
// the important lamps and the light-probe, reflection-probe and GI lines taken out. Limits: the hub within 1.5x, the cave
// within 2x of the unlit frame. Beside them the cave as it stands against the same content without its real-time GI
// (its gi line taken out): within 2x. Repetitions interleave, so that load weighs on both alike.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/Testing/TemporaryFolder.h"

namespace
{
const int kDrawnFrames = 240;  // well over the frames the scene plays undrawn before them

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

// Legs that reach the scene (the cave from the tunnel, its lamps in view), then draw kDrawnFrames
// frames (each shade draws one).
std::string SceneLegs(bool cave)
{
    std::string legs = cave ? "launch fresh\npreset progress0 6\npreset progress1 1\npreset stage 9\npreset progress28 1\npreset progress70 3\npreset progress92 1\n"
                            : "launch fresh\n";
    legs += "leg frames\n  wait 1.5\n  tap Lantern\n  wait 2\n";
    legs += cave ? "  expect scene Stage09\n" : "  expect scene Stage03\n";
    for (int frame = 0; frame < kDrawnFrames; ++frame)
        legs += "  shade Player\n";
    return legs;
}

// The scene's median frame in milliseconds as the harness prints it; negative when it did not.
double MedianFrame(const std::string& data, const char* scene, bool cave)
{
    LightingBundles& bundles = Bundles();
    const std::string legs = bundles.folder.Child(std::string(scene) + ".txt");
    WriteText(legs, SceneLegs(cave));
    const std::string output = bundles.folder.Child("out");
    std::filesystem::remove_all(output);
    const std::string command = std::string("'") + VOREL_PLAYTHROUGH_PATH + "' '" + legs + "' '" + data + "' '" + output + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return -1.0;
    char line[1024];
    double median = -1.0;
    const std::string prefix = std::string("playthrough scene ") + scene + ":";
    while (std::fgets(line, sizeof(line), pipe) != nullptr)
    {
        const std::string text(line);
        const size_t at = text.find("median frame ");
        if (text.rfind(prefix, 0) == 0 && at != std::string::npos)
            median = std::atof(text.c_str() + at + 13);
    }
    return pclose(pipe) == 0 ? median : -1.0;
}

void SceneFrame(benchmark::State& state, const char* scene, bool cave, const char* dataName)
{
    if (!Bundles().written)
    {
        state.SkipWithError("the data builder could not write the Data folders");
        return;
    }
    const std::string data = Bundles().folder.Child(dataName);
    for (auto _ : state)
    {
        const double milliseconds = MedianFrame(data, scene, cave);
        if (milliseconds < 0.0)
        {
            state.SkipWithError("the playthrough did not pass");
            return;
        }
        state.SetIterationTime(milliseconds / 1000.0);
    }
}

void HubUnlit(benchmark::State& state) { SceneFrame(state, "Stage03", false, "UnlitData"); }
void HubLit(benchmark::State& state) { SceneFrame(state, "Stage03", false, "LitData"); }
void CaveUnlit(benchmark::State& state) { SceneFrame(state, "Stage09", true, "UnlitData"); }
void CaveLit(benchmark::State& state) { SceneFrame(state, "Stage09", true, "LitData"); }
void CaveWithoutGI(benchmark::State& state) { SceneFrame(state, "Stage09", true, "NoGIData"); }
BENCHMARK(HubUnlit)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(HubLit)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(CaveUnlit)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(CaveLit)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(CaveWithoutGI)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void PrintLimits(const MedianCollector& times)
{
    times.PrintRatioWithinLimit("the hub's drawn frame, lit vs without lighting", "HubUnlit/iterations:1/manual_time", "HubLit/iterations:1/manual_time", 1.5);
    times.PrintRatioWithinLimit("the cave's drawn frame, lit vs without lighting", "CaveUnlit/iterations:1/manual_time", "CaveLit/iterations:1/manual_time", 2.0);
    times.PrintRatioWithinLimit("the cave's drawn frame, with real-time GI vs without", "CaveWithoutGI/iterations:1/manual_time", "CaveLit/iterations:1/manual_time", 2.0);
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.defaultRepetitions = 5;
    program.interleaveRepetitions = true;
    program.limits = PrintLimits;
    return RunBenchmarks(argc, argv, program);
}
