/*
 * Checks the bridge's dispatcher and the real command table. DispatchTest builds a Dispatcher over
 * kTable with two hooks: a state getter that reads state_ at every call, and an executor that only
 * queues tasks, so each test decides when async work runs. call() dispatches, runs whatever was
 * queued and returns every answer the page would get. The dispatch tests cover argument decoding,
 * raw bodies and headers, async timing, unknown commands, the window and origin rule, denied
 * permissions, a missing shell and thrown exceptions. The CommandTable tests call command_table()
 * entries directly, without the dispatcher, to pin their names and the key order of their records.
 */
#include "shell/bridge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <regex>
#include <set>
#include <stdexcept>

#include "shell/testing/shell_fixture.h"

namespace velinto::bridge {
namespace {

using velinto::testing::make_shell;
using velinto::testing::TempFolder;

// A small table of its own: the dispatcher does not care what the commands do.
const std::array kTable{
    Command{"depo_listele", Mode::kSync,
            [](Shell&, const Args& args) -> Result<Answer> {
              // Each argument is read in turn and the first failure is returned as it is. So an
              // absent "dizin" is reported even when "derin" is also wrong.
              auto folder = args.text("dizin");
              if (!folder) return fail(folder.error());
              auto deep = args.boolean("derin");
              if (!deep) return fail(deep.error());
              return Answer(Json{{"dizin", *folder}, {"derin", *deep}});
            }},
    Command{"depo_yaz", Mode::kAsync,
            [](Shell&, const Args& args) -> Result<Answer> {
              // raw_body() is null when the call carried JSON rather than bytes. That is how the
              // second case in RawBodiesCarryTheirHeaders fails.
              const Bytes* body = args.raw_body();
              if (body == nullptr) return fail("İçerik ham bayt olarak gönderilmeli.");
              auto path = args.header("yol");
              if (!path) return fail("Yol belirtilmedi.");
              return Answer(Json{{"yol", std::string(*path)}, {"boyut", body->size()}});
            }},
    Command{"depo_oku", Mode::kAsync,
            [](Shell&, const Args&) -> Result<Answer> { return Answer(Bytes{1, 2, 3}); }},
    Command{"oauth_baslat", Mode::kSync,
            [](Shell&, const Args& args) -> Result<Answer> {
              // The outer result fails on a bad value; the inner optional is empty when the key is
              // absent. Either way, an absent key answers 0 rather than failing.
              auto ports = args.optional_ports("kapilar");
              if (!ports) return fail(ports.error());
              return Answer(Json(ports->has_value() ? (*ports)->size() : 0));
            }},
    Command{"kasa_sil", Mode::kSync,
            [](Shell&, const Args&) -> Result<Answer> { throw std::runtime_error("boom"); }},
};

// The one caller the access rule lets through with main_capability(): window "main", page origin
// equal to the dispatcher's origin, and no Origin header.
const Caller kMainPage{.window_label = "main", .page_origin = "velinto://app", .origin_header = std::nullopt};

class DispatchTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so folder_ exists before make_shell uses it, and
  // state_ is copied from shell_ after shell_ is set. The state lambda reads state_ when a call is
  // dispatched, not now, which lets NoStateNoCommand null it later.
  DispatchTest()
      : shell_(make_shell(folder_)),
        dispatcher_(kTable, main_capability(), "velinto://app", [this] { return state_; },
                    [this](std::function<void()> task) { queued_.push_back(std::move(task)); }) {}

  // Dispatches and runs queued async work; answers what the page would receive.
  std::vector<Result<Answer>> call(Call c, const Caller& caller = kMainPage) {
    // Sync commands push their answer during dispatch; async ones push it only when their queued
    // task runs below. answers outlives both.
    std::vector<Result<Answer>> answers;
    dispatcher_.dispatch(std::move(c), caller, [&](Result<Answer> a) { answers.push_back(std::move(a)); });
    // Clearing after the move leaves queued_ empty whatever the moved-from state is. Tasks queued
    // while these run stay in queued_ and are not run here.
    auto tasks = std::move(queued_);
    queued_.clear();
    for (auto& task : tasks) task();
    return answers;
  }
  static std::string error_of(const std::vector<Result<Answer>>& answers) {
    // Every dispatch must answer exactly once. The placeholder string makes a success or a wrong
    // count show up as a mismatched text in the caller's EXPECT_EQ.
    EXPECT_EQ(answers.size(), 1u);
    if (answers.size() != 1 || answers[0].has_value()) return "<no error>";
    return answers[0].error();
  }
  static Json json_of(const std::vector<Result<Answer>>& answers) {
    EXPECT_EQ(answers.size(), 1u);
    // Same rule as error_of: a failed or missing answer becomes a placeholder JSON value that
    // cannot equal any expected record.
    if (answers.size() != 1 || !answers[0].has_value()) return Json("<error>");
    return std::get<Json>(*answers[0]);
  }

  TempFolder folder_;
  std::unique_ptr<Shell> shell_;
  Shell* state_ = shell_.get();
  std::vector<std::function<void()>> queued_;
  // Declared last so that it is built after, and destroyed before, the state and queue its lambdas
  // reach through this.
  Dispatcher dispatcher_;
};

TEST_F(DispatchTest, DecodesArgumentsAndAnswersOnce) {
  // depo_listele is sync in kTable, so its answer arrives during dispatch itself.
  auto answers = call({"depo_listele", Json{{"dizin", "agac"}, {"derin", true}}, {}});
  EXPECT_EQ(json_of(answers), (Json{{"dizin", "agac"}, {"derin", true}}));
}

TEST_F(DispatchTest, BadArgumentsNameTheCommandAndTheKey) {
  struct Case {
    Json args;
    std::string error;
  } cases[] = {
      {Json::object(), "'depo_listele' komutu için 'dizin' değeri eksik."},
      {Json{{"dizin", nullptr}, {"derin", true}}, "'depo_listele' komutu için 'dizin' değeri eksik."},
      {Json{{"dizin", 5}, {"derin", true}}, "'depo_listele' komutu için 'dizin' değeri metin olmalı."},
      {Json{{"dizin", ""}}, "'depo_listele' komutu için 'derin' değeri eksik."},
      {Json{{"dizin", ""}, {"derin", "evet"}},
       "'depo_listele' komutu için 'derin' değeri true ya da false olmalı."},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(call({"depo_listele", c.args, {}})), c.error) << c.args;
  // Raw bytes where named arguments are expected: the keys are missing.
  EXPECT_EQ(error_of(call({"depo_listele", Bytes{1}, {}})), "'depo_listele' komutu için 'dizin' değeri eksik.");
}

TEST_F(DispatchTest, OptionalArgumentsMayBeLeftOut) {
  EXPECT_EQ(json_of(call({"oauth_baslat", Json::object(), {}})), Json(0));
  // Two ports answer 2. 70000 is above the 16-bit port range, so the whole array is refused with
  // the key's type text.
  EXPECT_EQ(json_of(call({"oauth_baslat", Json{{"kapilar", Json::array({8080, 9090})}}, {}})), Json(2));
  EXPECT_EQ(error_of(call({"oauth_baslat", Json{{"kapilar", Json::array({70000})}}, {}})),
            "'oauth_baslat' komutu için 'kapilar' değeri kapı numaraları dizisi olmalı.");
}

TEST_F(DispatchTest, RawBodiesCarryTheirHeaders) {
  // The path comes from the call's headers, not its payload. "boyut" is the body's byte count, 4
  // here.
  auto answers = call({"depo_yaz", Bytes{9, 9, 9, 9}, {{"yol", "agac/a.yjs"}}});
  EXPECT_EQ(json_of(answers), (Json{{"yol", "agac/a.yjs"}, {"boyut", 4}}));
  // A JSON payload leaves raw_body() null even when the header is present, so the body check fails
  // first.
  EXPECT_EQ(error_of(call({"depo_yaz", Json{{"yol", "agac/a.yjs"}}, {{"yol", "agac/a.yjs"}}})),
            "İçerik ham bayt olarak gönderilmeli.");
  EXPECT_EQ(error_of(call({"depo_yaz", Bytes{1}, {}})), "Yol belirtilmedi.");

  // depo_oku ignores its arguments and answers raw bytes, which reach the page as Bytes, not Json.
  auto raw = call({"depo_oku", Json{{"yol", "x"}}, {}});
  ASSERT_EQ(raw.size(), 1u);
  ASSERT_TRUE(raw[0].has_value());
  EXPECT_EQ(std::get<Bytes>(*raw[0]), (Bytes{1, 2, 3}));
}

TEST_F(DispatchTest, AsyncCommandsAnswerAfterDispatchReturns) {
  std::vector<Result<Answer>> answers;
  // This dispatches without call(), so the queued task stays pending and the test can see that
  // nothing was answered yet.
  dispatcher_.dispatch({"depo_oku", Json::object(), {}}, kMainPage,
                       [&](Result<Answer> a) { answers.push_back(std::move(a)); });
  EXPECT_TRUE(answers.empty());
  ASSERT_EQ(queued_.size(), 1u);
  queued_[0]();
  EXPECT_EQ(answers.size(), 1u);
}

TEST_F(DispatchTest, DroppedAsyncTaskStillAnswers) {
  std::vector<Result<Answer>> answers;
  dispatcher_.dispatch({"depo_oku", Json::object(), {}}, kMainPage,
                       [&](Result<Answer> a) { answers.push_back(std::move(a)); });
  // Destroying the unrun task still makes the dispatcher answer, with an error naming the command,
  // so the page gets its one answer.
  queued_.clear();  // the worker never ran it
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].error(), "'depo_oku' komutu yanıt vermeden sona erdi.");
}

TEST_F(DispatchTest, UnknownCommandIsRejectedAndTheNextCallWorks) {
  // Names absent from the dispatcher's own table are refused, whatever the permission table lists.
  // The last call shows the dispatcher still answers after a refusal.
  EXPECT_EQ(error_of(call({"dosya_sil", Json::object(), {}})), "Bilinmeyen komut: dosya_sil");
  // Listed in the permission table but not built in this table.
  EXPECT_EQ(error_of(call({"kasa_yaz", Json::object(), {}})), "Bilinmeyen komut: kasa_yaz");
  EXPECT_TRUE(call({"depo_oku", Json::object(), {}})[0].has_value());
}

TEST_F(DispatchTest, AccessRuleRefusesOtherWindowsAndOrigins) {
  // Each entry breaks exactly one part of kMainPage: an empty or other window label, a foreign or
  // "null" page origin, or an Origin header that differs from the app's origin.
  const Caller refused[] = {
      {.window_label = "", .page_origin = "velinto://app", .origin_header = std::nullopt},
      {.window_label = "quick", .page_origin = "velinto://app", .origin_header = std::nullopt},
      {.window_label = "main", .page_origin = "https://evil.example", .origin_header = std::nullopt},
      {.window_label = "main", .page_origin = "null", .origin_header = std::nullopt},
      {.window_label = "main", .page_origin = "velinto://app", .origin_header = "https://evil.example"},
      {.window_label = "main", .page_origin = "velinto://app", .origin_header = "null"},
  };
  for (const auto& caller : refused) {
    // Refused before anything else: even an unknown command gets the access text.
    EXPECT_EQ(error_of(call({"depo_oku", Json::object(), {}}, caller)),
              "'depo_oku' komutu bu sayfadan çağrılamaz.")
        << caller.window_label << " " << caller.page_origin;
    EXPECT_TRUE(queued_.empty());
  }
  // An Origin header is accepted when it equals the dispatcher's origin.
  Caller same_origin_header = kMainPage;
  same_origin_header.origin_header = "velinto://app";
  EXPECT_TRUE(call({"depo_oku", Json::object(), {}}, same_origin_header)[0].has_value());
}

TEST_F(DispatchTest, DeniedPermissionRefuses) {
  // A deny entry refuses the command with the same text as a wrong window or origin. The inline
  // executor runs any task immediately, so a missing answer would not be hidden by queuing.
  Capability capability = main_capability();
  capability.permissions.insert(deny_permission("depo_oku"));
  Dispatcher strict(kTable, capability, "velinto://app", [this] { return state_; },
                    [](std::function<void()> task) { task(); });
  std::vector<Result<Answer>> answers;
  strict.dispatch({"depo_oku", Json::object(), {}}, kMainPage, [&](auto a) { answers.push_back(a); });
  EXPECT_EQ(error_of(answers), "'depo_oku' komutu bu sayfadan çağrılamaz.");
}

TEST_F(DispatchTest, NoStateNoCommand) {
  // The getter returns null at dispatch time, so the command is answered with the not-ready text
  // and never run.
  state_ = nullptr;
  EXPECT_EQ(error_of(call({"depo_oku", Json::object(), {}})),
            "Kabuk durumu (Shell) henüz hazır değil; 'depo_oku' komutu çalıştırılamadı.");
}

TEST_F(DispatchTest, ExceptionBecomesAText) {
  // kasa_sil's handler throws. The dispatcher answers with a text holding the command name and the
  // exception's what() instead of letting it escape.
  EXPECT_EQ(error_of(call({"kasa_sil", Json::object(), {}})), "'kasa_sil' komutu beklenmedik bir hata verdi: boom");
}

TEST(CommandTable, HoldsOnlyListedCommandsOnce) {
  std::set<std::string_view> seen;
  // Every built command must be listed in kAllCommands and appear only once. The set's insert
  // reports a duplicate name as false.
  for (const auto& command : command_table()) {
    EXPECT_NE(std::ranges::find(kAllCommands, command.name), kAllCommands.end()) << command.name;
    EXPECT_TRUE(seen.insert(command.name).second) << command.name;
  }
  for (auto name : {"get_server", "set_server", "reset_server", "kapanmaya_hazir"}) {
    EXPECT_TRUE(seen.contains(name)) << name;
  }
}

// The page and its tests see the keys in the order the command tables give them.
TEST(CommandTable, RecordKeysKeepTheirOrder) {
  // The notes folder sits inside the temporary folder so the commands work on paths created here.
  TempFolder folder;
  OutsideConfig outside;
  outside.notes_folder = folder / "notlar";
  auto shell = make_shell(folder, {.outside = outside});
  auto run = [&](std::string_view name, Payload payload, Headers headers = {}) {
    // Runs the entry's handler directly, with no access check and no queue, so async commands
    // finish before run returns.
    auto command = std::ranges::find(command_table(), name, &Command::name);
    EXPECT_NE(command, command_table().end()) << name;
    Call call{std::string(name), std::move(payload), std::move(headers)};
    auto answer = command->run(*shell, Args(call));
    EXPECT_TRUE(answer.has_value()) << name;
    return answer ? std::get<Json>(*answer).dump() : std::string();
  };
  // depo_yaz runs first because depo_listele must then list the entry it wrote. "degisim" is
  // matched with \d+ since its value varies from run to run.
  EXPECT_TRUE(std::regex_match(run("depo_yaz", Bytes{1, 2}, {{"yol", "agac/a.yjs"}}),
                               std::regex(R"(\{"yol":"agac/a.yjs","boyut":2,"degisim":\d+\})")));
  EXPECT_TRUE(std::regex_match(run("depo_listele", Json{{"dizin", "agac"}, {"derin", false}}),
                               std::regex(R"(\[\{"yol":"agac/a.yjs","boyut":2,"degisim":\d+\}\])")));
  EXPECT_EQ(run("get_server", Json::object()),
            R"({"name":"Velinto","url":"velinto://app","defaultUrl":"https://sunucu.velinto.app","custom":false,"locked":false})");
  // The folder path varies, so only the key order and a 10-character lowercase/digit "cihaz" value
  // are pinned.
  EXPECT_TRUE(std::regex_match(run("depo_bilgi", Json::object()),
                               std::regex(R"(\{"klasor":".+","cihaz":"[0-9a-z]{10}","varsayilan":false\})")));
}

}  // namespace
}  // namespace velinto::bridge
