/*
 * Exercises the single-pass stereo state without a GPU: most calls go through a null device's
 * setters, as engine code would make them, and some go straight to StereoDeviceState. A recording
 * back end is bound in its place at set-up; it applies uploads to its own two memory blocks and
 * logs viewports, scissors, eye activations and draws. Tests then compare three things: the CPU
 * constant blocks, the back end's copy of them, and the log of calls. The logs grow from set-up
 * on, so a test that needs exact contents clears the one it checks first.
 */
#include "Runtime/GfxDevice/Stereo/StereoDeviceState.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Stereo/ISinglePassStereoImpl.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Testing/LogRecorder.h"

namespace
{
// A back end that keeps its own copy of the two GPU blocks and records what reached it.
class RecordingStereoImpl : public ISinglePassStereoImpl
{
public:
    // Taken inside the draw call, because the current eye and the eyes' block can change again
    // before the test gets to look at them.
    struct Draw
    {
        bool doubled;
        int32_t eye;
        std::vector<uint8_t> block1;   // the GPU copy of the eyes' block when the draw was sent
    };

    void ApplyViewport(const RectInt& rect) override { viewports.push_back(rect); }
    void EnableScissor() override { scissorEnabled = true; }
    void ApplyScissorRect(const RectInt& rect) override { scissors.push_back(rect); }
    // Packs both arguments into one number so a whole sequence compares as a plain list: 0 is the
    // left eye with the flag off, 11 the right eye with the flag on.
    void ActivateEyeConstants(int32_t eye, bool eyeIndexOnly) override { activations.push_back(eye * 10 + (eyeIndexOnly ? 1 : 0)); }
    // The initial data seeds the GPU copy, so it can match the CPU block before any upload is
    // made. The size must not exceed kBlockSize, the length of each array in gpu.
    void CreateStereoConstantBuffer(int32_t block, FastPropertyName name, uint32_t size, const void* data) override
    {
        created.push_back(std::string(FastPropertyName::GetName(name.index)) + " " + std::to_string(size));
        std::memcpy(gpu[block], data, size);
    }
    // Counted apart from uploads, so a restore of the entire block can be told from writes of
    // single entries.
    void UpdateStereoConstantBuffer(int32_t block, const void* data) override
    {
        ++wholeBlockUploads;
        std::memcpy(gpu[block], data, StereoDeviceState::kBlockSize);
    }
    // A set of block and offset pairs: uploading the same entry twice leaves one element, so tests
    // check which entries were touched, not how often. 64 bytes are the 16 floats of a matrix.
    void UpdateStereoConstantMatrix(int32_t block, uint32_t offset, const Matrix4x4f* matrix) override
    {
        uploads.insert({block, offset});
        std::memcpy(gpu[block] + offset, matrix->m_Data, 64);
    }
    void UpdateStereoConstantVector(int32_t block, uint32_t offset, const Vector4f* vector) override
    {
        uploads.insert({block, offset});
        std::memcpy(gpu[block] + offset, vector, 16);
    }
    // Reads the eye through state, which therefore has to be set before the first draw. Block 1 is
    // copied from gpu rather than from the CPU side, to show what a shader would have read.
    void DrawBuffersImpl(GfxBuffer*, const VertexStreamSource*, int32_t, const DrawBuffersRange*, int32_t, VertexDeclaration*, int32_t,
        bool doubleInstances) override
    {
        draws.push_back({doubleInstances, state->GetCurrentEye(), std::vector<uint8_t>(gpu[1], gpu[1] + StereoDeviceState::kBlockSize)});
    }

    // Not owned; points into the fixture's device.
    const StereoDeviceState* state = nullptr;
    uint8_t gpu[2][StereoDeviceState::kBlockSize] = {};
    std::vector<std::string> created;
    std::set<std::pair<int32_t, uint32_t>> uploads;
    std::vector<RectInt> viewports;
    std::vector<RectInt> scissors;
    std::vector<int32_t> activations;   // eye × 10 + eye-index-only
    std::vector<Draw> draws;
    int32_t wholeBlockUploads = 0;
    bool scissorEnabled = false;
};

// Holds the device and the back end together, fresh for each test, so modes, active eyes and logs
// do not carry over.
class StereoDeviceStateTest : public testing::Test
{
protected:
    // Uploads are cleared last so that the exact sets expected by the tests hold only their own
    // writes. The created list is kept, since the first test reads what Initialize published.
    void SetUp() override
    {
        m_Impl.state = &Stereo();
        Stereo().Initialize(&m_Impl, &m_Device);
        m_Impl.uploads.clear();
    }

    StereoDeviceState& Stereo() { return m_Device.GetStereoDeviceState(); }
    Vector4f BlockVector(int32_t block, uint32_t offset) const
    {
        Vector4f value;
        std::memcpy(&value, m_Device.GetStereoDeviceStateConst().GetConstantBlock(block) + offset, sizeof(value));
        return value;
    }
    // The GPU copies agree with the CPU blocks.
    bool GpuMatchesBlocks() const
    {
        // A byte comparison of all 1088 bytes per block, so an entry changed on one side without
        // its upload is caught even when a test does not name it.
        for (int32_t block = 0; block < 2; ++block)
            if (std::memcmp(m_Impl.gpu[block], m_Device.GetStereoDeviceStateConst().GetConstantBlock(block), StereoDeviceState::kBlockSize) != 0)
                return false;
        return true;
    }
    // Keeps the order a back end has to follow: prepare, draw, clean up. One range of three
    // vertices is enough, as the recorder ignores the geometry; the null buffers and declaration
    // are only passed along to it.
    void Draw()
    {
        DrawBuffersRange range;
        range.vertexCount = 3;
        Stereo().BeforeDrawCall();
        Stereo().DrawBuffersStereo(nullptr, nullptr, 0, &range, 1, nullptr, 3);
        Stereo().AfterDrawCall();
    }

    // Gives the fixture's const helpers read access to the device's stereo state.
    struct NullDevice : GfxDeviceNull
    {
        const StereoDeviceState& GetStereoDeviceStateConst() const { return m_Stereo; }
    };
    NullDevice m_Device;
    RecordingStereoImpl m_Impl;
};

// Translations by small whole numbers have an exact inverse, the negated offsets, which lets tests
// compare with zero tolerance.
Matrix4x4f StereoTranslation(float x, float y, float z)
{
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(x, y, z));
    return matrix;
}

std::string StereoRectText(const RectInt& r)
{
    return std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width) + " " + std::to_string(r.height);
}

std::vector<std::string> StereoRectTexts(const std::vector<RectInt>& rects)
{
    std::vector<std::string> texts;
    for (const RectInt& r : rects)
        texts.push_back(StereoRectText(r));
    return texts;
}

// Exact comparison is fine here: the expected values, such as 0.5 and -5, have exact float
// representations.
void ExpectStereoVector(const Vector4f& v, float x, float y, float z, float w)
{
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.z, z);
    EXPECT_EQ(v.w, w);
}

TEST_F(StereoDeviceStateTest, InitializingLeavesStereoOffWithBothEyesAndHalfTargetOffsets)
{
    EXPECT_EQ(Stereo().GetCurrentEye(), 2);
    // The active eyes are a bit mask, 1 for left and 2 for right, so 3 means both.
    EXPECT_EQ(m_Device.GetActiveStereoEyes(), 3);
    EXPECT_EQ(m_Device.GetSinglePassStereoMode(), 0);
    EXPECT_FALSE(Stereo().constantsSaved);
    // Scale is in x and y, offset in z and w; eye 0's vector is at 1056 and eye 1's 16 bytes later
    // at 1072. The shared block covers the full target. In the eyes' block each eye gets half the
    // width, and the right one starts at 0.5, so its 0 to 1 range maps to 0.5 to 1.
    ExpectStereoVector(BlockVector(0, 1056), 1.0f, 1.0f, 0.0f, 0.0f);
    ExpectStereoVector(BlockVector(0, 1072), 1.0f, 1.0f, 0.0f, 0.0f);
    ExpectStereoVector(BlockVector(1, 1056), 0.5f, 1.0f, 0.0f, 0.0f);
    ExpectStereoVector(BlockVector(1, 1072), 0.5f, 1.0f, 0.5f, 0.0f);
    EXPECT_EQ(m_Impl.created, (std::vector<std::string>{"VorelStereoGlobals 1088", "VorelStereoGlobals_LeftRight 1088"}));
    EXPECT_TRUE(GpuMatchesBlocks());
}

TEST_F(StereoDeviceStateTest, AViewWritesItsEyesBlockOnly)
{
    struct Case
    {
        int32_t eye;
        int32_t block;
        uint32_t view, inverseView, viewProjection;
    };
    // Eye 1's entries lie 64 bytes after eye 0's: 128 + 64 = 192, 256 + 64 = 320, 384 + 64 = 448.
    // Eye 2 uses eye 0's offsets but in block 0. A view also changes its inverse and the
    // view-projection, hence three uploads.
    const Case cases[] = {{2, 0, 128, 256, 384}, {1, 1, 192, 320, 448}, {0, 1, 128, 256, 384}};
    for (const Case& c : cases)
    {
        m_Impl.uploads.clear();
        // The eye number goes into z, so a matrix that landed in another eye's entry would not
        // compare equal.
        const Matrix4x4f view = StereoTranslation(1.0f, 2.0f, float(c.eye));
        m_Device.SetStereoMatrix(c.eye, kBuiltinMatrixView, view);
        const std::set<std::pair<int32_t, uint32_t>> expected = {{c.block, c.view}, {c.block, c.inverseView}, {c.block, c.viewProjection}};
        EXPECT_EQ(m_Impl.uploads, expected) << c.eye;
        Matrix4x4f stored, inverse;
        std::memcpy(&stored, m_Device.GetStereoDeviceStateConst().GetConstantBlock(c.block) + c.view, 64);
        std::memcpy(&inverse, m_Device.GetStereoDeviceStateConst().GetConstantBlock(c.block) + c.inverseView, 64);
        EXPECT_TRUE(stored.ApproxEqual(view, 0.0f)) << c.eye;
        EXPECT_TRUE(inverse.ApproxEqual(StereoTranslation(-1.0f, -2.0f, -float(c.eye)), 0.0f)) << c.eye;
        EXPECT_TRUE(GpuMatchesBlocks()) << c.eye;
    }
    // Eye 2 is the shared slot, kept with eye 0's matrices.
    m_Device.SetStereoMatrix(2, kBuiltinMatrixView, StereoTranslation(7.0f, 0.0f, 0.0f));
    // This replaces the left view stored by the last case above, so setting the shared matrices
    // also changes what is read back for eye 0.
    EXPECT_TRUE(m_Device.GetStereoMatrix(0, kBuiltinMatrixView).ApproxEqual(StereoTranslation(7.0f, 0.0f, 0.0f), 0.0f));
}

TEST_F(StereoDeviceStateTest, ProjectionIsKeptAsGivenAndUploadedInDeviceConventions)
{
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.5f, 0.1f, 100.0f);
    m_Device.SetStereoMatrix(1, kBuiltinMatrixProjection, projection);
    m_Device.SetStereoMatrix(1, kBuiltinMatrixView, StereoTranslation(0.0f, 0.0f, -3.0f));
    // The expected result is rebuilt by hand: the projection is converted in place to device
    // conventions, then multiplied by the view on its right. Swapping the factors would give a
    // different matrix.
    Matrix4x4f deviceProjection = projection, viewProjection, uploaded;
    m_Device.CalculateDeviceProjectionMatrix(deviceProjection, GetGraphicsCaps().usesOpenGLDepthRange, false);
    MultiplyMatrices4x4(deviceProjection, StereoTranslation(0.0f, 0.0f, -3.0f), &viewProjection);
    // The getter returns the caller's matrix, not the converted one; only the constant block and
    // the view-projection use device conventions.
    EXPECT_TRUE(m_Device.GetStereoMatrix(1, kBuiltinMatrixProjection).ApproxEqual(projection, 0.0f));
    EXPECT_TRUE(m_Device.GetStereoMatrix(1, kBuiltinMatrixViewProjection).ApproxEqual(viewProjection, 1e-6f));
    // The right eye's projection is at 0 + 64, its view-projection at 384 + 64 = 448.
    std::memcpy(&uploaded, m_Device.GetStereoDeviceStateConst().GetConstantBlock(1) + 64, 64);
    EXPECT_TRUE(uploaded.ApproxEqual(deviceProjection, 0.0f));
    std::memcpy(&uploaded, m_Device.GetStereoDeviceStateConst().GetConstantBlock(1) + 448, 64);
    EXPECT_TRUE(uploaded.ApproxEqual(viewProjection, 1e-6f));
}

TEST_F(StereoDeviceStateTest, CameraToWorldAlsoWritesTheCameraPosition)
{
    Matrix4x4f cameraToWorld = StereoTranslation(4.0f, -5.0f, 6.0f);
    cameraToWorld.Get(3, 3) = 9.0f;   // w of the position is always 1
    // Kind 5 is an index into the device's built-in matrices, not into EyeMatrix, where 5 is
    // another matrix. It lands at 896 + 64 = 960, the right eye's camera-to-world entry, and the
    // position at 1024 + 16 = 1040.
    m_Device.SetStereoMatrix(1, 5, cameraToWorld);
    ExpectStereoVector(BlockVector(1, 1040), 4.0f, -5.0f, 6.0f, 1.0f);
    const std::set<std::pair<int32_t, uint32_t>> expected = {{1, 960}, {1, 1040}};
    EXPECT_EQ(m_Impl.uploads, expected);
    EXPECT_TRUE(m_Device.GetStereoMatrix(1, 5).ApproxEqual(cameraToWorld, 0.0f));
    EXPECT_TRUE(GpuMatchesBlocks());
}

TEST_F(StereoDeviceStateTest, UnsupportedKindsAndEyesAreRefusedWithAnError)
{
    const Matrix4x4f before = m_Device.GetStereoMatrix(1, kBuiltinMatrixViewProjection);
    {
        LogRecorder log;
        m_Device.SetStereoMatrix(1, kBuiltinMatrixViewProjection, StereoTranslation(1.0f, 1.0f, 1.0f));
        // One call logs twice because the device's setter is made of a store and an upload, and
        // each checks the kind itself.
        ASSERT_EQ(log.entries.size(), 2u);
        EXPECT_EQ(log.entries[0].message, "Trying to set an unsupported stereo matrix.");
        EXPECT_EQ(log.entries[1].message, "Invalid param to SetStereoMatrix()");
        EXPECT_EQ(log.OfType(kLogTypeError).size(), 2u);
    }
    EXPECT_TRUE(m_Impl.uploads.empty());
    EXPECT_TRUE(m_Device.GetStereoMatrix(1, kBuiltinMatrixViewProjection).ApproxEqual(before, 0.0f));
    {
        LogRecorder log;
        // Filled with a recognisable value first, to show that a refused read leaves the output as
        // it was.
        Matrix4x4f out = StereoTranslation(3.0f, 3.0f, 3.0f);
        Stereo().GetStereoMatrix(1, kBuiltinMatrixInverseView, &out);
        ASSERT_EQ(log.entries.size(), 1u);
        EXPECT_EQ(log.entries[0].message, "Trying to get an unsupported stereo matrix.");
        EXPECT_TRUE(out.ApproxEqual(StereoTranslation(3.0f, 3.0f, 3.0f), 0.0f));
    }

    // Eyes outside 0-2 for matrices and 0-1 for viewports: an error each, nothing stored.
    const RectInt viewport0 = Stereo().eyeViewports[0], viewport1 = Stereo().eyeViewports[1];
    const std::vector<uint8_t> block0(Stereo().blocks[0], Stereo().blocks[0] + 1088), block1(Stereo().blocks[1], Stereo().blocks[1] + 1088);
    LogRecorder log;
    for (int32_t eye : {-1, 3, 1000})
        m_Device.SetStereoMatrix(eye, kBuiltinMatrixView, StereoTranslation(1.0f, 0.0f, 0.0f));
    // Eye 2 is refused here though matrices accept it: viewports have no shared slot.
    for (int32_t eye : {-1, 2, 9})
        m_Device.SetStereoViewport(eye, RectInt(1, 2, 3, 4));
    m_Device.UpdateStereoViewProjection(-4);
    // Three bad matrix eyes log twice each, three bad viewport eyes once each, and the
    // view-projection update once: 6 + 3 + 1 = 10.
    EXPECT_EQ(log.OfType(kLogTypeError).size(), 10u);   // set and upload each refuse a matrix
    EXPECT_TRUE(m_Impl.uploads.empty());
    EXPECT_TRUE(m_Impl.viewports.empty());
    EXPECT_EQ(StereoRectText(Stereo().eyeViewports[0]), StereoRectText(viewport0));
    EXPECT_EQ(StereoRectText(Stereo().eyeViewports[1]), StereoRectText(viewport1));
    EXPECT_EQ(std::memcmp(block0.data(), Stereo().blocks[0], 1088), 0);
    EXPECT_EQ(std::memcmp(block1.data(), Stereo().blocks[1], 1088), 0);
    EXPECT_EQ(StereoRectText(Stereo().GetStereoViewport(5)), "0 0 0 0");
}

TEST_F(StereoDeviceStateTest, ModesSetTheEyeAndTheSideBySideViewport)
{
    // Set before stereo starts, so that there is a mono viewport to return to when side by side is
    // switched off below.
    m_Device.SetViewport(RectInt(0, 0, 200, 100));
    m_Device.SetStereoViewport(0, RectInt(0, 0, 100, 100));
    m_Device.SetStereoViewport(1, RectInt(100, 0, 100, 100));
    EXPECT_TRUE(m_Impl.viewports.empty());   // stored only while stereo is off

    m_Device.SetSinglePassStereo(1);
    EXPECT_EQ(Stereo().GetCurrentEye(), 0);
    ASSERT_EQ(m_Impl.viewports.size(), 1u);
    EXPECT_EQ(StereoRectText(m_Impl.viewports.back()), "0 0 100 100");
    m_Device.SetStereoViewport(0, RectInt(0, 0, 90, 100));   // the current eye's viewport applies at once
    EXPECT_EQ(StereoRectText(m_Impl.viewports.back()), "0 0 90 100");
    m_Device.SetSinglePassStereo(1);   // unchanged: nothing
    EXPECT_EQ(m_Impl.viewports.size(), 2u);

    m_Device.SetSinglePassStereo(0);
    EXPECT_EQ(Stereo().GetCurrentEye(), 2);
    EXPECT_EQ(StereoRectText(m_Impl.viewports.back()), "0 0 200 100");
    m_Device.SetSinglePassStereo(2);
    EXPECT_EQ(Stereo().GetCurrentEye(), 0);
    // Still three: the two side-by-side viewports and the mono one put back. Entering instancing
    // selects eye 0 but applies no viewport.
    EXPECT_EQ(m_Impl.viewports.size(), 3u);
    EXPECT_EQ(m_Device.GetSinglePassStereoMode(), 2);

    const RectInt scissors[2] = {RectInt(1, 1, 10, 10), RectInt(2, 2, 20, 20)};
    m_Device.SetStereoScissorRects(scissors);
    EXPECT_TRUE(m_Impl.scissorEnabled);
    // Eye 0 is current, so its rectangle is the one that reaches the back end.
    EXPECT_EQ(StereoRectText(m_Impl.scissors.back()), "1 1 10 10");
}

TEST_F(StereoDeviceStateTest, SideBySideDrawsEachActiveEyeOnce)
{
    m_Device.SetStereoViewport(0, RectInt(0, 0, 50, 50));
    m_Device.SetStereoViewport(1, RectInt(50, 0, 50, 50));
    m_Device.SetSinglePassStereo(1);

    // Right eye alone: one draw, for it, after switching from the left.
    m_Device.SetStereoActiveEyes(2);
    // Cleared so that front() is the first viewport the draw itself applies, which must be the
    // right eye's.
    m_Impl.viewports.clear();
    Draw();
    ASSERT_EQ(m_Impl.draws.size(), 1u);
    EXPECT_EQ(m_Impl.draws[0].eye, 1);
    EXPECT_FALSE(m_Impl.draws[0].doubled);
    EXPECT_EQ(StereoRectText(m_Impl.viewports.front()), "50 0 50 50");
    // This list is not cleared after set-up, so it covers everything so far: the left eye with the
    // flag off, then the switch to the right eye with only the eye index.
    EXPECT_EQ(m_Impl.activations, (std::vector<int32_t>{0, 11}));
    // Already on the right eye: no switch.
    Draw();
    ASSERT_EQ(m_Impl.draws.size(), 2u);
    EXPECT_EQ(m_Impl.draws[1].eye, 1);

    // Both eyes: two draws per call, the order alternating.
    m_Device.SetStereoActiveEyes(3);
    m_Impl.draws.clear();
    Draw();
    Draw();
    std::vector<int32_t> eyes;
    for (const RecordingStereoImpl::Draw& draw : m_Impl.draws)
        eyes.push_back(draw.eye);
    // Each call starts with the eye the previous one ended on, so two calls need two switches
    // instead of three. The right eye is current at first: 1 then 0, and the next call goes 0 then
    // 1.
    EXPECT_EQ(eyes, (std::vector<int32_t>{1, 0, 0, 1}));
}

TEST_F(StereoDeviceStateTest, InstancingWithOneEyeZeroesTheOtherDuringTheDraw)
{
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.0f, 0.1f, 10.0f);
    for (int32_t eye = 0; eye < 2; ++eye)
    {
        // Both eyes need non-zero matrices, or the check for zeroed entries below would pass for
        // an eye that was left alone.
        m_Device.SetStereoMatrix(eye, kBuiltinMatrixProjection, projection);
        m_Device.SetStereoMatrix(eye, kBuiltinMatrixView, StereoTranslation(float(eye), 0.0f, -2.0f));
    }
    m_Device.SetStereoViewport(0, RectInt(0, 0, 50, 50));
    m_Device.SetStereoViewport(1, RectInt(50, 0, 50, 50));
    m_Device.SetSinglePassStereo(2);

    struct Case
    {
        int32_t activeEyes;
        bool doubled;
        int32_t zeroedEye;   // -1: none
    };
    // Both eyes after the left alone: doubled again.
    const Case cases[] = {{2, true, 0}, {1, false, 1}, {3, true, -1}};
    const uint8_t zeros[64] = {};
    for (const Case& c : cases)
    {
        m_Device.SetStereoActiveEyes(c.activeEyes);
        m_Impl.draws.clear();
        m_Impl.viewports.clear();
        Draw();
        ASSERT_EQ(m_Impl.draws.size(), 1u) << c.activeEyes;
        const RecordingStereoImpl::Draw& draw = m_Impl.draws[0];
        EXPECT_EQ(draw.doubled, c.doubled) << c.activeEyes;
        for (int32_t eye = 0; eye < 2; ++eye)
        {
            const bool zeroed = eye == c.zeroedEye;
            // Offsets 0 and 384 are the projection and view-projection, plus 64 for the right eye.
            // Positions multiplied by a zero matrix collapse to zero, so the switched-off eye's
            // triangles have no area. The comparison works both ways: an active eye's entries must
            // not be zero.
            EXPECT_EQ(std::memcmp(draw.block1.data() + 64 * eye, zeros, 64) == 0, zeroed) << c.activeEyes << " eye " << eye;
            EXPECT_EQ(std::memcmp(draw.block1.data() + 384 + 64 * eye, zeros, 64) == 0, zeroed) << c.activeEyes << " eye " << eye;
        }
        EXPECT_TRUE(GpuMatchesBlocks()) << c.activeEyes;   // restored after the draw
        // The right eye alone draws into its viewport, then the left one's comes back.
        const std::vector<std::string> expectedViewports =
            c.activeEyes == 2 ? std::vector<std::string>{"50 0 50 50", "0 0 50 50"} : std::vector<std::string>{};
        EXPECT_EQ(StereoRectTexts(m_Impl.viewports), expectedViewports) << c.activeEyes;
    }
}

TEST_F(StereoDeviceStateTest, RestoringPutsTheSavedEyeBlockBack)
{
    m_Device.SetStereoMatrix(1, kBuiltinMatrixView, StereoTranslation(1.0f, 0.0f, 0.0f));
    const std::vector<uint8_t> saved(Stereo().blocks[1], Stereo().blocks[1] + 1088);
    m_Device.SaveStereoConstants();
    EXPECT_TRUE(Stereo().constantsSaved);
    m_Device.SetStereoMatrix(1, kBuiltinMatrixView, StereoTranslation(0.0f, 8.0f, 0.0f));
    // Changes the left eye as well, since one save covers the whole block and the restore has to
    // bring back both eyes.
    m_Device.SetStereoMatrix(0, 4, StereoTranslation(0.0f, 0.0f, 8.0f));
    m_Device.RestoreStereoConstants();
    EXPECT_FALSE(Stereo().constantsSaved);
    EXPECT_EQ(std::memcmp(saved.data(), Stereo().blocks[1], 1088), 0);
    // Saving sends nothing to the back end, and the matrix setters send single entries; the one
    // whole-block upload is the restore.
    EXPECT_EQ(m_Impl.wholeBlockUploads, 1);
    EXPECT_TRUE(GpuMatchesBlocks());
}

TEST_F(StereoDeviceStateTest, MonoUploadsCopyTheDeviceMatricesIntoTheSharedBlock)
{
    m_Device.SetProjectionMatrix(StereoTranslation(0.0f, 0.0f, 0.5f));
    m_Device.SetViewMatrix(StereoTranslation(2.0f, 0.0f, 0.0f));
    Stereo().UploadMonoViewMatrices();
    Stereo().UploadMonoProjection();
    const std::set<std::pair<int32_t, uint32_t>> expected = {{0, 0}, {0, 128}, {0, 256}, {0, 384}};
    EXPECT_EQ(m_Impl.uploads, expected);
    const Matrix4x4f* matrices = m_Device.GetBuiltinParamValues().matrices;
    // Built-in kinds 0 to 3 follow the order of the block's first four entries, and each entry
    // takes 128 bytes, 64 per eye. Kind 2 is thus at 256, the inverse view.
    for (int32_t kind = 0; kind < 4; ++kind)
        EXPECT_EQ(std::memcmp(Stereo().blocks[0] + 128 * kind, matrices[kind].m_Data, 64), 0) << kind;
    EXPECT_TRUE(GpuMatchesBlocks());
}
}
