/*
 * Routes page calls to commands and makes sure each call gets exactly one answer. dispatch wraps
 * the reply in a shared OnceReply, then applies the access rule, finds the command in the table
 * and fetches the Shell. A sync command runs inline; an async one is handed to run_async_ as a
 * closure that holds a copy of the OnceReply. run_guarded turns any exception into a failure that
 * names the command. Args reads typed named arguments from a JSON payload, with errors naming the
 * command and the key.
 */
#include "shell/bridge.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>

namespace velinto::bridge {

namespace {

std::string in_quotes(std::string_view name) { return "'" + std::string(name) + "'"; }

// Makes sure a reply is answered exactly once, even if a command's task is dropped
// or a command answers twice by mistake.
class OnceReply {
 public:
  OnceReply(std::string command, Reply reply) : command_(std::move(command)), reply_(std::move(reply)) {}
  // The reply is still set only when nobody answered, so this runs when the last owner drops it
  // unanswered, for example a runner that discards the task.
  ~OnceReply() {
    if (reply_) reply_(fail(in_quotes(command_) + " komutu yanıt vermeden sona erdi."));
  }
  void operator()(Result<Answer> answer) {
    Reply reply;
    {
      std::lock_guard lock(mutex_);
      // Moving and nulling under the lock lets only the first call take the reply. The explicit
      // null matters because a moved-from std::function is not promised to be empty. The reply
      // then runs outside the lock.
      reply = std::move(reply_);
      reply_ = nullptr;
    }
    if (reply) reply(std::move(answer));
  }

 private:
  std::string command_;
  std::mutex mutex_;
  Reply reply_;
};

// A command that throws still answers. what() is appended for std::exception; any other thrown
// type gets the plain text.
Result<Answer> run_guarded(const Command& command, Shell& shell, const Call& call) {
  try {
    return command.run(shell, Args(call));
  } catch (const std::exception& e) {
    return fail(in_quotes(command.name) + " komutu beklenmedik bir hata verdi: " + e.what());
  } catch (...) {
    return fail(in_quotes(command.name) + " komutu beklenmedik bir hata verdi.");
  }
}

}  // namespace

std::string refusal_text(std::string_view command) { return in_quotes(command) + std::string(kRefusalTail); }

// --- Args -----------------------------------------------------------------------------

const Json* Args::find(std::string_view key) const {
  // A bytes payload, non-object JSON, a missing key and a JSON null all give null here. So text
  // and boolean report the key as missing, and the optional readers give nullopt.
  const Json* object = std::get_if<Json>(&call_.payload);
  if (object == nullptr || !object->is_object()) return nullptr;
  auto it = object->find(key);
  if (it == object->end() || it->is_null()) return nullptr;
  return &*it;
}

std::string Args::missing(std::string_view key) const {
  return in_quotes(call_.command) + " komutu için " + in_quotes(key) + " değeri eksik.";
}

std::string Args::wrong_type(std::string_view key, std::string_view expected) const {
  return in_quotes(call_.command) + " komutu için " + in_quotes(key) + " değeri " + std::string(expected) +
         " olmalı.";
}

Result<std::string> Args::text(std::string_view key) const {
  const Json* value = find(key);
  if (value == nullptr) return fail(missing(key));
  if (!value->is_string()) return fail(wrong_type(key, "metin"));
  return value->get<std::string>();
}

Result<std::optional<std::string>> Args::optional_text(std::string_view key) const {
  const Json* value = find(key);
  if (value == nullptr) return std::optional<std::string>();
  if (!value->is_string()) return fail(wrong_type(key, "metin"));
  return std::optional(value->get<std::string>());
}

Result<bool> Args::boolean(std::string_view key) const {
  const Json* value = find(key);
  if (value == nullptr) return fail(missing(key));
  if (!value->is_boolean()) return fail(wrong_type(key, "true ya da false"));
  return value->get<bool>();
}

Result<std::optional<std::vector<std::uint16_t>>> Args::optional_ports(std::string_view key) const {
  const Json* value = find(key);
  if (value == nullptr) return std::optional<std::vector<std::uint16_t>>();
  if (!value->is_array()) return fail(wrong_type(key, "kapı numaraları dizisi"));
  std::vector<std::uint16_t> ports;
  for (const Json& item : *value) {
    // One bad item fails the whole array. A float such as 80.0 fails the integer check; -1 or
    // 70000 fail the range check, so the narrowing cast never wraps.
    if (!item.is_number_integer() || item.get<std::int64_t>() < 0 || item.get<std::int64_t>() > 65535) {
      return fail(wrong_type(key, "kapı numaraları dizisi"));
    }
    ports.push_back(static_cast<std::uint16_t>(item.get<std::int64_t>()));
  }
  return std::optional(std::move(ports));
}

std::optional<std::string_view> Args::header(std::string_view name) const {
  // The std::less<> comparator lets a string_view be looked up without building a string; matching
  // is exact, case included.
  auto it = call_.headers.find(name);
  if (it == call_.headers.end()) return std::nullopt;
  return std::string_view(it->second);
}

// --- Dispatcher -------------------------------------------------------------------------

Dispatcher::Dispatcher(std::span<const Command> table, const Capability& capability,
                       std::string app_origin, StateLookup state, AsyncRunner run_async)
    : table_(table),
      capability_(capability),
      app_origin_(std::move(app_origin)),
      state_(std::move(state)),
      run_async_(std::move(run_async)) {}

bool Dispatcher::allowed(std::string_view command, const Caller& caller) const {
  if (caller.window_label != capability_.window_label) return false;
  if (caller.page_origin != app_origin_) return false;
  // A frame of another origin inside our page shares the window; the Origin header
  // tells its calls apart.
  if (caller.origin_header && *caller.origin_header != app_origin_) return false;
  // Names outside the command list are left to the lookup, which names them as unknown.
  bool listed = std::ranges::find(kAllCommands, command) != kAllCommands.end();
  return !listed || capability_.grants(command);
}

void Dispatcher::dispatch(Call call, const Caller& caller, Reply reply) const {
  // Created before any check so every early return answers through it. It is shared because the
  // async closure keeps a copy.
  auto once = std::make_shared<OnceReply>(call.command, std::move(reply));

  if (!allowed(call.command, caller)) {
    (*once)(fail(refusal_text(call.command)));
    return;
  }
  auto command = std::ranges::find(table_, std::string_view(call.command), &Command::name);
  if (command == table_.end()) {
    (*once)(fail("Bilinmeyen komut: " + call.command));
    return;
  }
  Shell* shell = state_ ? state_() : nullptr;
  if (shell == nullptr) {
    (*once)(fail("Kabuk durumu (Shell) henüz hazır değil; " + in_quotes(call.command) +
                 " komutu çalıştırılamadı."));
    return;
  }
  if (command->mode == Mode::kSync) {
    (*once)(run_guarded(*command, *shell, call));
    return;
  }
  // The closure holds pointers into table_ and to the Shell, so both must outlive the task. If the
  // runner drops the closure, OnceReply's destructor answers.
  run_async_([command = &*command, shell, call = std::move(call), once]() {
    (*once)(run_guarded(*command, *shell, call));
  });
}

}  // namespace velinto::bridge
