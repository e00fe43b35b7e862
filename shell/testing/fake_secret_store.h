// An in-memory keyring for tests: it can hold secrets, be locked, or be gone.
#pragma once

#include <map>
#include <mutex>

#include "shell/platform/secret_store.h"

namespace velinto::testing {

// An in-memory SecretStore whose availability the test controls. Every member takes the one mutex,
// so the test thread and the code under test may call it together.
class FakeSecretStore final : public platform::SecretStore {
 public:
  // kLocked and kAbsent make lookup and store fail with their own messages; kOpen lets both
  // through.
  enum class State { kOpen, kLocked, kAbsent };

  Result<std::optional<std::string>> lookup(const std::string& item) override {
    std::lock_guard lock(mutex_);
    // The state is checked before the item, so a locked or absent store fails even for an item it
    // holds.
    if (auto refused = refusal()) return fail(*refused);
    auto found = secrets_.find(item);
    // A missing item is a success that holds nullopt, not a failure.
    if (found == secrets_.end()) return std::optional<std::string>();
    return std::optional(found->second);
  }

  Result<void> store(const std::string& item, const std::string& label, const std::string& secret) override {
    std::lock_guard lock(mutex_);
    if (auto refused = refusal()) return fail(*refused);
    // This check comes after the state check, so a locked store reports the lock rather than the
    // write refusal. A refused write leaves both maps unchanged.
    if (refuse_stores_) return fail("yazılamadı");
    secrets_[item] = secret;
    labels_[item] = label;
    return {};
  }

  void set_state(State state) {
    std::lock_guard lock(mutex_);
    state_ = state;
  }
  void refuse_stores(bool refuse) {
    std::lock_guard lock(mutex_);
    refuse_stores_ = refuse;
  }
  // put seeds a secret without a label and skips the state and refusal checks, so a locked store
  // can still be prepared with items.
  void put(const std::string& item, const std::string& secret) {
    std::lock_guard lock(mutex_);
    secrets_[item] = secret;
  }
  std::optional<std::string> held(const std::string& item) const {
    std::lock_guard lock(mutex_);
    auto found = secrets_.find(item);
    return found == secrets_.end() ? std::nullopt : std::optional(found->second);
  }
  // An item that has no label, including one added by put, gives an empty string.
  std::string label(const std::string& item) const {
    std::lock_guard lock(mutex_);
    auto found = labels_.find(item);
    return found == labels_.end() ? std::string() : found->second;
  }
  std::size_t size() const {
    std::lock_guard lock(mutex_);
    return secrets_.size();
  }

 private:
  std::optional<std::string> refusal() const {
    if (state_ == State::kLocked) return "anahtarlık kilitli";
    if (state_ == State::kAbsent) return "anahtarlık yok";
    return std::nullopt;
  }

  mutable std::mutex mutex_;
  State state_ = State::kOpen;
  bool refuse_stores_ = false;
  std::map<std::string, std::string> secrets_;
  std::map<std::string, std::string> labels_;
};

}  // namespace velinto::testing
