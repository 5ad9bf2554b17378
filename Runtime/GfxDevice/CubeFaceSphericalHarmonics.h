#pragma once

struct SphericalHarmonicsL2;
struct Vector3f;
class ImageReference;

// Adds one cube face's light to total, the face counting as one sixth of the sphere. The face
// is a square image in ARGB32 or ARGBFloat (other formats add nothing; a face that is not
// square logs an error and adds nothing). Texel (row i, column j) looks along
// centre + u * rowAxis + v * columnAxis with u and v the texel centres in [-1, 1]. With
// convertFromSRGB the colours are taken from sRGB to linear first; values above 1 are not
// clamped. The face index is not used.
void ProjectCubeFaceToSphericalHarmonics(SphericalHarmonicsL2& total, const ImageReference& face, int faceIndex, const Vector3f& columnAxis,
    const Vector3f& rowAxis, const Vector3f& centre, bool convertFromSRGB);
