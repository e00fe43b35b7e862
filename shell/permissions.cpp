/*
 * Derives permission names from command names and answers grant checks. The main window's
 * capability is built once from the full command list and holds each allow permission and no deny
 * permission.
 */
#include "shell/permissions.h"

#include <algorithm>

namespace velinto::bridge {

namespace {
std::string permission(std::string_view prefix, std::string_view command) {
  std::string name(prefix);
  name += command;
  // Only the part after the prefix is rewritten, so "depo_klasor_sec" becomes
  // "allow-depo-klasor-sec".
  std::replace(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(), '_', '-');
  return name;
}
}  // namespace

std::string allow_permission(std::string_view command) { return permission("allow-", command); }
std::string deny_permission(std::string_view command) { return permission("deny-", command); }

bool Capability::grants(std::string_view command) const {
  return permissions.contains(allow_permission(command)) &&
         !permissions.contains(deny_permission(command));
}

const Capability& main_capability() {
  // A function-local static, so the set is built on the first call only, even when first calls
  // race.
  static const Capability capability = [] {
    Capability c{.window_label = "main"};
    for (auto command : kAllCommands) c.permissions.insert(allow_permission(command));
    return c;
  }();
  return capability;
}

}  // namespace velinto::bridge
