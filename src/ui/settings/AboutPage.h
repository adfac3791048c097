#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace nimbra::ui {

class Divider;
class GlassCard;
class ModelBinding;
class PageHeading;
class UpdateSettingsCard;

// "Designed to disappear.": the product, its version, what it reads and
// does not read, the maker's web site and the update card.
class AboutPage final : public QWidget {
  Q_OBJECT

 public:
  // The maker's web site, and its address as the link shows it.
  static constexpr const char* kWebsite = "https://brisval.example";
  static constexpr const char* kWebsiteHost = "brisval.example";

  explicit AboutPage(ModelBinding& binding, QWidget* parent = nullptr);

 private:
  QWidget* buildAboutCard();
  void refresh();

  ModelBinding& binding_;
  PageHeading* heading_;
  GlassCard* card_ = nullptr;
  QLabel* product_ = nullptr;
  QLabel* version_ = nullptr;
  Divider* rule_ = nullptr;
  QLabel* privacyTitle_ = nullptr;
  QLabel* privacy_ = nullptr;
  QPushButton* link_ = nullptr;
  UpdateSettingsCard* updates_;
};

}  // namespace nimbra::ui
