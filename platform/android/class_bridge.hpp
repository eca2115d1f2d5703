#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace android {

class PackageAssets;

// One argument of a static method of a platform class.
using Argument = std::variant<std::string, std::int32_t>;

// A platform class reached through the bridge: static methods with text and
// 32-bit integer arguments that answer text (the empty text for none).
class PlatformClass {
 public:
  virtual ~PlatformClass() = default;
  // Throws std::runtime_error for a method the class lacks or arguments it
  // does not take.
  virtual std::string CallStatic(std::string_view method, const std::vector<Argument>& arguments) = 0;
};

// The bridge through which the program opens platform classes by their
// configured names. A host registers its stand-ins under those names (build
// settings); opening a name that was never registered fails.
class ClassBridge {
 public:
  static void RegisterAssets(std::string class_name, std::filesystem::path root);
  static void RegisterClass(std::string class_name, std::shared_ptr<PlatformClass> platform_class);
  static void Clear();
  // What is registered, and putting it back (a boot undoing its settings).
  struct Registration {
    std::string class_name;
    std::shared_ptr<const PackageAssets> assets;
    std::map<std::string, std::shared_ptr<PlatformClass>, std::less<>> classes;
  };
  static Registration Current();
  static void Restore(Registration registration) noexcept;
  // The asset helper registered under CLASS_NAME, or null.
  static std::shared_ptr<const PackageAssets> OpenAssets(std::string_view class_name);
  // The class registered under CLASS_NAME; throws std::runtime_error naming
  // it when there is none.
  static std::shared_ptr<PlatformClass> OpenClass(std::string_view class_name);

 private:
  static std::mutex mutex_;
  static Registration registration_;
};

// Reads argument INDEX of ARGUMENTS as type T; throws std::runtime_error
// naming METHOD when it is missing or of the other kind.
template <class T>
const T& ArgumentAt(std::string_view method, const std::vector<Argument>& arguments, std::size_t index);

// Names of the platform classes (build settings); empty when the build has
// none, which leaves the class absent.
std::string_view AssetHelperClassName() noexcept;
std::string_view SdkBridgeClassName() noexcept;
std::string_view DeviceToolClassName() noexcept;

}  // namespace android
