#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace pruma::art
{
/** A linear RGB triple, 0..1 per channel before tone mapping. */
struct Vec3
{
    float x = 0, y = 0, z = 0;
};

inline Vec3 operator+ (Vec3 a, Vec3 b) noexcept { return { a.x + b.x, a.y + b.y, a.z + b.z }; }
inline Vec3 operator- (Vec3 a, Vec3 b) noexcept { return { a.x - b.x, a.y - b.y, a.z - b.z }; }
inline Vec3 operator* (Vec3 a, float k) noexcept { return { a.x * k, a.y * k, a.z * k }; }
inline Vec3 operator* (Vec3 a, Vec3 b) noexcept { return { a.x * b.x, a.y * b.y, a.z * b.z }; }
inline float dot (Vec3 a, Vec3 b) noexcept { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 normalised (Vec3 a) noexcept
{
    const auto len = std::sqrt (dot (a, a));
    return len > 0.0f ? a * (1.0f / len) : a;
}
inline Vec3 mix (Vec3 a, Vec3 b, float t) noexcept { return a + (b - a) * t; }
inline Vec3 rgb (std::uint32_t argb) noexcept
{
    return { float ((argb >> 16) & 0xffu) / 255.0f, float ((argb >> 8) & 0xffu) / 255.0f,
             float (argb & 0xffu) / 255.0f };
}

[[nodiscard]] inline float clamp01 (float v) noexcept { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
[[nodiscard]] inline float smoothstep (float e0, float e1, float v) noexcept
{
    const auto t = clamp01 ((v - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

/** Seeded value noise: the same seed and coordinates give the same value on every run. */
[[nodiscard]] float hashUnit (std::uint32_t seed, std::int32_t i, std::int32_t j = 0) noexcept; // 0..1
[[nodiscard]] float valueNoise1 (std::uint32_t seed, float x) noexcept;                         // -1..1
[[nodiscard]] float valueNoise2 (std::uint32_t seed, float x, float y) noexcept;                // -1..1

/** Premultiplied float RGBA pixels, composited "over" like paint on a transparent sheet. */
struct Rgba
{
    float r = 0, g = 0, b = 0, a = 0;
};

class Canvas
{
public:
    Canvas (int width, int height);

    [[nodiscard]] int getWidth() const noexcept { return width; }
    [[nodiscard]] int getHeight() const noexcept { return height; }

    /** Lays colour c (straight) with coverage alpha over the pixel; c is tone-mapped with a soft
        shoulder first, so highlights roll off instead of clipping flat. */
    void over (int x, int y, Vec3 c, float alpha) noexcept;

    /** Box-filters 2 x 2 blocks: the art is drawn at twice its size and halved for clean edges. */
    [[nodiscard]] Canvas halved() const;

    /** The pixels as an 8-bit premultiplied ARGB image. */
    [[nodiscard]] juce::Image toImage() const;

    /** Runs body (y) for every row, split over a few threads; rows must not share state. */
    void forEachRow (const std::function<void (int)>& body) const;

private:
    int width, height;
    std::vector<Rgba> pixels;
};

[[nodiscard]] bool writePng (const juce::Image& image, const juce::File& file);
[[nodiscard]] juce::Image halveImage (const juce::Image& image);
} // namespace pruma::art
