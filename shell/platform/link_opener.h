// Opening an address with the desktop's default handler (for web addresses, the
// user's default browser).
#pragma once

#include <string>

#include "shell/result.h"

namespace velinto::platform {

// Callable from any thread.
class LinkOpener {
 public:
  virtual ~LinkOpener() = default;

  // `address` is a URL in its serialised form. The error is the system's message with
  // its code.
  virtual Result<void> open_link(const std::string& address) = 0;
};

}  // namespace velinto::platform
