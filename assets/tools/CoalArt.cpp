#include "assets/PrumaArtGeometry.h"
#include "assets/tools/Painters.h"

#include <algorithm>
#include <array>

namespace pruma::art
{
namespace
{
// Channel of the ring, as fractions of the knob radius.
constexpr float lipInner = 1.02f, wallInner = 1.055f, bedInner = 1.085f;
constexpr float bedOuter = 1.285f, wallOuter = 1.315f, lipOuter = 1.35f;
constexpr float cellSize = 0.09f; // one coal lump, about 8 px at the drawn size

/** Glow colour by temperature, like a body heating through red and orange to a pale yellow;
    every channel rises with it, so more heat is never darker. Blue stays low until the very top,
    which keeps the hot end from turning pink. */
Vec3 emberColour (float t) noexcept
{
    struct Stop
    {
        float t;
        Vec3 c;
    };
    static const std::array<Stop, 8> stops { { { 0.0f, { 0.0f, 0.0f, 0.0f } },
                                               { 0.12f, { 0.18f, 0.008f, 0.003f } },
                                               { 0.3f, { 0.52f, 0.03f, 0.01f } },
                                               { 0.5f, { 0.86f, 0.09f, 0.02f } },
                                               { 0.65f, { 1.0f, 0.2f, 0.03f } },
                                               { 0.8f, { 1.0f, 0.42f, 0.07f } },
                                               { 0.92f, { 1.0f, 0.64f, 0.22f } },
                                               { 1.0f, { 1.0f, 0.82f, 0.5f } } } };
    t = clamp01 (t);
    for (std::size_t i = 1; i < stops.size(); ++i)
        if (t <= stops[i].t)
            return mix (stops[i - 1].c, stops[i].c, (t - stops[i - 1].t) / (stops[i].t - stops[i - 1].t));
    return stops.back().c;
}

struct Cell
{
    float f1, f2;      // distances to the nearest and second nearest lump centre, in cell units
    float vx, vy;      // offset from the nearest centre, in cell units
    std::int32_t i, j; // the nearest lump
};

Cell coalCell (float x, float y) noexcept
{
    const auto gx = x / cellSize, gy = y / cellSize;
    const auto ix = static_cast<std::int32_t> (std::floor (gx)), iy = static_cast<std::int32_t> (std::floor (gy));
    Cell cell { 9.0f, 9.0f, 0.0f, 0.0f, 0, 0 };
    for (std::int32_t j = iy - 1; j <= iy + 1; ++j)
        for (std::int32_t i = ix - 1; i <= ix + 1; ++i)
        {
            const auto px = float (i) + 0.15f + 0.7f * hashUnit (0xc0a1u, i, j);
            const auto py = float (j) + 0.15f + 0.7f * hashUnit (0xc0a2u, i, j);
            const auto ex = gx - px, ey = gy - py;
            const auto d = std::sqrt (ex * ex + ey * ey);
            if (d < cell.f1)
            {
                cell.f2 = cell.f1;
                cell.f1 = d;
                cell.vx = ex;
                cell.vy = ey;
                cell.i = i;
                cell.j = j;
            }
            else if (d < cell.f2)
            {
                cell.f2 = d;
            }
        }
    return cell;
}

Vec3 channelSurface (const Polar& p, float heat)
{
    if (p.rho < wallInner || p.rho >= wallOuter)
    {
        // The machined lips either side of the channel: rounded over towards it.
        const auto inner = p.rho < wallInner;
        const auto t =
            inner ? (p.rho - lipInner) / (wallInner - lipInner) : (p.rho - wallOuter) / (lipOuter - wallOuter);
        const auto slope = inner ? (0.9f - 2.2f * t) : (1.6f - 2.6f * t);
        const auto n = normalFromSlopes (p, slope, 0.0f);
        return shadeIsotropic (n, { 0.085f, 0.086f, 0.094f }, 0.25f, 0.55f, 28.0f);
    }

    if (p.rho < bedInner || p.rho >= bedOuter)
    {
        // Walls fall into the channel: the inner one faces out, the outer one faces in.
        const auto n = normalFromSlopes (p, p.rho < bedInner ? -1.6f : 1.6f, 0.0f);
        return shadeIsotropic (n, { 0.04f, 0.04f, 0.045f }, 0.2f, 0.2f, 16.0f);
    }

    // The lumps' outlines are warped so the bed reads as broken coal, not as tiles.
    const auto warp = 0.3f * cellSize;
    const auto wx = p.dx + warp * valueNoise2 (0xa7a1u, p.dx / (0.8f * cellSize), p.dy / (0.8f * cellSize));
    const auto wy = p.dy + warp * valueNoise2 (0xa7a2u, p.dx / (0.8f * cellSize), p.dy / (0.8f * cellSize));
    const auto cell = coalCell (wx, wy);
    const auto crack = 1.0f - smoothstep (0.0f, 0.34f, cell.f2 - cell.f1);
    const auto n = normalised ({ 1.1f * cell.vx, 1.1f * cell.vy, 1.0f });
    const auto grit = valueNoise2 (0x5eedu, p.dx / 0.02f, p.dy / 0.02f);
    const auto crustShade =
        shadeIsotropic (n, Vec3 { 0.075f, 0.07f, 0.068f } * (1.0f + 0.08f * grit), 0.22f, 0.12f, 10.0f)
        * (1.0f - 0.7f * crack);

    // The bed seen between the lumps glows first, dull red, and never as hot as a burning core.
    const auto drift = 0.82f + 0.18f * valueNoise1 (0xd21fu, (p.phi + 3.2f) * 2.2f);
    const auto gapShare = 0.75f + 0.25f * valueNoise2 (0xd220u, p.dx / 0.05f, p.dy / 0.05f);
    const auto gap = 1.0f - smoothstep (0.0f, 0.2f, cell.f2 - cell.f1);
    const auto gapTemperature = gap * drift * gapShare * 0.95f * std::pow (heat, 0.7f) / (1.0f + 0.9f * heat);

    // Each lump catches at its own heat, hotter lumps first; its glow then spreads out from an
    // uneven core under a crust that thickens towards the lump's edge.
    const auto lumpHeat = hashUnit (0xc0a3u, cell.i, cell.j);
    const auto catchAt = 0.25f + 0.45f * (1.0f - lumpHeat);
    const auto burn = smoothstep (catchAt, catchAt + 0.35f, heat);
    const auto shape = cell.f1 * (1.0f + 0.4f * valueNoise2 (0xc0a4u, p.dx / 0.03f, p.dy / 0.03f));
    const auto reach = 0.15f + 0.55f * burn;
    const auto profile = std::pow (clamp01 (1.0f - shape / reach), 0.6f);
    const auto crustNoise = 0.65f * valueNoise2 (0xc0a5u, p.dx / 0.026f, p.dy / 0.026f)
                            + 0.35f * valueNoise2 (0xc0a6u, p.dx / 0.011f, p.dy / 0.011f);
    const auto crust = smoothstep (-0.25f, 0.25f, crustNoise + cell.f1 - 0.3f);
    const auto coreTemperature =
        burn * (0.7f + 0.3f * lumpHeat) * (0.75f + 0.25f * heat) * profile * (1.0f - 0.92f * crust);

    // Every term grows with heat, so no pixel ever darkens from one frame to the next.
    const auto temperature = std::max (gapTemperature, coreTemperature);
    // Pale ash settles on the crust of burning lumps, thickest where it faces up into the light.
    const auto ash = crust * burn * smoothstep (0.5f, 1.0f, heat) * (0.4f + 0.6f * clamp01 (n.z - 0.4f * n.y))
                     * (0.7f + 0.3f * grit);
    return crustShade + Vec3 { 0.1f, 0.094f, 0.088f } * ash + emberColour (temperature) * (0.5f + 0.6f * heat);
}
} // namespace

Canvas paintCoalFrame (int frame)
{
    const int size = coalRing.pixelSize * 2;
    const auto radius = knobRadiusFraction * float (size);
    const auto cx = knobCentreX * float (size), cy = knobCentreY * float (size);
    const auto heat = float (frame) / float (coalLastFrame);
    const auto haloColour = emberColour (0.55f + 0.22f * heat);
    const auto haloStrength = 0.5f * std::pow (heat, 1.4f);

    Canvas canvas (size, size);
    canvas.forEachRow (
        [&] (int y)
        {
            for (int x = 0; x < size; ++x)
            {
                const Polar p (x, y, cx, cy, radius);
                if (p.rho < 0.9f || p.rho > 1.46f)
                    continue;

                const auto cover = bandCoverage (p, lipInner, lipOuter);
                if (cover > 0.0f)
                    canvas.over (x, y, channelSurface (p, heat), cover);

                // Light thrown out of the channel onto the lips and the panel; never over the bed itself,
                // where it could only wash the embers out.
                const auto centreLine = 0.5f * (bedInner + bedOuter);
                const auto distance = std::max (0.0f, std::abs (p.rho - centreLine) - 0.1f);
                const auto bed = bandCoverage (p, bedInner, bedOuter);
                const auto reach = std::exp (-distance / 0.06f) * (1.0f - smoothstep (1.34f, 1.45f, p.rho))
                                   * smoothstep (0.9f, 1.0f, p.rho);
                canvas.over (x, y, haloColour, haloStrength * reach * (1.0f - bed));
            }
        });
    return canvas.halved();
}
} // namespace pruma::art
