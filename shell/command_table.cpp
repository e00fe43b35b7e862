// The commands this build answers. A command not built yet is simply absent: the page
// then gets the bridge's "unknown command" text.
#include <array>

#include "shell/bridge.h"
#include "shell/commands/export.h"
#include "shell/commands/folder.h"
#include "shell/commands/relay.h"
#include "shell/commands/server.h"
#include "shell/commands/signin.h"
#include "shell/commands/store.h"
#include "shell/commands/vault.h"
#include "shell/tray/quit.h"

namespace velinto::bridge {

namespace {

// Keys are inserted in the order the page expects. RecordKeysKeepTheirOrder pins this order
// through dump().
Json server_record_json(const commands::ServerRecord& record) {
  Json out = Json::object();
  out["name"] = record.name;
  out["url"] = record.url;
  out["defaultUrl"] = record.default_url;
  out["custom"] = record.custom;
  out["locked"] = record.locked;
  return out;
}

// The three keys appear in this order in both depo_yaz and depo_listele answers.
Json entry_json(const commands::StoreEntry& entry) {
  Json out = Json::object();
  out["yol"] = entry.yol;
  out["boyut"] = entry.boyut;
  out["degisim"] = entry.degisim;
  return out;
}

Json info_json(const commands::StoreInfo& info) {
  Json out = Json::object();
  out["klasor"] = info.klasor;
  out["cihaz"] = info.cihaz;
  out["varsayilan"] = info.varsayilan;
  return out;
}

// Turns a command's result into an answer with `to_json`, or passes its failure on.
template <class T, class F>
Result<Answer> answer(Result<T> result, F&& to_json) {
  // A failure's text is passed on unchanged. On success, to_json turns the value into the Json
  // answer.
  if (!result) return fail(result.error());
  return Answer(to_json(*result));
}

Result<Answer> null_answer(Result<void> result) {
  if (!result) return fail(result.error());
  // A command with no result value answers JSON null, so the page still gets exactly one answer.
  return Answer(Json(nullptr));
}

Result<Answer> server_answer(Result<commands::ServerRecord> record) {
  return answer(std::move(record), server_record_json);
}

// Handlers that read named arguments read them in order and return the first failure's text before
// calling into commands.
const std::array kCommands{
    Command{"depo_bilgi", Mode::kAsync,
            [](Shell& shell, const Args&) -> Result<Answer> {
              return answer(commands::depo_bilgi(shell), info_json);
            }},
    Command{"depo_listele", Mode::kAsync,
            [](Shell& shell, const Args& args) -> Result<Answer> {
              auto dizin = args.text("dizin");
              if (!dizin) return fail(dizin.error());
              auto derin = args.boolean("derin");
              if (!derin) return fail(derin.error());
              return answer(commands::depo_listele(shell, *dizin, *derin), [](const auto& entries) {
                Json list = Json::array();
                for (const auto& entry : entries) list.push_back(entry_json(entry));
                return list;
              });
            }},
    Command{"depo_oku", Mode::kAsync,
            [](Shell& shell, const Args& args) -> Result<Answer> {
              auto yol = args.text("yol");
              if (!yol) return fail(yol.error());
              auto bytes = commands::depo_oku(shell, *yol);
              if (!bytes) return fail(bytes.error());
              // The result is copied element by element into Bytes, which are sent to the page as
              // a raw body.
              return Answer(Bytes(bytes->begin(), bytes->end()));
            }},
    Command{"depo_yaz", Mode::kAsync,
            [](Shell& shell, const Args& args) -> Result<Answer> {
              // The raw body pointer (null when the call carried JSON) and the optional "yol"
              // header are passed on as they are.
              return answer(commands::depo_yaz(shell, args.raw_body(), args.header("yol")), entry_json);
            }},
    Command{"depo_sil", Mode::kAsync,
            [](Shell& shell, const Args& args) -> Result<Answer> {
              auto yol = args.text("yol");
              if (!yol) return fail(yol.error());
              return null_answer(commands::depo_sil(shell, *yol));
            }},
    Command{"depo_klasor_sec", Mode::kAsync,
            [](Shell& shell, const Args&) -> Result<Answer> {
              return answer(commands::depo_klasor_sec(shell), [](const auto& proposal) {
                // No proposal answers null. Otherwise the answer is an object with the keys
                // klasor, notVar and ayni.
                if (!proposal) return Json(nullptr);
                Json out = Json::object();
                out["klasor"] = proposal->klasor;
                out["notVar"] = proposal->not_var;
                out["ayni"] = proposal->ayni;
                return out;
              });
            }},
    Command{"depo_klasor_degistir", Mode::kAsync,
            [](Shell& shell, const Args& args) -> Result<Answer> {
              auto klasor = args.text("klasor");
              if (!klasor) return fail(klasor.error());
              return answer(commands::depo_klasor_degistir(shell, *klasor), info_json);
            }},
    Command{"depo_klasoru_ac", Mode::kAsync,
            [](Shell& shell, const Args&) -> Result<Answer> {
              return null_answer(commands::depo_klasoru_ac(shell));
            }},
    Command{"dosya_kaydet", Mode::kAsync,
            [](Shell& shell, const Args& args) -> Result<Answer> {
              // The body and the "ad" header come from the call; an empty path in the result
              // answers null.
              return answer(commands::dosya_kaydet(shell, args.raw_body(), args.header("ad"), process_environment()),
                            [](const auto& path) { return path ? Json(*path) : Json(nullptr); });
            }},
    Command{"kasa_oku", Mode::kAsync,
            [](Shell& shell, const Args& args) -> Result<Answer> {
              auto ad = args.text("ad");
              if (!ad) return fail(ad.error());
              // An absent stored value answers JSON null rather than an error.
              return answer(commands::kasa_oku(shell, *ad),
                            [](const auto& text) { return text ? Json(*text) : Json(nullptr); });
            }},
    Command{"kasa_yaz", Mode::kAsync,
            [](Shell& shell, const Args& args) -> Result<Answer> {
              auto ad = args.text("ad");
              if (!ad) return fail(ad.error());
              auto deger = args.text("deger");
              if (!deger) return fail(deger.error());
              return null_answer(commands::kasa_yaz(shell, *ad, *deger));
            }},
    Command{"kasa_sil", Mode::kAsync,
            [](Shell& shell, const Args& args) -> Result<Answer> {
              auto ad = args.text("ad");
              if (!ad) return fail(ad.error());
              return null_answer(commands::kasa_sil(shell, *ad));
            }},
    Command{"ag_istek", Mode::kAsync,
            [](Shell& shell, const Args& args) -> Result<Answer> {
              // The request's method, address and headers arrive as call headers beside the raw
              // body. The result is moved into the answer as raw bytes.
              auto bytes = commands::ag_istek(shell, args.raw_body(), args.header("yontem"), args.header("adres"),
                                              args.header("basliklar"));
              if (!bytes) return fail(bytes.error());
              return Answer(std::move(*bytes));
            }},
    Command{"oauth_baslat", Mode::kAsync,
            [](Shell& shell, const Args& args) -> Result<Answer> {
              // Both arguments may be left out. Only a value that is present but of the wrong type
              // fails.
              auto kapilar = args.optional_ports("kapilar");
              if (!kapilar) return fail(kapilar.error());
              auto durum = args.optional_text("durum");
              if (!durum) return fail(durum.error());
              return answer(commands::oauth_baslat(shell, *kapilar, std::move(*durum)), [](const std::string& adres) {
                Json out = Json::object();
                out["adres"] = adres;
                return out;
              });
            }},
    Command{"oauth_ac", Mode::kAsync,
            [](Shell& shell, const Args& args) -> Result<Answer> {
              auto adres = args.text("adres");
              if (!adres) return fail(adres.error());
              return null_answer(commands::oauth_ac(shell, *adres, process_environment()));
            }},
    Command{"oauth_bekle", Mode::kAsync,
            [](Shell& shell, const Args&) -> Result<Answer> {
              // The returned text is answered as a JSON string.
              return answer(commands::oauth_bekle(shell), [](const std::string& query) { return Json(query); });
            }},
    Command{"oauth_iptal", Mode::kSync,
            [](Shell& shell, const Args&) -> Result<Answer> {
              commands::oauth_iptal(shell);
              return Answer(Json(nullptr));
            }},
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

// A view over the static array, valid for the whole program; tests search it by name.
std::span<const Command> command_table() { return kCommands; }

}  // namespace velinto::bridge
