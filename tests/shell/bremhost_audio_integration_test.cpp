// bremhost --audio under SDL's disk audio driver, which writes what the device
// plays to a file in real time: 48 kHz, 16-bit stereo, as the output opens it.
// A WAV and an OGG clip are heard at their time, at the group's volume, and
// not once the group is muted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "platform/base/files.hpp"
#include "tests/shell/programs_support.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/temp_folder.hpp"

namespace brem_test {
namespace {

constexpr int kRate = 48000;
constexpr int kAmplitude = 12000;
// tests/platform/framework/tone.ogg: 0.3 s of a 440 Hz tone at 0.4 of full
// scale, 44.1 kHz mono.
constexpr int kOggAmplitude = 13107;

// A 440 Hz tone, mono, 16-bit, of SECONDS.
std::string ToneWav(double seconds) {
  const auto samples = static_cast<std::uint32_t>(seconds * kRate);
  std::string data;
  for (std::uint32_t i = 0; i < samples; ++i) {
    const auto value = static_cast<std::int16_t>(kAmplitude * std::sin(2 * std::numbers::pi * 440 * i / kRate));
    data.push_back(static_cast<char>(value & 0xFF));
    data.push_back(static_cast<char>((value >> 8) & 0xFF));
  }
  auto little = [](std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
      out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
  };
  std::string wav = "RIFF";
  little(wav, 36 + static_cast<std::uint32_t>(data.size()), 4);
  wav += "WAVEfmt ";
  little(wav, 16, 4);
  little(wav, 1, 2);  // PCM
  little(wav, 1, 2);  // mono
  little(wav, kRate, 4);
  little(wav, kRate * 2, 4);
  little(wav, 2, 2);
  little(wav, 16, 2);
  wav += "data";
  little(wav, static_cast<std::uint32_t>(data.size()), 4);
  return wav + data;
}

// The left channel of the disk driver's file.
std::vector<int> LeftSamples(const std::filesystem::path& file) {
  const std::string bytes = base::ReadFileText(file);
  std::vector<int> left;
  for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4) {
    left.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                             (static_cast<std::uint8_t>(bytes[at + 1]) << 8)));
  }
  return left;
}

// The loudest sample from FROM to TO seconds (clipped to the samples).
int Peak(const std::vector<int>& samples, double from, double to) {
  const auto first = std::min(samples.size(), static_cast<std::size_t>(std::max(0.0, from) * kRate));
  const auto last = std::min(samples.size(), static_cast<std::size_t>(std::max(0.0, to) * kRate));
  int peak = 0;
  for (std::size_t i = first; i < last; ++i) {
    peak = std::max(peak, std::abs(samples[i]));
  }
  return peak;
}

// SDL's audio driver (and the disk driver's file) for the programs this test
// runs.
class AudioDriver {
 public:
  AudioDriver(const char* driver, const std::filesystem::path& file) {
    ::setenv("SDL_AUDIODRIVER", driver, 1);
    ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  }
  ~AudioDriver() {
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");
  }
  AudioDriver(const AudioDriver&) = delete;
  AudioDriver& operator=(const AudioDriver&) = delete;
};

// The tone starts at its frame, plays at AMPLITUDE and then at half of it,
// and is silent once muted.
void ExpectHeard(const std::vector<int>& samples, int amplitude, const std::string& output) {
  const auto onset = std::find_if(samples.begin(), samples.end(), [](int s) { return std::abs(s) > 100; });
  ASSERT_NE(onset, samples.end()) << "nothing was heard\n" << output;
  const double start = static_cast<double>(onset - samples.begin()) / kRate;
  // The device opens before the first frame, so the tone cannot come sooner
  // than its frame; the start-up of the scripts may delay it a little.
  EXPECT_GE(start, 0.48);
  EXPECT_LE(start, 1.2);
  // Each phase is checked 0.1 s away from its frames, for the frames' and
  // the device buffers' jitter.
  EXPECT_NEAR(Peak(samples, start + 0.1, start + 0.3), amplitude, amplitude * 0.03);
  EXPECT_NEAR(Peak(samples, start + 0.5, start + 0.7), amplitude / 2, amplitude * 0.03)
      << "the group's volume scales the clip";
  ASSERT_GE(samples.size(), static_cast<std::size_t>((start + 1.3) * kRate)) << "the run ended early";
  EXPECT_EQ(Peak(samples, start + 0.9, 1e9), 0) << "muted, the looping clip is silent to the end";
}

class BremhostAudioTest : public testing::Test {
 protected:
  // At 50 frames a second: the looping tone starts at frame 25 (0.5 s), its
  // group's volume halves 0.4 s later, the group is muted 0.4 s after that,
  // and the scripts quit 0.6 s later still.
  Outcome Run(const std::string& options, const char* driver = "disk", const std::string& clip = "tone.wav") {
    temp_.Write("Assets/BundleResources/Sounds/tone.wav", ToneWav(0.25));
    temp_.Write("Assets/BundleResources/Sounds/tone.ogg",
                base::ReadFileText(test_support::SourceFolder() / "tests/platform/framework/tone.ogg"));
    temp_.Write("project.json", "{}");
    temp_.Write("Product/Lua/game_lua/brem_lua/main.lua", R"(
local frames = 0
function ClientUpdate()
  frames = frames + 1
  if frames == 25 then
    Brem.SoundExtension.PlaySfx(")" + clip + R"(", 0, true, 1, nil, nil)
  elseif frames == 45 then
    Brem.SoundExtension.SetVolume("Sound", 0.5)
  elseif frames == 65 then
    Brem.SoundExtension.Mute("Sound", true)
  elseif frames == 95 then
    Brem.Game.Quit()
  end
end
)");
    const AudioDriver audio(driver, output_);
    return RunProgram("bremhost " + temp_.Path().string() + " --fps 50 --persistent " +
                      (temp_ / "persistent").string() + " " + options);
  }

  const test_support::TempFolder temp_;
  const std::filesystem::path output_ = temp_ / "played.raw";
};

TEST_F(BremhostAudioTest, AClipPlaysAtItsTimeWithTheGroupsVolumeAndFallsSilentWhenMuted) {
  struct Case {
    std::string clip;
    int amplitude;
  };
  for (const Case& c : {Case{"tone.wav", kAmplitude}, Case{"tone.ogg", kOggAmplitude}}) {
    SCOPED_TRACE(c.clip);
    std::filesystem::remove(output_);
    std::filesystem::remove_all(temp_ / "persistent");  // the mute is stored there
    const Outcome outcome = Run("--audio", "disk", c.clip);
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    ExpectHeard(LeftSamples(output_), c.amplitude, outcome.output);
  }
}

TEST_F(BremhostAudioTest, WithoutTheOptionNothingReachesTheAudioDevice) {
  const Outcome outcome = Run("--frames 30");
  ASSERT_EQ(outcome.status, 0) << outcome.output;
  EXPECT_FALSE(std::filesystem::exists(output_));
}

TEST_F(BremhostAudioTest, AnAudioDeviceThatCannotOpenStopsTheRunAtOnce) {
  const Outcome outcome = Run("--audio", "no-such-driver");
  EXPECT_EQ(outcome.status, 2) << outcome.output;
  EXPECT_NE(outcome.output.find("bremhost: --audio: cannot start SDL's audio: "), std::string::npos)
      << outcome.output;
}

}  // namespace
}  // namespace brem_test
