// Opening addresses through GIO's default handlers (xdg-open's rules).
#pragma once

#include "shell/platform/link_opener.h"

namespace velinto::platform {

class GioLinkOpener final : public LinkOpener {
 public:
  Result<void> open_link(const std::string& address) override;
};

}  // namespace velinto::platform
