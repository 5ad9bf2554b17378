#pragma once

// Builds audio clips for the data builder: the clip's samples go into a resource file as one kit
// container each, and the clip object (written like any other object) points at its range there.
#include <cstdint>
#include <string>
#include <vector>

class AudioClip;

// A clip of 16-bit PCM, interleaved, as the sample game stores its sounds.
struct AudioClipDescription
{
    std::string name;
    int32_t frequency = 22050;
    int32_t channels = 1;
    std::vector<int16_t> pcm16;
    int32_t loadType = 0;               // 0 decoded on load, 1 compressed in memory, 2 streamed
    bool preload = true;
};

// Appends the clip's container to resource, the bytes of the file at resourcePath, and creates a
// clip that points at that range. Null when the description cannot be stored (no samples, or a
// channel count the container does not hold).
AudioClip* CreateAudioClip(const AudioClipDescription& description, const std::string& resourcePath, std::vector<uint8_t>& resource);
// The same for a clip made by the caller (bound to its file's local id); false, the clip left
// as it was, when the description cannot be stored.
bool DescribeAudioClip(AudioClip& clip, const AudioClipDescription& description, const std::string& resourcePath, std::vector<uint8_t>& resource);
