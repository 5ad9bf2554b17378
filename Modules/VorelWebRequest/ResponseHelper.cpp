/*
 * Bounds and counts the redirects of a request, reporting refusals as error codes.
 */
#include "Modules/VorelWebRequest/ResponseHelper.h"

int32_t RedirectHelper::SetRedirectLimit(int32_t newLimit)
{
    // A negative limit casts to a huge unsigned value, so the second check lets it through: -5
    // becomes 4294967291.
    if (newLimit > 128 || followed > static_cast<uint32_t>(newLimit))
        return 29;
    limit = newLimit < 0 ? -1 : newLimit;
    return 0;
}

int32_t RedirectHelper::CountRedirect(int64_t status)
{
    if (!StatusHelper::IsRedirectStatus(status))
        return 0;
    ++followed;
    if (limit == -1)
        return 0;
    return followed > static_cast<uint32_t>(limit) ? 18 : 0;
}
