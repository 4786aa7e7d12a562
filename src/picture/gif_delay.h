#pragma once

namespace picture {

// How long a screen shown from startTick to endTick of the PC's clock is shown in a GIF,
// in centiseconds: the difference of both moments each rounded to the centisecond,
// so that rounding never adds up over an animation.
int gifDelayCentiseconds(long startTick, long endTick);

}  // namespace picture
