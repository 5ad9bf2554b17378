/*
 * The tests run GfxDevice calls on a null device that writes each call as a line of text, once
 * directly and then through a GfxDeviceClient, and compare the lines. The client either passes
 * calls straight through or queues them in a small ring that a render thread empties into the same
 * kind of log device. RunSurfaceScript supplies the common call sequence, and the later tests look
 * at command sizes, recording, queued descriptions, back buffers and wrappers. The log has no
 * lock, so a threaded test must make a round trip, or destroy the client, before it reads the
 * lines.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/DynamicScaleSurfaceRegistry.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/Graphics/Images/Image.h"
#include "Runtime/Strings/StringUtility.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/WaitUntil.h"

namespace
{
// A null device that logs every surface, texture, read-back, name, display and upload call with
// its arguments, naming surfaces and buffers by creation order and its back buffers by display,
// so that runs that made the same objects log the same lines. Two back-buffer sets: display or
// context 0 and 1.
class SurfaceLogDevice : public GfxDeviceNull
{
public:
    SurfaceLogDevice() : GfxDeviceNull(false)
    {
        // The map is filled without the lock because no other thread can know the object yet.
        // These entries make Name answer "back0Color" or "back1Depth" for the device's own
        // surfaces, which do not go through Named.
        for (int32_t set = 0; set < 2; ++set)
        {
            m_BackColors[set].backBuffer = m_BackColors[set].colorSurface = true;
            m_BackDepths[set].backBuffer = true;
            m_Names[&m_BackColors[set]] = Format("back%dColor", set);
            m_Names[&m_BackDepths[set]] = Format("back%dDepth", set);
        }
        // Set 0 is the starting pair, so a test that has switched nothing expects its back buffer
        // to be BackColor(0).
        UseBackBuffers(0);
    }
    // The two base pointers refer to members of this class, and those are already destroyed when
    // the base destructor runs. Clearing them here keeps the base from meeting pointers to dead
    // surfaces.
    ~SurfaceLogDevice() override { m_BackBufferColor = m_BackBufferDepth = nullptr; }

    // Allocation writes no line of its own but uses up a number: the first surface is "surface#0",
    // the next "surface#1". Adding an allocation to a test therefore shifts the names in its
    // expected lines.
    RenderSurfaceBase* AllocRenderSurface(bool color) override { return Named(GfxDeviceNull::AllocRenderSurface(color), "surface"); }
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override { return Named(GfxDeviceNull::CreateBuffer(desc), "buffer"); }
    // Only the first colour target and the depth target appear in the line, which is enough for
    // the tests here because they bind a single colour surface.
    void SetRenderTargetsImpl(const GfxRenderTargetSetup& setup) override
    {
        GfxDeviceNull::SetRenderTargetsImpl(setup);
        Log("SetRenderTargets " + Name(setup.color[0]) + " " + Name(setup.depth));
    }
    void SetRenderSurfaceOptionA(RenderSurfaceBase* s, bool enable) override { Log(Format("OptionA %s %d", Name(s).c_str(), enable)); }
    void SetRenderSurfaceOptionB(RenderSurfaceBase* s, bool enable) override { Log(Format("OptionB %s %d", Name(s).c_str(), enable)); }
    void SetRenderSurfaceSamplingA(RenderSurfaceBase* s, int32_t first, int32_t second, bool flag, float value) override
    {
        Log(Format("SamplingA %s %d %d %d %g", Name(s).c_str(), first, second, flag, value));
    }
    void SetRenderSurfaceSamplingB(RenderSurfaceBase* s, bool kind, int32_t first, int32_t second, bool flag, float value) override
    {
        Log(Format("SamplingB %s %d %d %d %d %g", Name(s).c_str(), kind, first, second, flag, value));
    }
    void UpdateDynamicScaleSurface(RenderSurfaceBase* s, float width, float height) override
    {
        Log(Format("DynamicScale %s %g %g", Name(s).c_str(), width, height));
    }
    // Besides the new and the previous texture ID, the line shows the size and the client flag as
    // they stand in the record at the moment of the call. The queue tests use this to see which
    // version of a description a command carried, and that a real record arrives ("client=0").
    void AliasRenderSurfacePlatform(RenderSurfaceBase* s, TextureID previous) override
    {
        Log(Format("Alias %s %u %u %dx%d client=%d", Name(s).c_str(), s->textureID.m_ID, previous.m_ID, s->width, s->height, s->isClientRecord));
    }
    // The line is written before the base copies the description, and the base call is kept
    // because tests read the real destination's fields afterwards.
    void CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source) override
    {
        Log("CopyRenderSurfaceDesc " + Name(destination) + " " + Name(source));
        GfxDeviceNull::CopyRenderSurfaceDesc(destination, source);
    }
    void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override { Log("ResolveColor " + Name(source) + " " + Name(destination)); }
    void ResolveDepthSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override { Log("ResolveDepth " + Name(source) + " " + Name(destination)); }
    // The pointer comes by reference but is left as it is, so the caller can go on using the
    // surface; the script still destroys its alias after discarding it.
    void DiscardContents(RenderSurfaceBase*& s) override { Log("Discard " + Name(s)); }
    // The base call copies the given descriptions into the current back-buffer pair, which a test
    // later sees as a width of 320 on BackColor(0). Surfaces that this device did not allocate are
    // logged as "unknown".
    void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth) override
    {
        Log("SetBackBuffer " + Name(color) + " " + Name(depth));
        GfxDeviceNull::SetBackBufferColorDepthSurface(color, depth);
    }
    void SetRenderSurfaceLoadFlags(RenderSurfaceBase* s, uint32_t flags) override { Log(Format("LoadFlags %s %u", Name(s).c_str(), flags)); }
    void GenerateRenderSurfaceMips(RenderSurfaceBase* s) override { Log("GenerateMips " + Name(s)); }
    void RegisterNativeTexture(TextureID id, void* native, int32_t flags) override { Log(Format("RegisterNative %u %p %d", id.m_ID, native, flags)); }
    void UnregisterNativeTexture(TextureID id) override { Log(Format("UnregisterNative %u", id.m_ID)); }
    void UploadTextureSubData2D(TextureID t, const uint8_t* data, size_t size, int32_t mip, int32_t x, int32_t y, int32_t w, int32_t h, int32_t format) override
    {
        Log(Format("SubData2D %u %d %d %d %d %d %d ", t.m_ID, mip, x, y, w, h, format) + Bytes(data, size));
    }
    // The line ends with the size and hash of the data and, for uploads by reference, with a note
    // on whether the data came at the caller's own address.
    void UploadTextureCube(TextureID t, const uint8_t* data, size_t size, int32_t faceDataSize, int32_t faceSize, int32_t format, int32_t mips,
        uint32_t flags) override
    {
        Log(Format("Cube %u %d %d %d %d %u ", t.m_ID, faceDataSize, faceSize, format, mips, flags) + Bytes(data, size) + Address(data, flags));
    }
    void UploadTexture3D(TextureID t, const uint8_t* data, size_t size, int32_t w, int32_t h, int32_t d, int32_t format, int32_t mips, uint32_t flags) override
    {
        Log(Format("3D %u %d %d %d %d %d %u ", t.m_ID, w, h, d, format, mips, flags) + Bytes(data, size) + Address(data, flags));
    }
    // The size given is that of one element, so the hash covers elementSize * count bytes. The
    // script passes 25600 bytes and 4 elements, which makes the full 102400.
    void UploadTexture2DArray(TextureID t, const uint8_t* data, size_t elementSize, int32_t w, int32_t h, int32_t count, int32_t format, int32_t mips,
        uint32_t flags) override
    {
        Log(Format("2DArray %u %d %d %d %d %d %u ", t.m_ID, w, h, count, format, mips, flags) + Bytes(data, elementSize * count) + Address(data, flags));
    }
    // A cube has six faces and elementSize is the size of one face, so 4 bytes and 1 cube give 4 *
    // 1 * 6 = 24 hashed bytes.
    void UploadTextureCubeArray(TextureID t, const uint8_t* data, size_t elementSize, int32_t w, int32_t cubes, int32_t format, int32_t mips,
        uint32_t flags) override
    {
        Log(Format("CubeArray %u %d %d %d %d %u ", t.m_ID, w, cubes, format, mips, flags) + Bytes(data, elementSize * cubes * 6) + Address(data, flags));
    }
    // Packs the width into the upper and the height into the lower 32 bits, so 64x32 answers (64
    // << 32) | 32. A caller can thus tell that both arguments arrived and that the full 64-bit
    // answer came back.
    uint64_t AllocateTextureStorage(TextureID t, int32_t width, int32_t height, int32_t format, uint32_t flags) override
    {
        Log(Format("AllocateStorage %u %d %d %d %u", t.m_ID, width, height, format, flags));
        return (uint64_t(uint32_t(width)) << 32) | uint32_t(height);
    }
    void UploadTextureSubRegion(TextureID t, int32_t x, int32_t y, int32_t z, const uint8_t* data, size_t size, uint32_t flags) override
    {
        Log(Format("SubRegion %u %d %d %d %u ", t.m_ID, x, y, z, flags) + Bytes(data, size));
    }
    void CopyTexture(TextureID source, TextureID destination) override { Log(Format("CopyTexture %u %u", source.m_ID, destination.m_ID)); }
    void CopyTextureElement(TextureID s, int32_t se, int32_t sm, int32_t smc, TextureID d, int32_t de, int32_t dm, int32_t dmc) override
    {
        Log(Format("CopyElement %u %d %d %d %u %d %d %d", s.m_ID, se, sm, smc, d.m_ID, de, dm, dmc));
    }
    void CopyTextureRegion(TextureID s, int32_t se, int32_t sm, int32_t smc, int32_t x, int32_t y, int32_t w, int32_t h, TextureID d, int32_t de,
        int32_t dm, int32_t dmc, int32_t dx, int32_t dy) override
    {
        Log(Format("CopyRegion %u %d %d %d %d %d %d %d %u %d %d %d %d %d", s.m_ID, se, sm, smc, x, y, w, h, d.m_ID, de, dm, dmc, dx, dy));
    }
    // Writes the rectangle into the first four bytes; an empty rectangle fails.
    bool ReadScreenPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgba32) override
    {
        Log(Format("ReadScreenPixels %d %d %d %d", x, y, width, height));
        const uint8_t rectangle[4] = { uint8_t(x), uint8_t(y), uint8_t(width), uint8_t(height) };
        // The four bytes are written even when the rectangle is empty and the answer is false, so
        // the caller's buffer needs room for at least four bytes in either case.
        std::memcpy(rgba32, rectangle, 4);
        return width > 0 && height > 0;
    }
    bool ReadPixels(ImageReference& image, int32_t x, int32_t y, int32_t width, int32_t height, int32_t destinationX, int32_t destinationY) override
    {
        Log(Format("ReadPixels %dx%d %d %d %d %d %d %d", image.GetWidth(), image.GetHeight(), x, y, width, height, destinationX, destinationY));
        // Leaves the sum of the destination coordinates in the first byte as a mark, so a test can
        // see that its own image was written to: 4 and 5 leave 9.
        image.GetImageData()[0] = uint8_t(destinationX + destinationY);
        return image.IsValidImage();
    }
    void GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int32_t x, int32_t y, int32_t width, int32_t height) override
    {
        Log(Format("Grab %s %s %d %d %d %d", Name(color).c_str(), Name(depth).c_str(), x, y, width, height));
    }
    // Any non-null context selects set 1 and null selects set 0, so a switch of context shows in
    // the names of the back buffers bound next.
    void SetActiveContext(void* context) override
    {
        Log(Format("SetActiveContext %p", context));
        UseBackBuffers(context != nullptr ? 1 : 0);
    }
    // The low bit of the display picks one of the two sets. The answer is false while the tests
    // expect true from the client, which shows that the client's answer is not taken from here.
    bool SetActiveDisplay(int32_t display) override
    {
        Log(Format("SetActiveDisplay %d", display));
        UseBackBuffers(display & 1);
        return false;
    }
    // A missing name is logged as "(none)", so passing null through the client stays distinct from
    // passing a string.
    void SetTextureName(TextureID t, const char* name) override { Log(Format("TextureName %u %s", t.m_ID, Text(name))); }
    void SetRenderSurfaceName(RenderSurfaceBase* s, const char* name) override { Log(Format("SurfaceName %s %s", Name(s).c_str(), Text(name))); }
    void SetBufferName(GfxBuffer* buffer, const char* name) override { Log(Format("BufferName %s %s", Name(buffer).c_str(), Text(name))); }
    void SetGpuProgramName(GpuProgram* program, const char* name) override { Log(Format("ProgramName %p %s", static_cast<void*>(program), Text(name))); }
    void AsyncResourceUpload(int32_t timeSlice, int32_t bufferSize) override { Log(Format("AsyncUpload %d %d", timeSlice, bufferSize)); }
    void SyncAsyncResourceUpload(AsyncUploadRequest* request, void* data, int32_t value) override
    {
        Log(Format("SyncAsyncUpload %p %p %d", static_cast<void*>(request), data, value));
    }
    // The client's round trip ends in this call, so waiting for the render thread leaves a line in
    // the log; the fixture's Sync takes it out again.
    void FinishRendering() override { Log("FinishRendering"); }

    std::string Name(const void* object)
    {
        // The lock is needed because the render thread looks up names while the calling thread may
        // be adding a buffer. The result is returned as a copy, so it stays valid once the lock is
        // gone.
        std::lock_guard<std::mutex> lock(m_NamesMutex);
        if (object == nullptr)
            return "null";
        // Entries are not removed when an object is deleted. If a new object gets the same
        // address, Named overwrites the old entry, so the lookup gives the newer name.
        auto found = m_Names.find(object);
        return found != m_Names.end() ? found->second : "unknown";
    }
    RenderSurfaceBase* BackColor(int32_t set) { return &m_BackColors[set]; }

    // Appended to without a lock, by the render thread in threaded runs. Read or clear it only
    // after a round trip such as Sync or FinishRendering, or once the client has been destroyed.
    std::vector<std::string> log;
    std::vector<const void*> callerData;   // set before the uploads that pass these by reference

private:
    // The arguments go to a printf-style formatter, so a std::string must be passed as c_str().
    // The temporaries that Name returns live until the end of the full expression, which is long
    // enough for the formatting.
    template<class... Args>
    static std::string Format(const char* format, Args... args) { return FormatString(format, args...).c_str(); }
    static const char* Text(const char* name) { return name != nullptr ? name : "(none)"; }
    static std::string Bytes(const void* data, size_t size)
    {
        // Null data is shown as "-/size" without being read. This matters because one test sends a
        // null address together with a size of 16.
        if (data == nullptr)
            return Format("-/%zu", size);
        // Mixes the bytes in one by one with an exclusive or and a multiplication, so a changed or
        // swapped byte alters the result, and 100 KiB of data still fit into a short line. One
        // expected line in the first test holds a finished hash, so a change to these constants or
        // to Pattern means changing that line too.
        uint64_t hash = 1469598103934665603ull;
        for (size_t i = 0; i < size; ++i)
            hash = (hash ^ static_cast<const uint8_t*>(data)[i]) * 1099511628211ull;
        return Format("%zu:%016llx", size, (unsigned long long)hash);
    }
    // Data passed by reference must arrive at the caller's address.
    std::string Address(const void* data, uint32_t flags) const
    {
        // The low bit of the flags marks an upload by reference. Without it the client may copy
        // the data and its address differs from run to run, so the address is left out to keep the
        // logs comparable.
        if ((flags & 1) == 0)
            return std::string();
        return std::find(callerData.begin(), callerData.end(), data) != callerData.end() ? " at the caller's" : " elsewhere";
    }
    template<class T>
    T* Named(T* object, const char* kind)
    {
        // The lock covers the counters as well as the map, since each name takes the next number
        // of its kind. The counter is read before it is raised, so numbering starts at 0 for each
        // kind.
        std::lock_guard<std::mutex> lock(m_NamesMutex);
        m_Names[object] = Format("%s#%d", kind, m_KindCounts[kind]++);
        return object;
    }
    // Repoints the base's current pair and touches neither set's contents, so a description copied
    // into one set is still there after switching away and back.
    void UseBackBuffers(int32_t set)
    {
        m_BackBufferColor = &m_BackColors[set];
        m_BackBufferDepth = &m_BackDepths[set];
    }
    void Log(const std::string& line) { log.push_back(line); }

    RenderSurfaceBase m_BackColors[2];
    RenderSurfaceBase m_BackDepths[2];
    std::mutex m_NamesMutex;   // buffers are named on the calling thread
    // Keyed by address alone, so surfaces, buffers and the device's own back buffers share one
    // lookup.
    std::map<const void*, std::string> m_Names;
    std::map<std::string, int32_t> m_KindCounts;
};

// A client in front of its own logging device, over a ring small enough that large uploads pass
// it in pieces; threaded ones start their render thread.
struct SurfaceClientFixture
{
    // 64 * 1024 = 65536 bytes, less than the 102400 bytes of the script's large uploads, so these
    // cannot lie in the ring as a whole.
    enum { kStreamSize = 64 * 1024 };
    explicit SurfaceClientFixture(bool threaded) : client(std::make_unique<GfxDeviceClient>(threaded, int32_t(kStreamSize)))
    {
        // The device is handed over before the thread starts, so the thread has a device to
        // perform its first command on.
        client->SetRealDevice(&real);
        if (threaded)
            client->GetWorker()->StartThread();
    }
    // Everything queued has been performed; the round trip leaves no line.
    void Sync()
    {
        // FinishRendering returns once the real device has performed what was queued before it, so
        // the log may then be read from the test's thread.
        client->FinishRendering();
        // Removes every line with this text, including one that a test caused by calling
        // FinishRendering itself.
        std::erase(real.log, std::string("FinishRendering"));
    }

    // Declared before the client and therefore destroyed after it. The client holds a pointer to
    // this device and may still use it while it is being destroyed.
    SurfaceLogDevice real;
    std::unique_ptr<GfxDeviceClient> client;
};

// The factor 7 is odd, so the low eight bits run through all 256 values before they repeat: seed 1
// gives 1, 8, 15 and so on. The seed makes two buffers differ from the first byte.
std::vector<uint8_t> Pattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(i * 7 + seed);
    return bytes;
}

// These are made-up addresses, not objects. The log device only prints them, and since they are
// constants the direct run and the client runs print the same text.
GpuProgram* const kProgram = reinterpret_cast<GpuProgram*>(uintptr_t(0x1230));
AsyncUploadRequest* const kUploadRequest = reinterpret_cast<AsyncUploadRequest*>(uintptr_t(0x2340));
void* const kContext = reinterpret_cast<void*>(uintptr_t(0x4560));

// Every operation of the family once, with distinct arguments; answers are checked on the way.
void RunSurfaceScript(GfxDevice& device, SurfaceLogDevice& real)
{
    // The order of creation fixes the names in the expected lines: this colour surface is
    // surface#0, the depth surface is surface#1 and the alias made below is surface#2.
    RenderSurfaceBase* color = device.CreateRenderColorSurface(TextureID{ 900 }, 64, 32, 1, 1, 2, 8, 0);
    RenderSurfaceBase* depth = device.CreateRenderDepthSurface(TextureID{ 901 }, 64, 32, 1, 1, 2, 2, 0);
    device.SetRenderSurfaceOptionA(color, true);
    device.SetRenderSurfaceOptionB(depth, false);
    device.SetRenderSurfaceSamplingA(color, 3, -7, true, 0.25f);
    device.SetRenderSurfaceSamplingB(depth, true, 9, 11, false, -1.5f);
    device.UpdateDynamicScaleSurface(color, 0.5f, 0.75f);
    // The alias takes over the 64x32 description of the colour surface under its own texture ID,
    // which is where "Alias surface#2 905 900 64x32" gets its new and previous IDs.
    RenderSurfaceBase* alias = device.CreateRenderSurfaceAlias(TextureID{ 905 }, color);
    device.ResolveColorSurface(color, alias);
    // A null destination is passed on purpose: the client has to translate its records into real
    // ones and still let null through as null.
    device.ResolveDepthSurface(depth, nullptr);
    device.SetRenderSurfaceLoadFlags(color, 4);
    device.GenerateRenderSurfaceMips(alias);
    device.DiscardContents(alias);
    device.RegisterNativeTexture(TextureID{ 906 }, reinterpret_cast<void*>(uintptr_t(0x3450)), 3);
    device.UnregisterNativeTexture(TextureID{ 906 });

    const std::vector<uint8_t> small = Pattern(40, 1);
    const std::vector<uint8_t> large = Pattern(100 * 1024, 2);   // more than the whole ring
    // Both buffers are locals and some uploads pass them by reference, so they must stay alive
    // until the render thread has read them. The FinishRendering call at the end of the script
    // sees to that.
    real.callerData = { small.data(), large.data() };
    device.UploadTextureSubData2D(TextureID{ 902 }, small.data(), small.size(), 1, 2, 3, 4, 5, 6);
    device.UploadTextureCube(TextureID{ 903 }, small.data(), small.size(), 8, 2, 4, 1, 0);
    // This cube goes by reference (flags 1) and must arrive at the address of large, while the one
    // before it goes with flags 0 and is compared by contents only.
    device.UploadTextureCube(TextureID{ 903 }, large.data(), large.size(), 2048, 16, 4, 3, 1);
    device.UploadTexture3D(TextureID{ 904 }, large.data(), large.size(), 16, 16, 100, 4, 1, 0);
    // A quarter of the buffer for each of the 4 elements, so together they cover it exactly.
    device.UploadTexture2DArray(TextureID{ 907 }, large.data(), large.size() / 4, 32, 32, 4, 4, 2, 0);
    device.UploadTextureCubeArray(TextureID{ 908 }, small.data(), 4, 1, 1, 4, 1, 1);
    // Reads 2 * 2 * 6 = 24 bytes from offset 16, which ends at byte 40, the end of small. A larger
    // element or another cube would run past it.
    device.UploadTextureCubeArray(TextureID{ 908 }, small.data() + 16, 2, 1, 2, 4, 1, 0);
    // The answer is made by the real device, so a queued call has to wait for the render thread
    // before it can return.
    EXPECT_EQ(device.AllocateTextureStorage(TextureID{ 909 }, 64, 32, 5, 2), (uint64_t(64) << 32) | 32u);
    device.UploadTextureSubRegion(TextureID{ 909 }, 1, 2, 3, small.data(), 24, 6);
    // An upload without data and with size 0 is a valid call here; it is logged as "-/0".
    device.UploadTextureSubRegion(TextureID{ 909 }, 4, 5, 6, nullptr, 0, 7);
    device.CopyTexture(TextureID{ 902 }, TextureID{ 909 });
    device.CopyTextureElement(TextureID{ 902 }, 1, 2, 3, TextureID{ 909 }, 4, 5, 6);
    device.CopyTextureRegion(TextureID{ 902 }, 1, 2, 3, 4, 5, 6, 7, TextureID{ 909 }, 8, 9, 10, 11, 12);

    uint8_t pixels[4] = {};
    EXPECT_TRUE(device.ReadScreenPixels(1, 2, 3, 4, pixels));
    // The third byte holds the width of the rectangle, 3, so the pixels of the real device did
    // reach the caller's buffer.
    EXPECT_EQ(pixels[2], 3);
    // A width of 0 makes the device fail, which checks that a false answer is handed back as well
    // as a true one.
    EXPECT_FALSE(device.ReadScreenPixels(1, 2, 0, 4, pixels));
    Image image(4, 4, kTexFormatRGBA32);
    EXPECT_TRUE(device.ReadPixels(image, 0, 1, 2, 3, 4, 5));
    EXPECT_EQ(image.GetImageData()[0], 9);
    device.GrabIntoRenderTexture(color, nullptr, 5, 6, 7, 8);
    device.GrabIntoRenderTexture(nullptr, depth, 1, 1, 2, 2);

    GfxBufferDesc bufferDesc;
    bufferDesc.size = 16;
    GfxBuffer* buffer = device.CreateBuffer(bufferDesc);
    device.SetTextureName(TextureID{ 902 }, "albedo");
    device.SetTextureName(TextureID{ 903 }, nullptr);
    device.SetRenderSurfaceName(color, "main colour");
    device.SetBufferName(buffer, "vertices");
    device.SetGpuProgramName(kProgram, "lit");
    device.AsyncResourceUpload(3, 16);
    device.SyncAsyncResourceUpload(kUploadRequest, reinterpret_cast<void*>(uintptr_t(0x77)), 4);

    // Each switch of the real device's back buffers is followed by the surfaces it binds.
    const auto bindBackBuffers = [&device] {
        GfxRenderTargetSetup back;
        back.colorCount = 1;
        // The surfaces are asked for anew at each call. Through a client they are its own records,
        // yet the log must name the real ones, such as back1Color, so this checks the translation
        // after each switch.
        back.color[0] = device.GetBackBufferColorSurface();
        back.depth = device.GetBackBufferDepthSurface();
        device.SetRenderTargets(back);
    };
    // The switches run from set 0 to 1, back to 0 and to 1 again. As each one changes the set, a
    // switch that had no effect would show up in the next SetRenderTargets line.
    device.SetActiveDisplay(1);
    bindBackBuffers();
    device.SetActiveContext(nullptr);
    bindBackBuffers();
    device.SetActiveContext(kContext);
    bindBackBuffers();
    device.SetBackBufferColorDepthSurface(color, depth);
    // The back buffer now has the description of the 64x32 colour surface, but the record is still
    // marked as a back buffer.
    EXPECT_EQ(device.GetBackBufferColorSurface()->width, 64);
    EXPECT_TRUE(device.GetBackBufferColorSurface()->backBuffer);
    bindBackBuffers();

    device.DeleteBuffer(buffer);
    device.DestroyRenderSurface(alias);
    device.DestroyRenderSurface(color);
    device.DestroyRenderSurface(depth);
    // Waits until the queue is empty before the local vectors and the image go out of scope. The
    // direct run logs this call too, so the line is part of the comparison.
    device.FinishRendering();
}
}

TEST(GfxDeviceClientSurface, EveryOperationReachesTheRealDeviceWithRealRecordsDirectPassedThroughAndThreaded)
{
    // The run without a client is the reference for the other two, so the script gets the same
    // object both as the device to call and as the device that logs.
    SurfaceLogDevice direct;
    RunSurfaceScript(direct, direct);
    // A few lines that pin what the device itself saw.
    const std::vector<std::string> expectedLines = {
        "SamplingA surface#0 3 -7 1 0.25",
        "SamplingB surface#1 1 9 11 0 -1.5",
        "CopyRenderSurfaceDesc surface#2 surface#0",
        "Alias surface#2 905 900 64x32 client=0",
        "ResolveDepth surface#1 null",
        "CopyRegion 902 1 2 3 4 5 6 7 909 8 9 10 11 12",
        "ReadPixels 4x4 0 1 2 3 4 5",
        "Grab null surface#1 1 1 2 2",
        "TextureName 903 (none)",
        "Cube 903 2048 16 4 3 1 102400:9cac82be30b7e383 at the caller's",
        "BufferName buffer#0 vertices",
        "SetRenderTargets back1Color back1Depth",
        "SetRenderTargets back0Color back0Depth",
        "SetActiveContext 0x4560",
    };
    // Only the presence of these lines is checked; their order is covered by comparing the whole
    // logs below. Without such fixed lines, a mistake made alike in all the runs would go
    // unnoticed.
    for (const std::string& line : expectedLines)
        EXPECT_NE(std::find(direct.log.begin(), direct.log.end(), line), direct.log.end()) << line;

    for (bool threaded : { false, true })
    {
        SurfaceClientFixture fixture(threaded);
        RunSurfaceScript(*fixture.client, fixture.real);
        // Destroying the client first means that no render thread can still append while the logs
        // are compared. Sync would not do here, because it removes the FinishRendering line that
        // the direct log also has.
        fixture.client.reset();
        EXPECT_EQ(fixture.real.log, direct.log) << "threaded " << threaded;
    }
}

TEST(GfxDeviceClientSurface, EachCommandTakesTheItemsOfItsLayout)
{
    // Must be threaded, because the sizes are measured on the stream that the commands are written
    // to.
    SurfaceClientFixture fixture(true);
    GfxDeviceClient& client = *fixture.client;
    ThreadedStreamBuffer& stream = *client.GetThreadedStream();
    RenderSurfaceBase* surface = client.CreateRenderColorSurface(TextureID{ 70 }, 8, 8, 1, 1, 2, 8, 0);
    RenderSurfaceBase* other = client.CreateRenderColorSurface(TextureID{ 71 }, 8, 8, 1, 1, 2, 8, 0);
    // DiscardContents takes its pointer by reference, so the null case needs a variable to bind
    // to.
    RenderSurfaceBase* none = nullptr;
    GfxBufferDesc bufferDesc;
    bufferDesc.size = 8;
    GfxBuffer* buffer = client.CreateBuffer(bufferDesc);
    const uint8_t bytes[12] = {};
    // Room for the 2x2 rectangle that the read-back case asks for, at four bytes a pixel.
    uint8_t pixels[16] = {};
    Image image(2, 2, kTexFormatRGBA32);
    // The bytes of each command, its id included, starting 8-aligned: an 8-aligned item right
    // after the id skips 4 bytes; payloads and names are rounded up to 4.
    const struct { const char* name; std::function<void()> call; int32_t bytes; } cases[] = {
        { "OptionA", [&] { client.SetRenderSurfaceOptionA(surface, true); }, 8 + 8 + 4 },
        { "SamplingA", [&] { client.SetRenderSurfaceSamplingA(surface, 1, 2, true, 0.5f); }, 8 + 8 + 16 },
        { "SamplingB", [&] { client.SetRenderSurfaceSamplingB(surface, true, 1, 2, true, 0.5f); }, 8 + 8 + 20 },
        { "DynamicScale", [&] { client.UpdateDynamicScaleSurface(surface, 0.5f, 0.5f); }, 8 + 8 + 8 },
        { "Alias", [&] { client.AliasRenderSurfacePlatform(surface, TextureID{ 3 }); }, 8 + 8 + 4 + 4 + int32_t(sizeof(RenderSurfaceBase)) },
        { "Discard", [&] { client.DiscardContents(surface); }, 8 + 8 },
        { "Discard null", [&] { client.DiscardContents(none); }, 0 },
        { "ResolveColor", [&] { client.ResolveColorSurface(surface, nullptr); }, 8 + 16 },
        { "ResolveDepth", [&] { client.ResolveDepthSurface(surface, nullptr); }, 8 + 16 },
        { "LoadFlags", [&] { client.SetRenderSurfaceLoadFlags(surface, 4); }, 8 + 16 },
        { "Mips", [&] { client.GenerateRenderSurfaceMips(surface); }, 8 + 8 },
        { "CopyDesc", [&] { client.CopyRenderSurfaceDesc(surface, other); }, 8 + 16 },
        { "RegisterNative", [&] { client.RegisterNativeTexture(TextureID{ 5 }, nullptr, 1); }, 8 + 24 },
        { "UnregisterNative", [&] { client.UnregisterNativeTexture(TextureID{ 5 }); }, 4 + 4 },
        { "SubData2D", [&] { client.UploadTextureSubData2D(TextureID{ 6 }, bytes, 10, 0, 0, 0, 1, 1, 4); }, 4 + 32 + 12 },
        { "Cube", [&] { client.UploadTextureCube(TextureID{ 6 }, bytes, 10, 1, 1, 4, 1, 0); }, 4 + 28 + 12 },
        { "Cube by reference", [&] { client.UploadTextureCube(TextureID{ 6 }, bytes, 10, 1, 1, 4, 1, 1); }, 4 + 28 + 8 },
        { "3D", [&] { client.UploadTexture3D(TextureID{ 6 }, bytes, 10, 1, 1, 1, 4, 1, 0); }, 4 + 32 + 12 },
        { "2DArray", [&] { client.UploadTexture2DArray(TextureID{ 6 }, bytes, 5, 1, 1, 2, 4, 1, 0); }, 8 + 40 + 12 },
        { "CubeArray", [&] { client.UploadTextureCubeArray(TextureID{ 6 }, bytes, 2, 1, 1, 4, 1, 0); }, 8 + 40 + 12 },
        { "AllocateStorage", [&] { client.AllocateTextureStorage(TextureID{ 6 }, 1, 1, 4, 0); }, 8 + 32 },
        { "SubRegion", [&] { client.UploadTextureSubRegion(TextureID{ 6 }, 0, 0, 0, bytes, 10, 0); }, 4 + 24 + 12 },
        { "SubRegion empty", [&] { client.UploadTextureSubRegion(TextureID{ 6 }, 0, 0, 0, nullptr, 0, 0); }, 4 + 24 },
        { "CopyTexture", [&] { client.CopyTexture(TextureID{ 6 }, TextureID{ 7 }); }, 4 + 8 },
        { "CopyElement", [&] { client.CopyTextureElement(TextureID{ 6 }, 0, 0, 1, TextureID{ 7 }, 0, 0, 1); }, 4 + 32 },
        { "CopyRegion", [&] { client.CopyTextureRegion(TextureID{ 6 }, 0, 0, 1, 0, 0, 1, 1, TextureID{ 7 }, 0, 0, 1, 0, 0); }, 4 + 56 },
        { "ReadScreenPixels", [&] { client.ReadScreenPixels(0, 0, 2, 2, pixels); }, 8 + 32 },
        { "ReadPixels", [&] { client.ReadPixels(image, 0, 0, 2, 2, 0, 0); }, 8 + 40 },
        { "Grab", [&] { client.GrabIntoRenderTexture(surface, nullptr, 0, 0, 1, 1); }, 8 + 32 },
        { "SetActiveContext", [&] { client.SetActiveContext(nullptr); }, 8 + 24 },
        { "TextureName", [&] { client.SetTextureName(TextureID{ 6 }, "abc"); }, 4 + 8 + 4 },
        { "TextureName of four", [&] { client.SetTextureName(TextureID{ 6 }, "abcd"); }, 4 + 8 + 8 },
        { "TextureName none", [&] { client.SetTextureName(TextureID{ 6 }, nullptr); }, 4 + 8 },
        { "SurfaceName", [&] { client.SetRenderSurfaceName(surface, "abc"); }, 8 + 16 + 4 },
        { "BufferName", [&] { client.SetBufferName(buffer, "buffer"); }, 8 + 16 + 8 },
        { "ProgramName", [&] { client.SetGpuProgramName(kProgram, nullptr); }, 8 + 16 },
        { "SetActiveDisplay", [&] { client.SetActiveDisplay(0); }, 8 + 8 + 8 },
        { "AsyncUpload", [&] { client.AsyncResourceUpload(2, 4); }, 4 + 8 },
        { "SyncAsyncUpload", [&] { client.SyncAsyncResourceUpload(kUploadRequest, nullptr, 4); }, 8 + 16 + 4 },
    };
    // Examples of the sums: OptionA has a 4-byte id, 4 bytes of padding, an 8-byte pointer and a
    // 4-byte flag, 20 in total. A name counts its terminator, so "abc" takes 4 bytes, "abcd" takes
    // 5 rounded up to 8, and null takes none. Ten bytes of data take 12, whereas by reference just
    // the 8-byte address is stored.
    for (const auto& c : cases)
    {
        client.FlushCommands();
        // A flush itself writes 4 bytes, so if the total is not a multiple of 8 after the first,
        // it is after the second. The expected sizes hold only from an aligned start, since the
        // padding depends on it.
        if (stream.GetWrittenTotal() % 8 != 0)
            client.FlushCommands();
        const int32_t start = stream.GetWrittenTotal();
        c.call();
        client.FlushCommands();
        // The 4 subtracted bytes are those of the flush after the call. For the null discard they
        // are the only ones written, which leaves the expected 0.
        EXPECT_EQ(stream.GetWrittenTotal() - start - 4, c.bytes) << c.name;
    }
    // The queued commands may still refer to bytes, pixels and image. These are declared after the
    // fixture and so are destroyed before it, which is why the queue is emptied here.
    fixture.Sync();
    client.DeleteBuffer(buffer);
    client.DestroyRenderSurface(surface);
    client.DestroyRenderSurface(other);
}

namespace
{
// A logging device whose platform surface creation waits until the test lets it go (at most ten
// seconds), and may fail.
class HeldCreationDevice : public SurfaceLogDevice
{
public:
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t format) override
    {
        // This blocks the render thread, so commands queued after the creation stay in the ring
        // while the test goes on changing the client's record.
        WaitUntil([&] { return letGo.load(); });
        // With failCreation set, the base is not called at all and the creation simply answers
        // false.
        return !failCreation && SurfaceLogDevice::CreateColorRenderSurfacePlatform(surface, format);
    }
    // Written by the test's thread and read by the render thread while both run, hence atomic.
    std::atomic<bool> letGo = false;
    // A plain flag is enough because it is set before the render thread starts and is not changed
    // afterwards.
    bool failCreation = false;
};

struct HeldCreationClient
{
    explicit HeldCreationClient(bool failCreation) : client(true, int32_t(SurfaceClientFixture::kStreamSize))
    {
        // Has to come before StartThread, which is the point from which another thread may read
        // the flag.
        real.failCreation = failCreation;
        client.SetRealDevice(&real);
        client.GetWorker()->StartThread();
    }
    // Comes before the client so that it is destroyed after it, as in SurfaceClientFixture.
    HeldCreationDevice real;
    GfxDeviceClient client;
};
}

// While the render thread is still busy with a surface's creation, the client aliases the record
// twice, changing it in between: each command makes the surface from the description of its time.
TEST(GfxDeviceClientSurface, QueuedCreateAndAliasCommandsCarryTheDescriptionOfTheirTime)
{
    HeldCreationClient fixture(false);
    // Returns while the device is still holding the creation back, so the client's record can be
    // used before the real surface is finished.
    RenderSurfaceBase* surface = fixture.client.CreateRenderColorSurface(TextureID{ 70 }, 8, 8, 1, 1, 2, 8, 0);
    // The record is changed directly, between two queued commands. Had a command kept just a
    // pointer to it, both aliases would show the last state, ID 72 and 16x8.
    surface->textureID = TextureID{ 71 };
    fixture.client.AliasRenderSurfacePlatform(surface, TextureID{ 70 });
    surface->textureID = TextureID{ 72 };
    surface->width = 16;
    fixture.client.AliasRenderSurfacePlatform(surface, TextureID{ 71 });
    // Released only after both aliases are queued and the last change is made, so the render
    // thread cannot have performed an alias too early for the test to mean anything.
    fixture.real.letGo.store(true);
    fixture.client.FinishRendering();
    std::vector<std::string> aliases;
    // rfind with position 0 can match only at the start of the line, so this keeps the lines that
    // begin with "Alias".
    std::copy_if(fixture.real.log.begin(), fixture.real.log.end(), std::back_inserter(aliases), [](const std::string& line) { return line.rfind("Alias", 0) == 0; });
    EXPECT_EQ(aliases, (std::vector<std::string>{ "Alias surface#0 71 70 8x8 client=0", "Alias surface#0 72 71 16x8 client=0" }));
    fixture.client.DestroyRenderSurface(surface);
}

// A creation that fails on the render thread marks only the real record: the client's flags,
// which the dynamic-scale registry follows, stay as the client made them, so a surface
// registered when it was made leaves the registry when it is destroyed.
TEST(GfxDeviceClientSurface, ASurfaceWhoseCreationFailsOnTheRenderThreadLeavesTheRegistryWhenDestroyed)
{
    // Creating a surface with the dynamic-scale flag registers it, so the registry has to exist
    // before that.
    EnsureDynamicScaleSurfaceRegistry();
    HeldCreationClient fixture(true);
    RenderSurfaceBase* surface = fixture.client.CreateRenderColorSurface(TextureID{ 80 }, 8, 8, 1, 1, 2, 8, kSurfaceDynamicScale);
    // Keeps the address for the lookup after the surface has been destroyed.
    const RenderSurfaceBase* made = surface;
    // The surface is registered while its creation is still held back, so the registration comes
    // from the client's side and does not wait for the result.
    EXPECT_TRUE(GetDynamicScaleSurfaceRegistry().IsRegistered(made));
    fixture.real.letGo.store(true);
    fixture.client.FinishRendering();
    // By now the creation has failed on the render thread. The client's flags must not show it,
    // since the decision to unregister depends on them.
    EXPECT_EQ(surface->flags & kSurfaceCreateFailed, 0u);
    fixture.client.DestroyRenderSurface(surface);
    EXPECT_FALSE(GetDynamicScaleSurfaceRegistry().IsRegistered(made));
}

TEST(GfxDeviceClientSurface, UploadsCopiesNamesAndWaitsRefuseARecordingSurfaceCommandsReplay)
{
    const uint8_t bytes[24] = { 5, 6, 7 };
    uint8_t pixels[4] = {};
    Image image(2, 2, kTexFormatRGBA32);
    const struct { const char* name; bool recordable; std::function<void(GfxDeviceClient&, RenderSurfaceBase*)> call; } cases[] = {
        { "OptionB", true, [](GfxDeviceClient& c, RenderSurfaceBase* s) { c.SetRenderSurfaceOptionB(s, true); } },
        { "SamplingA", true, [](GfxDeviceClient& c, RenderSurfaceBase* s) { c.SetRenderSurfaceSamplingA(s, 1, 2, false, 3.0f); } },
        { "Discard", true, [](GfxDeviceClient& c, RenderSurfaceBase* s) { c.DiscardContents(s); } },
        { "ResolveColor", true, [](GfxDeviceClient& c, RenderSurfaceBase* s) { c.ResolveColorSurface(s, s); } },
        { "Grab", true, [](GfxDeviceClient& c, RenderSurfaceBase* s) { c.GrabIntoRenderTexture(s, nullptr, 1, 2, 3, 4); } },
        { "SetActiveDisplay", true, [](GfxDeviceClient& c, RenderSurfaceBase*) { c.SetActiveDisplay(1); } },
        { "AsyncUpload", true, [](GfxDeviceClient& c, RenderSurfaceBase*) { c.AsyncResourceUpload(1, 2); } },
        { "SubData2D", false, [&](GfxDeviceClient& c, RenderSurfaceBase*) { c.UploadTextureSubData2D(TextureID{ 8 }, bytes, 24, 0, 1, 1, 2, 3, 4); } },
        { "Cube", false, [&](GfxDeviceClient& c, RenderSurfaceBase*) { c.UploadTextureCube(TextureID{ 8 }, bytes, 24, 4, 1, 4, 1, 0); } },
        { "3D", false, [&](GfxDeviceClient& c, RenderSurfaceBase*) { c.UploadTexture3D(TextureID{ 8 }, bytes, 24, 1, 2, 3, 4, 1, 0); } },
        { "2DArray", false, [&](GfxDeviceClient& c, RenderSurfaceBase*) { c.UploadTexture2DArray(TextureID{ 8 }, bytes, 12, 1, 1, 2, 4, 1, 0); } },
        { "CubeArray", false, [&](GfxDeviceClient& c, RenderSurfaceBase*) { c.UploadTextureCubeArray(TextureID{ 8 }, bytes, 4, 1, 1, 4, 1, 0); } },
        { "SubRegion", false, [&](GfxDeviceClient& c, RenderSurfaceBase*) { c.UploadTextureSubRegion(TextureID{ 8 }, 1, 2, 3, bytes, 8, 0); } },
        { "CopyTexture", false, [](GfxDeviceClient& c, RenderSurfaceBase*) { c.CopyTexture(TextureID{ 8 }, TextureID{ 9 }); } },
        { "CopyElement", false, [](GfxDeviceClient& c, RenderSurfaceBase*) { c.CopyTextureElement(TextureID{ 8 }, 0, 1, 2, TextureID{ 9 }, 3, 4, 5); } },
        { "SurfaceName", false, [](GfxDeviceClient& c, RenderSurfaceBase* s) { c.SetRenderSurfaceName(s, "target"); } },
        { "ProgramName", false, [](GfxDeviceClient& c, RenderSurfaceBase*) { c.SetGpuProgramName(kProgram, "p"); } },
        { "AllocateStorage", false, [](GfxDeviceClient& c, RenderSurfaceBase*) {
             // The answer must be right even while recording: 3x2 gives (3 << 32) | 2, although
             // the call makes the recording fail.
             EXPECT_EQ(c.AllocateTextureStorage(TextureID{ 8 }, 3, 2, 4, 0), (uint64_t(3) << 32) | 2u); } },
        { "ReadScreenPixels", false, [&](GfxDeviceClient& c, RenderSurfaceBase*) { EXPECT_TRUE(c.ReadScreenPixels(1, 2, 3, 4, pixels)); } },
        { "ReadPixels", false, [&](GfxDeviceClient& c, RenderSurfaceBase*) { EXPECT_TRUE(c.ReadPixels(image, 0, 0, 1, 1, 0, 0)); } },
        { "SetActiveContext", false, [](GfxDeviceClient& c, RenderSurfaceBase*) { c.SetActiveContext(nullptr); } },
    };
    for (bool threaded : { false, true })
    {
        SurfaceClientFixture fixture(threaded);
        GfxDeviceClient& client = *fixture.client;
        RenderSurfaceBase* surface = client.CreateRenderColorSurface(TextureID{ 71 }, 8, 8, 1, 1, 2, 8, 0);
        for (const auto& c : cases)
        {
            // Empties the queue before clearing the log, so that late lines of the previous case
            // or of the surface's creation are not counted for this one.
            fixture.Sync();
            fixture.real.log.clear();
            ASSERT_TRUE(client.BeginRecording());
            c.call(client, surface);
            // Stays null when the recording is refused, and the check below uses that to skip the
            // replay.
            ThreadedDisplayList* list = nullptr;
            EXPECT_EQ(client.EndRecording(&list), c.recordable) << c.name << " threaded " << threaded;
            fixture.Sync();
            // One line is expected whether or not the call can be recorded, because recording also
            // performs it at once. This is an ASSERT because log[0] is read further down.
            ASSERT_EQ(fixture.real.log.size(), 1u) << c.name << " threaded " << threaded;
            if (list == nullptr)
                continue;
            // Replaying adds a second line, which must equal the first: the list has to carry the
            // same arguments and translate the surface again.
            list->CallOn(client);
            fixture.Sync();
            const std::vector<std::string> twice = { fixture.real.log[0], fixture.real.log[0] };
            EXPECT_EQ(fixture.real.log, twice) << c.name;
            list->Release();
        }
        client.DestroyRenderSurface(surface);
    }
}

TEST(GfxDeviceClientSurface, CopyingADescriptionKeepsTheRealRecordAndCarriesTheClientMarks)
{
    for (bool threaded : { false, true })
    {
        SurfaceClientFixture fixture(threaded);
        GfxDeviceClient& client = *fixture.client;
        RenderSurfaceBase* source = client.CreateRenderColorSurface(TextureID{ 80 }, 48, 24, 4, 1, 2, 8, kSurfaceTopDown);
        RenderSurfaceBase* destination = client.AllocRenderSurface(true);
        // The surfaces a client hands out are ClientSurfaceRecord objects, so the cast is valid.
        // It gives access to the pointer to the real surface and to the marks that the base type
        // lacks.
        auto& sourceRecord = *static_cast<GfxDeviceClient::ClientSurfaceRecord*>(source);
        auto& destinationRecord = *static_cast<GfxDeviceClient::ClientSurfaceRecord*>(destination);
        sourceRecord.wrapperValue = 12;
        sourceRecord.usageMark = 2;
        // The real surface's pointer is read next, so the queued creation and allocation are
        // completed first.
        fixture.Sync();
        RenderSurfaceBase* destinationReal = destinationRecord.realSurface;
        client.CopyRenderSurfaceDesc(destination, source);
        EXPECT_EQ(destination->width, 48);
        EXPECT_EQ(destination->samples, 4);
        EXPECT_EQ(destination->flags, uint32_t(kSurfaceTopDown));
        EXPECT_TRUE(destination->isClientRecord);
        EXPECT_EQ(destinationRecord.wrapperValue, 12);
        EXPECT_EQ(destinationRecord.usageMark, 2);
        // The copy must leave out this pointer. If it came along, both client records would stand
        // for the source's real surface and the destination's own would be lost.
        EXPECT_EQ(destinationRecord.realSurface, destinationReal);
        fixture.Sync();
        EXPECT_EQ(fixture.real.log.back(), "CopyRenderSurfaceDesc surface#1 surface#0") << threaded;
        EXPECT_EQ(destinationReal->width, 48);
        // The real destination gets the size but not the client mark, even though the description
        // was copied from a record that has it.
        EXPECT_FALSE(destinationReal->isClientRecord);
        // This surface was only allocated, so it is deallocated; the source went through the full
        // creation and is destroyed.
        client.DeallocRenderSurface(destination);
        client.DestroyRenderSurface(source);
    }
}

TEST(GfxDeviceClientSurface, TheBackBufferRecordsDescribeTheShellsSurfacesAndStayClientRecords)
{
    for (bool threaded : { false, true })
    {
        SurfaceClientFixture fixture(threaded);
        GfxDeviceClient& client = *fixture.client;
        // The shell hands in surfaces of its own, not client records.
        RenderSurfaceBase shellColor;
        shellColor.width = 320;
        shellColor.height = 240;
        shellColor.colorSurface = true;
        RenderSurfaceBase shellDepth;
        shellDepth.width = 320;
        // These are plain RenderSurfaceBase objects, so the client must not treat them as its own
        // records and look for a real surface behind them.
        client.SetBackBufferColorDepthSurface(&shellColor, &shellDepth);
        fixture.Sync();
        auto* backColor = static_cast<GfxDeviceClient::ClientSurfaceRecord*>(client.GetBackBufferColorSurface());
        EXPECT_EQ(backColor->width, 320);
        EXPECT_EQ(backColor->height, 240);
        EXPECT_TRUE(backColor->backBuffer);
        EXPECT_TRUE(backColor->isClientRecord);
        // The client's record still stands for the device's own back buffer; from the shell's
        // surface it takes only the description.
        EXPECT_EQ(backColor->realSurface, fixture.real.BackColor(0));
        EXPECT_TRUE(client.GetBackBufferDepthSurface()->isClientRecord);
        // The log device did not allocate the shell's surfaces and so has no name for them.
        // "unknown" rather than "null" shows that real pointers were passed.
        EXPECT_NE(std::find(fixture.real.log.begin(), fixture.real.log.end(), "SetBackBuffer unknown unknown"), fixture.real.log.end()) << threaded;
        // The description also reached the back buffer of the real device, not just the record on
        // the client's side.
        EXPECT_EQ(fixture.real.BackColor(0)->width, 320);
    }
}

TEST(GfxDeviceClientSurface, AWrapperStandsForItsSurfaceUntilFreed)
{
    SurfaceClientFixture fixture(true);
    GfxDeviceClient& client = *fixture.client;
    RenderSurfaceBase* wrapper = client.AllocRenderSurfaceWrapper();
    ASSERT_NE(wrapper, nullptr);
    EXPECT_TRUE(wrapper->isClientRecord);
    // A wrapper has usable defaults, one sample and dimension 2, before it is tied to any surface.
    EXPECT_EQ(wrapper->samples, 1);
    EXPECT_EQ(wrapper->dimension, 2);
    // Made directly on the real device, so the client has no record of it. It is named surface#0,
    // as allocating the wrapper used up no surface number.
    RenderSurfaceBase* real = fixture.real.AllocRenderSurface(true);
    real->width = 77;
    client.InitRenderSurfaceWrapper(wrapper, real, 5);
    const auto& record = *static_cast<GfxDeviceClient::ClientSurfaceRecord*>(wrapper);
    EXPECT_EQ(record.realSurface, real);
    EXPECT_EQ(record.wrapperValue, 5);
    // Initialising sets the usage mark to 0 and takes just the given value, 5, from the caller.
    EXPECT_EQ(record.usageMark, 0);
    EXPECT_EQ(wrapper->width, 77);
    // The real surface's description is copied into the wrapper, but the mark of a client record
    // must survive the copy.
    EXPECT_TRUE(wrapper->isClientRecord);
    client.GenerateRenderSurfaceMips(wrapper);
    fixture.Sync();
    // A command given the wrapper reaches the device with the surface behind it, the same
    // translation as for surfaces the client created.
    EXPECT_EQ(fixture.real.log.back(), "GenerateMips surface#0");
    client.FreeRenderSurfaceWrapper(wrapper);
    EXPECT_EQ(wrapper, nullptr);
    // The first call set the pointer to null, and freeing null must do nothing.
    client.FreeRenderSurfaceWrapper(wrapper);
    {
        LogRecorder logs;
        // The wrapper is null here, so the call is expected to log one message and return without
        // touching a record.
        client.InitRenderSurfaceWrapper(wrapper, real, 1);
        EXPECT_EQ(logs.WithPrefix("InitRenderSurfaceWrapper").size(), 1u);
    }
    // The wrapper does not own the surface it stands for: freeing the wrapper left it in place, so
    // the test, which allocated it, gives it back.
    fixture.real.DeallocRenderSurface(real);
}

TEST(GfxDeviceClientSurface, ThreadedUploadsWithoutDataAreRefusedPassedThroughOnesReachTheDevice)
{
    for (bool threaded : { false, true })
    {
        SurfaceClientFixture fixture(threaded);
        LogRecorder logs;
        // A threaded client has to copy these 16 bytes into the stream, which it cannot do from
        // null, so it logs a message and drops the call. Passed through, nothing is copied and the
        // device receives the null pointer.
        fixture.client->UploadTextureSubData2D(TextureID{ 9 }, nullptr, 16, 0, 0, 0, 2, 2, 4);
        fixture.client->UploadTexture3D(TextureID{ 9 }, nullptr, 16, 2, 2, 1, 4, 1, 1);   // by reference: the address travels
        fixture.Sync();
        EXPECT_EQ(logs.WithPrefix("UploadTextureSubData2D: no data").size(), threaded ? 1u : 0u);
        // "-/16" stands for null data with its size, and "elsewhere" follows because callerData is
        // empty in this test.
        const std::string byReference = "3D 9 2 2 1 4 1 1 -/16 elsewhere";
        const std::vector<std::string> expected = threaded ? std::vector<std::string>{ byReference }
            : std::vector<std::string>{ "SubData2D 9 0 0 0 2 2 4 -/16", byReference };
        EXPECT_EQ(fixture.real.log, expected);
    }
}

TEST(GfxDeviceClientSurface, SetActiveDisplayAnswersTrueAndPointsTheBackBuffersAtTheDisplay)
{
    for (bool threaded : { false, true })
    {
        SurfaceClientFixture fixture(threaded);
        GfxDeviceClient& client = *fixture.client;
        // The client answers true although the log device returns false from the same call.
        EXPECT_TRUE(client.SetActiveDisplay(1));
        fixture.Sync();
        const auto* backColor = static_cast<const GfxDeviceClient::ClientSurfaceRecord*>(client.GetBackBufferColorSurface());
        EXPECT_EQ(backColor->realSurface, fixture.real.BackColor(1)) << threaded;
        // No Sync follows, because the call must return with the back-buffer record already
        // pointing at the new set. The record itself is the same object as before, so backColor
        // stays usable after the switch.
        client.SetActiveContext(nullptr);
        EXPECT_EQ(backColor->realSurface, fixture.real.BackColor(0)) << threaded;
    }
}
