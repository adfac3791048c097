/*
 * Exercises the backdrop settings panel in its full and compact forms, plus the two free text
 * helpers it relies on, wholePercent and fillTwo. Each fixture test builds a BackdropControls on
 * the fixture's binding and changes the controller through core(). It then calls nextTurn() so the
 * view's updates arrive before child widgets, found by object name, are checked. Clicks and key
 * presses run the other way: they write the controller, and the test checks that the view has
 * already changed without waiting a turn. Pixel grabs check which end of a slider is filled, and a
 * signal spy checks the drag reports.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QSignalSpy>
#include <QApplication>
#include <QImage>
#include <QSlider>
#include <QTest>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "ui/panel/BackdropControls.h"
#include "ui/panel/ColorWell.h"
#include "ui/panel/PanelControls.h"
#include "ui/panel/StrengthControl.h"
#include "ui/panel/StyleSelector.h"
#include "ui/panel/TintPalette.h"

namespace nimbra::ui {
namespace {

using Form = BackdropControls::Form;

// The panel's width less the column's and the card's padding on both sides.
constexpr int kCardContentWidth = 384 - 2 * 20 - 2 * 15;

// Helpers shared by the view tests. Each looks a child up by object name and records a non-fatal
// failure carrying that name when the lookup finds nothing.
class BackdropControlsTest : public UiFixture {
 protected:
  template <typename T>
  T* child(BackdropControls& view, const char* name) {
    // findChild searches the whole widget tree below the view, so nested sections are found too.
    auto* found = view.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  // A strength slider lives inside a StrengthControl. Casting the slider's parent widget back
  // reaches percentText() and title(). qobject_cast gives null if the parent is some other widget.
  StrengthControl* strength(BackdropControls& view, const char* slider) {
    return qobject_cast<StrengthControl*>(child<QSlider>(view, slider)->parentWidget());
  }
  // Lists the preset names of the swatches marked selected, in findChildren order. An empty vector
  // means no swatch is marked.
  std::vector<std::string> selectedSwatches(BackdropControls& view) {
    std::vector<std::string> names;
    for (TintSwatch* s : view.findChildren<TintSwatch*>()) {
      if (s->isSelected()) names.emplace_back(s->preset().name);
    }
    return names;
  }
};

// wholePercent cuts the fraction off rather than rounding, so 0.505 gives 50 and 0.999 gives 99.
// It clamps to 0..100 (-0.2 gives 0, 1.7 gives 100) and maps NaN to 0.
TEST(WholePercent, DropsTheFractionAndKeepsEveryStepOnItsNumber) {
  struct Case {
    double strength;
    int percent;
  };
  // In double arithmetic 0.29 * 100 comes out just under 29, and 0.57 and 0.58 behave the same
  // way. A bare truncation would therefore give 28, 56 and 57; the cases demand the step's own
  // number.
  const std::vector<Case> cases = {
      {0, 0},
      {1, 100},
      {0.505, 50},
      {0.999, 99},
      // Steps binary cannot hold exactly still show their own number.
      {0.29, 29},
      {0.57, 57},
      {0.58, 58},
      {0.01, 1},
      {-0.2, 0},
      {1.7, 100},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  // Streaming the strength makes a failing case name its input.
  for (const Case& c : cases) EXPECT_EQ(wholePercent(c.strength), c.percent) << c.strength;
}

// fillTwo fills %@ placeholders in order, and %N$@ by position, so "%2$@ (%1$@)" puts the second
// value first.
TEST(FillTwo, PutsBothValuesInOrderOrByPosition) {
  EXPECT_EQ(fillTwo("%@ · %@", "Sand", "#B99F84"), "Sand · #B99F84");
  EXPECT_EQ(fillTwo("%2$@ (%1$@)", "Sand", "#B99F84"), "#B99F84 (Sand)");
  // %% becomes a single percent sign. A third %@ with no value left for it stays as written.
  EXPECT_EQ(fillTwo("100%% %@ %@ %@", "a", "b"), "100% a b %@");
}

// Hybrid style shows both the frost and the colour section, so both strength sliders can be
// checked together. The same value goes to frost strength and dim opacity.
TEST_F(BackdropControlsTest, PercentagesFollowTheStrengthsWithoutAClick) {
  core().setBackdropMode(BackdropMode::hybrid);
  BackdropControls view(*binding, Form::compact);
  for (double value : {0.0, 0.505, 1.0, 0.29}) {
    core().setFrostStrength(value);
    core().setDimOpacity(value);
    // Changes written through core() reach the view only once the turn has run.
    nextTurn();
    const QString expected = QString::number(wholePercent(value)) + "%";
    EXPECT_EQ(strength(view, "frostStrength")->percentText(), expected) << value;
    EXPECT_EQ(strength(view, "colorStrength")->percentText(), expected) << value;
    // The slider position is rounded while the label is truncated. For 0.505, lround(50.5) gives
    // 51, yet the label reads 50%.
    EXPECT_EQ(child<QSlider>(view, "frostStrength")->value(), std::lround(value * 100));
  }
}

// One row per style: whether the frost and tint sections show, the tint titles, and how the full
// form's explanation begins. Frost style has no tint section, so its titles are null and never
// read.
TEST_F(BackdropControlsTest, TheStyleDecidesTheSectionsAndTheirTexts) {
  struct Case {
    BackdropMode mode;
    bool frost;
    bool tint;
    const char* tintTitle;
    const char* tintStrength;
    const char* explanationStart;
  };
  const std::vector<Case> cases = {
      {BackdropMode::color, false, true, "Sand color", "Sand color strength", "At 0% the color"},
      {BackdropMode::frost, true, false, nullptr, nullptr, "At 0% the desktop"},
      {BackdropMode::hybrid, true, true, "Tint color", "Color strength", "Glass and tint"},
  };
  BackdropControls full(*binding, Form::full);
  BackdropControls compact(*binding, Form::compact);
  // 384 − 40 − 30 = 314 px wide, at the fixed compact height. Showing the view gives its layout
  // real geometry for the fit checks below.
  compact.resize(kCardContentWidth, BackdropControls::kCompactHeight);
  compact.show();
  // Checked once before the loop: the compact form never creates an explanation label, whatever
  // the style.
  EXPECT_EQ(compact.findChild<QWidget*>("explanation"), nullptr) << "compact has no explanation";
  for (const Case& c : cases) {
    // The style's raw value labels every failure inside this iteration.
    SCOPED_TRACE(std::string(rawValue(c.mode)));
    core().setBackdropMode(c.mode);
    nextTurn();
    for (BackdropControls* view : {&full, &compact}) {
      // isVisibleTo(view) ignores whether the view itself is on screen, so the full form works
      // here even though it is never shown.
      EXPECT_EQ(child<QWidget>(*view, "frostSection")->isVisibleTo(view), c.frost);
      EXPECT_EQ(child<QWidget>(*view, "tintSection")->isVisibleTo(view), c.tint);
      if (c.tint) {
        EXPECT_EQ(child<SymbolLabel>(*view, "tintTitle")->text(), c.tintTitle);
        // In colour style the tint titles carry the tint's name ("Sand color"); in hybrid they are
        // generic.
        EXPECT_EQ(strength(*view, "colorStrength")->title(), c.tintStrength);
      }
    }
    // Only the full form is checked, since the compact form has no explanation.
    EXPECT_TRUE(child<QLabel>(full, "explanation")->text().startsWith(c.explanationStart));
    // Everything of the compact form fits its fixed height at the width the
    // panel's card leaves it, so nothing overlaps.
    EXPECT_LE(compact.layout()->totalHeightForWidth(kCardContentWidth),
              BackdropControls::kCompactHeight);
    EXPECT_LE(compact.findChild<QWidget*>("modeNote")->geometry().bottom(),
              BackdropControls::kCompactHeight);
    // The widget keeps its fixed height, so the layout never stretches it.
    EXPECT_EQ(compact.height(), BackdropControls::kCompactHeight);
  }
}

// A swatch is marked only when the tint hex equals the preset's string exactly. "#b99f84" is
// Sand's colour in lower case, yet it marks nothing. The hex label always shows the tint as it was
// written.
TEST_F(BackdropControlsTest, OnlyAnExactHexMarksASwatch) {
  core().setBackdropMode(BackdropMode::color);
  BackdropControls view(*binding, Form::compact);
  struct Case {
    const char* tint;
    std::vector<std::string> selected;
  };
  const std::vector<Case> cases = {
      {"#B99F84", {"Sand"}},
      {"#212020", {"Onyx"}},
      {"#b99f84", {}},  // the same colour in other letters is not the preset
      {"#123456", {}},
  };
  for (const Case& c : cases) {
    core().setTintHex(c.tint);
    nextTurn();
    EXPECT_EQ(selectedSwatches(view), c.selected) << c.tint;
    EXPECT_EQ(child<QLabel>(view, "tintHex")->text(), c.tint);
  }
  // Swatches are named "tintSwatch.<preset>". The tooltip joins the name and hex the way fillTwo's
  // first case does. The last tint set was #123456, so Onyx reports "Not selected".
  auto* onyx = child<TintSwatch>(view, "tintSwatch.Onyx");
  EXPECT_EQ(onyx->toolTip(), "Onyx · #212020");
  EXPECT_EQ(onyx->accessibleName(), "Onyx tint");
  EXPECT_EQ(onyx->accessibleDescription(), "Not selected");
}

// Clicks take effect at once: the controller is written and the view redrawn within the same call,
// with no nextTurn between.
TEST_F(BackdropControlsTest, ClicksWriteTheControllerAndShowAtOnce) {
  core().setBackdropMode(BackdropMode::frost);
  BackdropControls view(*binding, Form::full);
  nextTurn();

  QTest::mouseClick(child<StyleSegment>(view, "styleSegment.Hybrid"), Qt::LeftButton);
  EXPECT_EQ(core().backdropMode(), BackdropMode::hybrid);
  EXPECT_TRUE(child<QWidget>(view, "tintSection")->isVisibleTo(&view)) << "no turn needed";
  EXPECT_TRUE(child<StyleSegment>(view, "styleSegment.Hybrid")->isSelected());
  EXPECT_FALSE(child<StyleSegment>(view, "styleSegment.Frosted")->isSelected());

  QTest::mouseClick(child<TintSwatch>(view, "tintSwatch.Moss"), Qt::LeftButton);
  EXPECT_EQ(core().tintHex(), "#465D59");
  EXPECT_EQ(selectedSwatches(view), std::vector<std::string>{"Moss"});

  // The slider starts at 50. One Right key step moves it to 51, which is written back as 0.51.
  core().setFrostStrength(0.5);
  nextTurn();
  QTest::keyClick(child<QSlider>(view, "frostStrength"), Qt::Key_Right);
  EXPECT_DOUBLE_EQ(core().frostStrength(), 0.51);
  EXPECT_EQ(strength(view, "frostStrength")->percentText(), "51%");

  auto* depth = child<QComboBox>(view, "glassDepth");
  // Starting from index 0 makes the Down key land on the second entry, whatever the stored value
  // was. The test expects that entry to be frosted depth and light tone.
  depth->setCurrentIndex(0);
  QTest::keyClick(depth, Qt::Key_Down);
  EXPECT_EQ(core().glassDepth(), GlassDepth::frosted);
  auto* tone = child<QComboBox>(view, "glassTone");
  tone->setCurrentIndex(0);
  QTest::keyClick(tone, Qt::Key_Down);
  EXPECT_EQ(core().frostTone(), FrostTone::light);
}

// A click on the colour well opens its dialog without an alpha channel. Accepting (255, 128, 0)
// writes the upper-case hex "#FF8000" to the controller and recolours the well.
TEST_F(BackdropControlsTest, TheColourWellWritesThePickedColourAsHex) {
  core().setBackdropMode(BackdropMode::color);
  BackdropControls view(*binding, Form::compact);
  auto* well = child<ColorWell>(view, "customColor");
  // The well starts on the default tint, #B99F84, the Sand preset's hex.
  EXPECT_EQ(well->color(), QColor(0xB9, 0x9F, 0x84)) << "the default tint";
  QTest::mouseClick(well, Qt::LeftButton);
  QColorDialog* dialog = well->dialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(dialog->testOption(QColorDialog::ShowAlphaChannel));
  dialog->setCurrentColor(QColor(255, 128, 0));
  dialog->accept();
  EXPECT_EQ(core().tintHex(), "#FF8000");
  EXPECT_EQ(well->color(), QColor(255, 128, 0));
}

// The filled part of a strength slider runs from its 0 % end to the knob, on
// the right in a right-to-left language, also after the language changes.
TEST_F(BackdropControlsTest, ASliderFillsFromItsStartInEitherDirection) {
  core().setBackdropMode(BackdropMode::hybrid);
  core().setFrostStrength(0.76);
  BackdropControls view(*binding, Form::compact);
  // 314 is kCardContentWidth, the width the panel's card leaves.
  view.resize(314, BackdropControls::kCompactHeight);
  view.show();
  auto* slider = child<QSlider>(view, "frostStrength");
  // A strength of 0.76 puts the slider at 76, so one end is filled and the other is empty.
  ASSERT_EQ(slider->value(), 76);
  // The groove's colour 8 px inside each end: the filled side is the one that
  // differs from the empty stretch just past the knob.
  const auto ends = [&] {
    // grab() renders the slider off screen; the middle row crosses the groove.
    const QImage image = slider->grab().toImage();
    const int y = image.height() / 2;
    // Column 8 and column width − 9 both sit 8 px inside an end, since the last column is width −
    // 1.
    return std::pair{image.pixelColor(8, y), image.pixelColor(image.width() - 9, y)};
  };
  const auto [leftToRightStart, leftToRightEnd] = ends();
  ASSERT_NE(leftToRightStart, leftToRightEnd) << "one end filled, the other not";

  // Round 0 switches to right-to-left and round 1 switches back. The fill must flip, then flip
  // back.
  for (int round = 0; round < 2; ++round) {
    view.setLayoutDirection(round == 0 ? Qt::RightToLeft : Qt::LeftToRight);
    // Lets the layout-direction change reach the slider before it is grabbed again.
    QApplication::processEvents();
    const auto [left, right] = ends();
    if (round == 0) {
      EXPECT_EQ(right, leftToRightStart) << "the 0 % end, on the right, is filled";
      EXPECT_EQ(left, leftToRightEnd) << "the 100 % end, on the left, is not";
    } else {
      EXPECT_EQ(left, leftToRightStart);
      EXPECT_EQ(right, leftToRightEnd);
    }
  }
}

// Each press and release on a slider should report dragging true, then false. Two sliders
// therefore give exactly four signals, alternating.
TEST_F(BackdropControlsTest, HoldingASliderReportsTheDrag) {
  core().setBackdropMode(BackdropMode::hybrid);
  core().setFrostStrength(0);
  core().setDimOpacity(0);
  BackdropControls view(*binding, Form::compact);
  view.resize(314, BackdropControls::kCompactHeight);
  view.show();
  QSignalSpy drags(&view, &BackdropControls::draggingChanged);
  for (const char* name : {"frostStrength", "colorStrength"}) {
    auto* slider = child<QSlider>(view, name);
    // At 0 the handle sits at the left end of the groove.
    const QPoint handle(6, slider->height() / 2);
    QTest::mousePress(slider, Qt::LeftButton, {}, handle);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, handle);
  }
  ASSERT_EQ(drags.size(), 4);
  EXPECT_EQ(drags[0][0].toBool(), true);
  EXPECT_EQ(drags[1][0].toBool(), false);
  EXPECT_EQ(drags[2][0].toBool(), true);
  EXPECT_EQ(drags[3][0].toBool(), false);
}

// The selector is one accessible group named "Background style". Each segment is named with the
// style followed by "background style".
TEST_F(BackdropControlsTest, TheSelectorIsOneNamedGroupOfLabelledSegments) {
  BackdropControls view(*binding, Form::full);
  auto* selector = child<StyleSelector>(view, "backgroundStyle");
  EXPECT_EQ(selector->accessibleName(), "Background style");
  std::vector<std::string> labels;
  for (StyleSegment* s : selector->segments()) labels.push_back(s->accessibleName().toStdString());
  EXPECT_THAT(labels, testing::ElementsAre("Color background style", "Frosted background style",
                                           "Hybrid background style"));

  // The spoken name is all in the user's language, the style's name included.
  binding->setLanguage(NimbraLanguage::danish);
  nextTurn();
  // In Danish the group word comes first and the style's name is translated too ("Baggrundsstil
  // Frostet"), so both the order and the words come from the language.
  EXPECT_EQ(selector->segments()[1]->accessibleName().toStdString(), "Baggrundsstil Frostet");
}

}  // namespace
}  // namespace nimbra::ui
