#include "platform/framework/sound_component.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/engine/game_object.hpp"
#include "platform/engine/transform.hpp"
#include "platform/engine/world.hpp"
#include "platform/framework/event_component.hpp"
#include "platform/framework/game_entry.hpp"
#include "platform/framework/reference_pool.hpp"
#include "platform/framework/resource_component.hpp"

namespace framework {

namespace {

constexpr float kTimeEpsilon = 1e-5f;

// Main thread only, as the manager is.
int NextSerialId() {
  static int next = 0;
  next = next == std::numeric_limits<int>::max() ? 1 : next + 1;
  return next;
}

}  // namespace

void PlaySoundSuccessEventArgs::Clear() {
  SerialId = 0;
  SoundAssetName.clear();
  SoundGroupName.clear();
  Duration = 0.0f;
  UserData.reset();
}

void PlaySoundFailureEventArgs::Clear() {
  SerialId = 0;
  SoundAssetName.clear();
  SoundGroupName.clear();
  Params = {};
  ErrorCode = PlaySoundErrorCode::SoundGroupNotExist;
  ErrorMessage.clear();
  UserData.reset();
}

void SoundAgent::Start(int serial_id, std::string asset_name, std::shared_ptr<engine::AudioClip> clip,
                       const PlaySoundParams& params, engine::Handle<engine::Component> binding) {
  serial_id_ = serial_id;
  asset_name_ = std::move(asset_name);
  clip_ = std::move(clip);
  params_ = params;
  const float length = Length();
  time_ = std::clamp(std::isfinite(params.time) ? params.time : 0.0f, 0.0f, length);
  const bool fades_in = std::isfinite(params.fade_in_seconds) && params.fade_in_seconds > 0.0f;
  fade_ = fades_in ? 0.0f : 1.0f;
  fade_seconds_ = fades_in ? params.fade_in_seconds : 0.0f;
  fade_elapsed_ = 0.0f;
  fade_from_ = fade_;
  stopping_ = false;
  bound_ = binding != nullptr;
  binding_ = std::move(binding);
  position_ = {};
  fresh_ = true;
  FollowBinding();
}

void SoundAgent::Stop(float fade_out_seconds) {
  if (!std::isfinite(fade_out_seconds) || fade_out_seconds <= 0.0f || fade_ <= 0.0f) {
    Free();
    return;
  }
  stopping_ = true;
  fade_seconds_ = fade_out_seconds;
  fade_elapsed_ = 0.0f;
  fade_from_ = fade_;
}

void SoundAgent::Free() {
  *this = SoundAgent();
}

void SoundAgent::FollowBinding() {
  if (!bound_ || !IsPlaying()) {
    return;
  }
  const auto component = binding_.Lock();
  engine::GameObject* object = component ? component->FindGameObject() : nullptr;
  if (object == nullptr || object->IsDestroyed() || !object->ActiveInHierarchy()) {
    bound_ = false;
    binding_.Reset();
    if (!stopping_) {
      Stop(params_.fade_out_seconds);
    }
    return;
  }
  position_ = component->GetTransform().Position();
}

void SoundAgent::Advance(float delta) {
  if (!IsPlaying()) {
    return;
  }
  if (fresh_) {
    fresh_ = false;
    return;
  }
  if (fade_seconds_ > 0.0f) {
    fade_elapsed_ += delta;
    // Frame deltas summed in floats fall short of a fade's end by rounding.
    const float progress =
        fade_elapsed_ >= fade_seconds_ - kTimeEpsilon ? 1.0f : fade_elapsed_ / fade_seconds_;
    fade_ = stopping_ ? fade_from_ * (1.0f - progress) : fade_from_ + (1.0f - fade_from_) * progress;
    if (progress >= 1.0f) {
      fade_seconds_ = 0.0f;
      if (stopping_) {
        Free();
        return;
      }
    }
  }
  const float length = Length();
  time_ += delta;
  if (time_ < length - kTimeEpsilon) {
    return;
  }
  if (params_.loop && length > 0.0f) {
    time_ = std::fmod(time_, length);
  } else {
    Free();
  }
}

SoundGroup::SoundGroup(std::string name, int agent_count, bool avoid_being_replaced_by_same_priority)
    : name_(std::move(name)),
      avoid_same_priority_(avoid_being_replaced_by_same_priority),
      agents_(static_cast<std::size_t>(std::max(agent_count, 0))) {}

void SoundGroup::SetVolume(float volume) {
  // std::clamp would pass a NaN through unchanged, so it has to be refused first.
  if (!std::isfinite(volume)) {
    throw std::runtime_error("volume of sound group '" + name_ + "' must be a finite number");
  }
  volume_ = std::clamp(volume, 0.0f, 1.0f);
}

float SoundGroup::HeardVolume(const SoundAgent& agent) const noexcept {
  if (!agent.IsPlaying() || mute_ || agent.Params().mute_in_sound_group) {
    return 0.0f;
  }
  const float in_group = agent.Params().volume_in_sound_group;
  return volume_ * (std::isfinite(in_group) ? std::clamp(in_group, 0.0f, 1.0f) : 0.0f) * agent.FadeFactor();
}

SoundAgent* SoundGroup::ChooseAgent(int priority) {
  for (SoundAgent& agent : agents_) {
    if (!agent.IsPlaying()) {
      return &agent;
    }
  }
  SoundAgent* fading = nullptr;
  for (SoundAgent& agent : agents_) {
    if (agent.IsStopping() && (fading == nullptr || agent.FadeFactor() < fading->FadeFactor())) {
      fading = &agent;
    }
  }
  if (fading != nullptr) {
    return fading;
  }
  SoundAgent* lowest = nullptr;
  for (SoundAgent& agent : agents_) {
    const int p = agent.Params().priority;
    if (lowest == nullptr || p < lowest->Params().priority ||
        (p == lowest->Params().priority && agent.started_order_ < lowest->started_order_)) {
      lowest = &agent;
    }
  }
  if (lowest == nullptr) {
    return nullptr;
  }
  const int lowest_priority = lowest->Params().priority;
  if (lowest_priority < priority || (lowest_priority == priority && !avoid_same_priority_)) {
    return lowest;
  }
  return nullptr;
}

SoundComponent::SoundComponent() : self_(std::make_shared<SoundComponent*>(this)) {}

SoundComponent::~SoundComponent() = default;

bool SoundComponent::AddSoundGroup(std::string name, int agent_count,
                                   bool avoid_being_replaced_by_same_priority) {
  if (name.empty() || agent_count < 0 || HasSoundGroup(name)) {
    return false;
  }
  groups_.push_back(
      std::make_shared<SoundGroup>(std::move(name), agent_count, avoid_being_replaced_by_same_priority));
  return true;
}

void SoundComponent::ApplySettings(const std::vector<SoundGroupSettings>& groups) {
  for (const SoundGroupSettings& settings : groups) {
    if (!AddSoundGroup(settings.name, settings.agent_count, settings.avoid_being_replaced_by_same_priority)) {
      throw std::runtime_error("sound group '" + settings.name +
                               "' cannot be added (empty, repeated or a negative "
                               "agent count)");
    }
    SoundGroup& group = *groups_.back();
    group.SetMute(settings.mute);
    group.SetVolume(settings.volume);
  }
}

SoundGroup* SoundComponent::GetSoundGroup(std::string_view name) const {
  for (const auto& group : groups_) {
    if (group->Name() == name) {
      return group.get();
    }
  }
  return nullptr;
}

std::vector<SoundGroup*> SoundComponent::GetAllSoundGroups() const {
  std::vector<SoundGroup*> groups;
  for (const auto& group : groups_) {
    groups.push_back(group.get());
  }
  return groups;
}

int SoundComponent::PlaySound(std::string asset_name, std::string_view group_name,
                              const PlaySoundParams& params, engine::Handle<engine::Component> binding,
                              std::any user_data) {
  if (IsShutDown()) {
    return 0;
  }
  const int serial_id = NextSerialId();
  SoundGroup* group = GetSoundGroup(group_name);
  if (group == nullptr) {
    Fail(serial_id, asset_name, std::string(group_name), params, PlaySoundErrorCode::SoundGroupNotExist,
         "Sound group '" + std::string(group_name) + "' does not exist.", std::move(user_data));
    return serial_id;
  }
  if (group->Agents().empty()) {
    Fail(serial_id, asset_name, std::string(group_name), params, PlaySoundErrorCode::SoundGroupHasNoAgent,
         "Sound group '" + std::string(group_name) + "' has no agent.", std::move(user_data));
    return serial_id;
  }
  auto* resources = GameEntry::GetComponent<ResourceComponent>();
  if (resources == nullptr) {
    Fail(serial_id, asset_name, std::string(group_name), params, PlaySoundErrorCode::LoadAssetFailure,
         "there is no resource manager to load '" + asset_name + "'", std::move(user_data));
    return serial_id;
  }
  loading_.emplace(serial_id, Loading{asset_name, std::string(group_name), params, std::move(binding),
                                      std::move(user_data)});
  LoadAssetCallbacks callbacks;
  const std::weak_ptr<SoundComponent*> self = self_;
  callbacks.success = [self, serial_id](const std::string&, const std::shared_ptr<engine::Object>& asset,
                                        float duration, const std::any&) {
    if (const auto alive = self.lock()) {
      (*alive)->OnClipLoaded(serial_id, asset, duration);
    }
  };
  callbacks.failure = [self, serial_id](const std::string&, LoadResourceStatus, const std::string& message,
                                        const std::any&) {
    if (const auto alive = self.lock()) {
      (*alive)->OnClipFailed(serial_id, message);
    }
  };
  resources->LoadAsset(std::move(asset_name), AssetType::SoundClip, params.priority, std::move(callbacks));
  return serial_id;
}

void SoundComponent::OnClipLoaded(int serial_id, const std::shared_ptr<engine::Object>& asset,
                                  float duration) {
  const auto found = loading_.find(serial_id);
  if (found == loading_.end()) {
    return;  // stopped while loading
  }
  Loading loading = std::move(found->second);
  loading_.erase(found);
  auto clip = std::dynamic_pointer_cast<engine::AudioClip>(asset);
  SoundGroup* group = GetSoundGroup(loading.group_name);
  if (clip == nullptr || group == nullptr) {
    Fail(serial_id, loading.asset_name, loading.group_name, loading.params,
         PlaySoundErrorCode::LoadAssetFailure, "'" + loading.asset_name + "' is not a sound clip",
         std::move(loading.user_data));
    return;
  }
  SoundAgent* agent = group->ChooseAgent(loading.params.priority);
  if (agent == nullptr) {
    Fail(serial_id, loading.asset_name, loading.group_name, loading.params,
         PlaySoundErrorCode::IgnoredDueToLowPriority,
         "every agent of sound group '" + loading.group_name + "' plays a sound of higher priority",
         std::move(loading.user_data));
    return;
  }
  agent->Start(serial_id, loading.asset_name, std::move(clip), loading.params, std::move(loading.binding));
  agent->started_order_ = next_order_++;
  auto record = ReferencePool::Acquire<PlaySoundSuccessEventArgs>();
  record->SerialId = serial_id;
  record->SoundAssetName = std::move(loading.asset_name);
  record->SoundGroupName = std::move(loading.group_name);
  record->Duration = duration;
  record->UserData = std::move(loading.user_data);
  Post(std::move(record));
}

void SoundComponent::OnClipFailed(int serial_id, const std::string& message) {
  const auto found = loading_.find(serial_id);
  if (found == loading_.end()) {
    return;
  }
  Loading loading = std::move(found->second);
  loading_.erase(found);
  Fail(serial_id, loading.asset_name, loading.group_name, loading.params,
       PlaySoundErrorCode::LoadAssetFailure, message, std::move(loading.user_data));
}

void SoundComponent::Fail(int serial_id, const std::string& asset_name, const std::string& group_name,
                          const PlaySoundParams& params, PlaySoundErrorCode code, const std::string& message,
                          std::any user_data) {
  auto record = ReferencePool::Acquire<PlaySoundFailureEventArgs>();
  record->SerialId = serial_id;
  record->SoundAssetName = asset_name;
  record->SoundGroupName = group_name;
  record->Params = params;
  record->ErrorCode = code;
  record->ErrorMessage = message;
  record->UserData = std::move(user_data);
  Post(std::move(record));
}

void SoundComponent::Post(std::shared_ptr<GameEventArgs> e) {
  if (auto* events = GameEntry::GetComponent<EventComponent>()) {
    events->Fire(std::any(), std::move(e));
  } else {
    ReferencePool::Release(std::move(e));
  }
}

bool SoundComponent::StopSound(int serial_id, float fade_out_seconds) {
  if (loading_.erase(serial_id) > 0) {
    return true;
  }
  for (const auto& group : groups_) {
    for (SoundAgent& agent : group->agents_) {
      if (agent.IsPlaying() && agent.SerialId() == serial_id) {
        agent.Stop(fade_out_seconds);
        return true;
      }
    }
  }
  return false;
}

void SoundComponent::StopAllSounds(float fade_out_seconds) {
  loading_.clear();
  for (const auto& group : groups_) {
    for (SoundAgent& agent : group->agents_) {
      if (agent.IsPlaying()) {
        agent.Stop(fade_out_seconds);
      }
    }
  }
}

const SoundAgent* SoundComponent::FindSound(int serial_id) const {
  const SoundGroup* group = FindSoundGroupOf(serial_id);
  if (group == nullptr) {
    return nullptr;
  }
  for (const SoundAgent& agent : group->Agents()) {
    if (agent.SerialId() == serial_id) {
      return &agent;
    }
  }
  return nullptr;
}

const SoundGroup* SoundComponent::FindSoundGroupOf(int serial_id) const {
  if (serial_id == 0) {
    return nullptr;
  }
  for (const auto& group : groups_) {
    for (const SoundAgent& agent : group->Agents()) {
      if (agent.SerialId() == serial_id) {
        return group.get();
      }
    }
  }
  return nullptr;
}

void SoundComponent::Update() {
  const float delta = GetWorld().GetTime().unscaled_delta_time;
  for (const auto& group : groups_) {
    for (SoundAgent& agent : group->agents_) {
      agent.Advance(delta);
      agent.FollowBinding();
    }
  }
  TellOutput();
}

void SoundComponent::SetOutput(std::shared_ptr<SoundOutput> output) {
  if (output_ && output_ != output) {
    output_->Hear({});
  }
  output_ = std::move(output);
}

void SoundComponent::TellOutput() {
  if (!output_) {
    return;
  }
  heard_.clear();
  for (const auto& group : groups_) {
    for (const SoundAgent& agent : group->Agents()) {
      if (agent.IsPlaying()) {
        heard_.push_back(HeardSound{agent.SerialId(), agent.SoundAssetName(), agent.clip_, agent.Time(),
                                    agent.Params().loop, group->HeardVolume(agent)});
      }
    }
  }
  output_->Hear(heard_);
}

void SoundComponent::OnShutdown() {
  SetOutput(nullptr);
  heard_.clear();
  self_.reset();
  loading_.clear();
  groups_.clear();
}

}  // namespace framework
