// The program on an X11 desktop where other programs are not friendly: a
// window whose class is a path, titles full of terminal controls, a socket
// folder someone else took first, a socket that no longer answers.

#include <sys/stat.h>
#include <unistd.h>

#include "ProgramFixture.h"

namespace nimbra::x11 {
namespace {

class HostileInputTest : public ProgramTest {
 protected:
  // The front's one-line reply to a control option, within `limit`; none when
  // it does not come or the front does not exit 0.
  std::optional<std::string> ask(std::vector<std::string> argv,
                                 std::chrono::milliseconds limit = 10000ms) {
    auto child = testing::Child::spawn(argv, session->display(), true);
    EXPECT_TRUE(child) << child.error();
    if (!child) return std::nullopt;
    auto line = (*child)->waitLine("", limit);
    const auto status = (*child)->wait(limit);
    if (!status || *status != 0) return std::nullopt;
    return line;
  }
};

// Any client can name its class after a path. The Applications page looks
// icons up by name only: a FIFO neither freezes the program nor keeps it
// from ending on SIGTERM.
TEST_F(HostileInputTest, AWindowClassThatIsAPathNeverFreezesTheSettingsWindow) {
  startSession();
  const auto fifo = config_ / "icon-fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::vector<testing::TestWindow> hostile;
  for (const std::string& cls : {fifo.string(), std::string("/etc/passwd"), std::string("../../x")}) {
    hostile.push_back(window({"--title", "x", "--class", cls, "--geometry", "500x400+100+100"}));
  }
  startProgram();
  ASSERT_TRUE(says("status: "));

  EXPECT_EQ(ask({NIMBRA_PROGRAM, "--settings", "2"}), "shown");
  // A frozen program never answers; a live one does at once (the bound only
  // leaves room for a loaded machine).
  const auto status = ask({NIMBRA_PROGRAM, "--status"});
  EXPECT_TRUE(status) << "the program answers with the Applications page open";
  EXPECT_EQ(program->stop(), 0) << "SIGTERM ends it";
}

// Terminal controls and a forged line in a title reach neither the terminal
// nor the reader of the program's output raw: the "locked:" line, the
// --status reply and --list-windows show them escaped, invalid UTF-8
// replaced.
TEST_F(HostileInputTest, TitlesReachTheTerminalEscapedInEveryOutput) {
  startSession();
  // "evil" ESC "]0;owned" BEL LF "status: forged" CR NUL 0xFF "end"
  const std::string hex =
      "6576696c" "1b" "5d303b6f776e6564" "07" "0a" "7374617475733a20666f72676564" "0d" "00" "ff"
      "656e64";
  const std::string shown = R"(evil\e]0;owned\x07\nstatus: forged\r\x00)"
                            "\uFFFD"
                            "end";
  auto editor = window({"--title-hex", hex, "--class", "editor", "--geometry", "700x500+100+100"});
  startProgram();
  const auto locked = program->waitLine("locked: ", 20000ms);
  ASSERT_TRUE(locked);
  EXPECT_EQ(*locked, "locked: editor \u2014 " + shown);
  EXPECT_FALSE(program->waitLine("status: forged", 500ms)) << "no line is forged";

  const auto status = ask({NIMBRA_PROGRAM, "--status"});
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->ends_with("; editor \u2014 " + shown)) << *status;

  auto lister = testing::Child::spawn({NIMBRA_PROGRAM, "--list-windows"}, session->display(), true);
  ASSERT_TRUE(lister) << lister.error();
  const auto row = (*lister)->waitLine(std::to_string(editor.window));
  ASSERT_TRUE(row);
  EXPECT_TRUE(row->ends_with(" " + shown)) << *row;
  EXPECT_FALSE((*lister)->waitLine("status: forged", 2000ms));
  EXPECT_EQ((*lister)->wait(5000ms), 0);
}

// Without XDG_RUNTIME_DIR the socket's folder is a name in /tmp, which
// another user can take first. The program then listens in a folder of the
// user's own, the command line finds it there, and a second start hands
// over. Runs in a private mount namespace, with a /tmp of its own, so that
// the machine's /tmp stays as it is.
TEST_F(HostileInputTest, ASocketFolderTakenByAnotherUserLeavesTheProgramInControl) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to create a folder of another user";
  startSession();
  if (tool({"unshare", "--mount", "true"}) != 0) GTEST_SKIP() << "no private mount namespaces here";
  auto editor =
      window({"--title", "notes.txt", "--class", "editor", "--geometry", "700x500+100+100"});
  unsetenv("XDG_RUNTIME_DIR");
  setenv("XDG_CACHE_HOME", "/tmp/cache", 1);
  setenv("XDG_CONFIG_HOME", "/tmp/config", 1);
  const std::string taken = "/tmp/brisval-nimbra-" + std::to_string(geteuid());
  auto child = testing::Child::spawn(
      {"unshare", "--mount", "sh", "-c",
       "mount -t tmpfs tmpfs /tmp && mkdir -m 0777 " + taken + " && chmod 0777 " + taken +
           " && chown 65534:65534 " + taken + " && exec \"$0\" --backend x11 2>&1",
       NIMBRA_PROGRAM},
      session->display(), true);
  ASSERT_TRUE(child) << child.error();
  program = std::move(*child);
  ASSERT_TRUE(says("status: Background effect active"));
  const std::string inside = "--mount=/proc/" + std::to_string(program->pid()) + "/ns/mnt";

  const auto status = ask({"nsenter", inside, "--", NIMBRA_PROGRAM, "--status"});
  ASSERT_TRUE(status) << "--status reaches the program";
  EXPECT_TRUE(status->starts_with("Background effect active")) << *status;

  auto second = testing::Child::spawn({"nsenter", inside, "--", NIMBRA_PROGRAM, "--backend", "x11"},
                                      session->display(), true);
  ASSERT_TRUE(second) << second.error();
  EXPECT_TRUE((*second)->waitLine("brisval-nimbra is already running", 10000ms));
  EXPECT_EQ((*second)->wait(10000ms), 0);
  EXPECT_TRUE(says("panel: open")) << "the running instance shows its panel";
  (void)editor;
}

// A running instance whose socket cannot be reached still keeps a second
// one from starting beside it: both would write the same settings.
TEST_F(HostileInputTest, NoSecondInstanceStartsBesideOneThatDoesNotAnswer) {
  testing::TestWindow editor;
  ASSERT_NO_FATAL_FAILURE(startWithEditor(editor));
  ASSERT_EQ(unlink((runtime_ / "brisval-nimbra" / "control").c_str()), 0);

  auto second = testing::Child::spawn(
      {"sh", "-c", "exec \"$0\" --backend x11 2>&1", NIMBRA_PROGRAM}, session->display(), true);
  ASSERT_TRUE(second) << second.error();
  EXPECT_TRUE((*second)->waitLine("brisval-nimbra: another instance holds", 20000ms));
  EXPECT_EQ((*second)->wait(20000ms), 1);
  (void)editor;
}

}  // namespace
}  // namespace nimbra::x11
