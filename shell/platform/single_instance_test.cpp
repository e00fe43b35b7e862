#include "shell/platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <thread>
#include <mutex>

#include "shell/testing/temp_folder.h"

namespace velinto::platform {
namespace {

sockaddr_un unix_address(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  return address;
}

// The hand-overs a primary instance receives, for a test to wait on.
class Inbox {
 public:
  void listen(PrimaryInstance& primary) {
    primary.listen([this](Handover h) {
      std::lock_guard lock(mutex_);
      received_.push_back(std::move(h));
      arrived_.notify_all();
    });
  }
  // The first hand-over, waiting up to `patience` for it.
  std::optional<Handover> first(std::chrono::seconds patience) {
    std::unique_lock lock(mutex_);
    if (!arrived_.wait_for(lock, patience, [&] { return !received_.empty(); })) return std::nullopt;
    return received_.front();
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<Handover> received_;
};

TEST(SingleInstance, SecondClaimHandsItsArgumentsToTheFirst) {
  testing::TempFolder folder;
  const auto dir = folder / "instance";

  auto first = claim_single_instance(dir, {{"velinto"}, "/"});
  ASSERT_TRUE(first.has_value()) << first.error();
  ASSERT_FALSE(first->handed_over());

  Inbox inbox;
  inbox.listen(*first->primary);

  Handover second_launch{{"/usr/bin/velinto", "--quick-note", "çift tık"}, "/home/ayşe"};
  auto second = claim_single_instance(dir, second_launch);
  ASSERT_TRUE(second.has_value()) << second.error();
  EXPECT_TRUE(second->handed_over());

  auto received = inbox.first(std::chrono::seconds(5));
  ASSERT_TRUE(received.has_value());
  EXPECT_EQ(received->args, second_launch.args);
  EXPECT_EQ(received->cwd, second_launch.cwd);

  // Once the first is gone, the next launch becomes the instance (stale socket or not).
  first->primary.reset();
  auto third = claim_single_instance(dir, {{"velinto"}, "/"});
  ASSERT_TRUE(third.has_value()) << third.error();
  EXPECT_FALSE(third->handed_over());
}

// Sends a hand-over on an already created socket (a full descriptor table leaves no
// room for a new one) and answers the instance's reply.
std::string hand_over_on(int fd, const std::filesystem::path& socket_path, const Handover& handover) {
  const sockaddr_un address = unix_address(socket_path);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return "connect";
  const std::string message = encode_handover(handover);
  if (::send(fd, message.data(), message.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(message.size())) return "send";
  ::shutdown(fd, SHUT_WR);
  return {};
}

// Out of descriptors, the running instance cannot accept a launch for a while. It must
// wait and go on, not stop accepting while its socket keeps queueing launches.
TEST(SingleInstance, AcceptLoopOutlivesARunOutOfDescriptors) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizers' runtime opens a pipe to tell whether memory it checks is readable; with the
  // table full it cannot, and reports faults on the accept thread that are not there.
  GTEST_SKIP() << "a full descriptor table breaks the sanitizers' own memory checks";
#endif
  testing::TempFolder folder;
  const auto dir = folder / "instance";
  auto first = claim_single_instance(dir, {{"velinto"}, "/"});
  ASSERT_TRUE(first.has_value()) << first.error();
  Inbox inbox;
  inbox.listen(*first->primary);

  int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(client, 0);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 256);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &small), 0);
  // Fill the descriptor table, then hand over while accept() can only fail.
  std::vector<int> filler;
  for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) filler.push_back(fd);
  ASSERT_EQ(errno, EMFILE);
  ASSERT_EQ(hand_over_on(client, dir / "instance.sock", {{"velinto", "--quick-note"}, "/"}), "");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // several failed accepts
  for (int fd : filler) ::close(fd);
  ::setrlimit(RLIMIT_NOFILE, &saved);

  auto received = inbox.first(std::chrono::seconds(10));
  ASSERT_TRUE(received.has_value());
  EXPECT_EQ(received->args, (std::vector<std::string>{"velinto", "--quick-note"}));
  char ack[8] = {};
  EXPECT_EQ(::recv(client, ack, sizeof ack, 0), 2);
  EXPECT_STREQ(ack, "ok");
  ::close(client);
}

// A running instance that holds the lock but never answers (hung, or its accept loop
// gone) must not keep a later launch waiting for ever.
TEST(SingleInstance, ALaunchGivesUpOnAnInstanceThatNeverAnswers) {
  testing::TempFolder folder;
  const auto dir = folder / "instance";
  std::filesystem::create_directory(dir);
  ::chmod(dir.c_str(), 0700);
  int lock = ::open((dir / "instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_un address = unix_address(dir / "instance.sock");
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 8), 0);  // queued, never accepted

  auto claim = claim_single_instance(dir, {{"velinto"}, "/"}, std::chrono::milliseconds(300));
  ASSERT_FALSE(claim.has_value());
  EXPECT_EQ(claim.error(), "çalışan örnek zamanında yanıt vermedi");
  ::close(listener);
  ::close(lock);
}

TEST(SingleInstance, RefusesAFolderOpenToOthers) {
  testing::TempFolder folder;
  const auto dir = folder / "shared";
  std::filesystem::create_directory(dir);
  ::chmod(dir.c_str(), 0777);
  auto claim = claim_single_instance(dir, {{"velinto"}, "/"});
  ASSERT_FALSE(claim.has_value());
  EXPECT_NE(claim.error().find("güvenli değil"), std::string::npos) << claim.error();
}

TEST(SingleInstance, HandoverCodec) {
  Handover h{{"a", "--quit", ""}, "/x"};
  auto decoded = decode_handover(encode_handover(h));
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->args, h.args);
  EXPECT_EQ(decoded->cwd, h.cwd);
  for (const char* bad : {"", "{}", R"({"args": "x", "cwd": "/"})", R"({"args": [1], "cwd": "/"})",
                          R"({"args": [], "cwd": 3})"}) {
    EXPECT_FALSE(decode_handover(bad).has_value()) << bad;
  }
}

TEST(SingleInstance, FolderPrefersTheRuntimeFolder) {
  auto env = [](std::optional<std::string> runtime) {
    return [runtime](const char* name) -> std::optional<std::string> {
      if (std::string_view(name) == "XDG_RUNTIME_DIR") return runtime;
      return std::nullopt;
    };
  };
  EXPECT_EQ(instance_folder(env("/run/user/1000"), "com.velinto.app"), "/run/user/1000/com.velinto.app");
  auto fallback = instance_folder(env(std::nullopt), "com.velinto.app").string();
  EXPECT_EQ(fallback, "/tmp/com.velinto.app-" + std::to_string(::getuid()));
  EXPECT_EQ(instance_folder(env("relative"), "com.velinto.app").string(), fallback);
}

}  // namespace
}  // namespace velinto::platform
