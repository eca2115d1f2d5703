/*
 * Answers network reachability questions, finds script types and shaders by name, and builds
 * default-filled arrays. Both yes-or-no network checks derive from one reachability number. Shader
 * results are kept in CacheShaders, which outlives the call.
 */
#include "platform/engine/application.hpp"
#include "tools/tools.hpp"

namespace Brem {

int Tools::GetInternetAbility() {
  return engine::Application::Facts()->Reachability();
}

bool Tools::IsInternetReachable() {
  return GetInternetAbility() != 0;
}

bool Tools::IsWifi() {
  return GetInternetAbility() == 2;
}

const scripting::TypeInfo* Tools::FindType(std::string_view qualifiedTypeName) {
  if (const scripting::TypeInfo* type = scripting::TypeRegistry::Find(qualifiedTypeName)) {
    return type;
  }
  // An assembly-style name is retried without its tail: "A.B, C" is looked up again as "A.B".
  const std::size_t comma = qualifiedTypeName.find(',');
  if (comma == std::string_view::npos) {
    return nullptr;
  }
  return scripting::TypeRegistry::Find(base::TrimWhiteSpace(qualifiedTypeName.substr(0, comma)));
}

std::shared_ptr<engine::Shader> Tools::FindShader(const std::string& shaderName) {
  const auto cached = CacheShaders.find(shaderName);
  if (cached != CacheShaders.end()) {
    return cached->second.Lock();
  }
  std::shared_ptr<engine::Shader> shader = engine::Shader::Find(shaderName);
  // Stored before the null check, so a missing shader is logged once; while its entry stays, later
  // lookups return above.
  CacheShaders.emplace(shaderName, shader);
  if (!shader) {
    framework::Log::Error(
        framework::Format("缺少Shader：{0}  ， 检查Graphics Settings的预置shader", shaderName));
  }
  return shader;
}

}  // namespace Brem

namespace Brem {

std::vector<std::any> Tools::CreateArrayInstance(const scripting::TypeInfo* itemType,
                                                 std::int32_t itemCount) {
  if (itemType == nullptr) {
    throw std::invalid_argument("CreateArrayInstance: no item type");
  }
  if (itemCount < 0) {
    throw std::invalid_argument("CreateArrayInstance: negative item count " + std::to_string(itemCount));
  }
  if (itemCount > kMaxArrayItems) {
    throw std::out_of_range("CreateArrayInstance: " + std::to_string(itemCount) +
                            " items are more than the limit of " + std::to_string(kMaxArrayItems));
  }
  std::any item = itemType->MakeDefault();
  // Enum slots hold a plain 64-bit zero, whether or not the enum names a member for it.
  if (itemType->Kind() == scripting::TypeKind::Enum) {
    item = std::int64_t{0};
  }
  // One default item is copied into each slot; a count of zero gives an empty vector.
  return std::vector<std::any>(static_cast<std::size_t>(itemCount), item);
}

}  // namespace Brem
