#pragma once

#include <QString>
#include <QStringList>

namespace nimbra::ui {

// The keys of the global shortcut as the desktop the program runs on names
// them (KDE says Meta where others say Super). Set once, before any view is
// made; until then, and where the desktop names them as usual, the keys
// are "Ctrl Alt Super F".
void setDesktopShortcutKeys(QStringList keys);
const QStringList& desktopShortcutKeys();

// `translated` with the usual key names in it (one or two spaces apart, as
// the texts write them) replaced by the desktop's, kept that far apart.
// Every language writes the key names as they are.
QString withDesktopShortcut(QString translated);

}  // namespace nimbra::ui
