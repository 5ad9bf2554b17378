#pragma once

#include <cstdint>

class Sprite;
class Texture2D;

// Fills a texture made for a file with one colour: width x height RGBA32 pixels, no mips.
bool FillSolidTexture(Texture2D& texture, int32_t width, int32_t height, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);

// Fills a texture made for a file with a soft round sprite, as particles draw it: size x size
// RGBA32 pixels, white, opaque at the centre and fading smoothly to nothing at the inscribed
// circle's rim and past it; each mip level the mean of the level above, the edges clamped. False
// for a size that is not a power of two from 4 to 1024.
bool FillRoundSpriteTexture(Texture2D& texture, int32_t size);

// Makes sprite the whole of texture: its rectangle the texture's pixels, pixelsPerUnit pixels to
// a unit, pivot in the centre, an equal 9-slice border of borderPixels on every side, and a quad
// mesh with the texture's coordinates, so it draws without regenerating them.
void FillWholeTextureSprite(Sprite& sprite, Texture2D& texture, float pixelsPerUnit, float borderPixels);
