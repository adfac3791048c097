#pragma once

// The program as a user runs it on an X11 desktop: a private Xvfb with
// openbox, test windows, the real program, real key presses and clicks.
// Each case has its own settings and control socket.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "X11TestBase.h"
#include "backends/x11/X11WindowServer.h"
#include "tracking/WindowRecords.h"

namespace nimbra::x11 {

using namespace std::chrono_literals;

class ProgramTest : public X11TestBase {
 protected:
  void SetUp() override {
    config_ = std::filesystem::temp_directory_path() /
              ("nimbra-program-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(config_);
    setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    // Each case's program has a control socket of its own, on a path short
    // enough for a socket address.
    char runtime[] = "/tmp/nimbra-rt-XXXXXX";
    ASSERT_NE(mkdtemp(runtime), nullptr);
    runtime_ = runtime;
    setenv("XDG_RUNTIME_DIR", runtime, 1);
    setenv("LANGUAGE", "en", 1);
    // The program runs on Qt, whose D-Bus library keeps its buffers.
    setenv("LSAN_OPTIONS", "suppressions=" NIMBRA_LSAN_SUPPRESSIONS, 1);
  }
  void TearDown() override {
    if (program) program->stop();
    std::error_code ec;
    std::filesystem::remove_all(config_, ec);
    if (!runtime_.empty()) std::filesystem::remove_all(runtime_, ec);
  }

  // The program's output, standard error included with `withErrors`.
  void startProgram(bool withErrors = false) {
    const std::vector<std::string> argv =
        withErrors
            ? std::vector<std::string>{"sh", "-c", "exec \"$0\" --backend x11 2>&1", NIMBRA_PROGRAM}
            : std::vector<std::string>{NIMBRA_PROGRAM, "--backend", "x11"};
    auto child = testing::Child::spawn(argv, session->display(), true);
    ASSERT_TRUE(child) << child.error();
    program = std::move(*child);
  }
  // A session with one editor window in front and the program running, its
  // backdrop shown below the editor.
  void startWithEditor(testing::TestWindow& editor) {
    startSession();
    editor = window({"--title", "notes.txt", "--class", "editor", "--geometry", "700x500+100+100"});
    startProgram();
    ASSERT_TRUE(says("status: Background effect active"));
  }
  bool says(std::string_view line, std::chrono::milliseconds timeout = 20000ms) {
    return program->waitLine(line, timeout).has_value();
  }

  // The window list as the program reads it, as (number, owner, title).
  std::vector<NimbraWindowInfo> list() {
    return WindowRecords::windowInfo(server().onScreenWindows());
  }
  X11WindowServer& server() {
    if (!server_) server_ = std::make_unique<X11WindowServer>(*conn);
    return *server_;
  }
  // Whether `count` backdrop panels lie directly below window `anchor`.
  bool panelsDirectlyBelow(WindowNumber anchor, std::size_t count) {
    const auto l = list();
    auto it = std::find_if(l.begin(), l.end(), [&](const auto& e) { return e.number == anchor; });
    if (it == l.end()) return false;
    for (std::size_t i = 0; i < count; ++i) {
      if (++it == l.end() || !it->name.starts_with("BRISVAL_NIMBRA_BACKDROP_")) return false;
    }
    return true;
  }
  WindowNumber frontOrdinaryWindow() {
    for (const auto& e : list()) {
      if (e.layer == 0 && !e.name.starts_with("BRISVAL_NIMBRA_BACKDROP_") && e.width > 200)
        return e.number;
    }
    return 0;
  }
  void writeSettings(const std::string& json) {
    std::ofstream(config_ / "com.brisval.nimbra.json") << json;
  }
  std::string settingsFile() {
    std::ifstream in(config_ / "com.brisval.nimbra.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::filesystem::path config_;
  std::filesystem::path runtime_;
  std::unique_ptr<testing::Child> program;
  std::unique_ptr<X11WindowServer> server_;
};

}  // namespace nimbra::x11
