// The program's own TADA.WAV: a short fanfare, a rising C major chord, synthesised from nothing
// but arithmetic, and its encoding as a WAV file. Used by the build-time tool synth_fanfare
// (tools/synth_fanfare.cpp) and tested on its own.
#pragma once

#include <cstdint>
#include <vector>

namespace fanfare {

inline constexpr int kSampleRateHz = 22050;

// One voice of the chord: its pitch and when it comes in.
struct Note {
  double frequency_hz = 0;
  double start_s = 0;
};

// C5, E5, G5 and C6, each entering 90 ms after the one below and all held to the end.
const std::vector<Note>& Notes();

// The fanfare, mono, 16 bits a sample, at kSampleRateHz: about 1.1 s. Each voice is a square-like
// tone (odd harmonics only, so that no voice's overtone lands on another voice's pitch) with a
// short attack and a slow decay; the whole fades out over its last quarter second and ends on
// silence, and its loudest sample is at 80 % of full scale.
std::vector<std::int16_t> Samples();

// A canonical 44-byte-header PCM WAV file of the samples (mono, 16 bits, the given rate).
std::vector<std::uint8_t> EncodeWav(const std::vector<std::int16_t>& samples, int sample_rate_hz);

}  // namespace fanfare
