/*
 * Paints the round button cap in its up, lit and down states. For each pixel paintCap() lays a
 * drop shadow, the halo if lit, and then the surface weighted by its edge coverage, working at
 * double size and returning the halved canvas. capSurface() chooses the material by distance from
 * the centre: domed cap, dark gap, chamfer, bezel. The row threads share only constant values
 * besides the canvas, where each writes its own rows.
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
// Fractions of the cap radius. They must ascend, since capSurface() tests them from the inside
// out.
constexpr float capEdge = 0.77f, gapEdge = 0.8f, chamferEdge = 0.86f;

Vec3 capSurface (const Polar& p, CapState state)
{
    const bool pressed = state == CapState::down;
    if (p.rho < capEdge)
    {
        const auto dome = pressed ? 0.28f : 0.55f;
        const auto n = normalFromSlopes (p, -dome * std::pow (p.rho / capEdge, 1.3f), 0.0f);
        const auto albedo = pressed ? Vec3 { 0.1f, 0.102f, 0.108f } : Vec3 { 0.15f, 0.152f, 0.162f };
        auto c = shadeIsotropic (n, albedo, 0.3f, pressed ? 0.25f : 0.55f, 22.0f)
                 + white * ((pressed ? 0.08f : 0.18f) * brushedHighlight (p, n, 18.0f));
        if (pressed)
        {
            // Sunk below the bezel: the rim nearest the light lies in the bezel's shadow.
            static const Light light;
            const auto lx = light.toLight.x, ly = light.toLight.y;
            // Cosine between the pixel's direction from the centre and the light's direction in
            // the image plane, with the far side clamped to 0. It needs a light that is not
            // straight overhead, or the length is zero.
            const auto towardsLight = clamp01 ((p.radial.x * lx + p.radial.y * ly) / std::sqrt (lx * lx + ly * ly));
            // At the cap's edge the side facing the light keeps 0.4 of its brightness and the far
            // side 0.79.
            c = c * (1.0f - 0.6f * smoothstep (0.4f, capEdge, p.rho) * (0.35f + 0.65f * towardsLight));
        }
        return c;
    }
    if (p.rho < gapEdge)
        return { 0.01f, 0.01f, 0.012f };
    if (p.rho < chamferEdge)
    {
        const auto n = normalFromSlopes (p, 1.3f, 0.0f);
        return shadeIsotropic (n, { 0.08f, 0.08f, 0.088f }, 0.22f, 0.45f, 26.0f);
    }
    const auto t = (p.rho - chamferEdge) / (1.0f - chamferEdge);
    // The bezel rolls off ever faster, from slope -0.3 at the chamfer to -2.6 at the rim.
    const auto n = normalFromSlopes (p, -0.3f - 2.3f * std::pow (t, 1.5f), 0.0f);
    return shadeIsotropic (n, { 0.075f, 0.076f, 0.084f }, 0.25f, 0.6f, 26.0f);
}
} // namespace

Canvas paintCap (CapState state)
{
    const int size = capPixelSize * 2;
    const auto radius = capRadiusFraction * float (size);
    const auto cx = capCentreX * float (size), cy = capCentreY * float (size);
    const auto accent = rgb (0xffff1e2d);

    Canvas canvas (size, size);
    canvas.forEachRow (
        [&] (int y)
        {
            for (int x = 0; x < size; ++x)
            {
                const Polar p (x, y, cx, cy, radius);
                // The shadow ends within 1.18 of the centre and the halo at 1.16, so nothing is
                // cut off.
                if (p.rho > 1.2f)
                    continue;

                const auto sx = p.dx - 0.01f, sy = p.dy - 0.07f;
                canvas.over (x, y, black, 0.55f * (1.0f - smoothstep (0.94f, 1.1f, std::sqrt (sx * sx + sy * sy))));

                if (state == CapState::lit)
                {
                    const auto halo = 1.0f - smoothstep (0.98f, 1.16f, p.rho);
                    canvas.over (x, y, accent, 0.28f * halo * (p.rho > 0.98f ? 1.0f : 0.0f));
                }

                const auto cover = bandCoverage (p, -1.0f, 1.0f);
                if (cover <= 0.0f)
                    continue;
                auto c = capSurface (p, state);
                if (state == CapState::lit)
                {
                    // A light pipe round the cap, spilling red onto the cap and the bezel.
                    const auto ring = std::exp (-std::pow ((p.rho - 0.79f) / 0.04f, 2.0f));
                    const auto spill = 0.22f * smoothstep (0.35f, capEdge, p.rho) * (p.rho < capEdge ? 1.0f : 0.0f)
                                       + 0.3f * std::exp (-std::pow ((p.rho - 0.79f) / 0.12f, 2.0f));
                    // Cubing the ring narrows it to a pale core: 0.5 becomes 0.125. Sums above 1
                    // are left for the shoulder in over().
                    c = c + accent * (1.25f * ring + spill) + Vec3 { 0.5f, 0.35f, 0.3f } * (ring * ring * ring);
                }
                canvas.over (x, y, c, cover);
            }
        });
    return canvas.halved();
}
} // namespace pruma::art
