// shell/volume_levels.h: the steps of the keyboard's volume keys over the
// "Volume" setting (0 to 1000): up to the next of 666, 777, 888, 999 and
// then 1000, down to the next of 999, 888, 777, 666 and then 0. Pure
// functions, any thread.
#pragma once

namespace te {

inline constexpr int volume_most = 1000;

// The first of 0, 666, 777, 888, 999 above `volume`, else 1000; within 0 to 1000.
int volume_up(int volume);

// The first of 999, 888, 777, 666, 0 below `volume`, else `volume`; within 0 to 1000.
int volume_down(int volume);

}  // namespace te
