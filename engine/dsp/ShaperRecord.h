#pragma once

namespace pruma::dsp
{
/** What the shaper needs for one base-rate sample: seven fields that depend only on the drive, then four
    that follow the input's envelopes. The defaults are the neutral record, whose zero driveGain switches
    the shaper off. */
struct ShaperRecord
{
    double driveGain = 0.0;  // gain into the curve
    double evenAmount = 0.0; // squared term
    double oddAmount = 0.0;  // cubic term
    double asymAmount = 0.0; // blend of the biased stage; 0 below drive 0.55
    double asymGain = 1.0;
    double asymBias = 0.0;      // scaled by level
    double smoothing = 1.0;     // one-pole coefficient on the output difference
    double transientGain = 1.0; // per sample
    double level = 1.0;         // per sample, 0.75 .. 1.25
    double asymOffset = 0.0;    // per sample: the biased curve's value at zero input
    double asymNorm = 1.0;      // per sample: makes that curve's slope at zero input 1
};

/** Drives of at most this are treated as zero: the record stays neutral. */
constexpr double minimumDrive = 0.000001;

/** Fills the drive-dependent fields for drive d (0 .. 1) at the given oversampled rate; the neutral
    values when d is at most minimumDrive (also for NaN). The per-sample fields are left alone. */
void setDriveFields (ShaperRecord& record, double d, double oversampledRateHz) noexcept;
} // namespace pruma::dsp
