#pragma once

#include "Runtime/Math/Float4.h"

// A 3x3 matrix as three columns of four lanes; lane 3 of each column is ignored on input and 0 on output.
struct Float3x3
{
    Float4 c0, c1, c2;
};

// The pseudo-inverse through a singular value decomposition: the inverse of an invertible matrix (to
// about 1e-6 relative), with directions whose singular value is below 1e-6 dropped instead of
// becoming infinite. A zero matrix gives a zero matrix. Runs a fixed number of steps without branches.
Float3x3 PseudoInverse3x3(const Float3x3& matrix);
