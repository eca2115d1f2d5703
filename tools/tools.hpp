#pragma once

#include <any>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <optional>
#include <ratio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <boost/asio/ip/address.hpp>

#include "platform/base/bytes.hpp"
#include "platform/base/text_conversion.hpp"
#include "platform/base/unicode_text.hpp"
#include "platform/engine/camera.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/physics2d.hpp"
#include "platform/engine/physics3d.hpp"
#include "platform/engine/random.hpp"
#include "platform/engine/rect.hpp"
#include "platform/engine/rect_transform.hpp"
#include "platform/engine/shader.hpp"
#include "platform/engine/skeleton_animation.hpp"
#include "platform/engine/transform.hpp"
#include "platform/engine/vector2.hpp"
#include "platform/engine/vector3.hpp"
#include "platform/framework/log.hpp"
#include "platform/framework/text_format.hpp"
#include "platform/scripting/type_info.hpp"

namespace Brem {

// The result of a host-name lookup: the name, its aliases and its addresses.
struct IPHostEntry {
  std::string HostName;
  std::vector<std::string> Aliases;
  std::vector<boost::asio::ip::address> AddressList;
};

// The static utility library of the scripts. All members are for the main
// thread. Templates serve native callers; everything else is exported to Lua.
class Tools {
 public:
  // --- Hashing: MD5 as upper-case hexadecimal text.

  // The MD5 of the bytes from the stream's position to its end.
  static std::string MD5_Stream(std::istream& stream);
  // The MD5 of a file; on any failure the text of the error (its type and
  // message) instead of a hash, which callers tell apart by its form.
  static std::string MD5_File(const std::string& filePath);
  // The 16-byte MD5 of the text's UTF-16 little-endian bytes.
  static base::Bytes MD5_bytes(std::string_view str);
  // base::Bytes 4 to 11 of MD5_bytes as 16 hexadecimal digits.
  static std::string MD5_16bit(std::string_view str);

  // --- Records and byte arrays.

  // The record's bytes in its declared layout (declare records packed).
  template <class T>
  static base::Bytes StructToBytes(const T& structObject);
  // A record read from BYTES at OFFSET; raises std::out_of_range when the
  // record does not lie inside the array.
  template <class T>
  static T BytesToStruct(base::ByteSpan bytes, std::int64_t offset = 0);
  // ARRAYSIZE integers read little-endian from the text's UTF-16LE bytes,
  // zero-padded; raises std::invalid_argument when the text does not fit.
  template <class T>
  static std::vector<T> StrBytesToArray(std::string_view str, int arraySize);
  // True for the same array, false when either is none or the lengths differ,
  // else whether every pair of elements is equal.
  template <class T>
  static bool ArraysEqual(const std::vector<T>* a1, const std::vector<T>* a2);

  // --- Delimited text. A piece that does not convert raises.

  // Splits at every character of ARGS ("|" when empty), trims the pieces,
  // skips empty ones and converts the rest.
  template <class T>
  static std::vector<T> Split(std::string_view str, std::string_view args = {});
  // "k:v|k:v" to a dictionary. Pieces are trimmed before the second split, not
  // after it; a piece without exactly one DELIMETER2 maps its key to the
  // default value; a later duplicate key wins.
  template <class K, class V, class Map = std::map<K, V>>
  static Map SplitToDict(std::string_view str, char delimeter1 = '|', char delimeter2 = ':');
  // Key, DELIMETER2, value, DELIMETER1 for every entry in the dictionary's
  // order, so the text ends with DELIMETER1.
  template <class Map>
  static std::string DictToSplitStr(const Map& dict, char delimeter1 = '|', char delimeter2 = ':');
  // The value of E named by E (see base::ParseEnum).
  template <class E>
  static E ToEnum(std::string_view e) {
    return base::ParseEnum<E>(e);
  }

  // --- Files and folders.

  // Calls ACTION with the path ("\\" replaced by "/") of every regular file
  // below DIRPATH whose name matches the wildcard SUFFIX ("*" any run, "?" one
  // character), until a call returns true. Directory symlinks are not
  // followed. Raises std::runtime_error naming a folder that cannot be read.
  static void WalkDirectory(const std::string& dirpath, std::string_view suffix,
                            const std::function<bool(const std::string&)>& action);
  // Creates, writes, closes and deletes a probe file with a random 8.3 name;
  // false on any failure, and the probe never stays behind.
  static bool HasWriteAccessToFolder(const std::string& folderPath);

  // --- Network.

  // Reachability: 0 none, 1 carrier data network, 2 local area network.
  static int GetInternetAbility();
  static bool IsInternetReachable();
  static bool IsWifi();

  using IpAddressCallback = std::function<void(std::optional<boost::asio::ip::address>)>;

  // The first IPv4 address of the entry, or none.
  static std::optional<boost::asio::ip::address> GetIpAddressFromIpHostEntry(const IPHostEntry& ipHostEntry);
  // A literal IPv4 or IPv6 address calls back at once on the calling thread.
  // A name is looked up on the shared I/O worker; the callback then runs on
  // the main thread (through the main-thread queue) with the first address of
  // the result, or none when the lookup fails (logged as a warning).
  static void GetIpAddress(const std::string& host, IpAddressCallback callback = nullptr);

  // --- Lookups and device.

  // A type of the script binding by its full name ("Brem.Crypt"); a
  // module-qualified name ("Brem.Crypt, Brem") is resolved by its type part.
  // None when nothing matches.
  static const scripting::TypeInfo* FindType(std::string_view qualifiedTypeName);
  // The engine shader of that name, looked up once per name (a miss too, which
  // is logged once).
  static std::shared_ptr<engine::Shader> FindShader(const std::string& shaderName);

  // The most items CreateArrayInstance makes: they are allocated natively,
  // outside the Lua memory limit.
  static constexpr std::int32_t kMaxArrayItems = 1000000;
  // ITEMCOUNT elements of ITEMTYPE at their defaults: zero values for value
  // types (vectors, colours) and enumerations, none for classes. Raises
  // std::invalid_argument for no type or a negative count, std::out_of_range
  // above kMaxArrayItems.
  static std::vector<std::any> CreateArrayInstance(const scripting::TypeInfo* itemType,
                                                   std::int32_t itemCount);

  // An empty hook for scripts.
  static void HandheldVibrate() {}

  // --- Numbers, geometry, chance and 2D physics queries; particle effects,
  // colliders and skeletal-animation events.

  // The smallest power of two not below NUM, exact in integers; 0 for NUM ≤ 0.
  // Raises std::out_of_range above 2^30, where no int power of two is large
  // enough.
  static int GetNearestPower2(int num);
  static bool CheckPow2(int num);
  static int GetGCD(int a, int b);
  static int IntLerp(int from, int to);
  static int BitNot(int a) { return ~a; }
  static int BitAnd(int a, int b) { return a & b; }
  static int BitOr(int a, int b) { return a | b; }
  static int BitXor(int a, int b) { return a ^ b; }
  static int BitLShift(int a, int b);
  static int BitRShift(int a, int b);
  static std::uint32_t MakeDword(std::uint16_t high, std::uint16_t low);
  static std::uint16_t LoWord(std::uint32_t low) { return static_cast<std::uint16_t>(low & 0xFFFFu); }
  static std::uint16_t HiWord(std::uint32_t high) { return static_cast<std::uint16_t>(high >> 16); }
  static std::uint64_t MakeLong(std::uint32_t high, std::uint32_t low);
  static std::uint32_t HiInt(std::uint64_t l) { return static_cast<std::uint32_t>(l >> 32); }
  static std::uint32_t LowInt(std::uint64_t l) { return static_cast<std::uint32_t>(l & 0xFFFFFFFFu); }

  // Degrees in [0, 360).
  static float GetNormalizedAngle(float _anyAngle);
  // The counter-clockwise angle about z turning FROM into TO, in [0, 360).
  static float Angle(engine::Vector2 from, engine::Vector2 to);
  static float AngleSignedInPlane(float x1, float z1, float x2, float z2);
  static engine::Vector2 GetRelativePositionOfEllipse(float longTargetDistance, float shortDistance,
                                                      float angle);
  // Steps the world position by at most STEP units; true once within PRECISION.
  static bool MoveTowards(engine::Transform& transform, float step, float x, float y, float z,
                          float precision = 0.001f);
  // Turns the forward axis toward (x, y, z) by at most STEP radians; true once
  // |forward - (x, y, z)| < PRECISION.
  static bool ForwardTowards(engine::Transform& transform, float step, float x, float y, float z,
                             float precision = 0.01f);
  static bool V3_MoveTowards(float x, float y, float z, float step, float dx, float dy, float dz, float& fx,
                             float& fy, float& fz, float precision = 0.001f);
  static void RotateUpAround(engine::Transform& transform, float cx, float cy, float cz, float speed);
  static void RotateRightAround(engine::Transform& transform, float cx, float cy, float cz, float speed);
  static void RotateAround(engine::Transform& transform, float cx, float cy, float cz, float speed,
                           float anxisX, float anxisY, float anxisZ);
  static void LookAt(engine::Transform& transform, float dx, float dy, float dz);
  static void LookAtWorldUp(engine::Transform& transform, float dx, float dy, float dz, float ux, float uy,
                            float uz);

  // The most points a formation may have: a script's count is allocated
  // natively, outside the Lua memory limit.
  static constexpr int kMaxFormationPoints = 100000;
  // A fan of NNUM points at NRADIUS around the anchor, FANGLE degrees apart;
  // none for NNUM <= 0. Raises std::out_of_range above kMaxFormationPoints.
  static std::vector<engine::Vector3> GetSmartNpcPoints(engine::Vector3 startDirection, int nNum,
                                                        engine::Vector3 pAnchorPos, float fAngle,
                                                        float nRadius);
  // A row of NNUM points across the direction, METERINTERVAL apart; the same
  // counts as GetSmartNpcPoints.
  static std::vector<engine::Vector3> GetParallelPoints(engine::Vector3 startPos,
                                                        engine::Vector3 startDirection, int nNum,
                                                        float meterInterval);
  // The crossing of the infinite lines through the two pairs; false (and
  // (0, 0)) for parallel or degenerate lines.
  static bool LineIntersectionPoint(engine::Vector2& intersectPoint, engine::Vector2 ps1, engine::Vector2 pe1,
                                    engine::Vector2 ps2, engine::Vector2 pe2);

  // A uniform float of [0, 100] is at most the chance.
  static bool Probability(float chancePercent);
  // A uniform integer of 1 … 100 is at most the chance.
  static bool Probability(std::uint8_t chancePercent);
  // An element at a uniform index, or T's default for an empty list.
  template <class T>
  static T GetRandomItemFromList(const std::vector<T>& list);

  // The queries run in the current world (std::logic_error without one). The
  // line runs from (x, y) to the end point (dx, dy); HITCALLBACK, when given,
  // hears the hit.
  static bool Physics2DLinecast(float x, float y, float dx, float dy, int layerMask,
                                const std::function<void(const engine::RaycastHit2D&)>& hitcallback);
  // The x and y of the ray, unlimited.
  static engine::RaycastHit2D Physics2DRaycast(const engine::Ray& ray, int layermask = -1);
  // The box's full size is HALFEXTENTS.
  static engine::RaycastHit2D Physics2DBoxCast(engine::Vector2 p, engine::Vector2 halfExtents,
                                               engine::Vector2 direction, float distance, int layerMask);
  static engine::Collider2D* Physics2DOverlapBox(engine::Vector3 center, engine::Vector3 size, int layerMask);
  // Fills sCollider2Ds (at most its 100 slots) and returns the count; COLLIDER2DS
  // becomes sCollider2Ds itself. Slots past the count keep earlier colliders,
  // none once those are destroyed. A list a script has shortened or grown is
  // brought back to its 100 slots first.
  static int Physics2DOverlapBoxAll(
      engine::Vector3 center, engine::Vector3 size, int layerMask,
      std::shared_ptr<std::vector<engine::Handle<engine::Collider2D>>>& collider2ds);
  static constexpr std::size_t kCollider2DSlots = 100;
  static inline const std::shared_ptr<std::vector<engine::Handle<engine::Collider2D>>> sCollider2Ds =
      std::make_shared<std::vector<engine::Handle<engine::Collider2D>>>(kCollider2DSlots);

  // Particle systems below and on the object, active or not: each one's own
  // scale times SCALE, or the object's scale SCALE when it has none.
  static void ScaleParticleSystem(engine::GameObject& gameObj, float scale);
  static void SetParticleSystemRenderQueue(engine::Transform& parent, int renderQueue = 3900);
  // True when PARENT or one of its children has a particle renderer.
  static bool SetParticleSystemRenderSortOrder(engine::Transform& parent, int sortOrder);
  // Active box and sphere colliders on and below the object: centre z becomes
  // -(z + the collider object's world z - Z).
  static void AdjustCollidersCenterZ(engine::GameObject& gameObj, float z = 0.0f);
  // Adds or removes the callback of the event "Start", "Interrupt", "End",
  // "Dispose" or "Complete"; other names do nothing.
  static void SetAnimationStateEvent(engine::AnimationState& animstate, std::string_view eventName,
                                     const engine::TrackEntryDelegate& callback, bool add);
  // --- Time, number and text formatting. Date-times are UTC calendar
  // instants with 100-nanosecond ticks; scripts see them as seconds since
  // 1970. Now comes from the UTC clock, which tests may replace.

  using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;
  using DateTime = std::chrono::time_point<std::chrono::system_clock, Ticks>;
  using UtcClock = std::function<DateTime()>;

  // Replaces the source of now; an empty clock restores the system clock.
  static void SetUtcClock(UtcClock clock);
  // The date-time SECONDS after 1970 (rounded to the tick); raises
  // std::out_of_range for NaN or outside the years 1 to 9999.
  static DateTime DateTimeFromSeconds(double seconds);
  static double SecondsSince1970(DateTime date);

  // Days, hours, minutes and seconds with their unit words, zero parts left out.
  static std::string HumanizeTimeString(std::int32_t seconds);
  // 亿, 千万, 百万 or 万 with the integer quotient, else the plain number.
  static std::string HumanizeNumber(std::int32_t number);
  // Digits grouped in threes by ","; any other separator is literal text
  // written once, before the last three digits, when digits precede them.
  // Zero gives the empty text.
  static std::string NumberFormatTo3(std::int64_t num, std::string_view sp = ",");
  static std::int32_t GetUtcDay();
  // Components of now - ORIGIN, not totals.
  static std::int32_t GetDeltaMinutes(DateTime origin);
  static std::int32_t GetDeltaHours(DateTime origin);
  static std::int32_t GetDeltaDay(DateTime origin);
  // 1970 + UTCTIME milliseconds + ZONE hours; raises std::out_of_range when
  // the result leaves the years 1 to 9999.
  static DateTime GetDateTimeByUtcMilliseconds(std::int64_t utcTime, std::int32_t zone = 0);
  // As above with seconds rounded to the millisecond; NaN raises too.
  static DateTime GetDateTimeByUtcSeconds(double unixTimeStamp, std::int32_t zone = 0);
  static double GetUtcMilliseconds();
  static double GetUtcMilliseconds(DateTime date);
  static double GetUtcSeconds();
  static double GetUtcSeconds(DateTime date);
  // ASCII case mapping; an empty text raises std::invalid_argument.
  static std::string ToTitleCase(std::string_view word);
  static std::string ToSentenceCase(std::string_view str);
  // Whole text of Unicode decimal digits (one trailing line feed allowed);
  // false for invalid UTF-8; none or empty warns and answers false.
  static bool IsNumber(const std::optional<std::string_view>& str);
  // The groups of the first match, unnamed groups first, then named ones, in
  // order of appearance, up to the first empty one; none entries after it.
  // None when the pattern has no group. A bad pattern (\C among them) raises
  // std::invalid_argument, a match that hits the engine's limits
  // std::runtime_error.
  static std::optional<std::vector<std::optional<std::string>>> Match(std::string_view find,
                                                                      std::string_view pattern);
  // Whether a piece of NUMBERSTR split at every SP (empty pieces kept) is
  // TESTVALUE. SP is one character of U+0000 to U+FFFF in UTF-8; anything
  // else raises std::invalid_argument.
  static bool IsContains(const std::optional<std::string_view>& numberStr, std::string_view testValue,
                         std::string_view sp = ",");
  static std::string FormatToAssetUrl(std::string_view filePath);

  // --- Scene objects and transforms with plain numbers. Each object form
  // forwards to the transform form.

  // Compared with by IsNull; none unless a script sets it.
  static inline engine::Handle<engine::Object> _null;
  // The UI camera for screen rectangles (the game data's, installed by the
  // shell, which tools cannot include); none measures as an overlay canvas.
  using CameraLookup = std::function<engine::Camera*()>;
  static void SetUICameraLookup(CameraLookup lookup);
  // The installed lookup's camera, or none.
  static engine::Camera* UICamera();

  static void SetPosition(engine::GameObject& go, float x, float y, float z, bool world = false);
  static void SetPosition(engine::Transform& transform, float x, float y, float z, bool world = false);
  static void AddPosition(engine::Transform& transform, float x, float y, float z, bool world = false);
  static void SetForward(engine::GameObject& go, float x, float y, float z);
  static void SetForward(engine::Transform& transform, float x, float y, float z);
  static void SetEuler(engine::GameObject& go, float x, float y, float z, bool world = false);
  static void SetEuler(engine::Transform& transform, float x, float y, float z, bool world = false);
  static void AddEuler(engine::Transform& transform, float x, float y, float z, bool world = false);
  static void SetQuaternion(engine::GameObject& go, float x, float y, float z, float w, bool world = false);
  static void SetQuaternion(engine::Transform& transform, float x, float y, float z, float w, bool world);
  static void SetScale(engine::GameObject& go, float x, float y, float z);
  static void SetScale(engine::Transform& transform, float x, float y, float z);
  static void AddScale(engine::Transform& transform, float x, float y, float z);
  // A false flag resets its part: position and angles to zero, scale to one.
  static void ResetTransform(engine::Transform& transform, bool selfPos = false, bool selfRotation = false,
                             bool selfScale = true);
  // Under PARENT (the scene root for none) keeping the world placement, then
  // ResetTransform with the flags.
  static void SetParent(engine::Transform& child, engine::Transform* parent, bool selfPos = false,
                        bool selfRotation = false, bool selfScale = true);
  static void SetParent(engine::GameObject& child, engine::GameObject* parent, bool selfPos = false,
                        bool selfRotation = false, bool selfScale = true);
  // To the scene root, then ResetTransform with the flags.
  static void SetParent(engine::Transform& child, bool worldPositionStays = true, bool selfPos = false,
                        bool selfRotation = false, bool selfScale = true);
  static void SetParent(engine::GameObject& child, bool worldPositionStays = true, bool selfPos = false,
                        bool selfRotation = false, bool selfScale = true);
  static void CopyTransformToTarget(const engine::Transform& sourceTrans, engine::Transform& targetTrans);
  // The body's position, then its transform's local position, both (x, y, z).
  static void SetRigidPosition(engine::Rigidbody& rigidbody, float x, float y, float z);
  // The transform's local Euler angles, then the body's rotation from the
  // transform's resulting world rotation.
  static void SetRigidEuler(engine::Rigidbody& rigidbody, float x, float y, float z);

  static void SetAnchorPosition(engine::RectTransform& rectTrans, float x, float y);
  static void AddAnchorPosition(engine::RectTransform& rectTrans, float x, float y);
  static void SetAnchorPosition3D(engine::RectTransform& rectTrans, float x, float y, float z);
  static void SetAnchorMin(engine::RectTransform& rectTrans, float x, float y);
  static void SetAnchorMax(engine::RectTransform& rectTrans, float x, float y);
  static void SetPivot(engine::RectTransform& rectTrans, float x, float y);
  static void SetSizeDelta(engine::RectTransform& rectTrans, float x, float y);
  static void AddSizeDelta(engine::RectTransform& rectTrans, float x, float y);
  // The screen rectangle through the UI camera; y is the top edge, from the
  // bottom of the screen, or from its top when Y0UP.
  static engine::Rect GetRectTransformScreenRect(const engine::RectTransform& rt, bool y0Up = false);
  // The world point seen by WORLDCAMERA in PARENT's local plane seen by
  // UICAMERA; false and (0, 0) when the view ray misses the plane.
  static bool WorldToUILocalPoint(float x, float y, float z, const engine::Camera* worldcamera,
                                  const engine::Camera* uicamera, const engine::RectTransform& parent,
                                  float& ox, float& oy);
  // Moves a UI rectangle's anchored position toward (x, y) by this frame's
  // share of SPEED; whether it is then within PRECISION. A transform that is
  // not a UI rectangle raises std::bad_cast.
  static bool ScreenScreenTowards(engine::Transform& transform, float speed, float x, float y, float z,
                                  float precision = 0.001f);
  // Whether the current event system finds UI under the pointer.
  static bool IsPointerOverUIObject();

  static bool IsNull(const engine::Handle<engine::Object>& obj) { return _null.Get() == obj.Get(); }
  // Depth-first, pre-order, PARENT itself excluded.
  static engine::GameObject* DFSFindObject(const engine::Transform& parent, std::string_view name);
  // DFSFindObject, logging every miss whatever ISLOG says.
  static engine::GameObject* GetGameObject(std::string_view name, const engine::GameObject& go,
                                           bool isLog = true);
  static engine::GameObject* GetGameObject(std::string_view name, const engine::Transform& findTrans,
                                           bool isLog = true);
  // The T on the descendant at the slash-separated path URI, or none.
  template <class T>
  static T* GetChildComponent(engine::Transform& findTrans, std::string_view uri, bool isLog = true);
  template <class T>
  static T* GetChildComponent(std::string_view uri, engine::Transform* findTrans, bool isLog = true) {
    return findTrans == nullptr ? nullptr : GetChildComponent<T>(*findTrans, uri, isLog);
  }
  // The target is the descendant at the path CHILD when one is given.
  static void SetActive(engine::GameObject& go, bool value,
                        const std::optional<std::string_view>& child = {});
  static void SetActive(engine::Transform& trans, bool value,
                        const std::optional<std::string_view>& child = {});
  static void SetActiveByTransform(engine::Transform& obj, bool value);
  // Each child is destroyed at the end of the frame and detached at once.
  static void DestroyGameObjectChildren(engine::GameObject& go);
  static void SetLayer(engine::GameObject& go, int layer);
  static void SetStaticRecursively(engine::GameObject& obj);
  // "/" + own name, then each ancestor's upward: C under B under A gives /C/B/A.
  static std::string GetRootPathName(const engine::Transform& transform);

 private:
  static void LogUnsupportedArrayType(std::string_view category);

  // Shader name to shader (none for a name that matched nothing); main thread
  // only, never emptied.
  static inline std::unordered_map<std::string, engine::Handle<engine::Shader>> CacheShaders;
  static std::vector<std::string_view> SplitKeepingEmpty(std::string_view text, char delimiter);
};

// --- Template definitions.

namespace detail {

// The runtime type category of an element type that StrBytesToArray cannot
// read, for its error message.
template <class T>
constexpr std::string_view TypeCategory() {
  if constexpr (std::is_same_v<T, bool>) {
    return "Boolean";
  } else if constexpr (std::is_same_v<T, char> || std::is_same_v<T, char16_t> || std::is_same_v<T, wchar_t> ||
                       std::is_same_v<T, char8_t> || std::is_same_v<T, char32_t>) {
    return "Char";
  } else if constexpr (std::is_same_v<T, signed char>) {
    return "SByte";
  } else if constexpr (std::is_same_v<T, float>) {
    return "Single";
  } else if constexpr (std::is_floating_point_v<T>) {
    return "Double";
  } else if constexpr (std::is_same_v<T, std::string>) {
    return "String";
  } else {
    return "Object";
  }
}

template <class T>
constexpr bool kReadableInteger = std::is_integral_v<T>&& TypeCategory<T>() == "Object" &&
                                  (sizeof(T) != 1 || std::is_unsigned_v<T>);

}  // namespace detail

template <class T>
base::Bytes Tools::StructToBytes(const T& structObject) {
  static_assert(std::is_trivially_copyable_v<T>, "StructToBytes needs a plain record");
  base::Bytes bytes(sizeof(T));
  std::memcpy(bytes.data(), &structObject, sizeof(T));
  return bytes;
}

template <class T>
T Tools::BytesToStruct(base::ByteSpan bytes, std::int64_t offset) {
  static_assert(std::is_trivially_copyable_v<T> && std::is_default_constructible_v<T>,
                "BytesToStruct needs a plain record");
  if (offset < 0 || static_cast<std::uint64_t>(offset) > bytes.size() ||
      bytes.size() - static_cast<std::size_t>(offset) < sizeof(T)) {
    throw std::out_of_range("BytesToStruct: a record of " + std::to_string(sizeof(T)) + " bytes at offset " +
                            std::to_string(offset) + " does not fit in " + std::to_string(bytes.size()) +
                            " bytes");
  }
  T record{};
  std::memcpy(&record, bytes.data() + offset, sizeof(T));
  return record;
}

template <class T>
std::vector<T> Tools::StrBytesToArray(std::string_view str, int arraySize) {
  if (arraySize < 0) {
    throw std::invalid_argument("StrBytesToArray: negative array size " + std::to_string(arraySize));
  }
  const base::Bytes text = base::Utf16LeBytes(str);
  base::Bytes buffer(static_cast<std::size_t>(arraySize) * sizeof(T));
  if (text.size() > buffer.size()) {
    throw std::invalid_argument("StrBytesToArray: " + std::to_string(text.size()) +
                                " bytes of text do not fit in " + std::to_string(buffer.size()));
  }
  if (!text.empty()) {
    std::memcpy(buffer.data(), text.data(), text.size());
  }
  std::vector<T> out(buffer.size() / sizeof(T));
  for (std::size_t k = 0; k < out.size(); ++k) {
    if constexpr (detail::kReadableInteger<T>) {
      std::make_unsigned_t<T> value = 0;
      for (std::size_t b = sizeof(T); b-- > 0;) {
        value = static_cast<std::make_unsigned_t<T>>((value << 8) | buffer[k * sizeof(T) + b]);
      }
      out[k] = static_cast<T>(value);
    } else {
      LogUnsupportedArrayType(detail::TypeCategory<T>());
    }
  }
  return out;
}

template <class T>
bool Tools::ArraysEqual(const std::vector<T>* a1, const std::vector<T>* a2) {
  if (a1 == a2) {
    return true;
  }
  if (a1 == nullptr || a2 == nullptr || a1->size() != a2->size()) {
    return false;
  }
  return *a1 == *a2;
}

template <class T>
std::vector<T> Tools::Split(std::string_view str, std::string_view args) {
  if (args.empty()) {
    args = "|";
  }
  std::vector<T> out;
  std::size_t at = 0;
  while (at <= str.size()) {
    const std::size_t next = str.find_first_of(args, at);
    const std::size_t end = next == std::string_view::npos ? str.size() : next;
    const std::string_view piece = base::TrimWhiteSpace(str.substr(at, end - at));
    if (!piece.empty()) {
      out.push_back(base::FromText<T>(piece));
    }
    at = end + 1;
  }
  return out;
}

template <class K, class V, class Map>
Map Tools::SplitToDict(std::string_view str, char delimeter1, char delimeter2) {
  Map out;
  for (std::string_view piece : SplitKeepingEmpty(str, delimeter1)) {
    piece = base::TrimWhiteSpace(piece);
    if (piece.empty()) {
      continue;
    }
    const std::vector<std::string_view> parts = SplitKeepingEmpty(piece, delimeter2);
    K key = base::FromText<K>(parts[0]);
    out[std::move(key)] = parts.size() == 2 ? base::FromText<V>(parts[1]) : V{};
  }
  return out;
}

template <class T>
T* Tools::GetChildComponent(engine::Transform& findTrans, std::string_view uri, bool isLog) {
  engine::Transform* child = findTrans.Find(uri);
  if (child == nullptr) {
    if (isLog) {
      framework::Log::Error(std::string("Get Child Error: ").append(uri));
    }
    return nullptr;
  }
  return child->GetGameObject().GetComponent<T>();
}

template <class Map>
std::string Tools::DictToSplitStr(const Map& dict, char delimeter1, char delimeter2) {
  std::string out;
  for (const auto& [key, value] : dict) {
    out += framework::Format("{0}{1}{2}{3}", key, delimeter2, value, delimeter1);
  }
  return out;
}

template <class T>
T Tools::GetRandomItemFromList(const std::vector<T>& list) {
  if (list.empty()) {
    return T{};
  }
  return list[static_cast<std::size_t>(engine::Random::Default().Range(0, static_cast<int>(list.size())))];
}

}  // namespace Brem
