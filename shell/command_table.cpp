// The commands this build answers. A command not built yet is simply absent: the page
// then gets the bridge's "unknown command" text.
#include <array>

#include "shell/bridge.h"
#include "shell/commands/server.h"
#include "shell/tray/quit.h"

namespace velinto::bridge {

namespace {

Json server_record_json(const commands::ServerRecord& record) {
  Json out = Json::object();
  out["name"] = record.name;
  out["url"] = record.url;
  out["defaultUrl"] = record.default_url;
  out["custom"] = record.custom;
  out["locked"] = record.locked;
  return out;
}

Result<Answer> server_answer(Result<commands::ServerRecord> record) {
  if (!record) return fail(record.error());
  return Answer(server_record_json(*record));
}

const std::array kCommands{
    Command{"get_server", Mode::kSync,
            [](Shell& shell, const Args&) -> Result<Answer> {
              return Answer(server_record_json(commands::get_server(shell)));
            }},
    Command{"set_server", Mode::kSync,
            [](Shell& shell, const Args& args) -> Result<Answer> {
              auto url = args.text("url");
              if (!url) return fail(url.error());
              return server_answer(commands::set_server(shell, *url));
            }},
    Command{"reset_server", Mode::kSync,
            [](Shell& shell, const Args&) -> Result<Answer> {
              return server_answer(commands::reset_server(shell));
            }},
    Command{"kapanmaya_hazir", Mode::kSync,
            [](Shell& shell, const Args&) -> Result<Answer> {
              tray::kapanmaya_hazir(shell);
              return Answer(Json(nullptr));
            }},
};

}  // namespace

std::span<const Command> command_table() { return kCommands; }

}  // namespace velinto::bridge
