#pragma once

struct HostFrameImage;
struct PlaythroughTapPoint;

// How bright the frame shows around a screen point (pixels from its top left): the mean luma,
// 0 to 255, of the pixels of the 7 x 7 square centred there that lie in the frame; -1 when none
// does.
float PlaythroughShade(const HostFrameImage& frame, const PlaythroughTapPoint& point);

// A shade counts as darker than another when it is at most this share of it.
constexpr float kPlaythroughDarkerShare = 0.9f;
