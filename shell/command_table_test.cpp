// The vault, relay and sign-in commands as the page reaches them: the real command table
// behind the dispatcher, with its argument decoding and answer kinds.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>

#include "shell/app_origin.h"
#include "shell/bridge.h"
#include "shell/testing/loopback_http_server.h"
#include "shell/testing/shell_fixture.h"

namespace velinto::bridge {
namespace {

// The caller every dispatched call claims to come from: the main window, a page origin equal to
// the app origin, and no Origin header.
const Caller kMainPage{.window_label = "main", .page_origin = std::string(kAppOrigin), .origin_header = std::nullopt};

class RealTableTest : public ::testing::Test {
 protected:
  // folder_ is declared before shell_ and dispatcher_, so the temp folder exists before the shell
  // is built in it. The dispatcher runs async commands on detached threads, so call() has to wait
  // on a future rather than on the dispatch returning.
  RealTableTest()
      : shell_(testing::make_shell(folder_, {.outside = {.notes_folder = folder_ / "notlar"}})),
        dispatcher_(command_table(), main_capability(), std::string(kAppOrigin), [this] { return shell_.get(); },
                    [](std::function<void()> task) { std::thread(std::move(task)).detach(); }) {}
  // Cancels any sign-in flow a test left open. This runs in the destructor body, before
  // dispatcher_ and shell_ are destroyed.
  ~RealTableTest() override { call({"oauth_iptal", Json::object(), {}}); }

  // The page's call, answered when the command has finished.
  Result<Answer> call(Call c) {
    // The promise sits in a shared_ptr so the reply callback, which may run on a worker thread,
    // keeps it alive even after this frame is waiting or gone.
    auto answer = std::make_shared<std::promise<Result<Answer>>>();
    auto answered = answer->get_future();
    dispatcher_.dispatch(std::move(c), kMainPage, [answer](Result<Answer> a) { answer->set_value(std::move(a)); });
    // Blocks until the reply callback has set the value, whether the command ran synchronously or
    // asynchronously.
    return answered.get();
  }
  Json json(Call c) {
    auto answer = call(std::move(c));
    // On a successful answer that holds bytes the message is "bytes"; on a failure it is the error
    // text.
    EXPECT_TRUE(answer && std::holds_alternative<Json>(*answer)) << (answer ? "bytes" : answer.error());
    // A placeholder JSON string makes the caller's equality check fail instead of reading a value
    // that is not there.
    return answer && std::holds_alternative<Json>(*answer) ? std::get<Json>(*answer) : Json("<no JSON>");
  }

  testing::TempFolder folder_;
  std::unique_ptr<Shell> shell_;
  Dispatcher dispatcher_;
};

TEST(CommandTableModes, SignInCancelIsTheOnlySyncCommandOfItsFamily) {
  for (std::string_view name : {"kasa_oku", "kasa_yaz", "kasa_sil", "ag_istek", "oauth_baslat", "oauth_ac",
                                "oauth_bekle", "oauth_iptal"}) {
    // Finds each command by projecting Command::name, so a missing name shows up as end() and the
    // loop reports it by name.
    auto command = std::ranges::find(command_table(), name, &Command::name);
    ASSERT_NE(command, command_table().end()) << name;
    EXPECT_EQ(command->mode, name == "oauth_iptal" ? Mode::kSync : Mode::kAsync) << name;
  }
}

TEST_F(RealTableTest, VaultCommandsTakeTheirKeys) {
  // Reading a key that was never written answers JSON null, not an error.
  EXPECT_EQ(json({"kasa_oku", Json{{"ad", "drive"}}, {}}), Json(nullptr));
  EXPECT_EQ(json({"kasa_yaz", Json{{"ad", "drive"}, {"deger", "{\"t\":\"ş\"}"}}, {}}), Json(nullptr));
  EXPECT_EQ(json({"kasa_oku", Json{{"ad", "drive"}}, {}}), Json("{\"t\":\"ş\"}"));
  EXPECT_EQ(json({"kasa_sil", Json{{"ad", "drive"}}, {}}), Json(nullptr));
  // A write without the deger argument fails with the decoding error text, before anything is
  // stored.
  EXPECT_EQ(call({"kasa_yaz", Json{{"ad", "drive"}}, {}}), fail("'kasa_yaz' komutu için 'deger' değeri eksik."));
}

TEST_F(RealTableTest, RelayReadsItsBodyAndHeadersAndAnswersBytes) {
  // The server echoes the request body back under status 201, so the answer's bytes show both the
  // status and the body.
  testing::LoopbackHttpServer server([](const testing::ReceivedRequest& request) -> testing::CannedResponse {
    return {.status = 201, .body = request.body};
  });
  // The body travels as raw bytes; the method is given in lowercase, and the headers arrive as
  // JSON text inside an option string.
  auto answer = call({"ag_istek", Bytes{'a', 'b'},
                      {{"yontem", "post"}, {"adres", server.url("/x")}, {"basliklar", R"({"X-A":"1"})"}}});
  ASSERT_TRUE(answer) << answer.error();
  ASSERT_TRUE(std::holds_alternative<Bytes>(*answer));
  // The leading bytes 0,201 match the 201 status, and 0,0,0,2 match the length of the two-byte
  // header JSON "{}" that follows; "ab" is the echoed body.
  EXPECT_EQ(std::get<Bytes>(*answer), (Bytes{0, 201, 0, 0, 0, 2, '{', '}', 'a', 'b'}));
  // The header sent as "X-A" is looked up here as "x-a".
  EXPECT_EQ(server.requests().at(0).header("x-a"), "1");

  // A JSON body counts as an empty one.
  answer = call({"ag_istek", Json::object(), {{"yontem", "POST"}, {"adres", server.url("/x")}}});
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(server.requests().at(1).body, "");
  // The empty body is still sent with an explicit zero Content-Length.
  EXPECT_EQ(server.requests().at(1).header("content-length"), "0");
}

TEST_F(RealTableTest, SignInFlowWithoutArguments) {
  const Json started = json({"oauth_baslat", Json(), {}});  // no argument object at all
  ASSERT_TRUE(started.contains("adres")) << started.dump();
  const std::string adres = started["adres"];
  // The sign-in address points at the loopback interface.
  EXPECT_TRUE(adres.starts_with("http://127.0.0.1:")) << adres;

  // oauth_bekle runs on its own thread because call() blocks until that command answers.
  auto waited = std::async(std::launch::async, [this] { return call({"oauth_bekle", Json::object(), {}}); });
  // Gives the wait a head start, so the cancel reaches a flow that is already being waited on.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(json({"oauth_iptal", Json::object(), {}}), Json(nullptr));
  // The waiting call ends as a failure whose text is "iptal".
  EXPECT_EQ(waited.get(), fail("iptal"));

  // An array entry of 70000 is refused by argument decoding.
  EXPECT_EQ(call({"oauth_baslat", Json{{"kapilar", Json::array({70000})}}, {}}),
            fail("'oauth_baslat' komutu için 'kapilar' değeri kapı numaraları dizisi olmalı."));
  EXPECT_EQ(call({"oauth_baslat", Json{{"durum", 5}}, {}}), fail("'oauth_baslat' komutu için 'durum' değeri metin olmalı."));
  // An http address on another host is refused by oauth_ac.
  EXPECT_EQ(call({"oauth_ac", Json{{"adres", "http://example.com/"}}, {}}), fail("İzin adresi güvenli değil."));
}

}  // namespace
}  // namespace velinto::bridge
