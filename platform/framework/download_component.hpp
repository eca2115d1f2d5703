#pragma once

#include "platform/framework/framework_component.hpp"

namespace framework {

// The downloader; downloads and their speeds come with the download issue.
class DownloadComponent final : public FrameworkComponent {
 public:
  std::string_view TypeName() const noexcept override { return "DownloadComponent"; }
};

}  // namespace framework
