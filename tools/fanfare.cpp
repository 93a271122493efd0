// The fanfare's synthesis: additive square-like voices under simple envelopes.
#include "tools/fanfare.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace fanfare {
namespace {

constexpr double kLengthS = 1.1;
constexpr double kAttackS = 0.012;
constexpr double kDecayPerS = 1.6;   // each voice falls to about a fifth of its peak in a second
constexpr double kFadeOutS = 0.25;
constexpr double kPeak = 0.8;        // of full scale, leaving room for players that add gain

void PutLe(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}

void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
  for (; *tag != '\0'; ++tag) out.push_back(static_cast<std::uint8_t>(*tag));
}

double Voice(const Note& note, double t) {
  const double since = t - note.start_s;
  if (since < 0) return 0;
  const double envelope = std::min(1.0, since / kAttackS) * std::exp(-kDecayPerS * since);
  double tone = 0;
  for (const int k : {1, 3, 5}) tone += std::sin(2 * std::numbers::pi * k * note.frequency_hz * since) / k;
  return envelope * tone;
}

}  // namespace

const std::vector<Note>& Notes() {
  static const std::vector<Note> notes = {{523.25, 0.0}, {659.26, 0.09}, {783.99, 0.18}, {1046.50, 0.27}};
  return notes;
}

std::vector<std::int16_t> Samples() {
  const int count = static_cast<int>(kLengthS * kSampleRateHz);
  std::vector<double> mix(static_cast<std::size_t>(count), 0.0);
  for (int i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kSampleRateHz;
    double v = 0;
    for (const Note& note : Notes()) v += Voice(note, t);
    // A raised-cosine fade to exact silence at the end, so the sound stops without a click.
    const double left_s = kLengthS - t;
    if (left_s < kFadeOutS) v *= 0.5 - 0.5 * std::cos(std::numbers::pi * left_s / kFadeOutS);
    mix[static_cast<std::size_t>(i)] = v;
  }
  double loudest = 0;
  for (const double v : mix) loudest = std::max(loudest, std::abs(v));
  std::vector<std::int16_t> out;
  out.reserve(mix.size());
  for (const double v : mix) {
    out.push_back(static_cast<std::int16_t>(std::lround(v / loudest * kPeak * 32767)));
  }
  return out;
}

std::vector<std::uint8_t> EncodeWav(const std::vector<std::int16_t>& samples, int sample_rate_hz) {
  const std::uint32_t data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::vector<std::uint8_t> out;
  out.reserve(44 + data_bytes);
  PutTag(out, "RIFF");
  PutLe(out, 36 + data_bytes, 4);
  PutTag(out, "WAVEfmt ");
  PutLe(out, 16, 4);                                          // format chunk size
  PutLe(out, 1, 2);                                           // PCM
  PutLe(out, 1, 2);                                           // mono
  PutLe(out, static_cast<std::uint32_t>(sample_rate_hz), 4);
  PutLe(out, static_cast<std::uint32_t>(sample_rate_hz) * 2, 4);  // bytes a second
  PutLe(out, 2, 2);                                           // bytes a frame
  PutLe(out, 16, 2);                                          // bits a sample
  PutTag(out, "data");
  PutLe(out, data_bytes, 4);
  for (const std::int16_t s : samples) PutLe(out, static_cast<std::uint16_t>(s), 2);
  return out;
}

}  // namespace fanfare
