// shell/volume_levels.cpp: the volume keys' steps.
#include "shell/volume_levels.h"

#include <algorithm>
#include <iterator>

namespace te {

namespace {

// Steps a volume through this ascending table, scanned upwards or downwards so that the first hit
// is the nearest step: 700 goes up to 777 and down to 666.
constexpr int levels[] = {0, 666, 777, 888, 999};

int within_range(int volume)
{
    return std::clamp(volume, 0, volume_most);
}

}  // namespace

int volume_up(int volume)
{
    for (const int level : levels)
        if (level > volume)
            return within_range(level);
    return volume_most;
}

int volume_down(int volume)
{
    for (auto level = std::rbegin(levels); level != std::rend(levels); ++level)
        if (*level < volume)
            return within_range(*level);
    // Reached only from 0 or below, so the result is 0.
    return within_range(volume);
}

}  // namespace te
