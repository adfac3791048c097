/*
 * Builds the backdrop controls in a compact or full form and keeps them in step with the
 * controller. The constructor builds the style section, the frost and tint sections, a divider,
 * the mode note and, in the full form, an explanation. Every text, colour and value is set later
 * by refresh. refresh runs at construction, on the binding's backdrop, language and appearance
 * signals, and right after each edit. It shows the frost and tint sections according to the mode
 * and refreshes only the ones it shows.
 */
#include "ui/panel/BackdropControls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <string>

#include "model/FrostTone.h"
#include "model/GlassDepth.h"
#include "model/NimbraColor.h"
#include "model/TextKey.h"
#include "ui/ModelBinding.h"
#include "ui/ViewStyle.h"
#include "ui/panel/ColorWell.h"
#include "ui/panel/PanelControls.h"
#include "ui/panel/PopUpPicker.h"
#include "ui/panel/StrengthControl.h"
#include "ui/panel/StyleSelector.h"
#include "ui/panel/TintPalette.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/Icons.h"

namespace nimbra::ui {
namespace {

// Positional initialisation in field order: section spacing, segment points, segment height,
// picker width, swatch diameter and whether the explanation is shown. Only the full form shows the
// explanation.
constexpr BackdropControls::Metrics kCompact{11, 11.5, 30, 146, 22, false};
constexpr BackdropControls::Metrics kFull{15, 12.5, 34, 170, 26, true};

// No margins, so nested stacks line up with the widget's edges.
QVBoxLayout* stackOf(QWidget* widget, int spacing) {
  auto* stack = new QVBoxLayout(widget);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(spacing);
  return stack;
}

// Fills a picker with the cases of a settings enumeration, the chosen one
// current, without reporting it as the user's choice.
template <typename T>
void fillPicker(ModelBinding& binding, PopUpPicker* picker, T current) {
  // Silences the picker while it is cleared and refilled, so rebuilding its items emits no change
  // signals.
  const QSignalBlocker quiet(picker);
  picker->clear();
  for (T value : allCases<T>()) {
    // The label is the translation of the case's raw value, and the item data holds the case as an
    // int, which the activated handlers read back.
    picker->addItem(text(binding, std::string(rawValue(value))), static_cast<int>(value));
  }
  // The row index equals the enum's value only if allCases lists every case in ascending order
  // from zero.
  picker->setCurrentIndex(static_cast<int>(current));
}

QString percent(ModelBinding& binding, double strength) {
  // The format is itself a translation key, filled with the whole-percent number of strength.
  return formatted(binding, "%@%", std::to_string(wholePercent(strength)));
}

}  // namespace

// Returns a namespace-scope constant, so the reference kept in metrics_ outlives every widget.
const BackdropControls::Metrics& BackdropControls::metrics(Form form) {
  return form == Form::compact ? kCompact : kFull;
}

std::string_view BackdropControls::tintTitleKey(BackdropMode mode) {
  // Only the color style is named sand; the frost and hybrid styles use the tint wording.
  return mode == BackdropMode::color ? textKey("Sand color") : textKey("Tint color");
}

std::string_view BackdropControls::tintStrengthKey(BackdropMode mode) {
  return mode == BackdropMode::color ? textKey("Sand color strength") : textKey("Color strength");
}

std::string_view BackdropControls::explanationKey(BackdropMode mode) {
  switch (mode) {
    case BackdropMode::frost:
      return textKey(
          "At 0% the desktop is fully visible; at 100% the opaque fog hides everything behind "
          "your active window. Between those values the desktop's blur and fog are blended.");
    case BackdropMode::color:
      return textKey("At 0% the color disappears; at 100% it completely hides the background.");
    case BackdropMode::hybrid:
      return textKey(
          "Glass and tint have independent strengths: both at 0% leave the desktop clear, and "
          "either at 100% fully hides the background.");
  }
  // Reached only if mode holds a value outside the three cases.
  return {};
}

BackdropControls::BackdropControls(ModelBinding& binding, Form form, QWidget* parent)
    : QWidget(parent), binding_(binding), form_(form), metrics_(metrics(form)) {
  setObjectName(QStringLiteral("backdropControls"));
  setFont(uiFont(12));
  // The order of these calls sets the top-to-bottom order of the sections.
  auto* stack = stackOf(this, metrics_.sectionSpacing);
  stack->addWidget(buildStyleSection());
  // The returned sections are kept, because refresh shows and hides them by mode.
  stack->addWidget(frostSection_ = buildFrostSection());
  stack->addWidget(tintSection_ = buildTintSection());
  stack->addWidget(divider_ = new Divider(this));
  stack->addWidget(buildModeNote());
  // In the compact form explanation_ stays null, and refreshNotes returns before touching it.
  if (metrics_.explanation) {
    explanation_ = new QLabel(this);
    explanation_->setObjectName(QStringLiteral("explanation"));
    explanation_->setWordWrap(true);
    stack->addWidget(explanation_);
  }
  // The fixed height and the trailing stretch absorb the space freed when a section is hidden.
  if (form == Form::compact) {
    // The panel's layout below stays put whichever sections are shown.
    setFixedHeight(kCompactHeight);
    stack->addStretch(1);
  }

  // Only the six backdrop properties shown here trigger a refresh; any other controller property
  // is ignored.
  connect(&binding_, &ModelBinding::controllerChanged, this, [this](ControllerProperty p) {
    switch (p) {
      case ControllerProperty::backdropMode:
      case ControllerProperty::frostStrength:
      case ControllerProperty::glassDepth:
      case ControllerProperty::frostTone:
      case ControllerProperty::tintHex:
      case ControllerProperty::dimOpacity:
        refresh();
        break;
      default:
        break;
    }
  });
  connect(&binding_, &ModelBinding::languageChanged, this, &BackdropControls::refresh);
  connect(&binding_, &ModelBinding::appearanceChanged, this, &BackdropControls::refresh);
  // The first refresh fills every text and colour and sets which sections are visible.
  refresh();
}

QWidget* BackdropControls::buildStyleSection() {
  auto* section = new QWidget(this);
  auto* stack = stackOf(section, 8);
  styleTitle_ = new SymbolLabel("square.stack.3d.up", section);
  stack->addWidget(styleTitle_);
  selector_ = new StyleSelector(
      binding_, metrics_.segmentPoints, metrics_.segmentHeight, [this] { refresh(); }, section);
  stack->addWidget(selector_);
  return section;
}

QWidget* BackdropControls::pickerRow(PopUpPicker* picker, QLabel* label) {
  // The row is created under the picker's current parent, so the picker must already have one. The
  // label and picker are then moved into the row.
  auto* row = new QWidget(picker->parentWidget());
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(label);
  layout->addStretch(1);
  picker->setFixedWidth(metrics_.pickerWidth);
  layout->addWidget(picker);
  label->setParent(row);
  picker->setParent(row);
  return row;
}

QWidget* BackdropControls::buildFrostSection() {
  auto* section = new QWidget(this);
  section->setObjectName(QStringLiteral("frostSection"));
  // Three children of the main stack, kept together so they show and hide
  // as one.
  auto* stack = stackOf(section, metrics_.sectionSpacing);
  frostStrength_ = new StrengthControl("cloud.fog", 6, section);
  frostStrength_->slider()->setObjectName(QStringLiteral("frostStrength"));
  // Refreshing right after the write updates the percentage while dragging. The queued
  // controllerChanged that follows refreshes again with the same values.
  connect(frostStrength_, &StrengthControl::edited, this, [this](double v) {
    binding_.setFrostStrength(v);
    refresh();
  });
  connect(frostStrength_, &StrengthControl::draggingChanged, this,
          &BackdropControls::draggingChanged);
  stack->addWidget(frostStrength_);

  depth_ = new PopUpPicker(section);
  depth_->setObjectName(QStringLiteral("glassDepth"));
  depthLabel_ = new QLabel(section);
  // activated fires only on a user's choice. The value is read from the item data rather than
  // derived from the index.
  connect(depth_, &QComboBox::activated, this, [this](int index) {
    binding_.setGlassDepth(static_cast<GlassDepth>(depth_->itemData(index).toInt()));
    refresh();
  });
  stack->addWidget(pickerRow(depth_, depthLabel_));

  tone_ = new PopUpPicker(section);
  tone_->setObjectName(QStringLiteral("glassTone"));
  toneLabel_ = new QLabel(section);
  connect(tone_, &QComboBox::activated, this, [this](int index) {
    binding_.setFrostTone(static_cast<FrostTone>(tone_->itemData(index).toInt()));
    refresh();
  });
  stack->addWidget(pickerRow(tone_, toneLabel_));
  return section;
}

QWidget* BackdropControls::buildTintSection() {
  auto* section = new QWidget(this);
  section->setObjectName(QStringLiteral("tintSection"));
  auto* stack = stackOf(section, 10);
  auto* titleRow = new QHBoxLayout;
  tintTitle_ = new SymbolLabel("paintpalette", section);
  tintTitle_->setObjectName(QStringLiteral("tintTitle"));
  titleRow->addWidget(tintTitle_, 1);
  well_ = new ColorWell(section);
  connect(well_, &ColorWell::picked, this, [this](const QColor& picked) {
    // Converted to RGB and given alpha 1, because the tint's strength comes from its own slider;
    // the controller stores it as hex.
    const QColor rgb = picked.toRgb();
    binding_.setTintHex(NimbraColor::hex(RgbColor{rgb.redF(), rgb.greenF(), rgb.blueF(), 1}));
    refresh();
  });
  titleRow->addWidget(well_);
  stack->addLayout(titleRow);

  palette_ = new TintPalette(
      binding_, metrics_.swatchDiameter, [this] { refresh(); }, section);
  stack->addWidget(palette_);

  // No symbol is passed here; the title text is supplied in refreshTint from tintStrengthKey.
  tintStrength_ = new StrengthControl("", 10, section);
  tintStrength_->slider()->setObjectName(QStringLiteral("colorStrength"));
  connect(tintStrength_, &StrengthControl::edited, this, [this](double v) {
    binding_.setDimOpacity(v);
    refresh();
  });
  connect(tintStrength_, &StrengthControl::draggingChanged, this,
          &BackdropControls::draggingChanged);
  stack->addWidget(tintStrength_);
  return section;
}

QWidget* BackdropControls::buildModeNote() {
  auto* note = new QWidget(this);
  note->setObjectName(QStringLiteral("modeNote"));
  auto* row = new QHBoxLayout(note);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(9);
  noteIcon_ = new QLabel(note);
  noteIcon_->setText(symbolText("square.3.layers.3d"));
  row->addWidget(noteIcon_, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(4);
  noteTitle_ = new QLabel(note);
  noteText_ = new QLabel(note);
  noteText_->setWordWrap(true);
  texts->addWidget(noteTitle_);
  texts->addWidget(noteText_);
  row->addLayout(texts, 1);
  return note;
}

// Visibility is set before the per-section refreshes. When the mode switches, the newly shown
// section is refreshed in the same call, and a hidden one keeps stale values until shown.
void BackdropControls::refresh() {
  const ViewStyle style = ViewStyle::of(binding_);
  const BackdropMode mode = binding_.controller().backdropMode();
  styleTitle_->setText(text(binding_, "Background style"));
  styleTitle_->setLook(uiFont(12, QFont::DemiBold), defaultTextColor(style),
                       defaultTextColor(style));
  selector_->refresh(style);
  frostSection_->setVisible(usesFrost(mode));
  tintSection_->setVisible(usesTint(mode));
  if (usesFrost(mode)) refreshFrost(style);
  if (usesTint(mode)) refreshTint(style);
  refreshNotes(style);
}

void BackdropControls::refreshFrost(const ViewStyle& style) {
  auto& c = binding_.controller();
  frostStrength_->refresh(
      style,
      {text(binding_, "Frosted strength"), percent(binding_, c.frostStrength()),
       text(binding_, "Frosted background strength"), text(binding_, "0% · Clear desktop"),
       text(binding_, "100% · Fully hidden")},
      c.frostStrength());
  depthLabel_->setText(text(binding_, "Glass depth"));
  toneLabel_->setText(text(binding_, "Glass tone"));
  for (QLabel* label : {depthLabel_, toneLabel_}) {
    setLabelLook(label, uiFont(12), defaultTextColor(style));
  }
  depth_->setAccessibleName(depthLabel_->text());
  tone_->setAccessibleName(toneLabel_->text());
  // The pickers are refilled on every refresh, so their item texts follow the current language.
  fillPicker(binding_, depth_, c.glassDepth());
  fillPicker(binding_, tone_, c.frostTone());
  depth_->setLook(style);
  tone_->setLook(style);
}

void BackdropControls::refreshTint(const ViewStyle& style) {
  auto& c = binding_.controller();
  const BackdropMode mode = c.backdropMode();
  tintTitle_->setText(text(binding_, std::string(tintTitleKey(mode))));
  tintTitle_->setLook(uiFont(12), defaultTextColor(style), defaultTextColor(style));
  well_->setAccessibleName(text(binding_, "Custom color"));
  // The stored hex is converted back into a colour for the well, and also sets the dialog's title.
  well_->refresh(style, toQColor(NimbraColor::nimbraColor(c.tintHex())),
                 text(binding_, "Custom color"));
  palette_->refresh(style);
  // dimOpacity serves as the tint's strength, the same value setDimOpacity writes from the slider.
  tintStrength_->refresh(
      style,
      {text(binding_, std::string(tintStrengthKey(mode))), percent(binding_, c.dimOpacity()),
       text(binding_, "Color background strength"), text(binding_, "0% · Clear desktop"),
       text(binding_, "100% · Fully hidden")},
      c.dimOpacity());
}

void BackdropControls::refreshNotes(const ViewStyle& style) {
  divider_->setColor(style.border());
  setLabelLook(noteIcon_, symbolFont(14), style.accentDark());
  noteTitle_->setText(text(binding_, "Stationary focus"));
  setLabelLook(noteTitle_, uiFont(12, QFont::DemiBold), defaultTextColor(style));
  noteText_->setText(text(binding_,
                          "Standard mode: stationary glass behind the active window, when the "
                          "window manager permits cross-app ordering."));
  setLabelLook(noteText_, uiFont(11), style.secondary());
  // The compact form has no explanation, so it stops here.
  if (!explanation_) return;
  explanation_->setText(
      text(binding_, std::string(explanationKey(binding_.controller().backdropMode()))));
  setLabelLook(explanation_, uiFont(11), style.secondary());
}

}  // namespace nimbra::ui
