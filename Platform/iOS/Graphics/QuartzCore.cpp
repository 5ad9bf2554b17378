/*
 * Keeps two separate process-wide tallies of transaction begins and commits; nothing pairs them,
 * and Reset zeroes both.
 */
#include "Platform/iOS/Graphics/QuartzCore.h"

namespace
{
int32_t s_Begins = 0;
int32_t s_Commits = 0;
}

void CATransaction::Begin()
{
    ++s_Begins;
}

void CATransaction::Commit()
{
    ++s_Commits;
}

int32_t CATransaction::BeginCount()
{
    return s_Begins;
}

int32_t CATransaction::CommitCount()
{
    return s_Commits;
}

void CATransaction::Reset()
{
    s_Begins = 0;
    s_Commits = 0;
}
