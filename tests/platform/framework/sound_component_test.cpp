/*
 * Tests sound playback as a timed model driven by stepped frames, with no audio device needed. A
 * play request returns a serial id at once, the clip loads in a later frame, and the outcome
 * arrives as a success or failure event that the fixture copies into its own lists. Tests then
 * look the sound up by id and compare its time and heard volume with values worked out from the
 * elapsed frames. A recording output checks what a real output would be told in each update.
 * Separate tests cover ids across framework restarts and the reading of group settings.
 */
#include <gtest/gtest.h>

#include <any>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/game_object.hpp"
#include "platform/engine/transform.hpp"
#include "platform/engine/world.hpp"
#include "platform/framework/event_component.hpp"
#include "platform/framework/game_entry.hpp"
#include "platform/framework/project_file.hpp"
#include "platform/framework/resource_component.hpp"
#include "platform/framework/sound_component.hpp"
#include "platform/framework/sound_settings.hpp"
#include "tests/platform/framework/asset_files_support.hpp"
#include "tests/support/framework_root.hpp"

namespace framework_test {
namespace {

using namespace framework;

// Clip descriptions: 1000 samples per second, so samples / 1000 seconds.
std::string Clip(int samples) {
  // Clip(2000) gives 2000 / 1000 = 2 seconds.
  return R"({"format": "brem-clip", "version": 1, "frequency": 1000, "channels": 1, "samples": )" +
         std::to_string(samples) + "}";
}

// Copies of the records: the pool clears them after delivery.
struct Played {
  int SerialId;
  std::string SoundGroupName;
  std::any UserData;
};
struct Failed {
  int SerialId;
  std::string SoundAssetName;
  PlaySoundErrorCode ErrorCode;
  std::string ErrorMessage;
  std::any UserData;
};
// Tests that run several cases assign an empty value to this between cases, so that counts belong
// to one case only.
struct Heard {
  std::vector<Played> played;
  std::vector<Failed> failed;
};

class SoundManager : public testing::Test {
 protected:
  // The components come from the framework member, which is built before this runs. A failed
  // assertion here keeps the test body from running with null pointers.
  void SetUp() override {
    resources_ = GameEntry::GetComponent<ResourceComponent>();
    sound_ = GameEntry::GetComponent<SoundComponent>();
    auto* events = GameEntry::GetComponent<EventComponent>();
    ASSERT_TRUE(resources_ && sound_ && events);
    // The picture is a valid asset of the wrong kind, which lets a test tell a failed clip load
    // from a missing name.
    resources_->SetAssetSource(std::make_shared<TableAssetSource>(std::map<std::string, std::string>{
        {"two_seconds.clip", Clip(2000)},
        {"one_second.wav", WavFile(1, 1000, 16, 2000)},
        {"picture.png", PngFile(2, 2)},
    }));
    // The agent counts matter to the tests: two in Music allow a cross-fade, one in Sound and Fair
    // forces a contest, and none in Silent makes each request fail. The extra flag on Fair
    // protects a playing sound from one of equal priority.
    sound_->ApplySettings({{"Music", 2}, {"Sound", 1}, {"Fair", 1, true}, {"Silent", 0}});
    events->Subscribe(PlaySoundSuccessEventArgs::EventId(),
                      EventHandler(
                          [this](const std::any&, const std::shared_ptr<GameEventArgs>& e) {
                            // The cast is valid because this handler is subscribed under the id of
                            // that very event type.
                            const auto& r = static_cast<const PlaySoundSuccessEventArgs&>(*e);
                            heard_.played.push_back(Played{r.SerialId, r.SoundGroupName, r.UserData});
                          },
                          this));
    events->Subscribe(PlaySoundFailureEventArgs::EventId(),
                      EventHandler(
                          [this](const std::any&, const std::shared_ptr<GameEventArgs>& e) {
                            const auto& r = static_cast<const PlaySoundFailureEventArgs&>(*e);
                            heard_.failed.push_back(Failed{r.SerialId, r.SoundAssetName, r.ErrorCode,
                                                           r.ErrorMessage, r.UserData});
                          },
                          this));
  }

  // Steps frames of DELTA seconds until SECONDS have passed.
  void Run(float seconds, float delta = 0.1f) {
    // The small tolerance absorbs rounding in the summed steps. Run(0.5f) takes five steps of 0.1;
    // without it, a sum that lands just below the target would add one more frame and shift the
    // expected times.
    for (float t = 0; t < seconds - 1e-4f; t += delta) {
      framework_.World().Step(delta);
    }
  }

  // Returns -1 when the id has no agent, which keeps a sound that is gone apart from one playing
  // at volume 0.
  float HeardVolume(int serial) const {
    const SoundAgent* agent = sound_->FindSound(serial);
    return agent == nullptr ? -1.0f : sound_->FindSoundGroupOf(serial)->HeardVolume(*agent);
  }

  // Plays and steps the frame in which the clip loads (that frame's time does
  // not count for the new sound).
  int PlayNow(const std::string& asset, const std::string& group, PlaySoundParams params = {},
              engine::Handle<engine::Component> binding = nullptr) {
    // After the step the new sound stands at time 0, so a following Run(0.5f) leaves it at 0.5
    // seconds. Sounds already playing do advance by this 0.1.
    const int serial = sound_->PlaySound(asset, group, params, std::move(binding));
    framework_.World().Step(0.1f);
    return serial;
  }

  test_support::FrameworkRoot framework_;
  // Borrowed from the framework, which owns the components; they are valid only while it keeps
  // them.
  ResourceComponent* resources_ = nullptr;
  SoundComponent* sound_ = nullptr;
  Heard heard_;
};

// Each case plays one sound for a given span and compares its position and volume with
// hand-computed values.
TEST_F(SoundManager, TheTimedModelFollowsFadesClipEndsAndLoops) {
  struct Case {
    const char* what;
    PlaySoundParams params;
    float after;
    float time;    // -1: the sound has ended
    float volume;  // heard
  };
  PlaySoundParams fade_in;
  fade_in.fade_in_seconds = 1.0f;
  PlaySoundParams looped;
  looped.loop = true;
  looped.volume_in_sound_group = 0.5f;
  PlaySoundParams from_middle;
  from_middle.time = 1.5f;
  PlaySoundParams muted;
  muted.mute_in_sound_group = true;
  // A loop of a 2-second clip stands at 2.5 - 2.0 = 0.5 after 2.5 seconds, and its volume is its
  // own 0.5. A start at 1.5 plus 0.2 gives 1.7. The muted sound still reaches 0.3, so mute changes
  // the volume and not the clock.
  const std::vector<Case> cases = {
      {"half through its fade-in", fade_in, 0.5f, 0.5f, 0.5f},
      {"fade-in done", fade_in, 1.2f, 1.2f, 1.0f},
      {"a clip that ends", {}, 2.0f, -1, -1},
      {"a loop wraps around", looped, 2.5f, 0.5f, 0.5f},
      {"started from a time", from_middle, 0.2f, 1.7f, 1.0f},
      {"muted in its group", muted, 0.3f, 0.3f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int serial = PlayNow("two_seconds.clip", "Sound", c.params);
    Run(c.after);
    const SoundAgent* agent = sound_->FindSound(serial);
    // A negative time marks a case whose sound must be gone, so there is no agent to inspect or
    // stop.
    if (c.time < 0) {
      EXPECT_EQ(agent, nullptr);
      continue;
    }
    ASSERT_NE(agent, nullptr);
    EXPECT_NEAR(agent->Time(), c.time, 1e-3f);
    EXPECT_NEAR(HeardVolume(serial), c.volume, 1e-3f);
    // Frees the only agent of the group before the next case asks for it.
    sound_->StopSound(serial);
  }
}

TEST_F(SoundManager, GroupMuteAndVolumeScaleWhatIsHeard) {
  PlaySoundParams params;
  params.volume_in_sound_group = 0.5f;
  const int serial = PlayNow("two_seconds.clip", "Sound", params);
  SoundGroup& group = *sound_->GetSoundGroup("Sound");
  // The sound's own volume and the group's multiply: 0.5 * 0.4 = 0.2.
  group.SetVolume(0.4f);
  EXPECT_NEAR(HeardVolume(serial), 0.2f, 1e-6f);
  group.SetMute(true);
  EXPECT_EQ(HeardVolume(serial), 0.0f);
  EXPECT_NE(sound_->FindSound(serial), nullptr) << "muting silences and does not stop";
}

TEST_F(SoundManager, AStopFadesOutFromTheVolumeReachedAndFreesTheAgent) {
  // After 0.5 seconds of a 1-second fade-in the volume is 0.5. A 1-second stop then scales down
  // from there, so half a second later 0.25 is heard; a fade from full volume would give 0.5.
  PlaySoundParams params;
  params.fade_in_seconds = 1.0f;
  params.loop = true;
  const int serial = PlayNow("two_seconds.clip", "Music", params);
  Run(0.5f);
  ASSERT_TRUE(sound_->StopSound(serial, 1.0f));
  // A fading sound still holds its agent and can be found by id until the fade is over.
  EXPECT_TRUE(sound_->FindSound(serial)->IsStopping());
  Run(0.5f);
  EXPECT_NEAR(HeardVolume(serial), 0.25f, 1e-3f);
  Run(0.5f);
  EXPECT_EQ(sound_->FindSound(serial), nullptr);
  EXPECT_FALSE(sound_->StopSound(serial, 1.0f)) << "an id no longer playing";
}

TEST_F(SoundManager, OutgoingMusicKeepsItsAgentWhileTheNextFadesIn) {
  PlaySoundParams music;
  music.loop = true;
  music.priority = 64;
  music.fade_in_seconds = 1.0f;
  const int a = PlayNow("two_seconds.clip", "Music", music);
  Run(1.0f);
  sound_->StopSound(a, 1.0f);
  const int b = PlayNow("one_second.wav", "Music", music);
  // That frame moved A's fade-out by 0.1 s.
  Run(0.4f);
  // A has faded for 0.1 + 0.4 = 0.5 seconds and is at half volume. B loaded in that first 0.1
  // frame, which does not count for it, so it has faded in for only 0.4.
  EXPECT_NEAR(HeardVolume(a), 0.5f, 1e-3f);
  EXPECT_NEAR(HeardVolume(b), 0.4f, 1e-3f);
  Run(0.6f);
  EXPECT_EQ(sound_->FindSound(a), nullptr);
  EXPECT_NEAR(HeardVolume(b), 1.0f, 1e-3f);
  // A third piece while B fades out takes B's agent over, not a playing one.
  sound_->StopSound(b, 1.0f);
  // Music has two agents and A has left one free, so C and D together need both. B must give up
  // its agent before its fade-out ends, and neither new piece may displace the other.
  const int c = PlayNow("two_seconds.clip", "Music", music);
  const int d = PlayNow("two_seconds.clip", "Music", music);
  EXPECT_EQ(sound_->FindSound(b), nullptr);
  EXPECT_NE(sound_->FindSound(c), nullptr);
  EXPECT_NE(sound_->FindSound(d), nullptr);
}

TEST_F(SoundManager, BusyAgentsGoToTheHigherPriority) {
  struct Case {
    const char* group;
    int first;
    int second;
    bool second_plays;
  };
  // A higher number wins the single agent, and a lower one is refused. At equal priority the newer
  // sound wins, except in Fair, where the playing one stays.
  const std::vector<Case> cases = {
      {"Sound", 5, 6, true},
      {"Sound", 5, 5, true},
      {"Fair", 5, 5, false},
      {"Sound", 5, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.group) + " " + std::to_string(c.first) + " then " + std::to_string(c.second));
    heard_ = {};
    PlaySoundParams first;
    first.priority = c.first;
    first.loop = true;
    // Copied so that both sounds loop; neither ends by itself, and a lost agent can only come from
    // the contest.
    PlaySoundParams second = first;
    second.priority = c.second;
    const int one = PlayNow("two_seconds.clip", c.group, first);
    const int two = PlayNow("two_seconds.clip", c.group, second);
    // A further frame gives the outcome events time to arrive before the lists are checked.
    framework_.World().Step(0.1f);
    EXPECT_EQ(sound_->FindSound(one) == nullptr, c.second_plays);
    EXPECT_EQ(sound_->FindSound(two) != nullptr, c.second_plays);
    if (c.second_plays) {
      // Both count as played: the first had started before it was replaced, and losing its agent
      // later is not reported as a failure.
      ASSERT_EQ(heard_.played.size(), 2u);
      EXPECT_TRUE(heard_.failed.empty());
    } else {
      ASSERT_EQ(heard_.failed.size(), 1u);
      EXPECT_EQ(heard_.failed[0].SerialId, two);
      EXPECT_EQ(heard_.failed[0].ErrorCode, PlaySoundErrorCode::IgnoredDueToLowPriority);
    }
    // Clears the agents, so the next case starts without a competitor.
    sound_->StopAllSounds();
  }
}

TEST_F(SoundManager, EveryOutcomeIsAnEventWithTheUserData) {
  struct Case {
    const char* asset;
    const char* group;
    std::optional<PlaySoundErrorCode> error;  // none: plays
  };
  // Voice was never added as a group, while Silent exists with no agents, and the two give
  // different codes. A missing asset and an asset that is not a clip share one code.
  const std::vector<Case> cases = {
      {"two_seconds.clip", "Sound", std::nullopt},
      {"two_seconds.clip", "Voice", PlaySoundErrorCode::SoundGroupNotExist},
      {"two_seconds.clip", "Silent", PlaySoundErrorCode::SoundGroupHasNoAgent},
      {"missing.clip", "Sound", PlaySoundErrorCode::LoadAssetFailure},
      {"picture.png", "Sound", PlaySoundErrorCode::LoadAssetFailure},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.asset) + " in " + c.group);
    heard_ = {};
    const int serial = sound_->PlaySound(c.asset, c.group, {}, nullptr, std::string("mine"));
    // A valid id comes back even for a request that cannot succeed; the error is reported only
    // through the event, which carries the same id.
    EXPECT_GT(serial, 0);
    Run(0.2f);
    if (!c.error) {
      ASSERT_EQ(heard_.played.size(), 1u);
      EXPECT_EQ(heard_.played[0].SerialId, serial);
      EXPECT_EQ(heard_.played[0].SoundGroupName, c.group);
      EXPECT_EQ(std::any_cast<std::string>(heard_.played[0].UserData), "mine");
      EXPECT_TRUE(heard_.failed.empty());
      sound_->StopSound(serial);
      continue;
    }
    ASSERT_EQ(heard_.failed.size(), 1u);
    const Failed& failure = heard_.failed[0];
    EXPECT_EQ(failure.SerialId, serial);
    EXPECT_EQ(failure.SoundAssetName, c.asset);
    EXPECT_EQ(failure.ErrorCode, *c.error);
    EXPECT_FALSE(failure.ErrorMessage.empty());
    EXPECT_EQ(std::any_cast<std::string>(failure.UserData), "mine");
    EXPECT_TRUE(heard_.played.empty());
  }
}

TEST_F(SoundManager, ASoundStoppedWhileLoadingNeverPlays) {
  // Both requests name the same asset and group, so stopping the first must act on its id and
  // leave the other load alone.
  const int first = sound_->PlaySound("two_seconds.clip", "Sound");
  const int second = sound_->PlaySound("two_seconds.clip", "Sound");
  EXPECT_NE(first, second);
  EXPECT_TRUE(sound_->IsLoadingSound(first));
  EXPECT_TRUE(sound_->StopSound(first));
  Run(0.2f);
  EXPECT_EQ(sound_->FindSound(first), nullptr);
  EXPECT_NE(sound_->FindSound(second), nullptr);
  // The cancelled request produces no event at all, neither success nor failure.
  ASSERT_EQ(heard_.played.size(), 1u);
  EXPECT_EQ(heard_.played[0].SerialId, second);
  EXPECT_TRUE(heard_.failed.empty());
}

TEST_F(SoundManager, ABoundSoundFollowsItsObjectAndStopsWhenItGoes) {
  enum class Ending { Deactivated, ObjectDestroyed, ComponentDestroyed };
  // Three ways for the bound object to go; each must start the same fade-out and not cut the sound
  // off.
  for (const Ending ending : {Ending::Deactivated, Ending::ObjectDestroyed, Ending::ComponentDestroyed}) {
    SCOPED_TRACE(static_cast<int>(ending));
    engine::GameObject& object = framework_.World().CreateGameObject("Speaker");
    engine::GameObject& child = framework_.World().CreateGameObject("Mouth", &object.GetTransform());
    // The offset from the parent shows that the sound follows the world position: with the parent
    // at (10, 2, 0), the child is at (11, 2, 0).
    child.GetTransform().SetLocalPosition({1, 0, 0});
    auto& component = child.AddComponent<engine::Component>();
    PlaySoundParams params;
    params.loop = true;
    params.fade_out_seconds = 0.5f;
    // Bound to a component on the child, so deactivating or destroying the parent tests that the
    // change reaches down the hierarchy.
    const int serial = PlayNow("two_seconds.clip", "Sound", params, engine::MakeHandle(&component));
    ASSERT_NE(sound_->FindSound(serial), nullptr);
    EXPECT_TRUE(sound_->FindSound(serial)->IsBound());
    object.GetTransform().SetPosition({10, 2, 0});
    framework_.World().Step(0.1f);
    EXPECT_EQ(sound_->FindSound(serial)->Position(), engine::Vector3(11, 2, 0));
    switch (ending) {
      case Ending::Deactivated:
        object.SetActive(false);
        break;
      case Ending::ObjectDestroyed:
        framework_.World().DestroyImmediate(object);
        break;
      case Ending::ComponentDestroyed:
        framework_.World().DestroyImmediate(component);
        break;
    }
    // This frame notices the loss and begins the 0.5-second fade taken from the play parameters.
    // The sound must therefore still exist here and be gone after the next Run.
    framework_.World().Step(0.1f);
    ASSERT_NE(sound_->FindSound(serial), nullptr) << "it fades out";
    EXPECT_TRUE(sound_->FindSound(serial)->IsStopping());
    Run(0.5f);
    EXPECT_EQ(sound_->FindSound(serial), nullptr);
    // In the destroyed case the reference no longer names a live object and must not be used
    // again.
    if (ending != Ending::ObjectDestroyed) {
      framework_.World().Destroy(object);
    }
  }
}

// What an output heard in each update.
class RecordingOutput final : public SoundOutput {
 public:
  // Copies the records, because the span only views the caller's data. Empty updates are stored
  // too, since they are how silence shows up.
  void Hear(std::span<const HeardSound> sounds) override { frames.emplace_back(sounds.begin(), sounds.end()); }
  // The last frame's sound with that id, or null.
  const HeardSound* Last(int serial) const {
    if (frames.empty()) {
      return nullptr;
    }
    // Only the newest frame is searched, so a sound that was heard before and has since stopped
    // gives null.
    for (const HeardSound& sound : frames.back()) {
      if (sound.serial_id == serial) {
        return &sound;
      }
    }
    return nullptr;
  }
  std::vector<std::vector<HeardSound>> frames;
};

TEST_F(SoundManager, AnOutputHearsTheTimedModelEveryFrame) {
  auto output = std::make_shared<RecordingOutput>();
  sound_->SetOutput(output);
  PlaySoundParams params;
  params.loop = true;
  params.volume_in_sound_group = 0.5f;
  params.fade_in_seconds = 1.0f;
  const int serial = PlayNow("one_second.wav", "Sound", params);
  const HeardSound* started = output->Last(serial);
  ASSERT_NE(started, nullptr) << "heard in the frame its clip loaded";
  EXPECT_EQ(started->asset_name, "one_second.wav");
  EXPECT_EQ(started->clip->Length(), 1.0f);
  EXPECT_TRUE(started->loop);
  EXPECT_EQ(started->time, 0.0f);
  EXPECT_EQ(started->volume, 0.0f) << "the fade-in starts silent";
  // After 1.5 seconds a 1-second loop stands at 0.5. The fade-in has finished by then, which
  // leaves the sound's own volume of 0.5.
  Run(1.5f);
  ASSERT_NE(output->Last(serial), nullptr);
  EXPECT_NEAR(output->Last(serial)->time, 0.5f, 1e-3f) << "looped once";
  EXPECT_NEAR(output->Last(serial)->volume, 0.5f, 1e-3f);
  sound_->GetSoundGroup("Sound")->SetMute(true);
  Run(0.1f);
  ASSERT_NE(output->Last(serial), nullptr) << "muted sounds go on, silent";
  EXPECT_EQ(output->Last(serial)->volume, 0.0f);
  sound_->StopSound(serial);
  Run(0.1f);
  EXPECT_EQ(output->Last(serial), nullptr);

  // An output replaced hears silence once and nothing after.
  const int other = PlayNow("two_seconds.clip", "Music");
  ASSERT_NE(output->Last(other), nullptr);
  const auto next = std::make_shared<RecordingOutput>();
  sound_->SetOutput(next);
  // No frame has run since the switch, so the empty update must come from SetOutput itself.
  EXPECT_TRUE(output->frames.back().empty());
  // The count is taken after that final update, so any further call to the old output would change
  // it.
  const std::size_t frames_before = output->frames.size();
  Run(0.2f);
  EXPECT_EQ(output->frames.size(), frames_before);
  ASSERT_NE(next->Last(other), nullptr);
  // The new output joins a sound that is already playing: it was at time 0 when the outputs were
  // swapped, and two frames bring it to 0.2.
  EXPECT_NEAR(next->Last(other)->time, 0.2f, 1e-3f);
  EXPECT_EQ(next->Last(other)->volume, 1.0f);

  // A manager that goes stops what its output plays.
  framework_.World().DestroyImmediate(*sound_);
  // The component behind sound_ is gone from here on, so only recorded frames are examined. The
  // last one must be empty although the music was still playing. The assertion guards the call to
  // back(), which is undefined on an empty vector.
  ASSERT_FALSE(next->frames.empty());
  EXPECT_TRUE(next->frames.back().empty());
}

TEST(SoundSerialIds, ARestartedFrameworkNeverReusesAnId) {
  std::vector<int> ids;
  for (int run = 0; run < 2; ++run) {
    // Lives for one pass of the loop, so the second pass works with a new framework and a new
    // sound component.
    test_support::FrameworkRoot framework;
    auto* sound = GameEntry::GetComponent<SoundComponent>();
    sound->AddSoundGroup("Music", 2);
    // No frame is ever stepped, so the named clips need not exist; only the returned ids matter.
    ids.push_back(sound->PlaySound("a.clip", "Music"));
    ids.push_back(sound->PlaySound("b.clip", "Music"));
  }
  // The first two entries come from the first run and the third from the second run. Numbering
  // that restarted with the component would make the third equal to the first.
  EXPECT_EQ(ids[1], ids[0] + 1);
  EXPECT_GT(ids[2], ids[1]) << "a kept music id must not stop a sound of the new framework";
}

TEST(SoundSettings, TheSectionNamesTheGroups) {
  // An empty project has no sound section, which yields the built-in groups in a fixed order.
  const auto defaults = ReadSoundSettings(ProjectFile::FromText("{}", "."));
  ASSERT_EQ(defaults.size(), 3u);
  EXPECT_EQ(defaults[0].name, "Music");
  EXPECT_EQ(defaults[0].agent_count, 2);
  EXPECT_EQ(defaults[1].name, "Sound");
  EXPECT_EQ(defaults[2].name, "UISound");

  // Each value here is set explicitly, so a field that was not read would stand out.
  const auto read = ReadSoundSettings(ProjectFile::FromText(
      R"({"sound": {"groups": [{"name": "Voice", "agentCount": 3, "avoidBeingReplacedBySamePriority": true,
                                "mute": true, "volume": 0.25}]}})",
      "."));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].name, "Voice");
  EXPECT_EQ(read[0].agent_count, 3);
  EXPECT_TRUE(read[0].avoid_being_replaced_by_same_priority);
  EXPECT_TRUE(read[0].mute);
  EXPECT_EQ(read[0].volume, 0.25f);

  // Each wrong text is paired with the part of the message that must locate the fault by its path.
  // Indexes count from 0, so a repeated name is reported at the second entry, groups[1].
  const std::vector<std::pair<const char*, const char*>> wrong = {
      {R"({"sound": {"groups": {}}})", "sound.groups must be an array"},
      {R"({"sound": {"groups": [{"agentCount": 1}]}})", "sound.groups[0].name"},
      {R"({"sound": {"groups": [{"name": "A", "agentCount": -1}]}})", "sound.groups[0].agentCount"},
      {R"({"sound": {"groups": [{"name": "A", "volume": 2}]}})", "sound.groups[0].volume"},
      {R"({"sound": {"groups": [{"name": "A"}, {"name": "A"}]}})", "sound.groups[1].name repeats"},
  };
  for (const auto& [text, message] : wrong) {
    try {
      ReadSoundSettings(ProjectFile::FromText(text, "."));
      // Reached only when the text was accepted without an exception, which is itself a failure.
      ADD_FAILURE() << text;
    } catch (const std::runtime_error& error) {
      // Compares a fragment only, so the wording around the path may change without breaking the
      // test.
      EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace framework_test
