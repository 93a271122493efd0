// Checks the build-time fanfare (tools/fanfare.cpp) by listening to it: its length and loudness,
// a silent end, each voice of the chord entering in rising order at its time and all four still
// sounding together (measured per note with the Goertzel filter over 20 ms windows), and the WAV
// file's header read back field by field.
#include "tools/fanfare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kWindow = fanfare::kSampleRateHz / 50;  // 20 ms

// The power at one frequency in samples [begin, begin + kWindow).
double Power(const std::vector<std::int16_t>& s, std::size_t begin, double frequency_hz) {
  const double w = 2 * std::numbers::pi * frequency_hz / fanfare::kSampleRateHz;
  double s1 = 0, s2 = 0;
  for (std::size_t i = begin; i < begin + kWindow && i < s.size(); ++i) {
    const double s0 = s[i] / 32768.0 + 2 * std::cos(w) * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
}

TEST(FanfareTest, LastsAboutASecondAtAGoodLevelAndEndsOnSilence) {
  const std::vector<std::int16_t> s = fanfare::Samples();
  const double length_s = static_cast<double>(s.size()) / fanfare::kSampleRateHz;
  EXPECT_GE(length_s, 0.8);
  EXPECT_LE(length_s, 1.3);
  int loudest = 0;
  for (const std::int16_t v : s) loudest = std::max(loudest, std::abs(static_cast<int>(v)));
  EXPECT_NEAR(loudest, 0.8 * 32767, 2) << "peak level";
  EXPECT_EQ(s.back(), 0) << "the sound stops on silence, without a click";
  EXPECT_LT(std::abs(static_cast<int>(s.front())), 200) << "the sound starts from silence";
}

TEST(FanfareTest, TheVoicesEnterInRisingOrderAndEndAsAChord) {
  const std::vector<std::int16_t> s = fanfare::Samples();
  const std::vector<fanfare::Note>& notes = fanfare::Notes();
  ASSERT_EQ(notes.size(), 4u);
  double previous_hz = 0, previous_onset_s = -1;
  for (const fanfare::Note& note : notes) {
    SCOPED_TRACE(std::to_string(note.frequency_hz) + " Hz");
    EXPECT_GT(note.frequency_hz, previous_hz) << "each voice higher than the one before";
    previous_hz = note.frequency_hz;
    std::vector<double> power;
    for (std::size_t at = 0; at + kWindow <= s.size(); at += kWindow / 2) power.push_back(Power(s, at, note.frequency_hz));
    const double most = *std::max_element(power.begin(), power.end());
    const auto first = std::find_if(power.begin(), power.end(), [&](double p) { return p >= most / 4; });
    const double onset_s = static_cast<double>(first - power.begin()) * (kWindow / 2) / fanfare::kSampleRateHz;
    EXPECT_NEAR(onset_s, note.start_s, 0.03) << "when the voice is first heard";
    EXPECT_GT(onset_s, previous_onset_s) << "each voice comes in after the one below";
    previous_onset_s = onset_s;
    // Heard still, at a tenth of its loudest or more, in the held chord at 0.6 s.
    const std::size_t held = static_cast<std::size_t>(0.6 * fanfare::kSampleRateHz);
    EXPECT_GE(Power(s, held, note.frequency_hz), most / 10) << "the voice is part of the held chord";
  }
  // A pitch between the voices stays quiet: the chord is those notes and their overtones.
  const std::size_t held = static_cast<std::size_t>(0.6 * fanfare::kSampleRateHz);
  EXPECT_LT(Power(s, held, 900.0), Power(s, held, notes[0].frequency_hz) / 20);
}

unsigned Le(const std::vector<std::uint8_t>& b, std::size_t at, int bytes) {
  unsigned v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b.at(at + static_cast<std::size_t>(i));
  return v;
}

TEST(FanfareTest, WavHeaderDescribesTheSamples) {
  const std::vector<std::int16_t> samples = {0, 1, -1, 32767, -32768};
  const std::vector<std::uint8_t> wav = fanfare::EncodeWav(samples, 22050);
  ASSERT_EQ(wav.size(), 44u + 2 * samples.size());
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  EXPECT_EQ(Le(wav, 4, 4), wav.size() - 8);
  EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(Le(wav, 16, 4), 16u);
  EXPECT_EQ(Le(wav, 20, 2), 1u) << "PCM";
  EXPECT_EQ(Le(wav, 22, 2), 1u) << "mono";
  EXPECT_EQ(Le(wav, 24, 4), 22050u);
  EXPECT_EQ(Le(wav, 28, 4), 44100u) << "bytes a second";
  EXPECT_EQ(Le(wav, 32, 2), 2u);
  EXPECT_EQ(Le(wav, 34, 2), 16u);
  EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
  EXPECT_EQ(Le(wav, 40, 4), 2 * samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    EXPECT_EQ(static_cast<std::int16_t>(Le(wav, 44 + 2 * i, 2)), samples[i]) << "sample " << i;
  }
}

}  // namespace
