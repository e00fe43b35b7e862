// The two sign-in slots of the shell's state: the flow started and not yet waited for,
// and the cancel flag of the flow being waited for. Each has its own lock, held only to
// move a value in or out; no member holds both.
#pragma once

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "shell/result.h"

namespace velinto {

// The query text of the redirect, or "iptal" / "zaman_asimi".
using SigninResult = Result<std::string>;
// Set once to stop a listener; read by its thread before every accept attempt.
using CancelFlag = std::shared_ptr<std::atomic<bool>>;

struct PendingSignin {
  std::future<SigninResult> result;  // the receiving end; dropping it discards the result
  CancelFlag cancel;
};

class SigninSlots {
 public:
  // Puts `flow` in the pending slot and answers the flow it replaces, if any.
  std::optional<PendingSignin> replace_pending(PendingSignin flow) {
    std::lock_guard lock(pending_mutex_);
    std::optional<PendingSignin> earlier = std::move(pending_);
    pending_ = std::move(flow);
    return earlier;
  }
  // Empties the pending slot.
  std::optional<PendingSignin> take_pending() {
    std::lock_guard lock(pending_mutex_);
    std::optional<PendingSignin> flow = std::move(pending_);
    pending_.reset();
    return flow;
  }

  void set_active(CancelFlag cancel) {
    std::lock_guard lock(active_mutex_);
    active_ = std::move(cancel);
  }
  // Clears the active slot when it still holds `cancel` (a later wait may have replaced it).
  void clear_active(const CancelFlag& cancel) {
    std::lock_guard lock(active_mutex_);
    if (active_ == cancel) active_.reset();
  }
  // Sets the active flow's cancel flag, if one is being waited for.
  void cancel_active() {
    std::lock_guard lock(active_mutex_);
    if (active_) active_->store(true);
  }

  // Counts cancel requests. A wait moves its flow from the pending slot to the active one
  // under two locks taken one after the other; a cancel that falls between the two finds
  // neither slot holding the flow. The wait reads the count before and after the move and,
  // when it changed, cancels its own flow.
  void note_cancel() { cancels_.fetch_add(1); }
  [[nodiscard]] std::uint64_t cancel_count() const { return cancels_.load(); }

 private:
  std::mutex pending_mutex_;
  std::optional<PendingSignin> pending_;
  std::mutex active_mutex_;
  CancelFlag active_;
  std::atomic<std::uint64_t> cancels_{0};
};

}  // namespace velinto
