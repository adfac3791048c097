// Geometry reads from sway's tree, against a stand-in compositor answering
// with the recorded tree "title-bars-and-tabs": 9 "four" (floating, pid
// 16872, focused, frame 100,50 700x521 with its title bar), 5 "one"
// (16795), 6 "two" (16815, a tab behind 8), 8 "three" (16844).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "backends/linux/PollMainLoop.h"
#include "backends/sway/StandIn.h"
#include "backends/sway/SwayCompositor.h"
#include "backends/wayland/CompositorAccessibility.h"

namespace nimbra::sway {
namespace {

// Reads a recorded tree from the NIMBRA_SWAY_TREES folder. A missing file gives an empty string.
std::string recorded(const std::string& name) {
  std::ifstream in(std::string(NIMBRA_SWAY_TREES) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The folder made in SetUp stands in for the process directory given to CompositorAccessibility.
// It holds one entry per pid of the recorded tree, and 4242 has none.
class SwayAccessibilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/nimbra-sway-proc.XXXXXX";
    proc_ = ::mkdtemp(folder);
    for (int pid : {16872, 16795, 16815, 16844}) {
      std::filesystem::create_directories(proc_ + "/" + std::to_string(pid));
    }
    stand_ = std::make_unique<StandIn>(std::vector<StandIn::Serve>{
        [this, tree = recorded("title-bars-and-tabs.json")](int fd, MessageDecoder& in) {
          while (auto m = StandIn::receive(fd, in)) {
            if (m->type == message::runCommand) {
              std::lock_guard lock(mutex_);
              commands_.push_back(m->payload);
            }
            StandIn::send(fd, m->type,
                          m->type == message::getTree ? tree : R"([{"success": true}])");
          }
        }});
    auto ipc = SwayIpc::open(stand_->path());
    ASSERT_TRUE(ipc);
    ipc_ = std::move(*ipc);
    compositor_ = std::make_unique<SwayCompositor>(*ipc_);
    ax_ = std::make_unique<wayland::CompositorAccessibility>(*compositor_, proc_);
  }
  void TearDown() override {
    ax_.reset();
    compositor_.reset();
    ipc_.reset();  // ends the stand-in's connection
    stand_.reset();
    std::filesystem::remove_all(proc_);
  }
  // An error reads as none.
  std::optional<Point> geometry(ElementRef e, AXAttribute a) {
    const auto v = ax_->attribute(e, a);
    if (!v) return std::nullopt;
    return std::get<AXGeometryValue>(*v).value;
  }
  // An error reads as element 0.
  ElementRef focusedWindowOf(ProcessID pid) {
    const auto v = ax_->attribute(ax_->applicationElement(pid), AXAttribute::focusedWindow);
    return v ? std::get<AXElement>(*v).ref : 0;
  }

  std::string proc_;
  std::mutex mutex_;
  std::vector<std::string> commands_;
  linux_backend::PollMainLoop loop_;
  std::unique_ptr<StandIn> stand_;
  std::unique_ptr<SwayIpc> ipc_;
  std::unique_ptr<SwayCompositor> compositor_;
  std::unique_ptr<wayland::CompositorAccessibility> ax_;
};

// Container 6 is a tab behind 8, so its minimized attribute reads true.
TEST_F(SwayAccessibilityTest, WindowFramesIncludeTheTitleBarHiddenTabsReadAsMinimised) {
  const auto four = ax_->windowElement(9);
  ASSERT_NE(four, 0u);
  EXPECT_EQ(geometry(four, AXAttribute::position), (Point{100, 50}));
  EXPECT_EQ(geometry(four, AXAttribute::size), (Point{700, 521}));
  EXPECT_EQ(std::get<std::string>(ax_->attribute(four, AXAttribute::title).value()), "four");
  EXPECT_FALSE(std::get<bool>(ax_->attribute(four, AXAttribute::minimized).value()));
  EXPECT_TRUE(std::get<bool>(ax_->attribute(ax_->windowElement(6), AXAttribute::minimized).value()));
}

// Application 16795 has only container 5, so its windows list holds that element alone.
TEST_F(SwayAccessibilityTest, AnApplicationsFocusedWindowIsTheFocusedOneElseItsFrontVisibleOne) {
  EXPECT_EQ(focusedWindowOf(16872), ax_->windowElement(9));  // focused
  EXPECT_EQ(focusedWindowOf(16844), ax_->windowElement(8));  // visible, in front
  EXPECT_EQ(focusedWindowOf(16815), 0u);                     // only a hidden tab
  const auto windows = ax_->attribute(ax_->applicationElement(16795), AXAttribute::windows);
  ASSERT_TRUE(windows);
  EXPECT_EQ(std::get<AXList>(*windows), (AXList{AXElement{ax_->windowElement(5)}}));
}

// An element tagged as a window or application whose id does not exist is invalidElement. Asking a
// real element for an attribute of the other kind is failure.
TEST_F(SwayAccessibilityTest, GoneOrWrongElementsAreErrors) {
  EXPECT_EQ(ax_->applicationElement(4242), 0u);  // no such process
  EXPECT_EQ(ax_->windowElement(77), 0u);         // no such container
  struct Case {
    ElementRef element;
    AXAttribute attribute;
    AXError error;
  };
  const std::vector<Case> cases = {
      {wayland::kWindowElement | 77, AXAttribute::position, AXError::invalidElement},
      {wayland::kApplicationElement | 4242, AXAttribute::windows, AXError::invalidElement},
      {ax_->windowElement(9), AXAttribute::windows, AXError::failure},
      {ax_->applicationElement(16872), AXAttribute::position, AXError::failure},
      {12345, AXAttribute::title, AXError::failure},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.element);
    const auto v = ax_->attribute(c.element, c.attribute);
    ASSERT_FALSE(v);
    EXPECT_EQ(v.error(), c.error);
  }
}

// Raising a window sends one focus command for its container. Raising an application returns false
// and sends nothing.
TEST_F(SwayAccessibilityTest, RaiseFocusesTheContainer) {
  EXPECT_TRUE(ax_->raise(ax_->windowElement(8)));
  EXPECT_FALSE(ax_->raise(ax_->applicationElement(16844)));
  std::lock_guard lock(mutex_);
  EXPECT_EQ(commands_, (std::vector<std::string>{"[con_id=8] focus"}));
}

}  // namespace
}  // namespace nimbra::sway
