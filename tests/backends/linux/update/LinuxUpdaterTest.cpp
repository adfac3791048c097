// The updater against the test's own https server on 127.0.0.1: feeds and
// packages good and bad, the whole way from the check to the installer's
// argument vector (a stand-in that only records it).

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <span>
#include <string>

#include "FakePrograms.h"
#include "FeedServer.h"
#include "UpdateRecorder.h"
#include "backends/linux/PollMainLoop.h"
#include "backends/linux/update/LinuxUpdater.h"
#include "backends/linux/update/Signature.h"
#include "backends/memory/MemorySettingsStore.h"

namespace nimbra::linux_update {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Views the string's bytes without copying them, so the span is valid only while s lives and stays
// unchanged.
std::span<const std::uint8_t> bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Starts with an ar archive header, as a .deb file does, then pads with fill to exactly size
// bytes. A size below the header's 24 characters would cut the header short.
std::string package(std::size_t size, char fill = 'd') {
  std::string p = "!<arch>\ndebian-binary   ";
  p.resize(size, fill);
  return p;
}

// Builds a one-item RSS feed. length and signature are placed verbatim in the enclosure, so a test
// can announce a length that differs from the file or give a signature made over other bytes.
std::string feedXml(const std::string& version, const std::string& url, const std::string& length,
                    const std::string& signature) {
  return "<?xml version=\"1.0\"?><rss version=\"2.0\" "
         "xmlns:nimbra=\"https://brisval.example/xml/nimbra-update\">"
         "<channel><item><title>NIMBRA " +
         version + "</title><nimbra:version>" + version +
         "</nimbra:version><description>Sharper edges.</description><enclosure url=\"" + url +
         "\" length=\"" + length + "\" nimbra:edSignature=\"" + signature +
         "\"/></item></channel></rss>";
}

class LinuxUpdaterTest : public testing::Test {
 protected:
  // The server and two key pairs are created once for the whole suite, because starting the server
  // includes waiting for its port. Packages signed with otherKeys_ must be rejected under
  // keys_->publicKey.
  static void SetUpTestSuite() {
    server_ = new FeedServer;
    keys_ = new SigningKeys(*generateSigningKeys());
    otherKeys_ = new SigningKeys(*generateSigningKeys());
  }
  static void TearDownTestSuite() {
    delete server_;
    delete keys_;
    delete otherKeys_;
  }

  void SetUp() override {
    // Every test stops here if the server never reported a port.
    ASSERT_TRUE(server_->running()) << "the test's https server did not start";
  }

  // Points the updater at the test server and its own certificate authority, with 5-second
  // timeouts. Installers are looked up only in the fake program folder. The clock and the restart
  // hook are replaced by fields the test controls, and 0.5.10 is the version that feeds are
  // compared against.
  LinuxUpdaterOptions options(const std::string& feedPath) {
    LinuxUpdaterOptions o;
    o.feedAddress = server_->address(feedPath);
    o.publicKey = keys_->publicKey;
    o.runningVersion = "0.5.10";
    o.download.authorityFile = server_->authority();
    o.download.connectTimeoutSeconds = 5;
    o.download.stallTimeoutSeconds = 5;
    o.searchPath = bin.path();
    o.downloadsParent = fs::temp_directory_path();
    o.clock = [this] { return wallClock; };
    o.restart = [this] { ++restarts; };
    return o;
  }

  void make(LinuxUpdaterOptions o) {
    // settings is one shared store, so a second make() in the same test sees the launch count and
    // answers that the first one saved.
    updater = std::make_unique<LinuxUpdater>(loop, settings, std::move(o));
    updater->setPresenter(&shown);
    // canCheckReports collects each value reported to the observer, and the returned Connection is
    // kept in canCheck for as long as the fixture lives.
    canCheck = updater->observeCanCheck([this](bool can) { canCheckReports.push_back(can); });
  }

  // A feed at `name` with one item; the item's enclosure points at
  // `packagePath` on the server and announces `length`.
  void publish(const std::string& name, const std::string& version, const std::string& packagePath,
               std::size_t length, const std::string& signature) {
    // The enclosure address is this server plus packagePath exactly as given, so the path may
    // carry a folder prefix.
    server_->put(
        name, feedXml(version, server_->address(packagePath), std::to_string(length), signature));
  }
  // Signs with the suite's main key pair unless another one is passed.
  static std::string sign(const std::string& data, const SigningKeys& keys = *keys_) {
    return *signDetached(bytes(data), keys.secretKey);
  }

  // Runs the loop until `done` holds; false after 20 seconds.
  bool waitFor(const std::function<bool()>& done) {
    // Runs the loop in 10 ms slices, so the updater's callbacks happen on this thread inside
    // runFor. A condition that never becomes true costs the full 20 seconds.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      loop.runFor(seconds(0.01));
    }
    return true;
  }
  bool waitForEvent(const std::string& event) {
    return waitFor([&] { return shown.saw(event); });
  }
  bool waitForError() {
    // last() is "" before any event, so this stays false until an error message is the newest
    // event.
    return waitFor([&] { return shown.last().starts_with("error: "); });
  }

  static FeedServer* server_;
  static SigningKeys* keys_;
  static SigningKeys* otherKeys_;

  linux_backend::PollMainLoop loop;
  std::shared_ptr<MemorySettingsStore> settings = std::make_shared<MemorySettingsStore>();
  FakePrograms bin;
  UpdateRecorder shown;
  // A fixed starting instant for the controlled clock. Tests move it forward by hours to cross the
  // daily check interval.
  UpdateSchedule::Clock::time_point wallClock =
      UpdateSchedule::Clock::time_point(std::chrono::seconds(1'800'000'000));
  int restarts = 0;
  std::vector<bool> canCheckReports;
  std::unique_ptr<LinuxUpdater> updater;
  Connection canCheck;
};

FeedServer* LinuxUpdaterTest::server_ = nullptr;
SigningKeys* LinuxUpdaterTest::keys_ = nullptr;
SigningKeys* LinuxUpdaterTest::otherKeys_ = nullptr;

TEST_F(LinuxUpdaterTest, AGoodUpdateIsOfferedDownloadedVerifiedAndHandedToTheInstaller) {
  const std::string deb = package(300 * 1024);
  server_->put("good.deb", deb);
  publish("good.xml", "0.5.11", "good.deb", deb.size(), sign(deb));
  bin.add("pkexec", 0);
  bin.add("apt-get", 0);
  make(options("good.xml"));
  ASSERT_TRUE(updater->start());
  EXPECT_TRUE(updater->canCheckForUpdates());

  updater->checkForUpdates();
  // The check runs on the loop, so canCheckForUpdates turns false at once and turns true again
  // only after waitFor lets the check reach an offer.
  EXPECT_FALSE(updater->canCheckForUpdates()) << "no second check while one runs";
  ASSERT_TRUE(waitForEvent("available 0.5.11")) << testing::PrintToString(shown.events);
  EXPECT_TRUE(updater->canCheckForUpdates());
  EXPECT_EQ(shown.offer.runningVersion, "0.5.10");
  EXPECT_EQ(shown.offer.notes, "Sharper edges.");
  EXPECT_EQ(shown.offer.size, deb.size());

  // choose is the callback the recorder saved from showUpdateAvailable, and calling it with
  // install starts the download.
  shown.choose(OfferChoice::install);
  EXPECT_FALSE(updater->canCheckForUpdates()) << "nor while a download runs";
  ASSERT_TRUE(waitForEvent("ready")) << testing::PrintToString(shown.events);
  // "progress" appears only once however many progress reports arrive, because the recorder logs
  // it only while lastReceived is 0.
  EXPECT_EQ(shown.events, (std::vector<std::string>{"available 0.5.11", "download", "progress",
                                                    "download ended", "ready"}));
  EXPECT_EQ(shown.lastReceived, deb.size());

  shown.answerReady(true);
  ASSERT_TRUE(waitForEvent("installed")) << testing::PrintToString(shown.events);
  ASSERT_EQ(bin.calls("pkexec").size(), 1u);
  const std::string call = bin.calls("pkexec")[0];
  // The log joins the arguments with newlines, so everything after "apt-get path\ninstall\n" is
  // the package path given to apt-get.
  const std::string prefix = bin.program("apt-get") + "\ninstall\n";
  ASSERT_TRUE(call.starts_with(prefix)) << call;
  const fs::path installed = call.substr(prefix.size());
  EXPECT_EQ(installed.filename(), "brisval-nimbra_0.5.11.deb");
  shown.answerInstalled(true);
  EXPECT_EQ(restarts, 1);
  EXPECT_EQ(canCheckReports.front(), false) << "not before start()";
  EXPECT_EQ(canCheckReports.back(), true);
  // Three or more false reports are expected: one each for the check, the download and the
  // install.
  EXPECT_GE(std::count(canCheckReports.begin(), canCheckReports.end(), false), 3)
      << "check, download, install";
}

TEST_F(LinuxUpdaterTest, ThePackageWaitsInAPrivateFolderThatGoesWithTheUpdater) {
  const std::string deb = package(4096);
  server_->put("private.deb", deb);
  publish("private.xml", "0.6", "private.deb", deb.size(), sign(deb));
  // Only xdg-open is available here, so the package is handed over and the recorder logs "handed
  // over" rather than "installed".
  bin.add("xdg-open", 0);
  make(options("private.xml"));
  ASSERT_TRUE(updater->start());
  updater->checkForUpdates();
  ASSERT_TRUE(waitForEvent("available 0.6"));
  shown.choose(OfferChoice::install);
  ASSERT_TRUE(waitForEvent("ready"));
  shown.answerReady(true);
  ASSERT_TRUE(waitForEvent("handed over")) << testing::PrintToString(shown.events);
  ASSERT_EQ(bin.calls("xdg-open").size(), 1u);
  // xdg-open is given only the package path, so its single logged call is that path.
  const fs::path file = bin.calls("xdg-open")[0];
  struct stat st {};
  ASSERT_EQ(::stat(file.parent_path().c_str(), &st), 0);
  // The folder holding the downloaded package must have mode 0700.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
            deb);
  // Replacing the recorder drops the callbacks it held, yet the file must stay, because a
  // handed-over installer may still be reading it.
  shown = UpdateRecorder();  // the dialogs go, and with them what they held
  EXPECT_TRUE(fs::exists(file)) << "the desktop's installer may still read it";
  updater.reset();
  // Only destroying the updater removes the folder.
  EXPECT_FALSE(fs::exists(file.parent_path()));
}

struct Refusal {
  const char* name;
  // Sets up the server and returns the feed's path.
  std::function<std::string(FeedServer&, const SigningKeys& key, const SigningKeys& other)> arrange;
  bool needsInstallChoice;  // the refusal comes after the user chose to install
  std::string expected;     // the last thing shown
};
// googletest uses this to print a case by its name rather than by its raw bytes.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

// Writes name.deb and name.xml. The enclosure points at packagePath, which may differ from
// name.deb, and announces the given length, which may differ from deb.size().
std::string serve(FeedServer& s, const std::string& name, const std::string& version,
                  const std::string& packagePath, const std::string& deb, std::size_t announced,
                  const std::string& signature) {
  s.put(name + ".deb", deb);
  s.put(name + ".xml",
        feedXml(version, s.address(packagePath), std::to_string(announced), signature));
  return name + ".xml";
}

// Does the same as the fixture's sign(), but as a free function, so the fixture-free lambdas below
// can use it with any key pair.
std::string signedBy(const std::string& data, const SigningKeys& keys) {
  return *signDetached({reinterpret_cast<const std::uint8_t*>(data.data()), data.size()},
                       keys.secretKey);
}

const char* kBadSignature =
    "error: The downloaded update does not carry a valid signature, so it was not installed.";
const char* kInsecure =
    "error: The update server asked for a connection that is not secure, so the update was "
    "refused.";
const char* kLonger = "error: The download was larger than announced, so it was refused.";

class LinuxUpdaterRefusalTest : public LinuxUpdaterTest,
                                public testing::WithParamInterface<Refusal> {};

TEST_P(LinuxUpdaterRefusalTest, RefusesOrDoesNotOfferAndSaysWhy) {
  const Refusal& r = GetParam();
  const std::string feed = r.arrange(*server_, *keys_, *otherKeys_);
  bin.add("pkexec", 0);
  bin.add("apt-get", 0);
  make(options(feed));
  ASSERT_TRUE(updater->start());
  updater->checkForUpdates();
  // Refusals that come after the download wait until an offer has set the choose callback; an
  // empty std::function converts to false.
  if (r.needsInstallChoice) {
    ASSERT_TRUE(waitFor([&] { return static_cast<bool>(shown.choose); }))
        << testing::PrintToString(shown.events);
    shown.choose(OfferChoice::install);
  }
  ASSERT_TRUE(waitFor([&] { return shown.last() == r.expected; }))
      << testing::PrintToString(shown.events);
  EXPECT_TRUE(bin.calls("pkexec").empty()) << "nothing reached the installer";
  // Whatever the refusal, the updater must become able to check again.
  EXPECT_TRUE(waitFor([&] { return updater->canCheckForUpdates(); }))
      << "a failed attempt frees the updater";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinuxUpdaterRefusalTest,
    testing::Values(
        Refusal{"BadSignature",
                [](FeedServer& s, const SigningKeys& k, const SigningKeys&) {
                  const auto deb = package(2000);
                  // The signature covers deb plus "x", so the 2000 bytes served never match it.
                  return serve(s, "badsig", "0.5.11", "badsig.deb", deb, deb.size(),
                               signedBy(deb + "x", k));
                },
                true, kBadSignature},
        Refusal{"OneByteChanged",
                [](FeedServer& s, const SigningKeys& k, const SigningKeys&) {
                  auto deb = package(2000);
                  const auto signature = signedBy(deb, k);
                  // The signature is taken before byte 1000 is changed, so the served bytes differ
                  // from the signed bytes in one place.
                  deb[1000] = 'X';
                  return serve(s, "changed", "0.5.11", "changed.deb", deb, deb.size(), signature);
                },
                true, kBadSignature},
        Refusal{"WrongKey",
                [](FeedServer& s, const SigningKeys&, const SigningKeys& other) {
                  const auto deb = package(2000);
                  return serve(s, "wrongkey", "0.5.11", "wrongkey.deb", deb, deb.size(),
                               signedBy(deb, other));
                },
                true, kBadSignature},
        Refusal{"Truncated",
                [](FeedServer& s, const SigningKeys& k, const SigningKeys&) {
                  const auto deb = package(2000);
                  // 1500 bytes are served while 2000 are announced.
                  return serve(s, "short", "0.5.11", "short.deb", deb.substr(0, 1500), deb.size(),
                               signedBy(deb, k));
                },
                true, "error: The download ended before it was complete."},
        Refusal{"Longer",
                [](FeedServer& s, const SigningKeys& k, const SigningKeys&) {
                  const auto deb = package(2000);
                  // 2005 bytes are served while 2000 are announced.
                  return serve(s, "long", "0.5.11", "long.deb", deb + "extra", deb.size(),
                               signedBy(deb, k));
                },
                true, kLonger},
        Refusal{"LongerWithoutALengthHeader",
                [](FeedServer& s, const SigningKeys& k, const SigningKeys&) {
                  const auto deb = package(2000);
                  // The same 2005 bytes are served, fetched through a no-length/ path, and the
                  // same refusal is expected.
                  return serve(s, "long2", "0.5.11", "no-length/long2.deb", deb + "extra",
                               deb.size(), signedBy(deb, k));
                },
                true, kLonger},
        Refusal{"RedirectToHttp",
                [](FeedServer& s, const SigningKeys& k, const SigningKeys&) {
                  const auto deb = package(2000);
                  // The package path carries a to-http/ prefix, and the refusal comes only after
                  // install is chosen.
                  return serve(s, "redirect", "0.5.11", "to-http/redirect.deb", deb, deb.size(),
                               signedBy(deb, k));
                },
                true, kInsecure},
        Refusal{"FeedRedirectedToHttp",
                [](FeedServer& s, const SigningKeys& k, const SigningKeys&) {
                  const auto deb = package(2000);
                  // Here the feed path itself carries the prefix, so the refusal comes before any
                  // offer.
                  return "to-http/" + serve(s, "feedredirect", "0.5.11", "feedredirect.deb", deb,
                                            deb.size(), signedBy(deb, k));
                },
                false, kInsecure},
        Refusal{"HttpEnclosure",
                [](FeedServer& s, const SigningKeys& k, const SigningKeys&) {
                  // The enclosure address itself is plain http, so it is refused while the feed is
                  // read. Its length and signature are never used.
                  s.put("http.xml",
                        feedXml("0.5.11", "http://127.0.0.1:" + std::to_string(s.port()) + "/x.deb",
                                "10", signedBy("x", k)));
                  return std::string("http.xml");
                },
                false, "error: The update feed lists a download without a secure connection."},
        Refusal{"OversizedFeed",
                [](FeedServer& s, const SigningKeys&, const SigningKeys&) {
                  // The body is kMaxFeedBytes spaces plus 11 bytes of tags, so it is over the
                  // limit.
                  s.put("big.xml", "<rss>" + std::string(kMaxFeedBytes, ' ') + "</rss>");
                  return std::string("big.xml");
                },
                false, "error: The update feed is too large."},
        Refusal{"MalformedFeed",
                [](FeedServer& s, const SigningKeys&, const SigningKeys&) {
                  s.put("broken.xml", "<rss><channel><item>");
                  return std::string("broken.xml");
                },
                false, "error: The update feed is not valid XML."},
        Refusal{"MissingFeed",
                [](FeedServer&, const SigningKeys&, const SigningKeys&) {
                  // Nothing is put at none.xml.
                  return std::string("none.xml");
                },
                false, "error: The update server did not provide the update."},
        Refusal{"OlderVersion",
                [](FeedServer& s, const SigningKeys& k, const SigningKeys&) {
                  const auto deb = package(2000);
                  // 0.5.9 is older than the running 0.5.10, so the result is the up-to-date notice
                  // and not an error.
                  return serve(s, "older", "0.5.9", "older.deb", deb, deb.size(), signedBy(deb, k));
                },
                false, "up to date 0.5.10"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinuxUpdaterTest, CancellingADownloadLeavesNothingAndSaysNothing) {
  // A 2 MiB package, fetched through a slow/ path, so the download is still running when it is
  // cancelled after the first progress report.
  const std::string deb = package(2 * 1024 * 1024);
  server_->put("slow.deb", deb);
  publish("slow.xml", "0.5.11", "slow/slow.deb", deb.size(), sign(deb));
  make(options("slow.xml"));
  ASSERT_TRUE(updater->start());
  updater->checkForUpdates();
  ASSERT_TRUE(waitForEvent("available 0.5.11"));
  shown.choose(OfferChoice::install);
  ASSERT_TRUE(waitForEvent("progress"));
  EXPECT_LT(shown.lastReceived, deb.size());
  shown.cancel();
  ASSERT_TRUE(waitForEvent("download ended"));
  // The newest event must be "download ended", with no error after it.
  EXPECT_EQ(shown.last(), "download ended") << "a cancelled download is no error";
  EXPECT_TRUE(updater->canCheckForUpdates());
  // Looks for the package file in every entry of the temporary folder.
  for (const auto& entry : fs::directory_iterator(fs::temp_directory_path())) {
    EXPECT_FALSE(fs::exists(entry.path() / "brisval-nimbra_0.5.11.deb")) << entry.path();
  }
}

TEST_F(LinuxUpdaterTest, AServerThatCannotBeTrustedOrReachedIsAnErrorInPlainWords) {
  auto untrusted = options("good.xml");
  // Without the test's authority file, the certificate check fails before the feed is read.
  untrusted.download.authorityFile.reset();  // the system's authorities do not know the test's
  make(untrusted);
  ASSERT_TRUE(updater->start());
  updater->checkForUpdates();
  ASSERT_TRUE(waitForError());
  EXPECT_EQ(shown.last(), "error: The identity of the update server could not be verified.");

  auto closed = options("good.xml");
  closed.feedAddress = "https://127.0.0.1:1/feed.xml";
  make(closed);
  // waitForError checks only the newest event, so the previous error has to be cleared first, or
  // it would match at once.
  shown.events.clear();
  ASSERT_TRUE(updater->start());
  updater->checkForUpdates();
  ASSERT_TRUE(waitForError()) << testing::PrintToString(shown.events);
  EXPECT_EQ(shown.last(),
            "error: The update server could not be reached. Check your internet connection and try "
            "again later.");
}

TEST_F(LinuxUpdaterTest, RefusesToStartWithoutAnHttpsFeedAKeyOrAVersion) {
  // Each lambda breaks one option: a plain http feed, the key "AAAA", or the version "dev". With
  // any of them, start() fails and checking stays unavailable.
  for (auto change : std::initializer_list<std::function<void(LinuxUpdaterOptions&)>>{
           [](auto& o) { o.feedAddress = "http://127.0.0.1/feed.xml"; },
           [](auto& o) { o.publicKey = "AAAA"; }, [](auto& o) { o.runningVersion = "dev"; }}) {
    auto o = options("good.xml");
    change(o);
    make(o);
    EXPECT_FALSE(updater->start());
    EXPECT_FALSE(updater->canCheckForUpdates());
  }
}

TEST_F(LinuxUpdaterTest,
       AutomaticChecksAskOnTheSecondLaunchThenRunDailyAndKeepQuietAboutASkippedVersion) {
  const std::string deb = package(1000);
  server_->put("auto.deb", deb);
  publish("auto.xml", "0.5.11", "auto.deb", deb.size(), sign(deb));

  make(options("auto.xml"));
  ASSERT_TRUE(updater->start());
  // The first launch: 0.2 seconds of loop time must produce no events at all.
  loop.runFor(seconds(0.2));
  EXPECT_TRUE(shown.events.empty()) << "the first launch neither asks nor checks";

  // A second updater on the same settings store counts as the second launch, so it asks for
  // permission.
  make(options("auto.xml"));
  ASSERT_TRUE(updater->start());
  ASSERT_TRUE(waitForEvent("ask"));
  shown.answerAsk(true);
  ASSERT_TRUE(waitForEvent("available 0.5.11")) << "allowed: the first check runs at once";
  shown.choose(OfferChoice::skip);

  // After 25 hours a check is due. It finds 0.5.11, which is skipped, so nothing new is shown.
  wallClock += 25h;
  updater->checkIfDue();
  ASSERT_TRUE(waitFor([&] { return updater->canCheckForUpdates(); }));
  loop.runFor(seconds(0.1));
  EXPECT_EQ(shown.events, (std::vector<std::string>{"ask", "available 0.5.11"}))
      << "the skipped version is not offered by itself again";

  wallClock += 1h;
  // Only one hour after that check, nothing is due, so no check starts and checking stays
  // available.
  updater->checkIfDue();
  EXPECT_TRUE(updater->canCheckForUpdates()) << "not due again within the day";

  updater->checkForUpdates();
  ASSERT_TRUE(waitFor([&] { return shown.events.size() == 3; }));
  EXPECT_EQ(shown.last(), "available 0.5.11") << "a check the user asks for still shows it";
}

}  // namespace
}  // namespace nimbra::linux_update
