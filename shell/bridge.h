// The command bridge: how a page call reaches a command and how its answer goes back.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/permissions.h"
#include "shell/result.h"

namespace velinto {
struct Shell;
}

namespace velinto::bridge {

using Json = nlohmann::ordered_json;
using Bytes = std::vector<std::uint8_t>;
using Headers = std::map<std::string, std::string, std::less<>>;

// A call carries either a JSON object of named arguments or raw bytes, plus headers.
using Payload = std::variant<Json, Bytes>;
struct Call {
  std::string command;
  Payload payload;
  Headers headers;
};

// A success value is JSON or raw bytes; a failure is one text.
using Answer = std::variant<Json, Bytes>;
using Reply = std::function<void(Result<Answer>)>;

// Who is calling, as the platform layer sees the request.
struct Caller {
  std::string window_label;                  // the label of the window whose page calls
  std::string page_origin;                   // origin of the page the window shows
  std::optional<std::string> origin_header;  // the request's Origin header, when sent
};

// The named arguments of one call, with errors that name the command and the key.
class Args {
 public:
  explicit Args(const Call& call) : call_(call) {}

  [[nodiscard]] Result<std::string> text(std::string_view key) const;
  [[nodiscard]] Result<bool> boolean(std::string_view key) const;
  // An optional text; absent or null gives nullopt.
  [[nodiscard]] Result<std::optional<std::string>> optional_text(std::string_view key) const;
  // An optional array of port numbers (1 to 65535); absent or null gives nullopt.
  [[nodiscard]] Result<std::optional<std::vector<std::uint16_t>>> optional_ports(
      std::string_view key) const;

  // The raw body, or null when the page sent JSON.
  [[nodiscard]] const Bytes* raw_body() const { return std::get_if<Bytes>(&call_.payload); }
  [[nodiscard]] std::optional<std::string_view> header(std::string_view name) const;
  [[nodiscard]] std::string_view command() const { return call_.command; }

 private:
  [[nodiscard]] const Json* find(std::string_view key) const;
  [[nodiscard]] std::string missing(std::string_view key) const;
  [[nodiscard]] std::string wrong_type(std::string_view key, std::string_view expected) const;

  const Call& call_;
};

enum class Mode {
  kSync,   // runs on the main thread inside the dispatch
  kAsync,  // runs on a worker thread; the dispatch returns at once
};

struct Command {
  std::string_view name;
  Mode mode;
  std::function<Result<Answer>(Shell&, const Args&)> run;
};

// The commands this build implements.
[[nodiscard]] std::span<const Command> command_table();

// The refusal a call of `command` gets from a caller the access rule turns away. The page's
// invoke function builds the same text where the refusal cannot reach it (invoke_script.h).
[[nodiscard]] std::string refusal_text(std::string_view command);
inline constexpr std::string_view kRefusalTail = " komutu bu sayfadan çağrılamaz.";

// Dispatches calls: access rule, lookup, state, arguments, run, answer exactly once.
class Dispatcher {
 public:
  using StateLookup = std::function<Shell*()>;
  using AsyncRunner = std::function<void(std::function<void()>)>;

  Dispatcher(std::span<const Command> table, const Capability& capability, std::string app_origin,
             StateLookup state, AsyncRunner run_async);

  // Called on the main thread. `reply` is called exactly once: before dispatch returns
  // for refusals and sync commands, from a worker thread for async commands.
  void dispatch(Call call, const Caller& caller, Reply reply) const;

  // The access rule alone: the main window, on the app origin, with a grant.
  [[nodiscard]] bool allowed(std::string_view command, const Caller& caller) const;

 private:
  std::span<const Command> table_;
  const Capability& capability_;
  std::string app_origin_;
  StateLookup state_;
  AsyncRunner run_async_;
};

}  // namespace velinto::bridge
