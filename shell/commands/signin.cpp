#include "shell/commands/signin.h"

#include <iostream>
#include <thread>

#include "shell/commands/notes_folder.h"
#include "shell/loopback_host.h"
#include "shell/platform/link_opener.h"
#include "shell/state.h"
#include "shell/url/url.h"

namespace velinto::commands {

Result<std::string> oauth_baslat(Shell& shell, const std::optional<std::vector<std::uint16_t>>& kapilar,
                                 std::optional<std::string> durum, ListenerTiming timing) {
  if (!shell.local_mode) return fail(std::string(kServerModeText));
  auto socket = bind_loopback(kapilar ? std::span<const std::uint16_t>(*kapilar) : std::span<const std::uint16_t>());
  if (!socket) return fail(socket.error());
  const std::uint16_t port = socket->port();

  auto cancel = std::make_shared<std::atomic<bool>>(false);
  std::promise<SigninResult> sender;
  std::optional<PendingSignin> earlier = shell.signin.replace_pending({sender.get_future(), cancel});
  if (earlier) earlier->cancel->store(true);  // its receiving end goes with `earlier`

  // The thread owns everything it touches, so it may outlive the flow's waiters.
  std::thread(run_signin_listener, std::move(*socket), std::move(durum), cancel, std::move(sender), timing).detach();
  return "http://127.0.0.1:" + std::to_string(port);
}

Result<void> oauth_ac(const Shell& shell, std::string_view adres, const EnvLookup& env) {
  if (!shell.local_mode) return fail(std::string(kServerModeText));
  auto address = url::parse(adres);
  if (!address) return fail("İzin adresi anlaşılamadı.");
  const bool secure = address->scheme == "https" || (address->scheme == "http" && is_loopback_host(*address));
  if (!secure) return fail("İzin adresi güvenli değil.");
  const std::string serialised = address->href();
  if (shell.outside.in_force() && env("KAVRAK_TARAYICI") == "yok") {
    std::cout << "[kabuk] izin adresi: " << serialised << std::endl;
    return {};
  }
  if (shell.links == nullptr) return fail("Tarayıcı açılamadı: masaüstü bağlantısı yok");
  if (auto opened = shell.links->open_link(serialised); !opened) return fail("Tarayıcı açılamadı: " + opened.error());
  return {};
}

Result<std::string> oauth_bekle(Shell& shell) {
  const std::uint64_t cancels_before = shell.signin.cancel_count();
  std::optional<PendingSignin> flow = shell.signin.take_pending();
  if (!flow) return fail("İzin isteği başlatılmadı.");
  shell.signin.set_active(flow->cancel);
  if (shell.signin.cancel_count() != cancels_before) flow->cancel->store(true);
  SigninResult result = fail("iptal");
  try {
    result = flow->result.get();
  } catch (const std::future_error&) {
    // The listener went away without answering.
  }
  shell.signin.clear_active(flow->cancel);
  return result;
}

void oauth_iptal(Shell& shell) {
  shell.signin.note_cancel();
  if (std::optional<PendingSignin> flow = shell.signin.take_pending()) flow->cancel->store(true);
  shell.signin.cancel_active();
}

}  // namespace velinto::commands
