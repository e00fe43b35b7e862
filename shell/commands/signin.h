// The sign-in loopback: a listener for the browser's redirect, opening the sign-in page,
// waiting for the answer and cancelling.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/commands/signin_listener.h"
#include "shell/environment.h"
#include "shell/result.h"

namespace velinto {
struct Shell;
}

namespace velinto::commands {

// Binds a listener (the given ports in order, else a system port), replaces and cancels
// a flow still pending, starts the listener's thread and answers its address
// "http://127.0.0.1:<port>". With `durum` (the `state` the page sent to the provider),
// only an answer carrying that state ends the flow.
[[nodiscard]] Result<std::string> oauth_baslat(Shell& shell, const std::optional<std::vector<std::uint16_t>>& kapilar,
                                               std::optional<std::string> durum = std::nullopt,
                                               ListenerTiming timing = {});

// Opens an https address (any host) or an http address on this machine in the browser,
// in the form the URL parser serialises it. With outside configuration in force and
// KAVRAK_TARAYICI=yok, prints "[kabuk] izin adresi: <address>" instead.
[[nodiscard]] Result<void> oauth_ac(const Shell& shell, std::string_view adres, const EnvLookup& env);

// Waits for the pending flow's result: its query, or "iptal" / "zaman_asimi";
// "İzin isteği başlatılmadı." when no flow is pending (a second wait included).
[[nodiscard]] Result<std::string> oauth_bekle(Shell& shell);

// Cancels the pending flow and the one being waited for. Never fails.
void oauth_iptal(Shell& shell);

}  // namespace velinto::commands
