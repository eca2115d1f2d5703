#include "tools/lua_exports.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/callback.hpp"
#include "platform/scripting/class_builder.hpp"
#include "platform/scripting/lua_value.hpp"
#include "platform/scripting/native_object.hpp"
#include "platform/scripting/out.hpp"
#include "tools/lit_json_helper.hpp"
#include "tools/tools.hpp"

namespace Brem {

namespace {

// The environment may be gone by the time a lookup completes; its callback is
// then dropped.
bool EnvironmentAlive(const scripting::LuaValue& function) {
  const auto* reference = function.Reference();
  return reference != nullptr && reference->anchor && reference->anchor->state != nullptr;
}

void GetIpAddressForScript(const std::string& host, const std::optional<scripting::LuaValue>& callback) {
  if (!callback || callback->IsNil()) {
    Tools::GetIpAddress(host);
    return;
  }
  if (!callback->IsFunction()) {
    throw std::invalid_argument("GetIpAddress: the callback must be a function or nil");
  }
  Tools::GetIpAddress(host, [function = *callback](std::optional<boost::asio::ip::address> address) {
    if (!EnvironmentAlive(function)) {
      return;
    }
    if (address) {
      function.Call(address->to_string());
    } else {
      function.Call(scripting::LuaValue());
    }
  });
}

// Addresses travel to scripts as their text.
std::vector<std::string> AddressTexts(const IPHostEntry& entry) {
  std::vector<std::string> texts;
  texts.reserve(entry.AddressList.size());
  for (const auto& address : entry.AddressList) {
    texts.push_back(address.to_string());
  }
  return texts;
}

void SetAddresses(IPHostEntry& entry, const std::vector<std::string>& texts) {
  std::vector<boost::asio::ip::address> addresses;
  addresses.reserve(texts.size());
  for (const auto& text : texts) {
    boost::system::error_code error;
    addresses.push_back(boost::asio::ip::make_address(text, error));
    if (error) {
      throw std::invalid_argument("\"" + text + "\" is not an IP address");
    }
  }
  entry.AddressList = std::move(addresses);
}

void RegisterHostEntry() {
  scripting::Class<IPHostEntry>("Brem.IPHostEntry")
      .Constructor<>()
      .Field("HostName", &IPHostEntry::HostName)
      .Field("Aliases", &IPHostEntry::Aliases)
      .Property("AddressList", &AddressTexts, &SetAddresses);
}

// The generic read: the type stands for the type argument, so it comes after
// the text, unlike the typed form that always refuses.
scripting::LuaValue ToObjectOfType(const std::string& json, const scripting::LuaValue& type) {
  if (type.As<const scripting::TypeInfo*>() == nullptr) {
    throw std::invalid_argument("ToObject: the type must be a class table");
  }
  scripting::LuaResults made = type.Call();
  if (made.None()) {
    throw std::invalid_argument("ToObject: the type's constructor returned nothing");
  }
  const auto record = made.As<scripting::NativeObject>();
  LitJsonHelper::Fill(*record.type, record.object, json);
  return made[0];
}

void RegisterJsonHelper() {
  scripting::StaticClass("Brem.LitJsonHelper")
      .Static("ToJson",
              [](const scripting::NativeObject& obj) { return LitJsonHelper::ToJson(*obj.type, obj.object); })
      .Static("ToObject", &ToObjectOfType)
      .Static("ToObject", [](const scripting::TypeInfo* objectType, const std::string& json) {
        LitJsonHelper::ToObject(objectType, json);
      });
}

// Numbers, geometry, chance and 2D physics queries; particle effects,
// colliders and skeletal-animation events.

// A Lua integer of 0 … 255 rolls the byte form, any other number the float form.
bool ProbabilityForScript(const scripting::LuaValue& chancePercent) {
  if (const auto integer = chancePercent.Integer(); integer && *integer >= 0 && *integer <= 255) {
    return Tools::Probability(static_cast<std::uint8_t>(*integer));
  }
  const auto number = chancePercent.Number();
  if (!number) {
    throw std::invalid_argument("Probability: the chance must be a number");
  }
  return Tools::Probability(static_cast<float>(*number));
}

bool LinecastForScript(float x, float y, float dx, float dy, int layerMask,
                       const std::optional<engine::Callback<void(engine::RaycastHit2D)>>& hitcallback) {
  std::function<void(const engine::RaycastHit2D&)> notify;
  if (hitcallback && *hitcallback) {
    notify = [&callback = *hitcallback](const engine::RaycastHit2D& hit) { callback(hit); };
  }
  return Tools::Physics2DLinecast(x, y, dx, dy, layerMask, notify);
}

void RegisterMathAndPhysics(scripting::StaticClass& tools) {
  using engine::Vector2;
  tools.Static("GetNearestPower2", &Tools::GetNearestPower2)
      .Static("CheckPow2", &Tools::CheckPow2)
      .Static("GetGCD", &Tools::GetGCD)
      .Static("IntLerp", &Tools::IntLerp)
      .Static("BitNot", &Tools::BitNot)
      .Static("BitAnd", &Tools::BitAnd)
      .Static("BitOr", &Tools::BitOr)
      .Static("BitXor", &Tools::BitXor)
      .Static("BitLShift", &Tools::BitLShift)
      .Static("BitRShift", &Tools::BitRShift)
      .Static("MakeDword", &Tools::MakeDword)
      .Static("LoWord", &Tools::LoWord)
      .Static("HiWord", &Tools::HiWord)
      .Static("MakeLong", &Tools::MakeLong)
      .Static("HiInt", &Tools::HiInt)
      .Static("LowInt", &Tools::LowInt)
      .Static("GetNormalizedAngle", &Tools::GetNormalizedAngle)
      .Static("Angle", &Tools::Angle)
      .Static("AngleSignedInPlane", &Tools::AngleSignedInPlane)
      .Static("GetRelativePositionOfEllipse", &Tools::GetRelativePositionOfEllipse)
      .Static("MoveTowards", &Tools::MoveTowards, scripting::Defaults(0.001f))
      .Static("ForwardTowards", &Tools::ForwardTowards, scripting::Defaults(0.01f))
      .Static("V3_MoveTowards", &Tools::V3_MoveTowards, scripting::Defaults(0.001f))
      .Static("RotateUpAround", &Tools::RotateUpAround)
      .Static("RotateRightAround", &Tools::RotateRightAround)
      .Static("RotateAround", &Tools::RotateAround)
      .Static("LookAt", &Tools::LookAt)
      .Static("LookAtWorldUp", &Tools::LookAtWorldUp)
      .Static("GetSmartNpcPoints", &Tools::GetSmartNpcPoints)
      .Static("GetParallelPoints", &Tools::GetParallelPoints)
      .Static("LineIntersectionPoint",
              [](scripting::Out<Vector2> intersectPoint, Vector2 ps1, Vector2 pe1, Vector2 ps2, Vector2 pe2) {
                return Tools::LineIntersectionPoint(*intersectPoint, ps1, pe1, ps2, pe2);
              })
      .Static("Probability", &ProbabilityForScript)
      .Static("Physics2DLinecast", &LinecastForScript,
              scripting::Defaults(std::optional<engine::Callback<void(engine::RaycastHit2D)>>()))
      .Static("Physics2DRaycast", &Tools::Physics2DRaycast, scripting::Defaults(-1))
      .Static("Physics2DBoxCast", &Tools::Physics2DBoxCast)
      .Static("Physics2DOverlapBox", &Tools::Physics2DOverlapBox)
      .Static("Physics2DOverlapBoxAll", &Tools::Physics2DOverlapBoxAll)
      .StaticProperty("sCollider2Ds", [] { return Tools::sCollider2Ds; })
      .Static("ScaleParticleSystem", &Tools::ScaleParticleSystem)
      .Static("SetParticleSystemRenderQueue", &Tools::SetParticleSystemRenderQueue, scripting::Defaults(3900))
      .Static("SetParticleSystemRenderSortOrder", &Tools::SetParticleSystemRenderSortOrder)
      .Static("AdjustCollidersCenterZ", &Tools::AdjustCollidersCenterZ, scripting::Defaults(0.0f))
      .Static("SetAnimationStateEvent", [](engine::AnimationState& animstate, const std::string& eventName,
                                           const engine::TrackEntryDelegate& callback, bool add) {
        Tools::SetAnimationStateEvent(animstate, eventName, callback, add);
      });
}

}  // namespace

void RegisterToolsExports() {
  scripting::RegisterOnce([] {
    RegisterHostEntry();
    RegisterJsonHelper();
    scripting::StaticClass tools("Brem.Tools");
    tools
        // A script's stream is its bytes: the whole string, from its start.
        .Static("MD5_Stream",
                [](const std::string& bytes) {
                  std::istringstream stream(bytes);
                  return Tools::MD5_Stream(stream);
                })
        .Static("MD5_File", &Tools::MD5_File)
        .Static("MD5_bytes", [](const std::string& str) { return Tools::MD5_bytes(str); })
        .Static("MD5_16bit", [](const std::string& str) { return Tools::MD5_16bit(str); })
        .Static("WalkDirectory",
                [](const std::string& dirpath, const std::string& suffix,
                   const engine::Callback<bool(const std::string&)>& action) {
                  Tools::WalkDirectory(dirpath, suffix,
                                       [&action](const std::string& path) { return action(path); });
                })
        .Static("HasWriteAccessToFolder", &Tools::HasWriteAccessToFolder)
        .Static("GetInternetAbility", &Tools::GetInternetAbility)
        .Static("IsInternetReachable", &Tools::IsInternetReachable)
        .Static("IsWifi", &Tools::IsWifi)
        .Static("GetIpAddressFromIpHostEntry",
                [](const IPHostEntry& entry) -> std::optional<std::string> {
                  const auto address = Tools::GetIpAddressFromIpHostEntry(entry);
                  return address ? std::optional<std::string>(address->to_string()) : std::nullopt;
                })
        .Static("GetIpAddress", &GetIpAddressForScript,
                scripting::Defaults(std::optional<scripting::LuaValue>()))
        .Static("FindType", [](const std::string& name) { return Tools::FindType(name); })
        .Static("FindShader", &Tools::FindShader)
        .Static("CreateArrayInstance", &Tools::CreateArrayInstance)
        .Static("HandheldVibrate", &Tools::HandheldVibrate);
    RegisterMathAndPhysics(tools);
  });
}

}  // namespace Brem
