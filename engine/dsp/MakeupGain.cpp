#include "engine/dsp/MakeupGain.h"

#include <algorithm>
#include <cmath>

namespace pruma::dsp
{
float makeupGainForDrive (double d) noexcept
{
    // Written so that NaN lands on 0: an unbounded index would read past the table.
    const double x = d > 0.0 ? (d < 1.0 ? 10.0 * d : 10.0) : 0.0;
    const int k = std::clamp (static_cast<int> (x), 0, 9);
    const auto index = static_cast<size_t> (k);
    const double v = makeupTableDb[index] + (makeupTableDb[index + 1] - makeupTableDb[index]) * (x - k);

    if (v == 0.0)
        return 1.0f;

    return static_cast<float> (std::pow (10.0, -v / 20.0));
}
} // namespace pruma::dsp
