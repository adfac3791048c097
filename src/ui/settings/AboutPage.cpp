/*
 * Builds the About settings page: a heading, then a card holding the brand mark, the product name,
 * the version, a privacy statement and a link button to the maker's web site, then the update
 * card. buildAboutCard creates the card's widgets once. refresh only fills them in, and it runs at
 * construction and on every language or appearance change, so texts, fonts and colours follow the
 * current language and look. The link opens kWebsite through the desktop's default handler and
 * shows kWebsiteHost as its text.
 */
#include "ui/settings/AboutPage.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "model/TextKey.h"
#include "ui/ModelBinding.h"
#include "ui/ViewStyle.h"
#include "ui/panel/PanelControls.h"
#include "ui/settings/SettingsBlocks.h"
#include "ui/settings/UpdateSettingsCard.h"
#include "ui/theme/Fonts.h"
#include "ui/theme/GlassCard.h"
#include "ui/widgets/ButtonStyles.h"

namespace nimbra::ui {

AboutPage::AboutPage(ModelBinding& binding, QWidget* parent)
    : QWidget(parent),
      binding_(binding),
      heading_(new PageHeading(textKey("NIMBRA  /  ABOUT"), textKey("Designed to disappear."),
                               textKey("Thoughtful software, beautifully quiet."), this)) {
  setObjectName(QStringLiteral("aboutPage"));
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(17);
  stack->addWidget(heading_);
  // buildAboutCard must run before refresh: it creates card_ and the labels that refresh writes
  // to, and those pointers stay null until it does.
  stack->addWidget(buildAboutCard());
  updates_ = new UpdateSettingsCard(binding_, this);
  stack->addWidget(updates_);
  connect(&binding_, &ModelBinding::languageChanged, this, &AboutPage::refresh);
  connect(&binding_, &ModelBinding::appearanceChanged, this, &AboutPage::refresh);
  refresh();
}

QWidget* AboutPage::buildAboutCard() {
  card_ = new GlassCard(this, 23);
  auto* stack = new QVBoxLayout;
  stack->setSpacing(14);
  stack->addWidget(brandMark(binding_, 91, card_), 0, Qt::AlignLeading);
  product_ = pageLabel("aboutProduct", card_, false);
  version_ = pageLabel("aboutVersion", card_);
  rule_ = new Divider(card_);
  privacyTitle_ = pageLabel("privacyTitle", card_);
  privacy_ = pageLabel("privacyText", card_);
  link_ = new QPushButton(card_);
  link_->setObjectName(QStringLiteral("websiteLink"));
  link_->setCursor(Qt::PointingHandCursor);
  link_->setFlat(true);
  connect(link_, &QPushButton::clicked, this,
          [] { QDesktopServices::openUrl(QUrl(QString::fromLatin1(kWebsite))); });
  for (QWidget* w :
       std::initializer_list<QWidget*>{product_, version_, rule_, privacyTitle_, privacy_}) {
    stack->addWidget(w);
  }
  stack->addWidget(link_, 0, Qt::AlignLeading);
  card_->setContent(stack);
  return card_;
}

void AboutPage::refresh() {
  const ViewStyle style = ViewStyle::of(binding_);
  heading_->refresh(binding_, style);
  card_->setLight(style.light);
  product_->setText(text(binding_, "BRISVAL NIMBRA"));
  setLabelLook(product_, withTracking(uiFont(20, QFont::DemiBold, FontDesign::rounded), 1.6),
               defaultTextColor(style));
  // The placeholder is filled with the text aboutVersion derives from the model's build info, so
  // the version shown changes only with that model data.
  version_->setText(formatted(binding_, "Version %@ \u00b7 Linux (X11)",
                              aboutVersion(binding_.model().buildInfo())));
  setLabelLook(version_, uiFont(12), style.subInk());
  rule_->setColor(style.border());
  privacyTitle_->setText(text(binding_, "Private by design"));
  setLabelLook(privacyTitle_, uiFont(13, QFont::DemiBold), defaultTextColor(style));
  privacy_->setText(text(binding_,
                         "NIMBRA reads public window metadata in stationary mode. Compatibility "
                         "mode can read window positions with Accessibility permission. NIMBRA "
                         "does not record your screen or capture keystrokes."));
  setLabelLook(privacy_, uiFont(12), style.subInk());
  link_->setText(QString::fromLatin1(kWebsiteHost));
  link_->setAccessibleName(link_->text());
  link_->setToolTip(QString::fromLatin1(kWebsite));
  // The style sheet is rebuilt on every refresh so that the link's accent colour follows the
  // current appearance.
  link_->setStyleSheet(linkButtonStyleSheet(style.accent(), 12));
  link_->setFont(uiFont(12, QFont::Medium));
}

}  // namespace nimbra::ui
