/*
 * Paints the frames of both knob strips and the collars that small and hero knobs stand in. For
 * each pixel paintKnobFrame() lays shadow, body and pointer in that order, taking the shaded
 * material from knobSurface() and the inlay's shape from pointerDistance(). Only the flutes and
 * the pointer follow the frame's angle; the shadow and the light stay put while the knob turns.
 * paintCollar() uses the same centre and radius fractions, so knob and collar line up when drawn
 * at one radius. Both painters work at double size and return the halved canvas.
 */
#include "assets/PrumaArtGeometry.h"
#include "assets/tools/Painters.h"

#include <algorithm>

namespace pruma::art
{
namespace
{
constexpr Vec3 white { 1.0f, 1.0f, 1.0f };
constexpr Vec3 black { 0.0f, 0.0f, 0.0f };

// Radii of the knob's parts, as fractions of its radius.
constexpr float topEdge = 0.63f;     // spun top face
// The edges must ascend, because knobSurface() tests them in order and each band relies on the
// earlier ones having returned.
constexpr float bevelEdge = 0.70f;   // polished chamfer
constexpr float grooveEdge = 0.735f; // dark machined step between cap and grip
constexpr float gripEdge = 0.975f;   // fluted grip, then the rounded foot

/** Concentric turning marks; in final-image pixels so no ring is finer than about 4 px. */
float spunRings (float rho, float radiusFinalPx) noexcept
{
    const auto px = rho * radiusFinalPx;
    // The weights add up to 1, so the mix stays within -1..1 like the noise itself.
    return 0.6f * valueNoise1 (0x51a7u, px / 4.5f) + 0.4f * valueNoise1 (0x2c9du, px / 11.0f);
}

// reach is the distance from the shifted centre at which the wide shadow has faded out; the
// contact shadow has a fixed size.
float shadowAlpha (const Polar& p, float reach) noexcept
{
    // Two fixed shadows: a wide soft one down and to the right, and a tight contact shadow.
    const auto wx = p.dx - 0.05f, wy = p.dy - 0.15f;
    const auto wide = 0.44f * (1.0f - smoothstep (0.84f, reach, std::sqrt (wx * wx + wy * wy)));
    const auto cx = p.dx - 0.015f, cy = p.dy - 0.045f;
    const auto contact = 0.6f * (1.0f - smoothstep (0.93f, 1.07f, std::sqrt (cx * cx + cy * cy)));
    // Combines the two as stacked layers, so the result cannot pass 1: 0.44 and 0.6 give 1 - 0.56
    // * 0.4 = 0.776.
    return 1.0f - (1.0f - wide) * (1.0f - contact);
}

/** Distance from the point to the pointer's centre line segment, in radius units. */
float pointerDistance (const Polar& p, float angle, float from, float to) noexcept
{
    // With y pointing down, angle 0 gives (0, -1), straight up, and a quarter turn gives (1, 0),
    // to the right.
    const auto ux = std::sin (angle), uy = -std::cos (angle);
    // Clamping to the segment measures points beyond either end from the end itself, which rounds
    // the pointer's tips.
    const auto along = std::clamp (p.dx * ux + p.dy * uy, from, to);
    const auto ex = p.dx - ux * along, ey = p.dy - uy * along;
    return std::sqrt (ex * ex + ey * ey);
}

Vec3 knobSurface (const Polar& p, float angle, int flutes, float radiusFinalPx)
{
    if (p.rho < topEdge)
    {
        const auto rings = spunRings (p.rho, radiusFinalPx);
        const auto n = normalFromSlopes (p, 0.06f * p.rho / topEdge, 0.0f);
        const auto albedo = Vec3 { 0.205f, 0.208f, 0.218f } * (1.0f + 0.07f * rings);
        auto c = shadeIsotropic (n, albedo, 0.3f, 0.1f, 12.0f)
                 + white * (0.5f * (0.82f + 0.18f * rings) * brushedHighlight (p, n, 26.0f));
        // A turned ring around the centre, as left by the lathe.
        const auto mark = bandCoverage (p, 0.085f, 0.11f);
        return mix (c, c * 0.45f, mark);
    }

    if (p.rho < bevelEdge)
    {
        // t runs from 0 to 1 across the chamfer and steepens it from slope -0.25 to -1.75, so the
        // highlight falls off towards the groove.
        const auto t = (p.rho - topEdge) / (bevelEdge - topEdge);
        const auto n = normalFromSlopes (p, -(0.25f + 1.5f * t), 0.0f);
        return shadeIsotropic (n, { 0.17f, 0.17f, 0.18f }, 0.25f, 0.95f, 36.0f)
               + white * (0.25f * brushedHighlight (p, n, 20.0f));
    }

    if (p.rho < grooveEdge)
        return shadeIsotropic ({ 0.0f, 0.0f, 1.0f }, { 0.03f, 0.03f, 0.033f }, 0.3f, 0.03f, 8.0f);

    // Fluted grip: the flutes turn with the value, the light stays where it is.
    const auto x = float (flutes) * (p.phi - angle);
    const auto rib = 0.5f + 0.5f * std::cos (x);
    const auto foot = smoothstep (gripEdge, 1.0f, p.rho);
    const auto rise = 1.0f - smoothstep (grooveEdge, grooveEdge + 0.04f, p.rho);
    // The radial slope is nearly flat at the groove (0.05), -0.85 on the grip and -3.25 at the
    // rim. The sideways slope follows the sine because the rib height follows the cosine; it
    // starts from nothing at the groove and is halved at the foot.
    const auto n = normalFromSlopes (p, -0.85f - 2.4f * foot + 0.9f * rise,
                                     -0.95f * std::sin (x) * (1.0f - 0.5f * foot) * (1.0f - rise));
    const auto lit = shadeIsotropic (n, { 0.062f, 0.062f, 0.068f }, 0.35f, 0.34f, 16.0f);
    // Valleys between ribs keep 0.68 of the light, and the rim 0.55 of what is left.
    return lit * (0.68f + 0.32f * rib) * (1.0f - 0.45f * foot);
}
} // namespace

Canvas paintKnobFrame (bool hero, int frame)
{
    const auto& strip = hero ? heroKnob : smallKnob;
    const int size = strip.pixelSize * 2;
    const auto radius = knobRadiusFraction * float (size);
    // Halved because the canvas is: the hero radius is about 338 pixels while painting and 169 in
    // the finished frame.
    const auto radiusFinalPx = 0.5f * radius;
    const auto cx = knobCentreX * float (size), cy = knobCentreY * float (size);
    // The last index, not the count, is passed, so the final frame reaches the end of the sweep
    // and hero frame 45 of 0..90 points straight up.
    const auto angle = float (frameAngleRadians (frame, strip.frames - 1));
    const int flutes = hero ? 36 : 24;
    const Vec3 pointerColour = hero ? rgb (0xffff1e2d) : rgb (0xffe8e4da);
    const float pointerFrom = hero ? 0.16f : 0.12f, pointerTo = 0.57f, pointerHalfWidth = hero ? 0.03f : 0.046f;

    Canvas canvas (size, size);
    canvas.forEachRow (
        [&] (int y)
        {
            for (int x = 0; x < size; ++x)
            {
                const Polar p (x, y, cx, cy, radius);
                // The wide shadow reaches at most 1.34 plus its offset of 0.158, just inside this
                // limit. A larger reach or offset needs a larger limit, or the shadow ends in a
                // hard edge.
                if (p.rho > 1.5f)
                    continue;

                canvas.over (x, y, black, shadowAlpha (p, hero ? 1.3f : 1.34f));

                const auto body = bandCoverage (p, -1.0f, 1.0f);
                if (body <= 0.0f)
                    continue;
                canvas.over (x, y, knobSurface (p, angle, flutes, radiusFinalPx), body);

                // The pointer is an inlay: a dark cut, then the filled line inside it.
                const auto d = pointerDistance (p, angle, pointerFrom, pointerTo);
                // Coverage is one half exactly on the outline and goes from 0 to 1 across one
                // p.pixel, which smooths the edge. The cut is 0.02 wider than the fill on each
                // side, leaving a dark border.
                const auto cut = clamp01 ((pointerHalfWidth + 0.02f - d) / p.pixel + 0.5f);
                canvas.over (x, y, { 0.012f, 0.012f, 0.014f }, 0.85f * cut);
                const auto fill = clamp01 ((pointerHalfWidth - d) / p.pixel + 0.5f);
                if (fill > 0.0f)
                {
                    // Lit a little more on the side towards the light, like a slightly domed fill.
                    const auto sheen = 0.9f + 0.2f * clamp01 (0.5f - p.dy * 0.5f);
                    canvas.over (x, y, pointerColour * sheen, fill);
                }
            }
        });
    return canvas.halved();
}

Canvas paintCollar (int pixelSize)
{
    const int size = pixelSize * 2;
    const auto radius = knobRadiusFraction * float (size);
    const auto radiusFinalPx = 0.5f * radius;
    const auto cx = knobCentreX * float (size), cy = knobCentreY * float (size);

    Canvas canvas (size, size);
    canvas.forEachRow (
        [&] (int y)
        {
            for (int x = 0; x < size; ++x)
            {
                const Polar p (x, y, cx, cy, radius);
                // The shifted shadow ends within 1.43 and the collar starts at 0.9, so neither
                // limit cuts into the art.
                if (p.rho > 1.45f || p.rho < 0.85f)
                    continue;

                const auto sx = p.dx - 0.02f, sy = p.dy - 0.06f;
                const auto shadow = 0.4f * (1.0f - smoothstep (1.2f, 1.36f, std::sqrt (sx * sx + sy * sy)));
                canvas.over (x, y, black, shadow * (p.rho > 1.0f ? 1.0f : 0.0f));

                // The band begins inside the knob's edge at 1.0, so the well also lies behind the
                // knob's soft outline.
                const auto cover = bandCoverage (p, 0.9f, 1.24f);
                if (cover <= 0.0f)
                    continue;

                Vec3 c;
                if (p.rho < 1.0f)
                {
                    c = rgb (0xff08090a); // the well the knob stands in
                }
                else if (p.rho < 1.03f)
                {
                    // The positive slope leans this narrow lip inwards, towards the well; the
                    // outer edge below uses a negative one and falls away outwards.
                    const auto n = normalFromSlopes (p, 1.6f, 0.0f);
                    c = shadeIsotropic (n, { 0.09f, 0.09f, 0.1f }, 0.2f, 0.5f, 30.0f);
                }
                else if (p.rho < 1.18f)
                {
                    const auto rings = spunRings (p.rho, radiusFinalPx);
                    const auto n = normalFromSlopes (p, 0.0f, 0.0f);
                    c = shadeIsotropic (n, Vec3 { 0.1f, 0.102f, 0.11f } * (1.0f + 0.08f * rings), 0.3f, 0.05f, 10.0f)
                        + white * (0.3f * (0.8f + 0.2f * rings) * brushedHighlight (p, n, 24.0f));
                }
                else
                {
                    // t covers the last 0.06 of the collar, steepening the slope from -0.4 to -3
                    // as it meets the panel.
                    const auto t = (p.rho - 1.18f) / 0.06f;
                    const auto n = normalFromSlopes (p, -(0.4f + 2.6f * t), 0.0f);
                    c = shadeIsotropic (n, { 0.1f, 0.1f, 0.11f }, 0.25f, 0.7f, 30.0f);
                }
                canvas.over (x, y, c, cover);
            }
        });
    return canvas.halved();
}
} // namespace pruma::art
