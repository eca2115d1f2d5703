/*
 * Looks up the resource folders in the application's facts on each call, so the component caches
 * no path.
 */
#include "platform/framework/resource_component.hpp"

#include "platform/engine/application.hpp"

namespace framework {

std::filesystem::path ResourceComponent::ReadOnlyPath() const {
  return engine::Application::Facts()->streaming_assets_path;
}

std::filesystem::path ResourceComponent::ReadWritePath() const {
  return engine::Application::Facts()->persistent_data_path;
}

}  // namespace framework
