// One running instance per user: later launches hand their arguments to it and exit.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "shell/environment.h"
#include "shell/result.h"

namespace velinto::platform {

// What a later launch hands to the running instance.
struct Handover {
  std::vector<std::string> args;  // program path included
  std::string cwd;
};

[[nodiscard]] std::string encode_handover(const Handover& handover);
[[nodiscard]] std::optional<Handover> decode_handover(std::string_view bytes);

// The running instance's side: holds the per-user lock and the socket later launches
// connect to. Only connections from the same user id are accepted.
class PrimaryInstance {
 public:
  PrimaryInstance(int lock_fd, int listen_fd, std::filesystem::path socket_path);
  ~PrimaryInstance();

  PrimaryInstance(const PrimaryInstance&) = delete;
  PrimaryInstance& operator=(const PrimaryInstance&) = delete;

  // Accepts hand-overs on a thread of its own and calls `on_handover` there.
  void listen(std::function<void(Handover)> on_handover);

 private:
  void accept_loop(std::function<void(Handover)> on_handover);

  int lock_fd_;
  int listen_fd_;
  std::filesystem::path socket_path_;
  std::jthread thread_;
};

struct InstanceClaim {
  std::unique_ptr<PrimaryInstance> primary;  // null when handed over
  bool handed_over() const { return primary == nullptr; }
};

// Becomes the one instance, or hands `handover` to the instance already running and
// answers with no primary. `folder` is private to the user (created 0700; a folder
// owned by someone else or open to others is refused).
[[nodiscard]] Result<InstanceClaim> claim_single_instance(const std::filesystem::path& folder,
                                                          const Handover& handover);

// The per-user folder for the lock and socket: under XDG_RUNTIME_DIR, else a folder
// of the user's own in the system's temporary folder.
[[nodiscard]] std::filesystem::path instance_folder(const EnvLookup& getenv, std::string_view app_id);

}  // namespace velinto::platform
