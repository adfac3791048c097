/*
 * Tests parseAppcast and newestUpdate on feeds built from small string helpers. The helpers make
 * one valid item, and each refusal case changes a single attribute of it. Every refusal must
 * reject the whole feed with one exact message.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "backends/linux/update/Appcast.h"

namespace nimbra::linux_update {
namespace {

// 64 zero bytes: the right shape for a signature (whether it is right is the
// signature check's business, not the feed's).
const std::string kSignature = std::string(86, 'A') + "==";

// The defaults form a valid enclosure; callers override one attribute to make a case invalid.
std::string enclosure(
    const std::string& url = "https://updates.brisval.example/nimbra_0.5.11_amd64.deb",
    const std::string& length = "2048", const std::string& signature = kSignature) {
  return "<enclosure url=\"" + url + "\" length=\"" + length +
         "\" type=\"application/vnd.debian.binary-package\" nimbra:edSignature=\"" + signature +
         "\"/>";
}

// Puts the version both in the title and in the version element the parser reads.
std::string item(const std::string& version, const std::string& rest) {
  return "<item><title>NIMBRA " + version + "</title><nimbra:version>" + version +
         "</nimbra:version>" + rest + "</item>";
}

std::string feed(const std::string& items) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
         "<rss version=\"2.0\" xmlns:nimbra=\"https://brisval.example/xml/nimbra-update\">"
         "<channel><title>NIMBRA</title>" +
         items + "</channel></rss>";
}

// The description "  Fixes &amp; <b>speed</b>  " comes back as "Fixes &": the entity is decoded,
// the spaces around the text are trimmed, and the child element and what follows it are not kept.
TEST(AppcastTest, ReadsEveryFieldOfAGoodFeed) {
  const auto parsed =
      parseAppcast(feed(item("0.5.11",
                             "<description>  Fixes &amp; <b>speed</b>  </description>"
                             "<nimbra:releaseNotesLink>https://brisval.example/notes/0.5.11</"
                             "nimbra:releaseNotesLink>" +
                                 enclosure()) +
                        item("0.5.9", enclosure("https://updates.brisval.example/old.deb", "10"))));
  ASSERT_TRUE(parsed.has_value()) << parsed.error().message;
  ASSERT_EQ(parsed->items.size(), 2u);
  const AppcastItem& first = parsed->items[0];
  EXPECT_EQ(first.version.text(), "0.5.11");
  EXPECT_EQ(first.title, "NIMBRA 0.5.11");
  EXPECT_EQ(first.notes, "Fixes &") << "text only: markup inside the notes is not kept as text";
  EXPECT_EQ(first.notesLink, "https://brisval.example/notes/0.5.11");
  EXPECT_EQ(first.packageAddress, "https://updates.brisval.example/nimbra_0.5.11_amd64.deb");
  EXPECT_EQ(first.packageLength, 2048u);
  EXPECT_EQ(first.signature, kSignature);
  // The second item has no release notes link, so the field is an empty optional rather than an
  // empty string.
  EXPECT_FALSE(parsed->items[1].notesLink.has_value());
}

struct RefusedFeed {
  const char* name;
  std::string document;
  const char* message;
};
// gtest finds this overload through argument lookup and prints the case name instead of the
// struct's bytes when a case fails.
void PrintTo(const RefusedFeed& c, std::ostream* os) { *os << c.name; }

class AppcastRefusalTest : public testing::TestWithParam<RefusedFeed> {};

// Messages are compared exactly, so rewording one in the parser breaks its case here.
TEST_P(AppcastRefusalTest, RefusesTheWholeFeedInPlainWords) {
  const auto parsed = parseAppcast(GetParam().document);
  ASSERT_FALSE(parsed.has_value());
  EXPECT_EQ(parsed.error().message, GetParam().message);
}

// Oversized pads a full kMaxFeedBytes of spaces inside the wrapper, so the document exceeds the
// limit. OneBadItemAmongGoodOnes shows that a single bad item refuses the entire feed. The last
// lambda names each generated test after its case, so case names must stay valid test-name
// identifiers.
INSTANTIATE_TEST_SUITE_P(
    Feeds, AppcastRefusalTest,
    testing::Values(
        RefusedFeed{"MalformedXml", "<rss><channel><item></channel>",
                    "The update feed is not valid XML."},
        RefusedFeed{"Empty", "", "The update feed is not valid XML."},
        RefusedFeed{"NotRss", "<feed><entry/></feed>",
                    "The update feed is not in the expected format."},
        RefusedFeed{"Oversized", feed(std::string(kMaxFeedBytes, ' ')),
                    "The update feed is too large."},
        RefusedFeed{
            "ItemWithoutSignature",
            feed(item("0.5.11", enclosure("https://updates.brisval.example/a.deb", "10", ""))),
            "The update feed lists an update without a valid signature."},
        RefusedFeed{"SignatureOfWrongLength",
                    feed(item("0.5.11", enclosure("https://updates.brisval.example/a.deb", "10",
                                                  std::string(44, 'A')))),
                    "The update feed lists an update without a valid signature."},
        RefusedFeed{"VersionThatDoesNotParse", feed(item("0.5.x", enclosure())),
                    "The update feed lists a version that is not a valid version number."},
        RefusedFeed{"MissingVersion", feed("<item>" + enclosure() + "</item>"),
                    "The update feed lists a version that is not a valid version number."},
        RefusedFeed{"HttpEnclosure",
                    feed(item("0.5.11", enclosure("http://updates.brisval.example/a.deb"))),
                    "The update feed lists a download without a secure connection."},
        RefusedFeed{"EnclosureWithoutHost", feed(item("0.5.11", enclosure("https:///a.deb"))),
                    "The update feed lists a download without a secure connection."},
        RefusedFeed{"NoEnclosure", feed(item("0.5.11", "")),
                    "The update feed lists an update without a download."},
        RefusedFeed{"ZeroLength", feed(item("0.5.11", enclosure("https://u.example/a.deb", "0"))),
                    "The update feed lists a download without a valid size."},
        RefusedFeed{"NegativeLength",
                    feed(item("0.5.11", enclosure("https://u.example/a.deb", "-5"))),
                    "The update feed lists a download without a valid size."},
        RefusedFeed{
            "HugeLength",
            feed(item("0.5.11", enclosure("https://u.example/a.deb", "99999999999999999999"))),
            "The update feed lists a download without a valid size."},
        RefusedFeed{
            "HttpReleaseNotes",
            feed(
                item("0.5.11",
                     "<nimbra:releaseNotesLink>http://brisval.example/n</nimbra:releaseNotesLink>" +
                         enclosure())),
            "The update feed links to release notes without a secure connection."},
        RefusedFeed{
            "OneBadItemAmongGoodOnes",
            feed(item("0.5.11", enclosure()) + item("0.6", enclosure("http://u.example/a.deb"))),
            "The update feed lists a download without a secure connection."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AppcastTest, EntitiesOutsideTheFiveOfXmlAreNotExpanded) {
  // The prefix is 39 characters long, the length of feed()'s own XML declaration plus its newline,
  // so the document carries only the declaration and DOCTYPE written here.
  const std::string doc =
      "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY secret SYSTEM \"file:///etc/passwd\">]>" +
      feed(item("0.5.11", "<description>&secret;</description>" + enclosure())).substr(39);
  const auto parsed = parseAppcast(doc);
  // Either refusing the feed or parsing it passes, but when it is parsed the declared entity must
  // not pull the named file's text into the notes.
  if (parsed) {
    ASSERT_EQ(parsed->items.size(), 1u);
    EXPECT_EQ(parsed->items[0].notes.find("root:"), std::string::npos);
  }
}

// Items come out of order, and the pick is the highest version rather than the first or last one
// listed. The comparison is numeric: 0.5.12 beats 0.5.9, though as text "0.5.12" sorts before
// "0.5.9".
TEST(AppcastTest, NewestUpdateIsTheHighestVersionAboveTheRunningOne) {
  const auto parsed = parseAppcast(
      feed(item("0.5.9", enclosure()) + item("0.5.12", enclosure()) + item("0.5.11", enclosure())));
  ASSERT_TRUE(parsed.has_value());
  const auto running = *Version::parse("0.5.10");
  ASSERT_TRUE(newestUpdate(*parsed, running).has_value());
  EXPECT_EQ(newestUpdate(*parsed, running)->version.text(), "0.5.12");
  // An update must be strictly above the running version, so an equal version yields nothing, and
  // so does an empty feed.
  EXPECT_FALSE(newestUpdate(*parsed, *Version::parse("0.5.12")).has_value());
  EXPECT_FALSE(newestUpdate(Appcast{}, running).has_value());
}

}  // namespace
}  // namespace nimbra::linux_update
