/*
 * Lights round parts pixel by pixel. A Polar gives normalFromSlopes its directions, and the
 * resulting unit normal suits either lighting function. Band coverage needs only the Polar.
 */
#include "assets/tools/Painters.h"

#include <algorithm>

namespace pruma::art
{
Polar::Polar (int x, int y, float centreX, float centreY, float radiusPx) noexcept
{
    dx = (float (x) + 0.5f - centreX) / radiusPx;
    dy = (float (y) + 0.5f - centreY) / radiusPx;
    rho = std::sqrt (dx * dx + dy * dy);
    // Swapped arguments put zero at 12 o'clock: dx 1, dy 0 gives pi/2, at 3 o'clock.
    phi = std::atan2 (dx, -dy);
    // At the exact centre both directions become zero, so slopes have no effect and the normal
    // faces front.
    const auto inv = rho > 1.0e-6f ? 1.0f / rho : 0.0f;
    radial = { dx * inv, dy * inv, 0.0f };
    tangent = { -radial.y, radial.x, 0.0f };
    pixel = 1.0f / radiusPx;
}

Vec3 normalFromSlopes (const Polar& p, float radialSlope, float tangentialSlope) noexcept
{
    const auto gradient = p.radial * radialSlope + p.tangent * tangentialSlope;
    return normalised ({ -gradient.x, -gradient.y, 1.0f });
}

Vec3 shadeIsotropic (Vec3 normal, Vec3 albedo, float ambient, float specular, float shininess) noexcept
{
    static const Light light;
    const auto diffuse = std::max (0.0f, dot (normal, light.toLight));
    const auto highlight = specular * std::pow (std::max (0.0f, dot (normal, light.halfway)), shininess);
    return albedo * (ambient + 0.95f * diffuse) + Vec3 { highlight, highlight, highlight * 1.02f };
}

float brushedHighlight (const Polar& p, Vec3 normal, float shininess) noexcept
{
    static const Light light;
    // Grooves run along the circle; light reflects where the groove direction is across the halfway vector.
    const auto th = dot (p.tangent, light.halfway);
    // Sine of the angle between groove and halfway vector; the clamp stops rounding from giving a
    // NaN.
    const auto across = std::sqrt (std::max (0.0f, 1.0f - th * th));
    const auto facing = std::max (0.0f, dot (normal, light.halfway));
    return std::pow (across, shininess) * facing;
}

float bandCoverage (const Polar& p, float inner, float outer) noexcept
{
    // Widening by half a pixel makes the inner ramp exactly 0.5 where rho equals inner.
    const auto half = 0.5f * p.pixel;
    const auto in = clamp01 ((p.rho - (inner - half)) / p.pixel);
    const auto out = clamp01 (((outer + half) - p.rho) / p.pixel);
    return std::min (in, out);
}
} // namespace pruma::art
