// Which page may call which command: compiled-in grants and denials.
#pragma once

#include <array>
#include <set>
#include <string>
#include <string_view>

namespace velinto::bridge {

// Every command the page can ever call, implemented in this build or not.
inline constexpr std::array<std::string_view, 21> kAllCommands{
    "depo_bilgi",  "depo_listele", "depo_oku",        "depo_yaz",           "depo_sil",
    "depo_klasor_sec", "depo_klasor_degistir", "depo_klasoru_ac", "dosya_kaydet",
    "kasa_oku",    "kasa_yaz",     "kasa_sil",        "ag_istek",           "oauth_baslat",
    "oauth_ac",    "oauth_bekle",  "oauth_iptal",     "get_server",         "set_server",
    "reset_server", "kapanmaya_hazir"};

// "allow-depo-bilgi" / "deny-depo-bilgi": the command name with "_" written as "-".
[[nodiscard]] std::string allow_permission(std::string_view command);
[[nodiscard]] std::string deny_permission(std::string_view command);

// The permissions one window holds. A command is granted when its allow permission is
// held and its deny permission is not.
struct Capability {
  std::string window_label;
  std::set<std::string, std::less<>> permissions;

  [[nodiscard]] bool grants(std::string_view command) const;
};

// The main window's capability: every command's grant.
[[nodiscard]] const Capability& main_capability();

}  // namespace velinto::bridge
