#include "shell/platform/single_instance.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "shell/testing/temp_folder.h"

namespace velinto::platform {
namespace {

TEST(SingleInstance, SecondClaimHandsItsArgumentsToTheFirst) {
  testing::TempFolder folder;
  const auto dir = folder / "instance";

  auto first = claim_single_instance(dir, {{"velinto"}, "/"});
  ASSERT_TRUE(first.has_value()) << first.error();
  ASSERT_FALSE(first->handed_over());

  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<Handover> received;
  first->primary->listen([&](Handover h) {
    std::lock_guard lock(mutex);
    received.push_back(std::move(h));
    arrived.notify_all();
  });

  Handover second_launch{{"/usr/bin/velinto", "--quick-note", "çift tık"}, "/home/ayşe"};
  auto second = claim_single_instance(dir, second_launch);
  ASSERT_TRUE(second.has_value()) << second.error();
  EXPECT_TRUE(second->handed_over());

  std::unique_lock lock(mutex);
  ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(5), [&] { return !received.empty(); }));
  EXPECT_EQ(received[0].args, second_launch.args);
  EXPECT_EQ(received[0].cwd, second_launch.cwd);
  lock.unlock();

  // Once the first is gone, the next launch becomes the instance (stale socket or not).
  first->primary.reset();
  auto third = claim_single_instance(dir, {{"velinto"}, "/"});
  ASSERT_TRUE(third.has_value()) << third.error();
  EXPECT_FALSE(third->handed_over());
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
