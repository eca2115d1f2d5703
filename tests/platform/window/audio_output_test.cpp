// The mixer output under SDL's disk audio driver, which writes what the device
// plays to a file in real time (48 kHz, 16-bit stereo): a sound heard from a
// start time plays the rest of its clip and then loops the whole of it, a
// sound no longer heard falls silent, a clip that cannot be decoded is logged
// and stays silent.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/files.hpp"
#include "platform/window/audio_output.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/temp_folder.hpp"

namespace window_test {
namespace {

constexpr int kRate = window::AudioOutput::kFrequency;
constexpr int kFirstHalf = 1000;
constexpr int kSecondHalf = 2000;

void Little(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  }
}

// 0.2 s of mono at the device's rate: the first half holds 1000 in every
// sample, the second half 2000, so the file shows which part played.
std::string TwoLevelWav() {
  std::string data;
  for (int i = 0; i < kRate / 5; ++i) {
    Little(data, static_cast<std::uint32_t>(i < kRate / 10 ? kFirstHalf : kSecondHalf), 2);
  }
  std::string wav = "RIFF";
  Little(wav, 36 + static_cast<std::uint32_t>(data.size()), 4);
  wav += "WAVEfmt ";
  Little(wav, 16, 4);
  Little(wav, 1, 2);
  Little(wav, 1, 2);
  Little(wav, kRate, 4);
  Little(wav, kRate * 2, 4);
  Little(wav, 2, 2);
  Little(wav, 16, 2);
  wav += "data";
  Little(wav, static_cast<std::uint32_t>(data.size()), 4);
  return wav + data;
}

framework::AssetBytes Read(std::string_view name) {
  if (name == "levels.wav") {
    const std::string wav = TwoLevelWav();
    return {framework::LoadResourceStatus::Success, {}, {wav.begin(), wav.end()}};
  }
  if (name == "noise.wav") {
    return {framework::LoadResourceStatus::Success, {}, {'n', 'o', 'i', 's', 'e'}};
  }
  return {framework::LoadResourceStatus::NotExist, "no such asset", {}};
}

// The left channel's samples from the first that is not silent, each value
// once per run of equal samples. (The device may start playing within its
// first buffer.)
std::vector<int> Runs(const std::filesystem::path& file) {
  const std::string bytes = base::ReadFileText(file);
  std::vector<int> runs;
  for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4) {
    const int sample = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                                 (static_cast<std::uint8_t>(bytes[at + 1]) << 8));
    if ((runs.empty() && sample != 0) || (!runs.empty() && runs.back() != sample)) {
      runs.push_back(sample);
    }
  }
  return runs;
}

class AudioOutputTest : public testing::Test {
 protected:
  AudioOutputTest() {
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
  }
  ~AudioOutputTest() override {
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");
  }

  // Hears SOUNDS every 10 ms for SECONDS, as the frames would.
  static void HearFor(window::AudioOutput& output, const std::vector<framework::HeardSound>& sounds,
                      double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      output.Hear(sounds);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  const test_support::TempFolder temp_;
  const std::filesystem::path file_ = temp_ / "played.raw";
};

TEST_F(AudioOutputTest, AStartTimeSkipsIntoTheClipAndALoopThenRepeatsTheWhole) {
  const auto clip = std::make_shared<engine::AudioClip>("levels.wav", kRate, 1, kRate / 5);
  {
    window::AudioOutput output(Read);
    framework::HeardSound sound{7, "levels.wav", clip, 0.1f, true, 1.0f};
    HearFor(output, {sound}, 0.45);
    HearFor(output, {}, 0.15);
  }
  const std::vector<int> runs = Runs(file_);
  // The second half from the start time, then whole loops without a gap,
  // then silence once the sound is no longer heard.
  ASSERT_GE(runs.size(), 4u) << "nothing like the clip was played";
  EXPECT_EQ(runs[0], kSecondHalf) << "the start time skips the first half";
  EXPECT_EQ(runs[1], kFirstHalf) << "the loop starts over from the beginning";
  EXPECT_EQ(runs[2], kSecondHalf);
  EXPECT_EQ(runs.back(), 0) << "a sound no longer heard is silent";
  for (const int level : runs) {
    EXPECT_TRUE(level == 0 || level == kFirstHalf || level == kSecondHalf) << level;
  }
}

TEST_F(AudioOutputTest, VolumeScalesAndAnUndecodableClipIsLoggedAndSilent) {
  const auto levels = std::make_shared<engine::AudioClip>("levels.wav", kRate, 1, kRate / 5);
  const auto noise = std::make_shared<engine::AudioClip>("noise.wav", kRate, 1, kRate / 5);
  const test_support::LogCapture log;
  {
    window::AudioOutput output(Read);
    HearFor(output, {{1, "noise.wav", noise, 0.0f, true, 1.0f}, {2, "levels.wav", levels, 0.0f, false, 0.5f}},
            0.3);
  }
  EXPECT_TRUE(log.Contains(framework::LogLevel::Warning, "audio: cannot decode the clip \"noise.wav\": "));
  EXPECT_EQ(log.Count(framework::LogLevel::Warning), 1u) << "logged once, not every frame";
  const std::vector<int> runs = Runs(file_);
  const std::vector<int> once = {kFirstHalf / 2, kSecondHalf / 2, 0};
  EXPECT_EQ(runs, once) << "the clip at half volume, once";
}

}  // namespace
}  // namespace window_test
