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
    const auto value =
        static_cast<std::int16_t>(kAmplitude * std::sin(2 * std::numbers::pi * 440 * i / kRate));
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

// What the file holds, 10 ms at a time: silent, the clip at half or at full
// AMPLITUDE (within 5 %), or something else; runs of the same level are one
// phase. Phases shorter than 20 ms are the edges between two and are left out.
enum class Level { Silent, Half, Full, Other };
struct Phase {
  Level level;
  double start;  // seconds into the file
  double seconds;
};
std::vector<Phase> Phases(const std::vector<int>& samples, int amplitude) {
  constexpr std::size_t kWindow = kRate / 100;
  const auto near = [](int peak, double expected) { return std::abs(peak - expected) <= expected * 0.05; };
  std::vector<Phase> phases;
  for (std::size_t at = 0; at < samples.size(); at += kWindow) {
    int peak = 0;
    for (std::size_t i = at; i < std::min(samples.size(), at + kWindow); ++i) {
      peak = std::max(peak, std::abs(samples[i]));
    }
    const Level level = peak == 0                     ? Level::Silent
                        : near(peak, amplitude / 2.0) ? Level::Half
                        : near(peak, amplitude)       ? Level::Full
                                                      : Level::Other;
    const double start = static_cast<double>(at) / kRate;
    if (!phases.empty() && phases.back().level == level) {
      phases.back().seconds += 0.01;
    } else {
      phases.push_back({level, start, 0.01});
    }
  }
  std::erase_if(phases, [](const Phase& phase) { return phase.seconds < 0.02; });
  // Edges removed, the neighbours of one may be the same level again.
  std::vector<Phase> merged;
  for (const Phase& phase : phases) {
    if (!merged.empty() && merged.back().level == phase.level) {
      merged.back().seconds = phase.start + phase.seconds - merged.back().start;
    } else {
      merged.push_back(phase);
    }
  }
  return merged;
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

// Silence, the tone at full AMPLITUDE, at half of it, then silence to the
// end; each at its time, give or take the frames' and the device's jitter.
void ExpectHeard(const std::vector<int>& samples, int amplitude, const std::string& output) {
  const std::vector<Phase> phases = Phases(samples, amplitude);
  std::string seen;
  for (const Phase& phase : phases) {
    seen += std::to_string(static_cast<int>(phase.level)) + " from " + std::to_string(phase.start) +
            " s for " + std::to_string(phase.seconds) + " s\n";
  }
  ASSERT_EQ(phases.size(), 4u) << seen << output;
  EXPECT_EQ(phases[0].level, Level::Silent) << seen;
  EXPECT_EQ(phases[1].level, Level::Full) << seen;
  EXPECT_EQ(phases[2].level, Level::Half) << "the group's volume scales the clip\n" << seen;
  EXPECT_EQ(phases[3].level, Level::Silent) << "muted, the looping clip is silent to the end\n" << seen;
  // The tone starts 0.5 s after the world's clock does; the device opens a
  // little later, while the host boots, and its buffers delay it a little.
  EXPECT_GE(phases[1].start, 0.2) << seen;
  EXPECT_LE(phases[1].start, 1.0) << seen;
  for (const std::size_t i : {1u, 2u}) {
    EXPECT_NEAR(phases[i].seconds, 0.4, 0.15) << seen;
  }
  EXPECT_GE(phases[3].seconds, 0.3) << "the run ended early\n" << seen;
}

class BremhostAudioTest : public testing::Test {
 protected:
  // By the real clock from the start: the looping tone starts at 0.5 s, its
  // group's volume halves at 0.9 s, the group is muted at 1.3 s, and the
  // scripts quit at 2.1 s.
  Outcome Run(const std::string& options, const char* driver = "disk", const std::string& clip = "tone.wav") {
    temp_.Write("Assets/BundleResources/Sounds/tone.wav", ToneWav(0.25));
    temp_.Write("Assets/BundleResources/Sounds/tone.ogg",
                base::ReadFileText(test_support::SourceFolder() / "tests/platform/framework/tone.ogg"));
    temp_.Write("project.json", "{}");
    temp_.Write("Product/Lua/game_lua/brem_lua/main.lua", R"(
-- The group itself, not Brem.SoundExtension's setters, which also save the
-- settings to disk and so could hold a frame up.
local group = Framework.GameEntry.GetComponent(Framework.SoundComponent):GetSoundGroup("Sound")
local step = 0
function ClientUpdate()
  local now = Engine.Time.realtimeSinceStartup
  if step == 0 and now >= 0.5 then
    Brem.SoundExtension.PlaySfx(")" + clip + R"(", 0, true, 1, nil, nil)
    step = 1
  elseif step == 1 and now >= 0.9 then
    group.Volume = 0.5
    step = 2
  elseif step == 2 and now >= 1.3 then
    group.Mute = true
    step = 3
  elseif step == 3 and now >= 2.1 then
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
