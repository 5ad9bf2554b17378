#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <iterator>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "Modules/ImageConversion/PngDecoder.h"
#include "Platform/iOS/Foundation/UserDefaults.h"
#include "Runtime/Testing/Player/SampleGameFile.h"
#include "Runtime/Testing/TemporaryFolder.h"

// The player, headless on Mesa, renders a lit scene that the data builder wrote from the sample
// content with a scene of the test's own; the frames are read back from the PNG files it writes.
namespace
{
// A red cube whose top, front and right faces see the sun at different angles, a sphere, a cube
// and a point light over the ground on the right, out of reach of the red cube.
const char* const kTestScene =
    "material Ground Vorel/Lit 0.5 0.5 0.5 1\n"
    "material Red Vorel/Lit 0.8 0.2 0.1 1\n"
    "material Green Vorel/Lit 0.2 0.7 0.2 1\n"
    "material Blue Vorel/Lit 0.1 0.2 0.8 1\n"
    "camera Camera position 0 3 -6 rotation 25 0 0 background 0.2 0.302 0.502 1\n"
    "light Sun directional rotation 50 -30 0 color 1 1 1 1 intensity 1\n"
    "light Lamp point position 2 0.5 -2 color 1 1 1 1 intensity 1 range 3\n"
    "object Ground Plane.fbx Ground\n"
    "object Red Cube.fbx Red position -1.8 0.75 0 scale 1.5 1.5 1.5\n"
    "object Green Sphere.fbx Green position 0 0.5 0\n"
    "object Blue Cube.fbx Blue position 1.8 0.5 1\n";

// A program that no GLSL ES compiler accepts.
const char* const kBrokenProgram =
    "#ifdef VERTEX\n#version 300 es\nvoid main() { gl_Position = undeclared_position; }\n#endif\n"
    "#ifdef FRAGMENT\n#version 300 es\nprecision highp float;\nout vec4 color;\nvoid main() { color = vec4(1.0); }\n#endif\n";

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

size_t CountOccurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

struct Frame
{
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;  // top row first

    const uint8_t* At(uint32_t x, uint32_t y) const { return rgba.data() + (size_t(y) * width + x) * 4; }
};

bool ReadFrame(const std::string& path, Frame& frame)
{
    const std::string bytes = ReadWholeFile(path);
    MemoryReadSource source = { reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size() };
    PngDecoder decoder;
    if (bytes.empty() || !decoder.Open(MemoryReadSource::Read, &source))
        return false;
    frame.width = decoder.GetWidth();
    frame.height = decoder.GetHeight();
    frame.rgba.assign(size_t(frame.width) * frame.height * 4, 0);
    decoder.Decode(frame.rgba.data(), int32_t(frame.width * 4), false, kTexFormatRGBA32);
    return !decoder.HasFailed();
}

float Luminance(const uint8_t* pixel)
{
    return 0.2126f * pixel[0] + 0.7152f * pixel[1] + 0.0722f * pixel[2];
}

using Colour = std::vector<uint8_t>;  // red, green, blue

// Each listed pixel (x, y from the top left) has its colour.
void ExpectPixelColours(const Frame& frame, const std::vector<std::tuple<uint32_t, uint32_t, Colour>>& expected)
{
    for (const auto& [x, y, colour] : expected)
    {
        const uint8_t* pixel = frame.At(x, y);
        EXPECT_EQ(Colour(pixel, pixel + 3), colour) << x << "," << y;
    }
}

class LitSceneFrame : public testing::Test
{
protected:
    // The sample content with the test's scene, built into a Data folder.
    void SetUp() override
    {
        ASSERT_FALSE(m_Folder.Path().empty());
        std::filesystem::copy(VOREL_CONTENT_FOLDER, m_Folder.Child("Content"), std::filesystem::copy_options::recursive);
        m_Folder.WriteFile("Content/SampleGame.txt", GameWithTheTestSceneAlone(m_Folder.ReadFile("Content/SampleGame.txt")));
        m_Folder.WriteFile("Content/Scenes/Sample.txt", kTestScene);
        m_Folder.WriteFile("screen.txt", "0 screen 320 240\n");
    }

    bool BuildData()
    {
        std::filesystem::create_directories(m_Folder.Child("Data"));
        const std::string build = std::string("'") + VOREL_DATABUILDER_PATH + "' '" + m_Folder.Child("Content") + "' '" + m_Folder.Child("Data") + "' > /dev/null";
        return std::system(build.c_str()) == 0;
    }

    // Runs the player with the host's switch (headless unless told otherwise) on a 320 x 240
    // screen with llvmpipe on two threads; the log receives its output. environment goes before
    // the command, as "env" takes it. With a time limit (seconds), a player still running then is
    // ended and the status is timeout's 124.
    int RunPlayer(const std::string& arguments, std::string& log, const std::string& host = "-headless", const std::string& environment = "",
        int timeLimit = 0)
    {
        const std::string logPath = m_Folder.Child("player.log");
        const std::string limit = timeLimit > 0 ? "timeout -k 10 " + std::to_string(timeLimit) + " " : "";
        const std::string run = limit + "env " + environment + " LP_NUM_THREADS=2 VOREL_SANDBOX_ROOT='" + m_Folder.Path() + "' '" + VOREL_PLAYER_PATH + "' " +
            host + " -script '" + m_Folder.Child("screen.txt") + "' " + arguments + " > '" + logPath + "' 2>&1 < /dev/null";
        const int status = std::system(run.c_str());
        log = ReadWholeFile(logPath);
        return status;
    }

    // Plays the frames headless and reads the last one back; log receives the player's output.
    void PlayAndReadLastFrame(int frames, Frame& frame, std::string& log)
    {
        ASSERT_EQ(RunPlayer("-frames " + std::to_string(frames) + " -screenshot '" + m_Folder.Child("last.png") + "'", log), 0) << log;
        ASSERT_TRUE(ReadFrame(m_Folder.Child("last.png"), frame)) << log;
    }

    // A shader of the test's own among the built-in ones: its program file, and its lines for the
    // shader list ("shader ID NAME" and the rest).
    void AddBuiltinShader(const std::string& programFile, const std::string& program, const std::string& listLines)
    {
        m_Folder.WriteFile("Content/Shaders/" + programFile, program);
        // These frames draw on OpenGL ES; the data still carries each pass's Metal twin.
        const std::string name = programFile.substr(0, programFile.rfind('.'));
        m_Folder.WriteFile("Content/Shaders/" + name + ".metal",
            "vertex float4 " + name + "Vertex() { return float4(0.0); }\nfragment float4 " + name + "Fragment() { return float4(1.0); }\n");
        m_Folder.WriteFile("Content/Shaders/BuiltinShaders.txt", m_Folder.ReadFile("Content/Shaders/BuiltinShaders.txt") + "\n" + listLines);
    }

    // The device's system log the player kept in its sandbox.
    std::string DeviceLog() const { return ReadWholeFile(m_Folder.Child("Library/Logs/system.log")); }

    TemporaryFolder m_Folder;
};

// The sky is the camera's background to the bit; the red cube's faces are shaded by their angle
// to the sun, its top as the lit shader's formula gives; the lamp brightens the ground under it;
// nothing draws with the error shader. Frames 2 and 4 are written as the run goes.
TEST_F(LitSceneFrame, LitSceneShowsSkyShadedFacesAndThePointLight)
{
    ASSERT_TRUE(BuildData());
    std::string log;
    const std::string prefix = m_Folder.Child("frames/frame");
    ASSERT_EQ(RunPlayer("-frames 4 -screenshot-every 2 '" + prefix + "' -screenshot '" + m_Folder.Child("last.png") + "'", log), 0) << log;
    EXPECT_EQ(log.find("rendering through the null device"), std::string::npos) << log;
    // Every game object of the sample's build has its transform.
    EXPECT_EQ(log.find("Transform component could not be found"), std::string::npos) << log;

    Frame frame;
    ASSERT_TRUE(ReadFrame(m_Folder.Child("last.png"), frame)) << log;
    ASSERT_EQ(frame.width, 320u);
    ASSERT_EQ(frame.height, 240u);
    for (const char* periodic : { "0002.png", "0004.png" })
    {
        Frame written;
        EXPECT_TRUE(ReadFrame(prefix + periodic, written)) << periodic;
    }
    EXPECT_FALSE(std::filesystem::exists(prefix + "0003.png"));

    const uint8_t sky[3] = { 51, 77, 128 };  // 0.2, 0.302, 0.502 of 255
    for (uint32_t x : { 5u, 160u, 315u })
    {
        const uint8_t* pixel = frame.At(x, 5);
        EXPECT_EQ(std::vector<uint8_t>(pixel, pixel + 3), std::vector<uint8_t>(sky, sky + 3)) << x;
    }

    // The sun shines along (-0.321, -0.766, 0.557): the top (normal +y) gets 0.766 of it, the
    // front (-z) 0.557, the right side (+x) 0.321. The lamp is out of the cube's reach.
    const uint8_t* top = frame.At(95, 78);
    const uint8_t* front = frame.At(95, 110);
    const uint8_t* right = frame.At(126, 105);
    EXPECT_GT(Luminance(top), Luminance(front));
    EXPECT_GT(Luminance(front), Luminance(right));
    const float ambient[3] = { 0.212f, 0.227f, 0.259f };
    const float color[3] = { 0.8f, 0.2f, 0.1f };
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(top[channel], 255.0f * color[channel] * (ambient[channel] + 0.766f), 3.0f) << channel;

    // The ground right under the lamp against the ground mirrored to the left of the camera.
    EXPECT_GT(Luminance(frame.At(240, 160)), Luminance(frame.At(80, 160)) + 30.0f);

    size_t errorColored = 0;
    for (size_t pixel = 0; pixel < frame.rgba.size(); pixel += 4)
        errorColored += frame.rgba[pixel] == 255 && frame.rgba[pixel + 1] == 0 && frame.rgba[pixel + 2] == 255 ? 1 : 0;
    EXPECT_EQ(errorColored, 0u);
}

// A lit program the driver refuses: the objects draw in the error shader's magenta, the
// compiler's message is logged when the shader loads and not again each frame, and the run
// ends normally.
TEST_F(LitSceneFrame, LitProgramThatDoesNotCompileDrawsWithTheErrorShader)
{
    for (const char* program : { "LitBase.glsl", "LitAdd.glsl", "LitShadowCaster.glsl" })
        m_Folder.WriteFile(std::string("Content/Shaders/") + program, kBrokenProgram);
    ASSERT_TRUE(BuildData());
    std::string log;
    Frame frame;
    ASSERT_NO_FATAL_FAILURE(PlayAndReadLastFrame(6, frame, log));
    for (const auto& [x, y] : { std::pair<uint32_t, uint32_t> { 95, 110 }, { 160, 110 }, { 80, 160 } })
    {
        const uint8_t* pixel = frame.At(x, y);
        EXPECT_EQ(std::vector<uint8_t>(pixel, pixel + 3), (std::vector<uint8_t> { 255, 0, 255 })) << x << "," << y;
    }
    // Every pass and both stage slots name the one broken text, and the variants add their
    // keywords' defines to it (the base pass's "SHADOWS_SCREEN" and "DYNAMICLIGHTMAP_ON", each with
    // and without the other, the additive pass's "SHADOWS_DEPTH", "SHADOWS_CUBE" or both
    // "SHADOWS_CUBE" and "SHADOWS_CUBE_RGBA", each with and without "SHADOWS_SOFT" and with and
    // without "SPOT"): each of the nineteen texts is compiled once and its message printed once,
    // on the console's output and in the device's system log.
    const size_t kBrokenTexts = 19;
    const std::string deviceLog = DeviceLog();
    for (const std::string& text : { log, deviceLog })
    {
        EXPECT_EQ(CountOccurrences(text, "undeclared_position"), kBrokenTexts) << text;
        EXPECT_EQ(CountOccurrences(text, "Note: Creation of internal variant of shader 'Vorel/Lit' failed."), kBrokenTexts) << text;
    }
    EXPECT_NE(log.find("-> applicationWillTerminate()"), std::string::npos) << log;
}

// White sprites tinted by their renderers read back in their tints where they lie and leave the
// camera's blue around them: two red simple ones (drawn as one batch), a green sliced one and a
// yellow tiled one. At 5 units a 60-degree view is 5.77 units high, 41.6 pixels a unit in the
// 320 x 240 frame: the red ones cover x 77-118, y 99-141 and 161-203; the sliced one x 160-243,
// y 58-99; the tiled one x 150-253, y 142-183.
TEST_F(LitSceneFrame, TintedWhiteSpritesReadBackInTheirTintsWhereTheyLie)
{
    m_Folder.WriteFile("Content/Scenes/Sample.txt",
        "material Sprite Sprites/Default 1 1 1 1\n"
        "camera Camera position 0 0 -5 background 0 0 1 1 fov 60\n"
        "sprite Red Sprite color 1 0 0 1 position -1.5 0 0\n"
        "sprite Lower Sprite color 1 0 0 1 position -1.5 -1.5 0\n"
        "sprite Sliced Sprite color 0 1 0 1 mode sliced size 2 1 position 1 1 0\n"
        "sprite Tiled Sprite color 1 1 0 1 mode tiled size 2.5 1 position 1 -1 0\n");
    ASSERT_TRUE(BuildData());
    std::string log;
    Frame frame;
    ASSERT_NO_FATAL_FAILURE(PlayAndReadLastFrame(3, frame, log));
    const Colour red = { 255, 0, 0 }, green = { 0, 255, 0 }, yellow = { 255, 255, 0 }, blue = { 0, 0, 255 };
    ExpectPixelColours(frame, { { 97, 120, red }, { 82, 104, red }, { 113, 136, red }, { 97, 182, red }, { 201, 78, green }, { 201, 162, yellow },
                                  { 70, 120, blue }, { 125, 120, blue }, { 97, 151, blue }, { 201, 120, blue }, { 290, 120, blue } });
}

// A world-space canvas box in front of the camera, placed and scaled by its description, before
// an opaque red wall: its half-transparent green image blends once over the wall (drawn after the
// opaque geometry, so the wall behind does not cover it), its white text reads back where it lies,
// and the wall shows around it. 3 x 1.5 units (300 x 150 at 0.01) at (1, 0.5) and 5 units away,
// 41.6 pixels a unit in the 320 x 240 frame: x 139-264, y 68-130.
TEST_F(LitSceneFrame, WorldSpaceCanvasShowsItsImageAndTextWhereItLies)
{
    m_Folder.WriteFile("Content/Scenes/Sample.txt",
        "material Wall Vorel/Lit 1 0 0 1\n"
        "camera Camera position 0 0 -5 background 0 0 1 1 fov 60\n"
        "object Wall Cube.fbx Wall position 0 0 10 scale 40 40 1\n"
        "ui Box position 1 0.5 0 size 300 150 scale 0.01 0.01 0.01\n"
        "canvas world\n"
        "component UiImage m_Tint 0 1 0 0.5\n"
        "ui Line parent Box anchors 0 0 1 1 size -20 -20\n"
        "component Text m_Content \"HELLO\" m_FontSettings.m_Face @font m_FontSettings.m_PointSize 60 m_FontSettings.m_TextAlign 4 m_Tint 1 1 1 1\n");
    ASSERT_TRUE(BuildData());
    std::string log;
    Frame frame;
    ASSERT_NO_FATAL_FAILURE(PlayAndReadLastFrame(3, frame, log));
    const uint8_t* corner = frame.At(20, 200);
    const Colour wall(corner, corner + 3);
    ASSERT_GT(wall[0], 20) << "the wall is lit by the ambient light alone";
    ExpectPixelColours(frame, { { 133, 99, wall }, { 270, 99, wall }, { 201, 62, wall }, { 201, 136, wall } });
    for (const auto& [x, y] : { std::pair<uint32_t, uint32_t> { 145, 74 }, { 258, 74 }, { 145, 124 }, { 258, 124 } })
    {
        const uint8_t* pixel = frame.At(x, y);
        EXPECT_NEAR(pixel[0], wall[0] / 2, 2) << x << "," << y;
        EXPECT_NEAR(pixel[1], 128, 2) << x << "," << y;
        EXPECT_EQ(pixel[2], 0) << x << "," << y;
    }
    // The text's glyphs whiten pixels inside the box only.
    size_t inside = 0;
    size_t outside = 0;
    for (uint32_t y = 0; y < frame.height; ++y)
    {
        for (uint32_t x = 0; x < frame.width; ++x)
        {
            const uint8_t* pixel = frame.At(x, y);
            if (pixel[0] > 200 && pixel[1] > 200 && pixel[2] > 200)
                ++(x > 139 && x < 264 && y > 68 && y < 130 ? inside : outside);
        }
    }
    EXPECT_GT(inside, 100u);
    EXPECT_EQ(outside, 0u);
}

// Transparent quads before a green wall blend their colour over it by "_Color"'s alpha, drawn after
// the wall even though they are nearer: alpha 1 shows the colour as the opaque lit quad above it
// does, 0 the wall alone, 0.5 halfway. At 5 units the quads at x -1.5, 0 and 1.5 centre on pixels
// 98, 160 and 222 of row 120, the opaque one on 98, 70; the wall shows at 129, 120.
TEST_F(LitSceneFrame, TransparentQuadsBlendByTheirColoursAlpha)
{
    m_Folder.WriteFile("Content/Scenes/Sample.txt",
        "material Wall Vorel/Lit 0.1 0.8 0.1 1\n"
        "material Solid Vorel/Lit 0.9 0.3 0.9 1\n"
        "material Opaque Vorel/Transparent 0.9 0.3 0.9 1\n"
        "material Half Vorel/Transparent 0.9 0.3 0.9 0.5\n"
        "material Clear Vorel/Transparent 0.9 0.3 0.9 0\n"
        "camera Camera position 0 0 -5 background 0 0 0 1\n"
        "light Sun directional rotation 0 0 0 color 1 1 1 1 intensity 0.8\n"
        "object Wall Cube.fbx Wall position 0 0 2 scale 12 8 0.1\n"
        "object Reference Quad.fbx Solid position -1.5 1.2 0\n"
        "object Full Quad.fbx Opaque position -1.5 0 0\n"
        "object Half Quad.fbx Half position 0 0 0\n"
        "object None Quad.fbx Clear position 1.5 0 0\n");
    ASSERT_TRUE(BuildData());
    std::string log;
    ASSERT_EQ(RunPlayer("-frames 3 -screenshot '" + m_Folder.Child("last.png") + "'", log), 0) << log;
    Frame frame;
    ASSERT_TRUE(ReadFrame(m_Folder.Child("last.png"), frame)) << log;
    const uint8_t* reference = frame.At(98, 70);
    const uint8_t* wall = frame.At(129, 120);
    EXPECT_GT(reference[0], wall[0] + 100) << "the quads face the camera";
    EXPECT_GT(wall[1], reference[1] + 50);
    const uint8_t* full = frame.At(98, 120);
    const uint8_t* half = frame.At(160, 120);
    const uint8_t* none = frame.At(222, 120);
    for (int channel = 0; channel < 3; ++channel)
    {
        EXPECT_NEAR(full[channel], reference[channel], 2) << channel;
        EXPECT_NEAR(none[channel], wall[channel], 2) << channel;
        EXPECT_NEAR(half[channel], 0.5f * (reference[channel] + wall[channel]), 3.0f) << channel;
    }
}

// The scene's skybox shows around the camera, behind the cube: sky above, ground below the
// horizon, and the sun's glow ahead, which "_Rotation" turns about the up axis to the right.
TEST_F(LitSceneFrame, SkyboxDrawsBehindTheSceneAndTurnsByItsRotation)
{
    // The column of the sun's middle in the frame drawn with the sky turned by degrees.
    auto sunColumn = [this](int32_t degrees, Frame& frame) {
        m_Folder.WriteFile("Content/Scenes/Sample.txt",
            "material Sky Vorel/Skybox 1 1 1 1 _Rotation " + std::to_string(degrees) + "\n"
            "material Red Vorel/Lit 0.8 0.1 0.1 1\n"
            "skybox Sky\n"
            "camera Camera position 0 0 -5 background 0 0 0 1\n"
            "object Box Cube.fbx Red position -2 -1 0\n");
        if (!BuildData())
            return -1;
        std::string log;
        if (RunPlayer("-frames 3 -screenshot '" + m_Folder.Child("last.png") + "'", log) != 0 || !ReadFrame(m_Folder.Child("last.png"), frame))
            return -1;
        // The sun's disc saturates: the middle of the brightest pixels above the horizon.
        float best = 0.0f;
        for (uint32_t y = 0; y < frame.height / 2; ++y)
        {
            for (uint32_t x = 0; x < frame.width; ++x)
                best = std::max(best, Luminance(frame.At(x, y)));
        }
        double columns = 0.0, count = 0.0;
        for (uint32_t y = 0; y < frame.height / 2; ++y)
        {
            for (uint32_t x = 0; x < frame.width; ++x)
            {
                if (Luminance(frame.At(x, y)) >= best - 1.0f)
                {
                    columns += x;
                    count += 1.0;
                }
            }
        }
        return int32_t(columns / count + 0.5);
    };
    Frame ahead, turned;
    const int32_t aheadColumn = sunColumn(0, ahead);
    const int32_t turnedColumn = sunColumn(25, turned);
    ASSERT_GE(aheadColumn, 0);
    ASSERT_GE(turnedColumn, 0);
    EXPECT_NEAR(aheadColumn, 160, 8);
    EXPECT_GT(turnedColumn, aheadColumn + 60);

    const uint8_t* sky = ahead.At(160, 5);
    const uint8_t* ground = ahead.At(160, 235);
    EXPECT_GT(sky[2], sky[0]) << "blue overhead";
    EXPECT_GT(ground[0], ground[2]) << "earth below";
    EXPECT_LT(Luminance(ground), Luminance(sky));
    const uint8_t* box = ahead.At(77, 162);
    EXPECT_GT(box[0], 3 * box[2]) << "the cube stays in front of the sky";
}

// A sky of six passes draws the cube's faces, face i with pass i: a shader of the test's own
// whose passes paint six flat colours shows, at the middle of the frame, the +z face (pass 0)
// looking along +z, the +x face (pass 2) turned right to +x and the -y face (pass 5) looking down.
TEST_F(LitSceneFrame, SixPassSkyShowsTheFaceEachWayTheCameraLooks)
{
    std::string passes = "shader 29901 Test/SixFlatFaces\ntag Queue Background\n";
    for (int face = 0; face < 6; ++face)
        passes += "pass - SixFlatFaces.glsl ztest 4 zwrite 0 cull 0 define FACE_" + std::to_string(face) + "\n";
    AddBuiltinShader("SixFlatFaces.glsl",
        "#ifdef VERTEX\n#version 300 es\nuniform highp mat4 vorel_ObjectToWorld;\nuniform highp mat4 vorel_MatrixVP;\nin highp vec4 in_POSITION0;\n"
        "void main() { gl_Position = vorel_MatrixVP * (vorel_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0)); }\n#endif\n"
        "#ifdef FRAGMENT\n#version 300 es\nprecision mediump float;\nlayout(location = 0) out vec4 out_Color;\nvoid main()\n{\n"
        "#if defined(FACE_0)\n    out_Color = vec4(1.0, 0.0, 0.0, 1.0);\n#elif defined(FACE_1)\n    out_Color = vec4(0.0, 1.0, 0.0, 1.0);\n"
        "#elif defined(FACE_2)\n    out_Color = vec4(0.0, 0.0, 1.0, 1.0);\n#elif defined(FACE_3)\n    out_Color = vec4(1.0, 1.0, 0.0, 1.0);\n"
        "#elif defined(FACE_4)\n    out_Color = vec4(0.0, 1.0, 1.0, 1.0);\n#else\n    out_Color = vec4(1.0, 1.0, 1.0, 1.0);\n#endif\n}\n#endif\n",
        passes);

    struct Case
    {
        const char* rotation;
        Colour face;
    };
    for (const Case& c : { Case { "0 0 0", { 255, 0, 0 } }, Case { "0 90 0", { 0, 0, 255 } }, Case { "90 0 0", { 255, 255, 255 } } })
    {
        SCOPED_TRACE(c.rotation);
        m_Folder.WriteFile("Content/Scenes/Sample.txt", std::string("material Sky Test/SixFlatFaces 1 1 1 1\nskybox Sky\n") +
            "camera Camera position 0 0 0 rotation " + c.rotation + " background 0 0 0 1\n");
        ASSERT_TRUE(BuildData());
        std::string log;
        Frame frame;
        ASSERT_NO_FATAL_FAILURE(PlayAndReadLastFrame(3, frame, log));
        ExpectPixelColours(frame, { { 160, 120, c.face }, { 40, 120, c.face }, { 280, 120, c.face } });
    }
}

// A 256 x 256 streamed texture whose mip levels are flat colours (0 red, 1 green, 2 blue, the rest
// yellow) on a quad one unit wide in the middle of the view. The player loads it without the
// quality level's two reduced levels, and the streaming manager reads finer levels from the
// level's ".resS" file as the camera's distance asks and the budget allows: one unit away, with
// room for 50 KB the quad keeps the blue it was loaded with, with 200 KB it streams up to level 1
// (87 KB), with 1 MB the full 349 KB chain; two units away level 1 is all it needs, four units
// away the loaded level 2.
TEST_F(LitSceneFrame, StreamedTextureShowsItsLoadedLowerMipUntilDistanceAndBudgetStreamFinerOnes)
{
    AddBuiltinShader("UnlitTexture.glsl",
        "#ifdef VERTEX\n#version 300 es\nuniform highp mat4 vorel_ObjectToWorld;\nuniform highp mat4 vorel_MatrixVP;\nin highp vec4 in_POSITION0;\n"
        "in highp vec2 in_TEXCOORD0;\nout highp vec2 vs_TEXCOORD0;\n"
        "void main() { vs_TEXCOORD0 = in_TEXCOORD0; gl_Position = vorel_MatrixVP * (vorel_ObjectToWorld * vec4(in_POSITION0.xyz, 1.0)); }\n#endif\n"
        "#ifdef FRAGMENT\n#version 300 es\nprecision mediump float;\nuniform mediump sampler2D _MainTex;\nin highp vec2 vs_TEXCOORD0;\n"
        "layout(location = 0) out vec4 out_Color;\nvoid main() { out_Color = texture(_MainTex, vs_TEXCOORD0); }\n#endif\n",
        "shader 29902 Test/UnlitTexture\ntexture _MainTex white\npass - UnlitTexture.glsl ztest 4 zwrite 1 cull 0\n");
    const std::string game = m_Folder.ReadFile("Content/SampleGame.txt");
    struct Case
    {
        const char* budgetMB;
        const char* distance;
        Colour middle;
    };
    const Case cases[] = {
        { "0.05", "1", { 0, 0, 255 } }, { "0.2", "1", { 0, 255, 0 } }, { "1", "1", { 255, 0, 0 } }, { "1", "2", { 0, 255, 0 } }, { "1", "4", { 0, 0, 255 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.budgetMB << " MB, " << c.distance << " units away");
        m_Folder.WriteFile("Content/SampleGame.txt", game + "texturestreaming " + c.budgetMB + "\n");
        m_Folder.WriteFile("Content/Scenes/Sample.txt", std::string("texture Mips 256 255 0 0 0 255 0 0 0 255 255 255 0\n"
            "material Streamed Test/UnlitTexture 1 1 1 1 _MainTex @Mips\n"
            "camera Camera position 0 0 -") + c.distance + " background 0 0 0 1\nobject Quad Quad.fbx Streamed\n");
        ASSERT_TRUE(BuildData());
        // The level itself keeps none of the texture's 349,524 bytes.
        EXPECT_EQ(std::filesystem::file_size(m_Folder.Child("Data/level0.resS")), 349524u);
        EXPECT_LT(std::filesystem::file_size(m_Folder.Child("Data/level0")), 65536u);
        std::string log;
        Frame frame;
        ASSERT_NO_FATAL_FAILURE(PlayAndReadLastFrame(8, frame, log));
        ExpectPixelColours(frame, { { 160, 120, c.middle } });
        EXPECT_EQ(log.find("failed to load"), std::string::npos) << log;
    }
}

// The extent of the reddish pixels (more red than blue) along one row (across) or one column.
uint32_t RedRun(const Frame& frame, uint32_t fixed, bool across)
{
    const uint32_t length = across ? frame.width : frame.height;
    uint32_t first = length;
    uint32_t last = 0;
    for (uint32_t at = 0; at < length; ++at)
    {
        const uint8_t* pixel = across ? frame.At(at, fixed) : frame.At(fixed, at);
        if (pixel[0] <= pixel[2])
            continue;
        first = std::min(first, at);
        last = at;
    }
    return first <= last ? last - first + 1 : 0;
}

// A portrait screen turned to landscape: the frame after the turn takes the turned size, the
// camera its aspect (the red sphere stays as wide as it is high, to a pixel), and the overlay
// canvas its layout (the green bar anchored to the right tenth stays at the right edge).
TEST_F(LitSceneFrame, TurningTheDeviceLaysTheFrameOutForTheTurnedScreen)
{
    m_Folder.WriteFile("Content/Scenes/Sample.txt",
        "material Red Vorel/Lit 1 0 0 1\n"
        "camera Camera position 0 0 -5 background 0 0 1 1 fov 60\n"
        "light Sun directional rotation 0 0 0 color 1 1 1 1 intensity 1\n"
        "object Ball Sphere.fbx Red\n"
        "ui Canvas\n"
        "canvas overlay\n"
        "ui Bar parent Canvas anchors 0.9 0 1 1 size 0 0\n"
        "component UiImage m_Tint 0 1 0 1\n");
    m_Folder.WriteFile("screen.txt", "0 screen 240 320\n2 screenshot " + m_Folder.Child("portrait.png") + "\n2 rotate 3\n3 screenshot " +
        m_Folder.Child("landscape.png") + "\n");
    ASSERT_TRUE(BuildData());
    std::string log;
    ASSERT_EQ(RunPlayer("-frames 3", log), 0) << log;
    struct Case
    {
        const char* file;
        uint32_t width;
        uint32_t height;
    };
    for (const Case& c : { Case { "portrait.png", 240, 320 }, Case { "landscape.png", 320, 240 } })
    {
        SCOPED_TRACE(c.file);
        Frame frame;
        ASSERT_TRUE(ReadFrame(m_Folder.Child(c.file), frame)) << log;
        ASSERT_EQ(frame.width, c.width);
        ASSERT_EQ(frame.height, c.height);
        const uint32_t across = RedRun(frame, frame.height / 2, true);
        const uint32_t down = RedRun(frame, frame.width / 2, false);
        EXPECT_GT(across, 30u);
        EXPECT_NEAR(double(across), double(down), 1.0);
        ExpectPixelColours(frame, { { frame.width - 2, frame.height / 2, { 0, 255, 0 } }, { frame.width * 8 / 10, frame.height / 2, { 0, 0, 255 } } });
    }
}

// Without "vorel default resources" the run reports the missing built-in resources, draws what it
// can and ends normally.
TEST_F(LitSceneFrame, MissingDefaultResourcesAreReportedAndTheRunGoesOn)
{
    ASSERT_TRUE(BuildData());
    std::filesystem::remove(m_Folder.Child("Data/vorel default resources"));
    std::string log;
    Frame frame;
    ASSERT_NO_FATAL_FAILURE(PlayAndReadLastFrame(3, frame, log));
    EXPECT_NE(log.find("could not be loaded from the resource file"), std::string::npos) << log;
    const uint8_t* pixel = frame.At(160, 5);
    EXPECT_EQ(std::vector<uint8_t>(pixel, pixel + 3), (std::vector<uint8_t> { 51, 77, 128 }));
}

// Asked for a window where no display is, the player says so and plays the requested frames
// headless, as a run without the switch would, and ends by itself: whether SDL is left to choose
// its video driver (it then falls back to one drawing into memory) or held to X11.
TEST_F(LitSceneFrame, WindowedWithoutADisplayLogsItAndPlaysHeadless)
{
    ASSERT_TRUE(BuildData());
    for (const char* driver : { "-u SDL_VIDEODRIVER", "SDL_VIDEODRIVER=x11" })
    {
        std::filesystem::remove(m_Folder.Child("last.png"));
        std::filesystem::remove(m_Folder.Child("Library/Logs/system.log"));
        std::string log;
        const std::string environment = std::string("-u DISPLAY -u WAYLAND_DISPLAY ") + driver;
        ASSERT_EQ(RunPlayer("-frames 3 -screenshot '" + m_Folder.Child("last.png") + "'", log, "-windowed", environment, 180), 0) << driver << "\n" << log;
        EXPECT_NE(DeviceLog().find("-windowed: no window: "), std::string::npos) << driver << "\n" << DeviceLog();
        EXPECT_NE(log.find("-> applicationWillTerminate()"), std::string::npos) << driver << "\n" << log;
        Frame frame;
        ASSERT_TRUE(ReadFrame(m_Folder.Child("last.png"), frame)) << driver << "\n" << log;
        const uint8_t* pixel = frame.At(160, 5);
        EXPECT_EQ(std::vector<uint8_t>(pixel, pixel + 3), (std::vector<uint8_t> { 51, 77, 128 })) << driver;
    }
}

// The platform's own lines stay in the device's system log unless "-device-log" echoes them.
TEST_F(LitSceneFrame, DeviceLogFlagEchoesTheSystemLogToStandardError)
{
    ASSERT_TRUE(BuildData());
    for (const bool echoed : { false, true })
    {
        std::filesystem::remove(m_Folder.Child("Library/Logs/system.log"));
        std::string log;
        ASSERT_EQ(RunPlayer(echoed ? "-frames 1 -device-log" : "-frames 1", log), 0) << log;
        EXPECT_EQ(CountOccurrences(DeviceLog(), "Built from '"), 1u) << DeviceLog();
        EXPECT_EQ(CountOccurrences(log, "Built from '"), echoed ? 1u : 0u) << log;
    }
}

// The player on a virtual X display (Xvfb), started with "-windowed" as "scripts/run" starts it
// where a display is.
class WindowedPlayer : public LitSceneFrame
{
protected:
    // Of every 16th pixel of the virtual screen's dump (XWD, 32 bits a pixel), those whose colour
    // is exactly rgb; -1 while the dump cannot be read.
    int64_t CountScreenPixels(const uint8_t rgb[3]) const
    {
        const std::string dump = ReadWholeFile(m_Folder.Child("screen/Xvfb_screen0"));
        if (dump.size() < 100)
            return -1;
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(dump.data());
        auto field = [bytes](size_t index) {
            const uint8_t* at = bytes + index * 4;
            return (uint32_t(at[0]) << 24) | (uint32_t(at[1]) << 16) | (uint32_t(at[2]) << 8) | at[3];
        };
        // Header fields: 0 header size, 5 height, 7 byte order (0: least significant first),
        // 11 bits a pixel, 12 bytes a line, 19 colour-map entries (12 bytes each) before the pixels.
        const bool leastFirst = field(7) == 0;
        const uint64_t start = uint64_t(field(0)) + uint64_t(field(19)) * 12;
        const uint64_t end = start + uint64_t(field(12)) * field(5);
        if (field(11) != 32 || end > dump.size())
            return -1;
        int64_t count = 0;
        for (uint64_t at = start; at + 4 <= end; at += 64)
        {
            const uint8_t* pixel = bytes + at;
            const uint8_t red = leastFirst ? pixel[2] : pixel[1];
            const uint8_t green = leastFirst ? pixel[1] : pixel[2];
            const uint8_t blue = leastFirst ? pixel[0] : pixel[3];
            count += red == rgb[0] && green == rgb[1] && blue == rgb[2] ? 1 : 0;
        }
        return count;
    }
};

// The window shows the scene's frames (its sky covers a good part of the virtual screen), and
// closing the player (SIGTERM becomes the window system's quit) ends the run normally.
TEST_F(WindowedPlayer, ShowsTheFramesInAWindowOnAVirtualDisplay)
{
    if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(BuildData());
    std::filesystem::create_directories(m_Folder.Child("screen"));
    // The script plays until the test creates "stop", then closes the player and keeps its status.
    m_Folder.WriteFile("windowed.sh",
        "LP_NUM_THREADS=2 VOREL_SANDBOX_ROOT=\"$1\" SDL_VIDEODRIVER=x11 \"$2\" -windowed > \"$1/player.log\" 2>&1 < /dev/null &\n"
        "player=$!\n"
        "while [ ! -e \"$1/stop\" ] && kill -0 $player 2> /dev/null; do sleep 0.1; done\n"
        "kill -TERM $player 2> /dev/null\n"
        "wait $player\n"
        "echo $? > \"$1/status\"\n");
    const std::string run = "xvfb-run -a -s '-screen 0 1600x1600x24 -fbdir " + m_Folder.Child("screen") + "' sh '" + m_Folder.Child("windowed.sh") + "' '" +
        m_Folder.Path() + "' '" + VOREL_PLAYER_PATH + "' > /dev/null 2>&1";
    std::thread display([&run] { std::system(run.c_str()); });

    // Polled for about two minutes at most, until the sky shows or the player is gone.
    const uint8_t sky[3] = { 51, 77, 128 };
    int64_t skyPixels = -1;
    for (int attempt = 0; attempt < 600 && skyPixels < 1000 && !std::filesystem::exists(m_Folder.Child("status")); ++attempt)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        skyPixels = CountScreenPixels(sky);
    }
    m_Folder.WriteFile("stop", "");
    display.join();

    const std::string log = ReadWholeFile(m_Folder.Child("player.log"));
    EXPECT_GE(skyPixels, 1000) << log;
    EXPECT_EQ(ReadWholeFile(m_Folder.Child("status")), "0\n") << log;
    EXPECT_EQ(DeviceLog().find("no window: "), std::string::npos) << DeviceLog();
    EXPECT_NE(log.find("-> applicationWillTerminate()"), std::string::npos) << log;
}
}

namespace
{
// A camera at (0, 6, -6) looking 45 degrees down at the origin with a 60-degree view: where a
// point of the world lands in the 320 x 240 frame, x and y from the top left.
struct ScreenPoint
{
    float x, y;
};

ScreenPoint ProjectFromShadowCamera(float worldX, float worldY, float worldZ)
{
    const float half = 0.70710678f;
    const float dx = worldX, dy = worldY - 6.0f, dz = worldZ + 6.0f;
    const float depth = -dy * half + dz * half;
    const float up = dy * half + dz * half;
    const float tangent = 0.57735027f;
    return ScreenPoint { 160.0f + dx / depth / (tangent * 320.0f / 240.0f) * 160.0f, 120.0f - up / depth / tangent * 120.0f };
}

// The first column of the row, from from up to to, whose red is below halfway between the lit and
// the shadowed red; 0 when none is.
uint32_t FirstDarkColumn(const Frame& frame, uint32_t row, uint32_t from, uint32_t to, uint8_t lit, uint8_t shadowed)
{
    for (uint32_t x = from; x < to; ++x)
    {
        if (frame.At(x, row)[0] < 0.5f * (lit + shadowed))
            return x;
    }
    return 0;
}

// A grey ground under a box floating 1.5 units over the origin, lit by one shadowed light and no
// ambient light: the light line of the scene is the test's.
std::string ShadowScene(const std::string& light)
{
    return "material Ground Vorel/Lit 0.8 0.8 0.8 1\n"
           "material Box Vorel/Lit 0.8 0.2 0.1 1\n"
           "ambient 0 0 0\n"
           "camera Camera position 0 6 -6 rotation 45 0 0 background 0 0 0 1 fov 60\n" +
        light +
        "object Ground Plane.fbx Ground\n"
        "object Box Cube.fbx Box position 0 1.5 0\n";
}
}

// The sun straight above casts the box's shadow onto the ground below it: the ground in the
// shadow keeps 1 - strength of the light it gets beside it, and the shadow's left edge lies where
// the box's left side projects, within two pixels.
TEST_F(LitSceneFrame, DirectionalShadowDarkensTheGroundByItsStrengthUpToTheCastersEdge)
{
    for (float strength : { 1.0f, 0.5f })
    {
        SCOPED_TRACE(strength);
        m_Folder.WriteFile("Content/Scenes/Sample.txt",
            ShadowScene("light Sun directional rotation 90 0 0 color 1 1 1 1 intensity 1 shadows hard strength " + std::to_string(strength) + "\n"));
        ASSERT_TRUE(BuildData());
        std::string log;
        Frame frame;
        ASSERT_NO_FATAL_FAILURE(PlayAndReadLastFrame(3, frame, log));
        const ScreenPoint centre = ProjectFromShadowCamera(0.0f, 0.0f, 0.0f);
        const ScreenPoint beside = ProjectFromShadowCamera(-1.5f, 0.0f, 0.0f);
        const uint8_t* shadowed = frame.At(uint32_t(centre.x), uint32_t(centre.y));
        const uint8_t* lit = frame.At(uint32_t(beside.x), uint32_t(beside.y));
        ASSERT_GT(lit[0], 150) << log;
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(shadowed[channel], (1.0f - strength) * lit[channel], 2.0f) << channel;

        const float edge = ProjectFromShadowCamera(-0.5f, 0.0f, 0.0f).x;
        EXPECT_NEAR(float(FirstDarkColumn(frame, uint32_t(centre.y), uint32_t(beside.x), uint32_t(centre.x), lit[0], shadowed[0])), edge, 2.0f);
    }
}

// A spot light and a point light over the box darken the ground behind it as the sun does: the
// ground under the box gets no light, the ground a little beside it some (the spot's default
// cookie fades it from the cone's axis out).
TEST_F(LitSceneFrame, SpotAndPointShadowsDarkenTheGroundBehindTheCaster)
{
    for (const char* light : { "light Lamp spot position 0 4 0 rotation 90 0 0 spotangle 100 range 12 color 1 1 1 1 intensity 1 shadows hard\n",
             "light Lamp point position 0 4 0 range 12 color 1 1 1 1 intensity 1 shadows hard\n" })
    {
        SCOPED_TRACE(light);
        m_Folder.WriteFile("Content/Scenes/Sample.txt", ShadowScene(light));
        ASSERT_TRUE(BuildData());
        std::string log;
        Frame frame;
        ASSERT_NO_FATAL_FAILURE(PlayAndReadLastFrame(3, frame, log));
        const ScreenPoint under = ProjectFromShadowCamera(0.0f, 0.0f, 0.0f);
        const ScreenPoint beside = ProjectFromShadowCamera(-1.6f, 0.0f, 0.0f);
        const uint8_t* shadowed = frame.At(uint32_t(under.x), uint32_t(under.y));
        const uint8_t* lit = frame.At(uint32_t(beside.x), uint32_t(beside.y));
        EXPECT_GT(lit[0], 24) << log;
        EXPECT_LE(shadowed[0], 2);
    }
}

// Without depth cube maps that compare (the testing switch turns them off) a point light's map
// packs each caster's distance into colour: its shadow darkens the ground behind the box as the
// depth cube map's does, the ground under the box black, beside it lit, and along the row through
// the shadow the two frames agree within 2 / 255 but for a few pixels at the edge.
TEST_F(LitSceneFrame, PointShadowInAColourCubeMapDarkensTheGroundAsTheDepthCubeMapDoes)
{
    m_Folder.WriteFile("Content/Scenes/Sample.txt", ShadowScene("light Lamp point position 0 4 0 range 12 color 1 1 1 1 intensity 1 shadows hard\n"));
    ASSERT_TRUE(BuildData());
    Frame frames[2];
    const char* const switches[2] = { "", "-no-native-cube-shadow-maps " };
    for (int colour = 0; colour < 2; ++colour)
    {
        std::string log;
        ASSERT_EQ(RunPlayer(std::string(switches[colour]) + "-frames 3 -screenshot '" + m_Folder.Child("last.png") + "'", log), 0) << log;
        ASSERT_TRUE(ReadFrame(m_Folder.Child("last.png"), frames[colour])) << log;
        EXPECT_EQ(log.find("native cube shadow maps switched off") != std::string::npos, colour == 1) << log;
    }
    const ScreenPoint under = ProjectFromShadowCamera(0.0f, 0.0f, 0.0f);
    const ScreenPoint beside = ProjectFromShadowCamera(-1.6f, 0.0f, 0.0f);
    const float edge = ProjectFromShadowCamera(-1.0f, 0.0f, 0.0f).x;
    const uint32_t row = uint32_t(under.y);
    EXPECT_LE(frames[1].At(uint32_t(under.x), row)[0], 2);
    EXPECT_GT(frames[1].At(uint32_t(beside.x), row)[0], 40);
    for (uint32_t x = uint32_t(beside.x); x <= uint32_t(under.x); ++x)
    {
        if (std::fabs(float(x) - edge) > 3.0f)
        {
            EXPECT_NEAR(frames[1].At(x, row)[0], frames[0].At(x, row)[0], 2) << x;
        }
    }
}

// Soft shadows of a spot and a point light filter only the shadow's edge: along the row through
// the shadow's middle, from the lit ground beside it to the ground under the box, the soft frame
// matches the hard one to within 2 / 255 everywhere but a few pixels either side of where the box's
// top edge projects (x -1: the light 4 units up, the top 2), and there it differs.
TEST_F(LitSceneFrame, SoftSpotAndPointShadowsDifferFromHardOnlyNearTheEdge)
{
    for (const char* light : { "light Lamp spot position 0 4 0 rotation 90 0 0 spotangle 100 range 12 color 1 1 1 1 intensity 1 shadows ",
             "light Lamp point position 0 4 0 range 12 color 1 1 1 1 intensity 1 shadows " })
    {
        SCOPED_TRACE(light);
        Frame frames[2];
        for (int soft = 0; soft < 2; ++soft)
        {
            m_Folder.WriteFile("Content/Scenes/Sample.txt", ShadowScene(std::string(light) + (soft != 0 ? "soft\n" : "hard\n")));
            ASSERT_TRUE(BuildData());
            std::string log;
            ASSERT_NO_FATAL_FAILURE(PlayAndReadLastFrame(3, frames[soft], log));
        }
        const ScreenPoint under = ProjectFromShadowCamera(0.0f, 0.0f, 0.0f);
        const ScreenPoint beside = ProjectFromShadowCamera(-1.6f, 0.0f, 0.0f);
        const float edge = ProjectFromShadowCamera(-1.0f, 0.0f, 0.0f).x;
        const uint32_t row = uint32_t(under.y);
        int edgeDifference = 0;
        for (uint32_t x = uint32_t(beside.x); x <= uint32_t(under.x); ++x)
        {
            const int difference = std::abs(int(frames[1].At(x, row)[0]) - int(frames[0].At(x, row)[0]));
            if (std::fabs(float(x) - edge) <= 4.0f)
                edgeDifference = std::max(edgeDifference, difference);
            else
                EXPECT_LE(difference, 2) << x;
        }
        EXPECT_GE(edgeDifference, 8);
    }
}

// The "High" quality level splits the sun's shadow map into two cascades over its 40-unit shadow
// distance; the sample's data holds that level alone, and the player's preference names it so the
// test keeps it whatever levels the data lists. A long box 1 to 2 units up, from z -1 to 15, lit
// along (-1, -1, 0), throws its top-left edge onto the ground at x -2.5, clear of the box's own
// image: the shadow's left edge follows that line within two pixels on every row, in the near
// cascade (up to between z 8 and 9 on the ground) and in the far one.
TEST_F(LitSceneFrame, DirectionalShadowEdgeFollowsTheCasterAcrossTwoCascades)
{
    UserDefaults preferences(m_Folder.Child("Library/Preferences/vorel-player.userdefaults"));
    preferences.SetInteger("VorelGraphicsQuality", 3);
    ASSERT_TRUE(preferences.Synchronize());
    m_Folder.WriteFile("Content/Scenes/Sample.txt",
        "material Ground Vorel/Lit 0.8 0.8 0.8 1\n"
        "material Box Vorel/Lit 0.8 0.2 0.1 1\n"
        "ambient 0 0 0\n"
        "camera Camera position 0 6 -6 rotation 45 0 0 background 0 0 0 1 fov 60\n"
        "light Sun directional rotation 45 -90 0 color 1 1 1 1 intensity 1 shadows hard\n"
        "object Ground Plane.fbx Ground scale 4 1 4\n"
        "object Box Cube.fbx Box position 0 1.5 7 scale 1 1 16\n");
    ASSERT_TRUE(BuildData());
    std::string log;
    Frame frame;
    ASSERT_NO_FATAL_FAILURE(PlayAndReadLastFrame(3, frame, log));
    for (float z = 0.0f; z <= 14.0f; z += 1.0f)
    {
        SCOPED_TRACE(z);
        const ScreenPoint beside = ProjectFromShadowCamera(-4.0f, 0.0f, z);
        const ScreenPoint inside = ProjectFromShadowCamera(-1.5f, 0.0f, z);
        const uint32_t row = uint32_t(beside.y);
        const uint8_t* lit = frame.At(uint32_t(beside.x), row);
        const uint8_t* shadowed = frame.At(uint32_t(inside.x), row);
        ASSERT_GT(lit[0], 100) << log;
        ASSERT_LE(shadowed[0], 2);
        const uint32_t firstDark = FirstDarkColumn(frame, row, uint32_t(beside.x), uint32_t(inside.x), lit[0], shadowed[0]);
        EXPECT_NEAR(float(firstDark), ProjectFromShadowCamera(-2.5f, 0.0f, z).x, 2.0f);
    }
}

namespace
{
// A room drawn on the deferred path: a floor and a back wall lit by a lamp on the right, light
// probes over it and a probe-lit cube turned so that its left face looks away from the lamp.
// giLine is the scene's gi line, which lights the floor and the wall through real-time GI.
std::string ProbeRoomScene(const std::string& giLine)
{
    return "material Floor Vorel/Lit 0.5 0.5 0.5 1\n"
           "material Probed Vorel/ProbeLit 0.8 0.8 0.8 1\n"
           "camera Camera position 0 3 -6 rotation 25 0 0 background 0.2 0.302 0.502 1 path 3\n"
           "light Lamp point position 2.5 1 0 color 1 0.8 0.6 1 intensity 1.5 range 5 important\n"
           "object Floor Cube.fbx Floor position 0 -0.5 0 scale 12 1 12\n"
           "object Wall Cube.fbx Floor position 0 2 4 scale 12 5 1\n"
           "object Cube Cube.fbx Probed position 0 0.75 0 rotation 0 45 0 scale 1.5 1.5 1.5\n"
           "lightprobes -4 0 -4 3 4\n" +
        giLine;
}
}

// With real-time GI the probes' ambient light comes from the GI, as linear light: the probe-lit
// cube's face away from the lamp shows it as brightly as the probes of the same room without GI,
// which hold the scene's flat ambient colour, do (the project works in gamma space).
TEST_F(LitSceneFrame, ProbeLitFaceAwayFromTheLampTakesTheAmbientWithOrWithoutRealtimeGI)
{
    const uint32_t awayX = 145, awayY = 110;  // the cube's left face
    std::string log;
    Frame withoutGI, withGI;
    m_Folder.WriteFile("Content/Scenes/Sample.txt", ProbeRoomScene(""));
    ASSERT_TRUE(BuildData());
    ASSERT_NO_FATAL_FAILURE(PlayAndReadLastFrame(3, withoutGI, log));
    m_Folder.WriteFile("Content/Scenes/Sample.txt", ProbeRoomScene("gi Room 32 Floor +y Wall -z\n"));
    std::filesystem::remove_all(m_Folder.Child("Data"));
    ASSERT_TRUE(BuildData());
    ASSERT_NO_FATAL_FAILURE(PlayAndReadLastFrame(3, withGI, log));
    const float away = Luminance(withoutGI.At(awayX, awayY));
    EXPECT_GT(away, 30.0f) << "0.8 of the ambient colour";
    EXPECT_NEAR(Luminance(withGI.At(awayX, awayY)), away, 3.0f);
}

// The sun's soft shadow on OpenGL ES, whose screen-space mask takes the soft filter in four
// bilinear reads of the map, is the one the Metal device's twin draws with the nine comparisons a
// texel apart that the filter is: along the row through the shadow's left edge the two frames agree
// within 2 / 255, and the edge is soft (pixels between the lit and the shadowed ground on both).
TEST_F(LitSceneFrame, SoftSunShadowFiltersAsNineComparisonsATexelApartOnBothDevices)
{
    m_Folder.WriteFile("Content/Scenes/Sample.txt", ShadowScene("light Sun directional rotation 90 0 0 color 1 1 1 1 intensity 1 shadows soft\n"));
    ASSERT_TRUE(BuildData());
    Frame frames[2];
    for (int metal = 0; metal < 2; ++metal)
    {
        std::string log;
        ASSERT_EQ(RunPlayer(std::string(metal != 0 ? "-metal " : "") + "-frames 3 -screenshot '" + m_Folder.Child("last.png") + "'", log), 0) << log;
        ASSERT_TRUE(ReadFrame(m_Folder.Child("last.png"), frames[metal])) << log;
    }
    const ScreenPoint centre = ProjectFromShadowCamera(0.0f, 0.0f, 0.0f);
    const ScreenPoint beside = ProjectFromShadowCamera(-1.5f, 0.0f, 0.0f);
    const uint32_t row = uint32_t(centre.y);
    const uint8_t lit = frames[0].At(uint32_t(beside.x), row)[0];
    const uint8_t shadowed = frames[0].At(uint32_t(centre.x), row)[0];
    ASSERT_GT(lit, shadowed + 100);
    int softPixels[2] = {};
    for (uint32_t x = uint32_t(beside.x); x <= uint32_t(centre.x); ++x)
    {
        EXPECT_NEAR(frames[0].At(x, row)[0], frames[1].At(x, row)[0], 2) << x;
        for (int metal = 0; metal < 2; ++metal)
            softPixels[metal] += frames[metal].At(x, row)[0] < lit - 8 && frames[metal].At(x, row)[0] > shadowed + 8 ? 1 : 0;
    }
    EXPECT_GE(softPixels[0], 2);
    EXPECT_GE(softPixels[1], 2);
}
