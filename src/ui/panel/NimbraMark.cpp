#include "ui/panel/NimbraMark.h"

#include <QPainter>

#include "ui/ModelBinding.h"
#include "ui/theme/Artwork.h"

namespace nimbra::ui {

NimbraMark::NimbraMark(ModelBinding& binding, int size, QWidget* parent)
    : QWidget(parent), binding_(binding) {
  setFixedSize(size, size);
  setObjectName("nimbraMark");
  // The product's name, not a text of the interface: it reads the same in
  // every language.
  setAccessibleName(QStringLiteral("BRISVAL NIMBRA"));
}

void NimbraMark::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintBrand(painter, QRectF(rect()), binding_.model().resourcesDirectory());
}

}  // namespace nimbra::ui
