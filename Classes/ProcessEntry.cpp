#include "Classes/ProcessEntry.h"

#include "PlatformDependent/iPhonePlayer/TimeBase.h"

void MarkProcessStartTime()
{
    GetSecondsSinceStart();
}
