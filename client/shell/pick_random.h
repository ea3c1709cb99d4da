#pragma once

namespace mv::shell {

// A uniform number r with low <= r < high.
float PickRandom(float low, float high);

// The same, from a given draw u in [0, 1); exposed so the bounds can be checked.
float PickRandomFrom(float low, float high, double u);

} // namespace mv::shell
