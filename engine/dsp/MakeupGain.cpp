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

    // The gain is 10 ^ (-v / 20) rounded to float. exp of the same exponent times ln 10 lies within a few
    // units in the last place of a double from pow's result and costs about a third as much, which
    // counts while the drive ramps and this runs every sample. Where the float rounding of that
    // neighbourhood is in doubt, pow itself decides. The neighbourhood is far wider than the two
    // functions' errors, wide enough that pow still decides a few times in a hundred, so that a long
    // run goes both ways.
    constexpr double ln10 = 2.302585092994045684017991454684364208;
    constexpr double doubt = 1e-9;
    const double exponent = -v / 20.0;
    const double estimate = std::exp (exponent * ln10);
    const auto below = static_cast<float> (estimate * (1.0 - doubt));
    const auto above = static_cast<float> (estimate * (1.0 + doubt));
    if (below == above)
        return below;

    return static_cast<float> (std::pow (10.0, exponent));
}
} // namespace pruma::dsp
