/*
 * Keeps the desktop's names for the global shortcut's keys in a function-local static, falling
 * back to the usual names. It rewrites translated texts that spell out the usual names.
 */
#include "ui/ShortcutKeys.h"

namespace nimbra::ui {

namespace {

const QStringList kUsual{"Ctrl", "Alt", "Super", "F"};

QStringList& keys() {
  static QStringList current = kUsual;
  return current;
}

}  // namespace

// An empty list restores kUsual rather than leaving no keys.
void setDesktopShortcutKeys(QStringList k) { keys() = k.isEmpty() ? kUsual : std::move(k); }

const QStringList& desktopShortcutKeys() { return keys(); }

QString withDesktopShortcut(QString translated) {
  if (keys() == kUsual) return translated;
  // Only the first spacing found is replaced; replace edits translated in place and returns it.
  for (const char* gap : {"  ", " "}) {
    const QString usual = kUsual.join(QString::fromLatin1(gap));
    if (translated.contains(usual))
      return translated.replace(usual, keys().join(QString::fromLatin1(gap)));
  }
  return translated;
}

}  // namespace nimbra::ui
