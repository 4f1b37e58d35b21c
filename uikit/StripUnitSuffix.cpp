/*
 * Parses typed text in two stages, first cutting white space and one trailing unit, then requiring
 * a locale-independent strtod to consume all that is left.
 */
#include "uikit/StripUnitSuffix.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <locale.h>

namespace plexa4::ui
{
namespace
{
// strtod follows the process locale, which a host may switch to one with a decimal comma.
locale_t cLocale()
{
    // Created on the first call and kept for the life of the process.
    static const locale_t locale = ::newlocale (LC_ALL_MASK, "C", static_cast<locale_t> (nullptr));
    return locale;
}
} // namespace

std::optional<float> stripUnitSuffix (juce::String text, juce::String unit)
{
    auto t = text.trim();
    if (unit.isNotEmpty() && t.endsWithIgnoreCase (unit))
        t = t.dropLastCharacters (unit.length()).trimEnd();
    if (t.isEmpty())
        return std::nullopt;

    const auto locale = cLocale();
    if (locale == static_cast<locale_t> (nullptr))
        return std::nullopt;

    const char* const begin = t.toRawUTF8();
    char* end = nullptr;
    // strtod sets errno only on failure, so a stale ERANGE would otherwise reject a good number.
    errno = 0;
    const double value = ::strtod_l (begin, &end, locale);
    // 1e39 is a finite double but too large for a float, hence the bound before the cast.
    if (end == begin || *end != '\0' || errno == ERANGE || ! std::isfinite (value)
        || std::abs (value) > static_cast<double> (std::numeric_limits<float>::max()))
        return std::nullopt;

    return static_cast<float> (value);
}
} // namespace plexa4::ui
