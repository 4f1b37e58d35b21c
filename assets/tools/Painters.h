#pragma once

#include "assets/tools/ArtCanvas.h"

namespace pruma::art
{
enum class CapState
{
    up,
    lit,
    down
};

// Each painter renders at twice the final size and returns the halved canvas at the final size.
[[nodiscard]] Canvas paintKnobFrame (bool hero, int frame);
[[nodiscard]] Canvas paintCoalFrame (int frame);
[[nodiscard]] Canvas paintCollar (int pixelSize);
[[nodiscard]] Canvas paintCap (CapState state);
[[nodiscard]] juce::Image paintLogo();

/** The fixed studio light: from the top-left, a little in front of the face. */
struct Light
{
    Vec3 toLight = normalised ({ -0.52f, -0.72f, 0.9f });
    Vec3 halfway = normalised (toLight + Vec3 { 0.0f, 0.0f, 1.0f });
};

/** A pixel of a round part, in units of the part's radius around its centre. */
struct Polar
{
    float dx = 0, dy = 0; // right and down
    float rho = 0;        // distance from the centre
    float phi = 0;        // clockwise from 12 o'clock
    Vec3 radial, tangent; // unit vectors outward and clockwise in the picture plane
    float pixel = 0;      // one canvas pixel in radius units

    Polar (int x, int y, float centreX, float centreY, float radiusPx) noexcept;
};

/** Normal of a height field given its slope along the radius and its slope along the circle. */
[[nodiscard]] Vec3 normalFromSlopes (const Polar& p, float radialSlope, float tangentialSlope) noexcept;

/** Blinn-Phong with the fixed light; returns lit colour. */
[[nodiscard]] Vec3 shadeIsotropic (Vec3 normal, Vec3 albedo, float ambient, float specular, float shininess) noexcept;

/** Highlight of concentric machining: bright where the grooves run across the light. */
[[nodiscard]] float brushedHighlight (const Polar& p, Vec3 normal, float shininess) noexcept;

/** Coverage of a band [inner, outer] of radius, anti-aliased over one canvas pixel. */
[[nodiscard]] float bandCoverage (const Polar& p, float inner, float outer) noexcept;
} // namespace pruma::art
