#pragma once

#include <QWidget>
#include <string_view>

#include "model/BackdropMode.h"

class QLabel;

namespace nimbra::ui {

class ColorWell;
class Divider;
class ModelBinding;
class PopUpPicker;
class StrengthControl;
class StyleSelector;
class SymbolLabel;
class TintPalette;
struct ViewStyle;

// The one set of controls for the backdrop's look: its style, the frost's
// strength, depth and tone, the tint and its strength. The panel shows the
// compact form in a fixed height, so that switching styles never moves what
// lies below it; the settings page shows the full form with a closing
// explanation. Every control writes straight into the controller.
class BackdropControls final : public QWidget {
  Q_OBJECT

 public:
  enum class Form { compact, full };
  static constexpr int kCompactHeight = 502;

  // What differs between the two forms.
  struct Metrics {
    int sectionSpacing;
    double segmentPoints;
    int segmentHeight;
    int pickerWidth;
    int swatchDiameter;
    bool explanation;
  };
  static const Metrics& metrics(Form form);

  // Texts that depend on the style (English keys).
  static std::string_view tintTitleKey(BackdropMode mode);
  static std::string_view tintStrengthKey(BackdropMode mode);
  static std::string_view explanationKey(BackdropMode mode);

  explicit BackdropControls(ModelBinding& binding, Form form = Form::full,
                            QWidget* parent = nullptr);
  Form form() const { return form_; }

 Q_SIGNALS:
  // True while one of the strength sliders is held, false when let go: the
  // panel stops scrolling meanwhile.
  void draggingChanged(bool dragging);

 private:
  QWidget* buildStyleSection();
  QWidget* buildFrostSection();
  QWidget* buildTintSection();
  QWidget* buildModeNote();
  QWidget* pickerRow(PopUpPicker* picker, QLabel* label);
  void refresh();
  void refreshFrost(const ViewStyle& style);
  void refreshTint(const ViewStyle& style);
  void refreshNotes(const ViewStyle& style);

  ModelBinding& binding_;
  Form form_;
  const Metrics& metrics_;
  SymbolLabel* styleTitle_ = nullptr;
  StyleSelector* selector_ = nullptr;
  QWidget* frostSection_ = nullptr;
  StrengthControl* frostStrength_ = nullptr;
  QLabel* depthLabel_ = nullptr;
  PopUpPicker* depth_ = nullptr;
  QLabel* toneLabel_ = nullptr;
  PopUpPicker* tone_ = nullptr;
  QWidget* tintSection_ = nullptr;
  SymbolLabel* tintTitle_ = nullptr;
  ColorWell* well_ = nullptr;
  TintPalette* palette_ = nullptr;
  StrengthControl* tintStrength_ = nullptr;
  Divider* divider_ = nullptr;
  QLabel* noteIcon_ = nullptr;
  QLabel* noteTitle_ = nullptr;
  QLabel* noteText_ = nullptr;
  QLabel* explanation_ = nullptr;
};

}  // namespace nimbra::ui
