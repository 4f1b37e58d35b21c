/*
 * Gives the art painters repeatable noise, a float pixel buffer and PNG output. Colours enter
 * through over(), which compresses highlights and stores them premultiplied; halved() averages
 * them down, and toImage() quantises to bytes only at the end, so the steps before it lose nothing
 * to 8-bit rounding. forEachRow() lets several threads write one pixel buffer without locks, which
 * holds only while each body keeps to its own row. halveImage() does a similar reduction on
 * finished 8-bit images but, unlike halved(), keeps an odd last row or column.
 */
#include "assets/tools/ArtCanvas.h"

#include <algorithm>
#include <thread>

namespace pruma::art
{
namespace
{
std::uint32_t mixBits (std::uint32_t h) noexcept
{
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

float shoulder (float v) noexcept
{
    // Linear up to the knee, then an exponential approach to 1 that leaves the knee with slope 1,
    // so no band shows where the two meet. An input of 1.0 gives 0.82 + 0.18 * (1 - 1/e), about
    // 0.934.
    constexpr float knee = 0.82f;
    if (v <= knee)
        return std::max (v, 0.0f);
    return knee + (1.0f - knee) * (1.0f - std::exp (-(v - knee) / (1.0f - knee)));
}

// The slope is zero at both ends, so neighbouring noise cells join without a crease.
float fade (float t) noexcept { return t * t * (3.0f - 2.0f * t); }

std::uint8_t toByte (float v) noexcept { return static_cast<std::uint8_t> (std::lround (clamp01 (v) * 255.0f)); }
} // namespace

float hashUnit (std::uint32_t seed, std::int32_t i, std::int32_t j) noexcept
{
    // The nesting makes i and j count differently, so (1, 2) and (2, 1) do not mirror each other.
    // The unsigned casts let negative coordinates wrap in a defined way.
    const auto h = mixBits (seed
                            ^ mixBits (static_cast<std::uint32_t> (i) * 0x9e3779b9u
                                       ^ mixBits (static_cast<std::uint32_t> (j) + 0x632be5abu)));
    // 24 bits fit a float exactly, so the result can reach 0 but stays below 1.
    return float (h >> 8) / float (1u << 24);
}

float valueNoise1 (std::uint32_t seed, float x) noexcept
{
    // Floor, not truncation: x = -0.25 belongs to cell -1 with t = 0.75 before fading, so the
    // noise runs on smoothly through zero.
    const auto k = std::floor (x);
    const auto i = static_cast<std::int32_t> (k);
    const auto t = fade (x - k);
    const auto a = hashUnit (seed, i), b = hashUnit (seed, i + 1);
    return (a + (b - a) * t) * 2.0f - 1.0f;
}

float valueNoise2 (std::uint32_t seed, float x, float y) noexcept
{
    const auto kx = std::floor (x), ky = std::floor (y);
    const auto i = static_cast<std::int32_t> (kx), j = static_cast<std::int32_t> (ky);
    const auto tx = fade (x - kx), ty = fade (y - ky);
    const auto a = hashUnit (seed, i, j), b = hashUnit (seed, i + 1, j);
    const auto c = hashUnit (seed, i, j + 1), d = hashUnit (seed, i + 1, j + 1);
    const auto top = a + (b - a) * tx, bottom = c + (d - c) * tx;
    return (top + (bottom - top) * ty) * 2.0f - 1.0f;
}

Canvas::Canvas (int w, int h)
    : width (w), height (h), pixels (static_cast<std::size_t> (w) * static_cast<std::size_t> (h))
{
}

void Canvas::over (int x, int y, Vec3 c, float alpha) noexcept
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    alpha = clamp01 (alpha);
    if (alpha <= 0.0f)
        return;

    auto& p = pixels[static_cast<std::size_t> (y) * static_cast<std::size_t> (width) + static_cast<std::size_t> (x)];
    // Only the incoming colour is tone-mapped and multiplied by alpha; the stored pixel has
    // already had both.
    const auto keep = 1.0f - alpha;
    p.r = shoulder (c.x) * alpha + p.r * keep;
    p.g = shoulder (c.y) * alpha + p.g * keep;
    p.b = shoulder (c.z) * alpha + p.b * keep;
    p.a = alpha + p.a * keep;
}

Canvas Canvas::halved() const
{
    // An odd last row or column is dropped here, which keeps the 2 x 2 reads below inside the
    // buffer.
    Canvas out (width / 2, height / 2);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
        {
            Rgba sum;
            for (int k = 0; k < 4; ++k)
            {
                // The low bit of k picks the column and the high bit the row, so k = 2 reads the
                // lower left pixel.
                const auto sx = static_cast<std::size_t> (2 * x + (k & 1));
                const auto sy = static_cast<std::size_t> (2 * y + (k >> 1));
                const auto& s = pixels[sy * static_cast<std::size_t> (width) + sx];
                sum.r += s.r;
                sum.g += s.g;
                sum.b += s.b;
                sum.a += s.a;
            }
            out.pixels[static_cast<std::size_t> (y) * static_cast<std::size_t> (out.width)
                       + static_cast<std::size_t> (x)] = { sum.r * 0.25f, sum.g * 0.25f, sum.b * 0.25f, sum.a * 0.25f };
        }
    return out;
}

juce::Image Canvas::toImage() const
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto& p =
                pixels[static_cast<std::size_t> (y) * static_cast<std::size_t> (width) + static_cast<std::size_t> (x)];
            const auto a = toByte (p.a);
            // Premultiplied channels may not exceed alpha once quantised.
            const auto limit = [a] (float v) { return std::min (toByte (v), a); };
            auto* px = reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y));
            px->setARGB (a, limit (p.r), limit (p.g), limit (p.b));
        }
    return image;
}

void Canvas::forEachRow (const std::function<void (int)>& body) const
{
    constexpr int threadCount = 4;
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back (
            [&body, t, this]
            {
                // Interleaved rows share out the costly middle of a round image: thread 1 takes
                // rows 1, 5, 9 and so on.
                for (int y = t; y < height; y += threadCount)
                    body (y);
            });
    // The threads hold body by reference, so they must finish before this call returns.
    for (auto& thread : threads)
        thread.join();
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    // FileOutputStream writes on from the end of an existing file, so an old image has to go
    // first.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    if (! stream.openedOk())
        return false;
    juce::PNGImageFormat png;
    return png.writeImageToStream (image, stream);
}

juce::Image halveImage (const juce::Image& source)
{
    const auto src = source.convertedToFormat (juce::Image::ARGB);
    juce::Image out (juce::Image::ARGB, (src.getWidth() + 1) / 2, (src.getHeight() + 1) / 2, true,
                     juce::SoftwareImageType());
    const juce::Image::BitmapData in (src, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData dst (out, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < out.getHeight(); ++y)
        for (int x = 0; x < out.getWidth(); ++x)
        {
            int a = 0, r = 0, g = 0, b = 0;
            for (int k = 0; k < 4; ++k)
            {
                const int sx = 2 * x + (k & 1), sy = 2 * y + (k >> 1);
                // Samples past an odd edge count as transparent, because the sum is still divided
                // by four: an opaque last column ends with alpha (510 + 2) / 4 = 128.
                if (sx >= src.getWidth() || sy >= src.getHeight())
                    continue;
                const auto* p = reinterpret_cast<const juce::PixelARGB*> (in.getPixelPointer (sx, sy));
                a += p->getAlpha();
                r += p->getRed();
                g += p->getGreen();
                b += p->getBlue();
            }
            auto* q = reinterpret_cast<juce::PixelARGB*> (dst.getPixelPointer (x, y));
            q->setARGB (static_cast<juce::uint8> ((a + 2) / 4), static_cast<juce::uint8> ((r + 2) / 4),
                        static_cast<juce::uint8> ((g + 2) / 4), static_cast<juce::uint8> ((b + 2) / 4));
        }
    return out;
}
} // namespace pruma::art
