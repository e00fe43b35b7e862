// One running instance per user: later launches hand their arguments to it and exit.
#pragma once

#include <atomic>
#include <chrono>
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

  // Accepts hand-overs on a thread of its own and calls `on_handover` there. Running out
  // of descriptors or memory only pauses it (with a growing wait up to 1 s); it ends when
  // this object goes, or when the socket fails for good (which also stops listening).
  void listen(std::function<void(Handover)> on_handover);

 private:
  void accept_loop(std::function<void(Handover)> on_handover);

  std::atomic<bool> stopping_{false};
  int lock_fd_;
  int listen_fd_;
  std::filesystem::path socket_path_;
  std::jthread thread_;
};

struct InstanceClaim {
  std::unique_ptr<PrimaryInstance> primary;  // null when handed over
  bool handed_over() const { return primary == nullptr; }
};

// How long a later launch waits for the running instance to take its arguments.
inline constexpr std::chrono::milliseconds kHandoverAnswerWait{5000};

// Becomes the one instance, or hands `handover` to the instance already running and
// answers with no primary. `folder` is private to the user (created 0700; a folder
// owned by someone else or open to others is refused). A running instance that does not
// answer within `answer_wait` fails the claim with a text.
[[nodiscard]] Result<InstanceClaim> claim_single_instance(const std::filesystem::path& folder,
                                                          const Handover& handover,
                                                          std::chrono::milliseconds answer_wait = kHandoverAnswerWait);

// The per-user folder for the lock and socket: under XDG_RUNTIME_DIR, else a folder
// of the user's own in the system's temporary folder.
[[nodiscard]] std::filesystem::path instance_folder(const EnvLookup& getenv, std::string_view app_id);

}  // namespace velinto::platform
