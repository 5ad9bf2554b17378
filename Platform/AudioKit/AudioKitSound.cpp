/*
 * Turns files, memory blocks and user callbacks into fully decoded PCM held by sound objects, and
 * carries mixed audio out to an SDL device or a WAV file. Creation gathers the raw bytes, picks a
 * decoder by suggested type or signature, and fills the samples through one shared step. A
 * finished sound joins its system's list; destroying it first ends the channels that play it, then
 * frees sub-sounds and samples. The system's lock guards that list and the channels, because
 * mixing may run on SDL's thread. The output half pulls blocks from the mixer and has to stop
 * before the system is torn down.
 */
#include "Platform/AudioKit/AudioKitInternal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Platform/AudioKit/SoundBankLayout.h"

#include <sndfile.h>

namespace AudioKit
{
namespace
{
typedef std::lock_guard<std::recursive_mutex> Guard;

// Both hooks are set together by Memory_Initialize, or both are null and the C heap is used. A
// block has to be freed by the partner of whatever allocated it.
MemoryAllocCallback s_Alloc = nullptr;
MemoryFreeCallback s_Free = nullptr;
const uint32_t kSampleMemoryType = 4;

SoundImpl* Impl(Sound* sound) { return static_cast<SoundImpl*>(sound); }

// Little-endian read, independent of alignment and host byte order. The top byte is cast before
// its shift, since a value of 0x80 or more moved by 24 bits would not fit a signed int.
uint32_t ReadU32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// One set of file functions, so that a sound's own callbacks and the system's installed ones share
// the same reading path.
struct FileCallbacks
{
    FileOpenCallback open;
    FileCloseCallback close;
    FileReadCallback read;
    FileSeekCallback seek;
};

// Opens, seeks, reads and closes once, leaving the requested range in bytes. The open callback
// reports the file size, from which the range is worked out. Once the open has succeeded, both
// ways out close the handle.
Result ReadThroughCallbacks(const FileCallbacks& file, const char* name, uint32_t offset, uint32_t length, std::vector<uint8_t>& bytes)
{
    uint32_t size = 0;
    void* handle = nullptr;
    void* userData = nullptr;
    Result result = file.open(name, 0, &size, &handle, &userData);
    if (result != kOK)
        return result;
    // An offset equal to the size is allowed and gives an empty result; a larger one would make
    // size - offset wrap around.
    if (offset > size)
    {
        file.close(handle, userData);
        return kErrFileBad;
    }
    // A length of 0 means up to the end of the file. With size 1000, offset 200 and length 900,
    // min(900, 800) reads 800 bytes.
    const uint32_t wanted = length != 0 ? std::min(length, size - offset) : size - offset;
    bytes.resize(wanted);
    result = file.seek(handle, offset, userData);
    uint32_t read = 0;
    if (result == kOK && wanted != 0)
        result = file.read(handle, bytes.data(), wanted, &read, userData);
    file.close(handle, userData);
    // A reader may report end of file together with the last bytes. If everything wanted has
    // arrived, that counts as success.
    if (result == kErrFileEOF && read == wanted)
        result = kOK;
    return result;
}

// The bytes of a file through the sound's own file callbacks, the installed ones, or the C
// library without either.
Result ReadWholeFile(SystemImpl* system, const char* name, const CreateSoundExInfo* exInfo, std::vector<uint8_t>& bytes)
{
    const uint32_t offset = exInfo != nullptr ? exInfo->fileOffset : 0;
    const uint32_t length = exInfo != nullptr ? exInfo->length : 0;
    // The sound's own callbacks take precedence over the installed ones, and those over the C
    // library. The presence of the open callback alone decides which set is used.
    if (exInfo != nullptr && exInfo->fileUserOpen != nullptr)
    {
        // A caller who supplies an open callback has to supply the other three as well; there is
        // no mixing with the installed set.
        if (exInfo->fileUserClose == nullptr || exInfo->fileUserRead == nullptr || exInfo->fileUserSeek == nullptr)
            return kErrInvalidParam;
        return ReadThroughCallbacks({ exInfo->fileUserOpen, exInfo->fileUserClose, exInfo->fileUserRead, exInfo->fileUserSeek }, name, offset, length, bytes);
    }
    if (system->fileOpen != nullptr)
        return ReadThroughCallbacks({ system->fileOpen, system->fileClose, system->fileRead, system->fileSeek }, name, offset, length, bytes);
    std::FILE* file = std::fopen(name, "rb");
    if (file == nullptr)
        return kErrFileNotFound;
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    // ftell answers -1 on failure, so the sign is tested before the size is cast to unsigned for
    // the comparison and the subtraction below.
    if (size < 0 || offset > static_cast<uint64_t>(size))
    {
        std::fclose(file);
        return kErrFileBad;
    }
    const uint32_t wanted = length != 0 ? std::min<uint32_t>(length, static_cast<uint32_t>(size) - offset) : static_cast<uint32_t>(size) - offset;
    bytes.resize(wanted);
    std::fseek(file, offset, SEEK_SET);
    const size_t read = std::fread(bytes.data(), 1, wanted, file);
    std::fclose(file);
    return read == wanted ? kOK : kErrFileBad;
}

// The new sound is not yet in system->sounds. CreateSoundImpl adds top-level sounds once they
// succeed, while sub-sounds stay reachable through their parent alone.
SoundImpl* NewSound(SystemImpl* system, uint32_t mode)
{
    SoundImpl* sound = new SoundImpl();
    sound->system = system;
    sound->mode = mode;
    return sound;
}

// The single place where decoders and user sounds get their sample memory. It accepts 16-bit or
// float data, mono or stereo, and at least one frame. The descriptive fields are written after the
// allocation has succeeded; null data gives silence for the caller to overwrite.
Result FillPCM(SoundImpl* sound, SoundFormat format, int32_t channels, float frequency, const uint8_t* data, uint32_t frames)
{
    if ((format != kFormatPCM16 && format != kFormatPCMFloat) || channels < 1 || channels > 2 || frequency <= 0.0f || frames == 0)
        return kErrFormat;
    // A frame holds one sample per channel, so 1000 stereo frames of PCM16 take 1000 * 2 * 2 =
    // 4000 bytes.
    const uint32_t bytes = frames * channels * (format == kFormatPCM16 ? 2 : 4);
    sound->data = AllocateSampleMemory(bytes);
    if (sound->data == nullptr)
        return kErrMemory;
    if (data != nullptr)
        std::memcpy(sound->data, data, bytes);
    else
        std::memset(sound->data, 0, bytes);
    sound->format = format;
    sound->channels = channels;
    sound->frequency = frequency;
    sound->frames = frames;
    // loopEnd is the index of the last frame played, not one past it. The check for zero frames
    // above keeps this from wrapping.
    sound->loopEnd = frames - 1;
    return kOK;
}

// Walks the RIFF chunks, remembers the format chunk and finishes at the first data chunk. Other
// chunks are stepped over, and a file that ends without a data chunk is a format error.
Result DecodeWAV(SoundImpl* sound, const std::vector<uint8_t>& bytes)
{
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return kErrFormat;
    // 64-bit positions: a chunk size near 4 GiB must step past the end, never wrap to a step of 0.
    uint64_t at = 12;
    int32_t formatTag = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    while (at + 8 <= bytes.size())
    {
        const uint32_t chunkSize = ReadU32(&bytes[at + 4]);
        const uint8_t* body = &bytes[at + 8];
        const size_t available = bytes.size() - at - 8;
        // A format chunk that is too short or cut off falls through and is skipped, which leaves
        // the format fields at zero.
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && chunkSize >= 16 && available >= 16)
        {
            formatTag = ReadU16(body);
            channels = ReadU16(body + 2);
            rate = ReadU32(body + 4);
            bits = ReadU16(body + 14);
        }
        else if (std::memcmp(&bytes[at], "data", 4) == 0)
        {
            // Only tag 1 with 16 bits and tag 3 with 32 bits are taken. If the data chunk comes
            // before the format chunk, the tag is still 0 and the file is refused here.
            const SoundFormat format = formatTag == 1 && bits == 16 ? kFormatPCM16 : (formatTag == 3 && bits == 32 ? kFormatPCMFloat : kFormatNone);
            if (format == kFormatNone || channels < 1)
                return kErrFormat;
            const uint32_t frameBytes = channels * bits / 8;
            // The declared size is cut to the bytes present, so a truncated file plays as far as
            // it goes. Division drops a partial last frame: 4002 bytes of 16-bit stereo give 1000
            // frames.
            const uint32_t frames = static_cast<uint32_t>(std::min<size_t>(chunkSize, available) / frameBytes);
            sound->type = kSoundTypeWAV;
            return FillPCM(sound, format, channels, static_cast<float>(rate), body, frames);
        }
        // RIFF pads chunks to an even length without counting the pad byte. A chunk of 5 bytes
        // therefore moves the position by 8 + 5 + 1 = 14.
        at += uint64_t(8) + chunkSize + (chunkSize & 1);
    }
    return kErrFormat;
}

// Builds one child sound for each table entry. The container itself gets no samples, so it cannot
// be played directly; callers fetch a child with getSubSound.
Result DecodeBank(SoundImpl* sound, const std::vector<uint8_t>& bytes)
{
    if (bytes.size() < sizeof(SoundBankHeader) || std::memcmp(bytes.data(), kSoundBankMagic, 4) != 0)
        return kErrFormat;
    SoundBankHeader header;
    // Copied out rather than read through a cast pointer, since the byte vector makes no promise
    // about the alignment of the structure.
    std::memcpy(&header, bytes.data(), sizeof(header));
    if (header.version != kSoundBankVersion)
        return kErrFormat;
    // Worked out in 64 bits, so that a huge sub-sound count cannot wrap to a small table size and
    // pass the check below.
    const uint64_t tableEnd = sizeof(SoundBankHeader) + static_cast<uint64_t>(header.subSoundCount) * sizeof(SoundBankEntry);
    if (tableEnd > bytes.size())
        return kErrFormat;
    sound->type = kSoundTypeBank;
    for (uint32_t index = 0; index < header.subSoundCount; ++index)
    {
        SoundBankEntry entry;
        std::memcpy(&entry, bytes.data() + sizeof(SoundBankHeader) + index * sizeof(SoundBankEntry), sizeof(entry));
        const uint64_t sampleBytes = entry.format == kFormatPCM16 ? 2 : 4;
        const uint64_t needed = static_cast<uint64_t>(entry.frames) * entry.channels * sampleBytes;
        // The stored byte count has to match the one derived from frames, channels and sample size
        // exactly. The end of the data is added up in 64 bits so that a large offset does not
        // wrap.
        if (entry.dataBytes != needed || static_cast<uint64_t>(entry.dataOffset) + needed > bytes.size())
            return kErrFormat;
        SoundImpl* sub = NewSound(sound->system, sound->mode);
        sub->parent = sound;
        sub->type = kSoundTypeBank;
        // The child joins its parent before it is filled. If this entry or a later one fails,
        // destroying the parent also frees the children made so far.
        sound->subSounds.push_back(sub);
        const Result filled = FillPCM(sub, static_cast<SoundFormat>(entry.format), entry.channels, static_cast<float>(entry.frequency),
            bytes.data() + entry.dataOffset, entry.frames);
        if (filled != kOK)
            return filled;
    }
    return kOK;
}

// libsndfile's virtual I/O over the bytes the file callbacks (or the caller's memory) gave.
struct ByteSource
{
    const std::vector<uint8_t>* bytes;
    sf_count_t position;
};

sf_count_t SourceLength(void* user) { return static_cast<sf_count_t>(static_cast<ByteSource*>(user)->bytes->size()); }

sf_count_t SourceSeek(sf_count_t offset, int whence, void* user)
{
    ByteSource* source = static_cast<ByteSource*>(user);
    const sf_count_t base = whence == SEEK_SET ? 0 : (whence == SEEK_CUR ? source->position : SourceLength(user));
    const sf_count_t target = base + offset;
    // A target outside the data is refused and the position stays as it was. The end itself is a
    // valid target, from which the next read returns 0.
    if (target < 0 || target > SourceLength(user))
        return -1;
    source->position = target;
    return target;
}

// Copies at most what is left and moves the position by that amount, so a short count tells
// libsndfile that the data has run out.
sf_count_t SourceRead(void* data, sf_count_t count, void* user)
{
    ByteSource* source = static_cast<ByteSource*>(user);
    const sf_count_t available = std::max<sf_count_t>(0, SourceLength(user) - source->position);
    const sf_count_t taken = std::min(count, available);
    std::memcpy(data, source->bytes->data() + source->position, static_cast<size_t>(taken));
    source->position += taken;
    return taken;
}

sf_count_t SourceWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t SourceTell(void* user) { return static_cast<ByteSource*>(user)->position; }

// Ogg Vorbis and MPEG audio, decoded whole to float PCM.
Result DecodeCompressed(SoundImpl* sound, const std::vector<uint8_t>& bytes)
{
    SF_VIRTUAL_IO io { SourceLength, SourceSeek, SourceRead, SourceWrite, SourceTell };
    ByteSource source { &bytes, 0 };
    // libsndfile expects the format field to be zero when a file is opened for reading.
    SF_INFO info {};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &source);
    if (file == nullptr)
        return kErrFormat;
    const int major = info.format & SF_FORMAT_TYPEMASK;
    const bool known = major == SF_FORMAT_OGG || major == SF_FORMAT_MPEG;
    // libsndfile recognises many other containers, which are refused here. The frame limit also
    // keeps the later casts to 32 bits exact.
    if (!known || info.channels < 1 || info.channels > 2 || info.frames <= 0 || info.frames > 0x7fffffff)
    {
        sf_close(file);
        return kErrFormat;
    }
    Result result = FillPCM(sound, kFormatPCMFloat, info.channels, static_cast<float>(info.samplerate), nullptr, static_cast<uint32_t>(info.frames));
    if (result == kOK)
    {
        const sf_count_t read = sf_readf_float(file, static_cast<float*>(sound->data), info.frames);
        if (read <= 0)
            result = kErrFileBad;
        else
            sound->frames = static_cast<uint32_t>(read);
        sound->loopEnd = sound->frames - 1;
        sound->type = major == SF_FORMAT_OGG ? kSoundTypeOggVorbis : kSoundTypeMPEG;
    }
    sf_close(file);
    return result;
}

// Accepts a leading ID3 tag or a bare frame header, which starts with 11 set bits. For 0xff 0xfb
// the second byte masked with 0xe0 gives 0xe0, so it matches.
bool LooksLikeMPEG(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() >= 3 && std::memcmp(bytes.data(), "ID3", 3) == 0)
        return true;
    return bytes.size() >= 2 && bytes[0] == 0xff && (bytes[1] & 0xe0) == 0xe0;
}

bool IsTrackerType(SoundType type)
{
    return type == kSoundTypeIT || type == kSoundTypeMOD || type == kSoundTypeS3M || type == kSoundTypeXM;
}

// A suggested type that has a decoder is final: if that decoder fails, no other is tried. Tracker
// formats are refused at once. Remaining suggestions, including the unknown type, lead to a choice
// by the first bytes.
Result Decode(SoundImpl* sound, const std::vector<uint8_t>& bytes, SoundType suggested)
{
    if (IsTrackerType(suggested))
        return kErrFormat;
    if (suggested == kSoundTypeBank)
        return DecodeBank(sound, bytes);
    if (suggested == kSoundTypeWAV)
        return DecodeWAV(sound, bytes);
    if (suggested == kSoundTypeOggVorbis || suggested == kSoundTypeMPEG)
        return DecodeCompressed(sound, bytes);
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), kSoundBankMagic, 4) == 0)
        return DecodeBank(sound, bytes);
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0)
        return DecodeWAV(sound, bytes);
    if ((bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) || LooksLikeMPEG(bytes))
        return DecodeCompressed(sound, bytes);
    return kErrFormat;
}

// Creates a sound whose samples come from the caller's callback. The whole length is produced
// here, before creation returns; without a callback the sound is silent.
Result ReadUserSound(SoundImpl* sound, const CreateSoundExInfo* exInfo)
{
    if (exInfo == nullptr || exInfo->numChannels < 1 || exInfo->defaultFrequency <= 0 || exInfo->length == 0)
        return kErrInvalidParam;
    const uint32_t sampleBytes = exInfo->format == kFormatPCM16 ? 2 : 4;
    // The length is in bytes and is rounded down to whole frames. For 16-bit stereo, 4002 bytes /
    // 4 gives 1000 frames.
    const uint32_t frames = exInfo->length / (sampleBytes * exInfo->numChannels);
    const Result filled = FillPCM(sound, exInfo->format, exInfo->numChannels, static_cast<float>(exInfo->defaultFrequency), nullptr, frames);
    if (filled != kOK || exInfo->pcmReadCallback == nullptr)
        return filled;
    const uint32_t total = frames * sampleBytes * exInfo->numChannels;
    // decodeBufferSize counts frames. With 400 frames of 16-bit stereo a chunk is 1600 bytes, so a
    // 4000-byte sound is requested as 1600, 1600 and 800. Zero asks for everything in one call.
    const uint32_t chunk = exInfo->decodeBufferSize != 0 ? exInfo->decodeBufferSize * sampleBytes * exInfo->numChannels : total;
    for (uint32_t at = 0; at < total; at += chunk)
    {
        const Result read = exInfo->pcmReadCallback(sound, static_cast<uint8_t*>(sound->data) + at, std::min(chunk, total - at));
        if (read != kOK)
            return read;
    }
    return kOK;
}
}

// The memory belongs to the sound and goes back through FreeSampleMemory, which passes the same
// type value to the free hook.
void* AllocateSampleMemory(uint32_t size)
{
    return s_Alloc != nullptr ? s_Alloc(size, kSampleMemoryType, "AudioKit") : std::malloc(size);
}

void FreeSampleMemory(void* pointer)
{
    if (pointer == nullptr)
        return;
    if (s_Free != nullptr)
        s_Free(pointer, kSampleMemoryType, "AudioKit");
    else
        std::free(pointer);
}

// Accepts both hooks or neither, since a lone one would pair a custom allocator with the C heap.
// Call it before the first sound is created: samples that already exist would otherwise be freed
// through the wrong partner.
Result Memory_Initialize(void*, int32_t, MemoryAllocCallback alloc, MemoryReallocCallback, MemoryFreeCallback free, uint32_t)
{
    if ((alloc == nullptr) != (free == nullptr))
        return kErrInvalidParam;
    s_Alloc = alloc;
    s_Free = free;
    return kOK;
}

// Common path for all ways of opening. It decodes on the calling thread, even for a non-blocking
// open, and registers the sound once it is complete. On failure the half-built sound is destroyed
// and created is left alone.
Result CreateSoundImpl(SystemImpl* system, const char* nameOrData, uint32_t mode, const CreateSoundExInfo* exInfo, SoundImpl** created)
{
    SoundImpl* sound = NewSound(system, mode);
    // Set before any decoding, so that a PCM read callback can already fetch it from the sound it
    // is given.
    if (exInfo != nullptr)
        sound->userData = exInfo->userData;
    Result result;
    // The user mode is tested first, so a name or memory pointer passed along with it is ignored.
    if (mode & kModeOpenUser)
        result = ReadUserSound(sound, exInfo);
    else if (nameOrData == nullptr)
        result = kErrInvalidParam;
    else
    {
        std::vector<uint8_t> bytes;
        const SoundType suggested = exInfo != nullptr ? exInfo->suggestedSoundType : kSoundTypeUnknown;
        if (mode & kModeOpenMemory)
        {
            if (exInfo == nullptr || exInfo->length == 0)
                result = kErrInvalidParam;
            else
            {
                // In memory mode the name pointer is the address of the data. The bytes are copied
                // and then decoded into the sound's own memory, so the caller may release its
                // block afterwards.
                const uint8_t* data = reinterpret_cast<const uint8_t*>(nameOrData) + exInfo->fileOffset;
                bytes.assign(data, data + exInfo->length);
                result = kOK;
            }
        }
        else
            result = ReadWholeFile(system, nameOrData, exInfo, bytes);
        if (result == kOK)
            result = Decode(sound, bytes, suggested);
    }
    // A non-blocking open answers at once and reports its outcome through the open state.
    if (mode & kModeNonBlocking)
    {
        // A wrong argument is reported at once even to a non-blocking caller; other failures have
        // to be looked for in the open state.
        if (result == kErrInvalidParam)
        {
            DestroySoundImpl(sound);
            return result;
        }
        // A failed sound stays alive as a handle for the caller. System::update later turns the
        // loading state into error or ready according to this flag.
        sound->failOnOpen = result != kOK;
        sound->openState = kOpenStateLoading;
        // Sub-sounds are not in system->sounds, where update looks for loading sounds, so they
        // become ready here instead.
        for (SoundImpl* sub : sound->subSounds)
            sub->openState = kOpenStateReady;
        result = kOK;
    }
    if (result != kOK)
    {
        DestroySoundImpl(sound);
        return result;
    }
    Guard guard(system->lock);
    system->sounds.push_back(sound);
    *created = sound;
    return kOK;
}

// Ends playback first, then frees. The channels are ended under the lock because a mix on another
// thread may be reading these samples; once the lock is released no channel refers to them.
void DestroySoundImpl(SoundImpl* sound)
{
    SystemImpl* system = sound->system;
    {
        Guard guard(system->lock);
        for (ChannelImpl& channel : system->channelSlots)
        {
            if (!channel.inUse || channel.sound == nullptr)
                continue;
            // A channel may be playing a child of this sound, and the children are destroyed
            // further down too.
            if (channel.sound == sound || channel.sound->parent == sound)
                system->EndChannel(&channel);
        }
        system->sounds.erase(std::remove(system->sounds.begin(), system->sounds.end(), sound), system->sounds.end());
    }
    // Each child runs through the same steps. It is not in the system's list, so its erase removes
    // nothing, and the parent's vector stays unchanged during the loop.
    for (SoundImpl* sub : sound->subSounds)
        DestroySoundImpl(sub);
    FreeSampleMemory(sound->data);
    delete sound;
}

// The caller's pointer is written on success only and keeps its former value after a failure.
Result System::createSound(const char* nameOrData, uint32_t mode, CreateSoundExInfo* exInfo, Sound** sound)
{
    if (sound == nullptr)
        return kErrInvalidParam;
    SoundImpl* created = nullptr;
    const Result result = CreateSoundImpl(static_cast<SystemImpl*>(this), nameOrData, mode, exInfo, &created);
    if (result == kOK)
        *sound = created;
    return result;
}

Result Sound::release()
{
    SoundImpl* sound = Impl(this);
    if (sound->parent != nullptr)
        return kOK;  // sub-sounds go with their container
    DestroySoundImpl(sound);
    return kOK;
}

Result Sound::getOpenState(OpenState* state, uint32_t* percentBuffered, bool* starving, bool* diskBusy)
{
    if (state == nullptr)
        return kErrInvalidParam;
    Guard guard(Impl(this)->system->lock);
    *state = Impl(this)->openState;
    // Decoding is complete before a sound can become ready, so there is no value between 0 and
    // 100.
    if (percentBuffered != nullptr)
        *percentBuffered = *state == kOpenStateReady ? 100 : 0;
    if (starving != nullptr)
        *starving = false;
    if (diskBusy != nullptr)
        *diskBusy = false;
    return kOK;
}

Result Sound::getNumSubSounds(int32_t* count)
{
    if (count == nullptr)
        return kErrInvalidParam;
    SoundImpl* sound = Impl(this);
    // A sound opened without blocking answers kErrNotReady until System::update has moved it out
    // of the loading state. One that failed to open keeps answering so.
    if (sound->openState != kOpenStateReady)
        return kErrNotReady;
    *count = static_cast<int32_t>(sound->subSounds.size());
    return kOK;
}

Result Sound::getSubSound(int32_t index, Sound** subSound)
{
    SoundImpl* sound = Impl(this);
    // The range is tested before the state, so a bad index is an invalid parameter even while
    // loading. The returned child still belongs to this sound and ends with it.
    if (subSound == nullptr || index < 0 || index >= static_cast<int32_t>(sound->subSounds.size()))
        return kErrInvalidParam;
    if (sound->openState != kOpenStateReady)
        return kErrNotReady;
    *subSound = sound->subSounds[index];
    return kOK;
}

Result Sound::getLength(uint32_t* length, TimeUnit unit)
{
    SoundImpl* sound = Impl(this);
    if (length == nullptr)
        return kErrInvalidParam;
    if (sound->openState != kOpenStateReady)
        return kErrNotReady;
    // The milliseconds are worked out in 64 bits, since frames * 1000 passes 32 bits after about
    // 4.3 million frames. For 66150 frames at 44100 Hz the result is 1500.
    if (unit == kTimeUnitPCM)
        *length = sound->frames;
    else if (unit == kTimeUnitMS)
        *length = sound->frequency > 0.0f ? static_cast<uint32_t>(static_cast<uint64_t>(sound->frames) * 1000 / static_cast<uint64_t>(sound->frequency)) : 0;
    else
        return kErrInvalidParam;
    return kOK;
}

Result Sound::getFormat(SoundType* type, SoundFormat* format, int32_t* channels, int32_t* bits)
{
    SoundImpl* sound = Impl(this);
    if (type != nullptr)
        *type = sound->type;
    if (format != nullptr)
        *format = sound->format;
    if (channels != nullptr)
        *channels = sound->channels;
    if (bits != nullptr)
        *bits = sound->format == kFormatPCM16 ? 16 : 32;
    return kOK;
}

// Frequency is the one default taken from the sound; the other three are fixed values.
Result Sound::getDefaults(float* frequency, float* volume, float* pan, int32_t* priority)
{
    SoundImpl* sound = Impl(this);
    if (frequency != nullptr)
        *frequency = sound->frequency;
    if (volume != nullptr)
        *volume = 1.0f;
    if (pan != nullptr)
        *pan = 0.0f;
    if (priority != nullptr)
        *priority = 128;
    return kOK;
}

// Takes positions in PCM frames only, with an inclusive end. Playing channels read the loop points
// anew for each block, so a change also reaches them.
Result Sound::setLoopPoints(uint32_t start, TimeUnit startUnit, uint32_t end, TimeUnit endUnit)
{
    SoundImpl* sound = Impl(this);
    if (startUnit != kTimeUnitPCM || endUnit != kTimeUnitPCM || start > end)
        return kErrInvalidParam;
    Guard guard(sound->system->lock);
    // Points past the data are kept within it.
    if (sound->frames != 0)
    {
        // The end is limited first because the start is then limited to it. With 1000 frames,
        // points 2000 and 3000 both become 999, which keeps start <= end.
        sound->loopEnd = std::min(end, sound->frames - 1);
        sound->loopStart = std::min(start, sound->loopEnd);
    }
    return kOK;
}

Result Sound::setMode(uint32_t mode)
{
    Guard guard(Impl(this)->system->lock);
    // Only the two loop bits are replaced. A channel copies the loop choice when it starts, so
    // sounds already playing keep theirs.
    Impl(this)->mode = (Impl(this)->mode & ~(kModeLoopOff | kModeLoopNormal)) | (mode & (kModeLoopOff | kModeLoopNormal));
    return kOK;
}

Result Sound::setUserData(void* userData)
{
    Impl(this)->userData = userData;
    return kOK;
}

Result Sound::getUserData(void** userData)
{
    if (userData == nullptr)
        return kErrInvalidParam;
    *userData = Impl(this)->userData;
    return kOK;
}

const char* ResultText(Result result)
{
    switch (result)
    {
        case kOK: return "No errors.";
        case kErrChannelAlloc: return "No free channel could be allocated.";
        case kErrFileBad: return "The file could not be read or has a bad layout.";
        case kErrFileEOF: return "The end of the file was reached before the data asked for.";
        case kErrFileNotFound: return "The file was not found.";
        case kErrFormat: return "The sound's format is not supported.";
        case kErrInvalidHandle: return "An invalid object handle was used.";
        case kErrInternal: return "An error occurred inside the audio kit.";
        case kErrInvalidParam: return "An invalid parameter was passed to this function.";
        case kErrMemory: return "Not enough memory or resources.";
        case kErrNotReady: return "The resource is not ready yet (it is still opening or streaming).";
        case kErrOutputDriverCall: return "The output driver refused the call.";
        case kErrOutputInit: return "The output device could not be started.";
        case kErrUnsupported: return "The audio kit does not support this operation.";
        default: break;
    }
    // Codes outside the known range get one text, and codes within it that have no case above get
    // the general one below.
    if (result < 0 || result > kLastResultCode)
        return "Unknown error.";
    return "The audio kit reported an error.";
}

// --- outputs with a device of their own ---

struct OutputDevice
{
    uint32_t sdlDevice = 0;
    std::vector<float> block;
    size_t blockRead = 0;
};
}

#include <SDL2/SDL.h>

namespace AudioKit
{
namespace
{
// Runs on SDL's audio thread and bridges its request size and the mixer's block size. With 2048
// floats per block, a request for 3000 takes 2048, mixes again and takes 952; the next request
// continues at 952.
void SDLPull(void* userData, uint8_t* stream, int length)
{
    SystemImpl* system = static_cast<SystemImpl*>(userData);
    OutputDevice* device = system->device;
    float* out = reinterpret_cast<float*>(stream);
    size_t wanted = static_cast<size_t>(length) / sizeof(float);
    while (wanted > 0)
    {
        if (device->blockRead == device->block.size())
        {
            device->block.resize(static_cast<size_t>(system->blockLength) * system->outputChannels);
            system->MixBlock(device->block.data());
            device->blockRead = 0;
        }
        const size_t take = std::min(wanted, device->block.size() - device->blockRead);
        std::memcpy(out, device->block.data() + device->blockRead, take * sizeof(float));
        device->blockRead += take;
        out += take;
        wanted -= take;
    }
}

// Writes a float WAV with the same tag 3 and 32 bits that DecodeWAV accepts. A path that cannot be
// opened ends the call without a report.
void WriteWAV(const char* path, const std::vector<float>& samples, int32_t channels, int32_t rate)
{
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr)
        return;
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * sizeof(float));
    auto u32 = [file](uint32_t v) { std::fwrite(&v, 4, 1, file); };
    auto u16 = [file](uint16_t v) { std::fwrite(&v, 2, 1, file); };
    std::fwrite("RIFF", 1, 4, file);
    // The RIFF size covers what follows it: 4 bytes for WAVE, 8 + 16 for the format chunk and 8
    // for the data header make 36, plus the samples.
    u32(36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, file);
    u32(16);
    u16(3);
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate * channels * 4));
    u16(static_cast<uint16_t>(channels * 4));
    u16(32);
    std::fwrite("data", 1, 4, file);
    u32(dataBytes);
    std::fwrite(samples.data(), 1, dataBytes, file);
    std::fclose(file);
}
}

// The WAV writer needs no device: MixBlock gathers its samples and StopOutputDevice writes them.
// For SDL, a failure undoes the earlier steps and leaves system->device null.
bool StartOutputDevice(SystemImpl* system, OutputType type)
{
    if (type == kOutputWavWriter)
    {
        system->wavSamples.clear();
        return GetHostAudioDevices().wavPath != nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    OutputDevice* device = new OutputDevice();
    // Stored before the device is opened, because SDLPull reads it from the system.
    system->device = device;
    SDL_AudioSpec wanted {};
    wanted.freq = system->rate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = static_cast<uint8_t>(system->outputChannels);
    wanted.samples = static_cast<uint16_t>(system->blockLength);
    wanted.callback = SDLPull;
    wanted.userdata = system;
    // With no obtained spec requested, SDL converts between the wanted format and the hardware's,
    // so the callback can rely on float samples and the chosen channel count.
    device->sdlDevice = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device->sdlDevice == 0)
    {
        delete device;
        system->device = nullptr;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // SDL opens devices paused, so the callback begins with this call. During init the system's
    // lock is still held, and the first mix waits until init has finished.
    SDL_PauseAudioDevice(device->sdlDevice, 0);
    return true;
}

// Call it without holding the system's lock while a device runs: closing waits for the callback,
// which may itself be waiting for that lock in MixBlock.
void StopOutputDevice(SystemImpl* system)
{
    // The initialised test makes a repeated close harmless to the file, since close clears the
    // flag after the first write.
    if (system->runningOutput == kOutputWavWriter && system->initialised && GetHostAudioDevices().wavPath != nullptr)
        WriteWAV(GetHostAudioDevices().wavPath, system->wavSamples, system->outputChannels, system->rate);
    system->wavSamples.clear();
    if (system->device == nullptr)
        return;
    // After this returns, SDL no longer calls SDLPull, so the block it was reading from can be
    // deleted.
    SDL_CloseAudioDevice(system->device->sdlDevice);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    delete system->device;
    system->device = nullptr;
}
}
