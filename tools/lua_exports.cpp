#include "tools/lua_exports.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/callback.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/rect_transform.hpp"
#include "platform/engine/transform.hpp"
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
  // Each pointer is tested before the next one is read through it; an anchor may still exist while
  // its state is already null.
  const auto* reference = function.Reference();
  return reference != nullptr && reference->anchor && reference->anchor->state != nullptr;
}

// A missing callback and an explicit nil behave alike: the lookup still starts, but nobody is told
// the result.
void GetIpAddressForScript(const std::string& host, const std::optional<scripting::LuaValue>& callback) {
  if (!callback || callback->IsNil()) {
    Tools::GetIpAddress(host);
    return;
  }
  if (!callback->IsFunction()) {
    throw std::invalid_argument("GetIpAddress: the callback must be a function or nil");
  }
  // The function value is copied into the lambda, since the parameter is only a reference and a
  // name lookup can complete after this call has returned.
  Tools::GetIpAddress(host, [function = *callback](std::optional<boost::asio::ip::address> address) {
    if (!EnvironmentAlive(function)) {
      return;
    }
    if (address) {
      function.Call(address->to_string());
    } else {
      // The script function is called without an address too, so a script waiting for the answer
      // is not left hanging.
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

// --- Time, number and text formatting, and scene helpers. Date-times cross
// as seconds since 1970.
void AddFormattingMembers(scripting::StaticClass& tools) {
  using DateTime = Tools::DateTime;
  const auto seconds = [](DateTime date) { return Tools::SecondsSince1970(date); };
  tools.Static("HumanizeTimeString", &Tools::HumanizeTimeString)
      .Static("HumanizeNumber", &Tools::HumanizeNumber)
      .Static(
          "NumberFormatTo3",
          [](std::int64_t num, const std::string& sp) { return Tools::NumberFormatTo3(num, sp); },
          scripting::Defaults(std::string(",")))
      .Static("GetUtcDay", &Tools::GetUtcDay)
      .Static("GetDeltaMinutes",
              [](double origin) { return Tools::GetDeltaMinutes(Tools::DateTimeFromSeconds(origin)); })
      .Static("GetDeltaHours",
              [](double origin) { return Tools::GetDeltaHours(Tools::DateTimeFromSeconds(origin)); })
      .Static("GetDeltaDay",
              [](double origin) { return Tools::GetDeltaDay(Tools::DateTimeFromSeconds(origin)); })
      .Static(
          "GetDateTimeByUtcMilliseconds",
          [seconds](std::int64_t utcTime, std::int32_t zone) {
            return seconds(Tools::GetDateTimeByUtcMilliseconds(utcTime, zone));
          },
          scripting::Defaults(std::int32_t{0}))
      .Static(
          "GetDateTimeByUtcSeconds",
          [seconds](double unixTimeStamp, std::int32_t zone) {
            return seconds(Tools::GetDateTimeByUtcSeconds(unixTimeStamp, zone));
          },
          scripting::Defaults(std::int32_t{0}))
      .Static("GetUtcMilliseconds", [] { return Tools::GetUtcMilliseconds(); })
      .Static("GetUtcMilliseconds",
              [](double date) { return Tools::GetUtcMilliseconds(Tools::DateTimeFromSeconds(date)); })
      .Static("GetUtcSeconds", [] { return Tools::GetUtcSeconds(); })
      .Static("GetUtcSeconds",
              [](double date) { return Tools::GetUtcSeconds(Tools::DateTimeFromSeconds(date)); })
      .Static("ToTitleCase", [](const std::string& word) { return Tools::ToTitleCase(word); })
      .Static("ToSentenceCase", [](const std::string& str) { return Tools::ToSentenceCase(str); })
      .Static("IsNumber",
              [](const std::optional<std::string>& str) {
                return Tools::IsNumber(str ? std::optional<std::string_view>(*str) : std::nullopt);
              })
      .Static("Match",
              [](const std::string& find, const std::string& pattern) { return Tools::Match(find, pattern); })
      .Static(
          "IsContains",
          [](const std::optional<std::string>& numberStr, const std::optional<std::string>& testValue,
             const std::string& sp) {
            // No piece is nil, but the separator is checked all the same.
            const bool found =
                Tools::IsContains(numberStr ? std::optional<std::string_view>(*numberStr) : std::nullopt,
                                  testValue.value_or(std::string()), sp);
            return testValue.has_value() && found;
          },
          scripting::Defaults(std::string(",")))
      .Static("FormatToAssetUrl",
              [](const std::string& filePath) { return Tools::FormatToAssetUrl(filePath); });
}

void AddSceneMembers(scripting::StaticClass& tools) {
  using engine::GameObject;
  using engine::RectTransform;
  using engine::Transform;
  const auto noWorld = scripting::Defaults(false);
  tools
      .StaticProperty(
          "_null", [] { return Tools::_null; },
          [](engine::Handle<engine::Object> value) { Tools::_null = std::move(value); })
      .Static("IsNull", &Tools::IsNull)
      .Static(
          "SetPosition",
          [](GameObject& go, float x, float y, float z, bool world) {
            Tools::SetPosition(go, x, y, z, world);
          },
          noWorld)
      .Static(
          "SetPosition",
          [](Transform& t, float x, float y, float z, bool world) { Tools::SetPosition(t, x, y, z, world); },
          noWorld)
      .Static("AddPosition", &Tools::AddPosition, noWorld)
      .Static("SetForward", [](GameObject& go, float x, float y, float z) { Tools::SetForward(go, x, y, z); })
      .Static("SetForward", [](Transform& t, float x, float y, float z) { Tools::SetForward(t, x, y, z); })
      .Static(
          "SetEuler",
          [](GameObject& go, float x, float y, float z, bool world) { Tools::SetEuler(go, x, y, z, world); },
          noWorld)
      .Static(
          "SetEuler",
          [](Transform& t, float x, float y, float z, bool world) { Tools::SetEuler(t, x, y, z, world); },
          noWorld)
      .Static("AddEuler", &Tools::AddEuler, noWorld)
      .Static(
          "SetQuaternion",
          [](GameObject& go, float x, float y, float z, float w, bool world) {
            Tools::SetQuaternion(go, x, y, z, w, world);
          },
          noWorld)
      .Static("SetQuaternion", [](Transform& t, float x, float y, float z, float w,
                                  bool world) { Tools::SetQuaternion(t, x, y, z, w, world); })
      .Static("SetScale", [](GameObject& go, float x, float y, float z) { Tools::SetScale(go, x, y, z); })
      .Static("SetScale", [](Transform& t, float x, float y, float z) { Tools::SetScale(t, x, y, z); })
      .Static("AddScale", &Tools::AddScale)
      .Static("ResetTransform", &Tools::ResetTransform, scripting::Defaults(false, false, true))
      .Static(
          "SetParent",
          [](Transform& child, Transform* parent, bool selfPos, bool selfRotation, bool selfScale) {
            Tools::SetParent(child, parent, selfPos, selfRotation, selfScale);
          },
          scripting::Defaults(false, false, true))
      .Static(
          "SetParent",
          [](GameObject& child, GameObject* parent, bool selfPos, bool selfRotation, bool selfScale) {
            Tools::SetParent(child, parent, selfPos, selfRotation, selfScale);
          },
          scripting::Defaults(false, false, true))
      .Static(
          "SetParent",
          [](Transform& child, bool worldPositionStays, bool selfPos, bool selfRotation, bool selfScale) {
            Tools::SetParent(child, worldPositionStays, selfPos, selfRotation, selfScale);
          },
          scripting::Defaults(true, false, false, true))
      .Static(
          "SetParent",
          [](GameObject& child, bool worldPositionStays, bool selfPos, bool selfRotation, bool selfScale) {
            Tools::SetParent(child, worldPositionStays, selfPos, selfRotation, selfScale);
          },
          scripting::Defaults(true, false, false, true))
      .Static("CopyTransformToTarget", &Tools::CopyTransformToTarget)
      .Static("SetRigidPosition", &Tools::SetRigidPosition)
      .Static("SetRigidEuler", &Tools::SetRigidEuler)
      .Static("SetAnchorPosition", &Tools::SetAnchorPosition)
      .Static("AddAnchorPosition", &Tools::AddAnchorPosition)
      .Static("SetAnchorPosition3D", &Tools::SetAnchorPosition3D)
      .Static("SetAnchorMin", &Tools::SetAnchorMin)
      .Static("SetAnchorMax", &Tools::SetAnchorMax)
      .Static("SetPivot", &Tools::SetPivot)
      .Static("SetSizeDelta", &Tools::SetSizeDelta)
      .Static("AddSizeDelta", &Tools::AddSizeDelta)
      .Static("GetRectTransformScreenRect", &Tools::GetRectTransformScreenRect, noWorld)
      .Static("WorldToUILocalPoint", &Tools::WorldToUILocalPoint)
      .Static("ScreenScreenTowards", &Tools::ScreenScreenTowards, scripting::Defaults(0.001f))
      .Static("IsPointerOverUIObject", &Tools::IsPointerOverUIObject)
      .Static("DFSFindObject", [](const Transform& parent,
                                  const std::string& name) { return Tools::DFSFindObject(parent, name); })
      .Static(
          "GetGameObject",
          [](const std::string& name, const GameObject& go, bool isLog) {
            return Tools::GetGameObject(name, go, isLog);
          },
          scripting::Defaults(true))
      .Static(
          "GetGameObject",
          [](const std::string& name, const Transform& findTrans, bool isLog) {
            return Tools::GetGameObject(name, findTrans, isLog);
          },
          scripting::Defaults(true))
      .Static(
          "SetActive",
          [](GameObject& go, bool value, const std::optional<std::string>& child) {
            Tools::SetActive(go, value, child ? std::optional<std::string_view>(*child) : std::nullopt);
          },
          scripting::Defaults(std::optional<std::string>()))
      .Static(
          "SetActive",
          [](Transform& trans, bool value, const std::optional<std::string>& child) {
            Tools::SetActive(trans, value, child ? std::optional<std::string_view>(*child) : std::nullopt);
          },
          scripting::Defaults(std::optional<std::string>()))
      .Static("SetActiveByTransform", &Tools::SetActiveByTransform)
      .Static("DestroyGameObjectChildren", &Tools::DestroyGameObjectChildren)
      .Static("SetLayer", &Tools::SetLayer)
      .Static("SetStaticRecursively", &Tools::SetStaticRecursively)
      .Static("GetRootPathName", &Tools::GetRootPathName);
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
    AddFormattingMembers(tools);
    AddSceneMembers(tools);
  });
}

}  // namespace Brem
