/*
 * Tests the installer helpers using fake programs that record their argument vectors.
 * installCommandFor prefers pkexec with apt-get, otherwise falls back to xdg-open as a hand-over,
 * and otherwise gives nothing. findProgram skips relative or empty search entries and files that
 * are not executable. runInstaller runs the vector and turns the exit status into an outcome.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "FakePrograms.h"
#include "backends/linux/update/Installer.h"

namespace nimbra::linux_update {
namespace {

namespace fs = std::filesystem;

TEST(InstallerTest, PrefersPkexecWithAptGetThenXdgOpenAndTrustsOnlyAbsoluteEntries) {
  FakePrograms bin;
  const fs::path package = "/tmp/private/brisval-nimbra_0.5.11.deb";
  // The folder is still empty, so neither kind of installer can be found.
  EXPECT_FALSE(installCommandFor(package, bin.path()).has_value()) << "nothing installed";

  bin.add("xdg-open", 0);
  auto command = installCommandFor(package, bin.path());
  ASSERT_TRUE(command.has_value());
  EXPECT_EQ(command->arguments,
            (std::vector<std::string>{bin.program("xdg-open"), package.string()}));
  EXPECT_TRUE(command->handsOver);

  bin.add("pkexec", 0);
  // pkexec is now present but apt-get is not, so the choice still falls back to xdg-open, which is
  // a hand-over.
  EXPECT_TRUE(installCommandFor(package, bin.path())->handsOver) << "pkexec alone installs nothing";
  bin.add("apt-get", 0);
  command = installCommandFor(package, bin.path());
  ASSERT_TRUE(command.has_value());
  EXPECT_EQ(command->arguments,
            (std::vector<std::string>{bin.program("pkexec"), bin.program("apt-get"), "install",
                                      package.string()}));
  EXPECT_FALSE(command->handsOver);

  // The current folder is made the one holding pkexec. Finding it through "" or "." would
  // therefore mean relative entries are searched, so both lookups must fail. The previous folder
  // is restored afterwards.
  const fs::path cwd = fs::current_path();
  fs::current_path(bin.path());
  EXPECT_FALSE(findProgram("pkexec", "").has_value()) << "an empty entry is the current folder";
  EXPECT_FALSE(findProgram("pkexec", ".:relative").has_value());
  fs::current_path(cwd);
  bin.addFile("not-executable", 0644);
  EXPECT_FALSE(findProgram("not-executable", bin.path()).has_value());
  EXPECT_FALSE(findProgram("missing", "/nonexistent:" + bin.path()).has_value());
}

TEST(InstallerTest, RunsTheArgumentVectorAndReadsTheExitStatus) {
  struct Case {
    const char* name;
    bool handsOver;
    int status;
    InstallResult::Outcome expected;
  };
  using O = InstallResult::Outcome;
  // In these cases, status 0 maps to installed or handedOver depending on handsOver, 126 and 127
  // map to declined, and other nonzero statuses map to failed. The raw status is always passed
  // through.
  const Case cases[] = {
      {"installed", false, 0, O::installed},  {"handedOver", true, 0, O::handedOver},
      {"dismissed", false, 126, O::declined}, {"notAuthorised", false, 127, O::declined},
      {"aptFailed", false, 100, O::failed},   {"openFailed", true, 4, O::failed},
  };
  for (const auto& c : cases) {
    FakePrograms bin;
    bin.add("installer", c.status);
    // A path with a space and a shell character stays one argument.
    const std::string package = "/tmp/a folder/$(touch x);.deb";
    const auto result = runInstaller({{bin.program("installer"), "install", package}, c.handsOver});
    EXPECT_EQ(result.outcome, c.expected) << c.name;
    EXPECT_EQ(result.status, c.status) << c.name;
    // The log must hold exactly "install\n" plus the whole package path, which shows the path was
    // not split or expanded on its way to the program.
    EXPECT_EQ(bin.calls("installer"), (std::vector<std::string>{"install\n" + package})) << c.name;
  }
  // A program that cannot be started counts as failed.
  EXPECT_EQ(runInstaller({{"/nonexistent/installer"}, false}).outcome, O::failed);
}

}  // namespace
}  // namespace nimbra::linux_update
