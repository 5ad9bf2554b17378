#pragma once

struct HostFrameImage;
struct PlaythroughTapPoint;

// How bright the frame shows around a screen point (pixels from its top left): the mean luma,
// 0 to 255, of the pixels of the 7 x 7 square centred there that lie in the frame; -1 when none
// does.
float PlaythroughShade(const HostFrameImage& frame, const PlaythroughTapPoint& point);

// The darkest luma, 0 to 255, of the pixels on the straight line between two screen points
// (pixels from the top left), one pixel a step, both ends included; -1 when none lies in the frame.
float PlaythroughDarkestAlong(const HostFrameImage& frame, const PlaythroughTapPoint& from, const PlaythroughTapPoint& to);

// A shade counts as darker than another when it is at most this share of it.
constexpr float kPlaythroughDarkerShare = 0.9f;

// A line across flat ground counts as a seam when it shows at most this share of the shade of the
// darker of its ends: a flat, evenly lit ground shades alike all along.
constexpr float kPlaythroughSeamShare = 0.95f;
