/*
 * Publishes the program's tray item as a D-Bus object on the session bus under the
 * StatusNotifierItem interface and registers it with the StatusNotifierWatcher. The constructor
 * registers the custom D-Bus types, attaches the adaptor, exports the object and a per-process
 * service name, then watches the watcher's name so registration repeats whenever a watcher
 * appears. The adaptor answers property reads from the item's icon and tooltip and turns tray
 * calls into the item's activated and menuRequested signals. setIcon and setToolTip store the new
 * value and emit the adaptor's change signals so trays read the properties again. The watcher's
 * answers arrive asynchronously and update registered_.
 */
#include "ui/tray/StatusNotifierItem.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QImage>
#include <QtEndian>

namespace nimbra::ui::sni {

// One picture of the icon: ARGB32 pixels, in network byte order.
struct Pixmap {
  int width = 0;
  int height = 0;
  // Holds width × height 32-bit pixels, row after row.
  QByteArray pixels;
};
using Pixmaps = QList<Pixmap>;

struct ToolTip {
  QString iconName;
  Pixmaps pixmaps;
  QString title;
  QString text;
};

// Marshals a Pixmap as the D-Bus struct (iiay); operator>> below must read the fields in this same
// order.
QDBusArgument& operator<<(QDBusArgument& out, const Pixmap& p) {
  out.beginStructure();
  out << p.width << p.height << p.pixels;
  out.endStructure();
  return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, Pixmap& p) {
  in.beginStructure();
  in >> p.width >> p.height >> p.pixels;
  in.endStructure();
  return in;
}
// Marshals a ToolTip as (sa(iiay)ss), so the field order here is part of the wire format.
QDBusArgument& operator<<(QDBusArgument& out, const ToolTip& t) {
  out.beginStructure();
  out << t.iconName << t.pixmaps << t.title << t.text;
  out.endStructure();
  return out;
}
const QDBusArgument& operator>>(const QDBusArgument& in, ToolTip& t) {
  in.beginStructure();
  in >> t.iconName >> t.pixmaps >> t.title >> t.text;
  in.endStructure();
  return in;
}

}  // namespace nimbra::ui::sni

// Declared at global scope so QVariant and QtDBus can carry these types; the constructor still
// registers them before any property is marshalled.
Q_DECLARE_METATYPE(nimbra::ui::sni::Pixmap)
Q_DECLARE_METATYPE(nimbra::ui::sni::ToolTip)

namespace nimbra::ui {

namespace {

// The watcher's bus name is also its interface name in the RegisterStatusNotifierItem call.
const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString kItemPath = QStringLiteral("/StatusNotifierItem");
// Trays draw the item between 16 and 48 pixels; each picks the nearest.
constexpr int kSizes[] = {16, 22, 24, 32, 48};

// Renders the icon at each side in kSizes, skipping sizes that yield no image, and swaps every
// ARGB32 pixel to big-endian. On a little-endian machine an opaque red pixel 0xFFFF0000, stored as
// bytes 00 00 FF FF, is sent as FF FF 00 00.
sni::Pixmaps pixmapsOf(const QIcon& icon) {
  sni::Pixmaps out;
  for (int side : kSizes) {
    QImage image = icon.pixmap(side, side).toImage().convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) continue;
    // For ARGB32 each row is width × 4 bytes with no padding, so sizeInBytes equals the bytes the
    // loop writes and no byte stays uninitialised.
    QByteArray pixels(static_cast<int>(image.sizeInBytes()), Qt::Uninitialized);
    auto* to = reinterpret_cast<quint32*>(pixels.data());
    for (int y = 0; y < image.height(); ++y) {
      const auto* from = reinterpret_cast<const quint32*>(image.constScanLine(y));
      for (int x = 0; x < image.width(); ++x) *to++ = qToBigEndian(from[x]);
    }
    out.push_back(sni::Pixmap{image.width(), image.height(), pixels});
  }
  return out;
}

}  // namespace

// The org.kde.StatusNotifierItem interface of the item's object.
class StatusNotifierAdaptor final : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
  Q_PROPERTY(QString Category READ category)
  Q_PROPERTY(QString Id READ id)
  Q_PROPERTY(QString Title READ title)
  Q_PROPERTY(QString Status READ status)
  Q_PROPERTY(int WindowId READ windowId)
  Q_PROPERTY(QString IconName READ iconName)
  Q_PROPERTY(nimbra::ui::sni::Pixmaps IconPixmap READ iconPixmap)
  Q_PROPERTY(QString OverlayIconName READ iconName)
  Q_PROPERTY(QString AttentionIconName READ iconName)
  Q_PROPERTY(nimbra::ui::sni::ToolTip ToolTip READ toolTip)
  Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
  Q_PROPERTY(QDBusObjectPath Menu READ menu)

 public:
  // The adaptor is a child of the item, which is how setIcon and setToolTip find it with
  // findChild.
  explicit StatusNotifierAdaptor(StatusNotifierItem* item)
      : QDBusAbstractAdaptor(item), item_(item) {}

  QString category() const { return QStringLiteral("ApplicationStatus"); }
  QString id() const { return QCoreApplication::applicationName(); }
  QString title() const { return item_->toolTip(); }
  QString status() const { return QStringLiteral("Active"); }
  int windowId() const { return 0; }
  // Empty, so trays fall back to IconPixmap; OverlayIconName and AttentionIconName read this same
  // empty value.
  QString iconName() const { return {}; }
  // Rendered afresh on every property read.
  sni::Pixmaps iconPixmap() const { return pixmapsOf(item_->icon()); }
  sni::ToolTip toolTip() const { return sni::ToolTip{{}, {}, item_->toolTip(), {}}; }
  // A click activates; the menu is ours, asked for with ContextMenu.
  bool itemIsMenu() const { return false; }
  // Paired with ItemIsMenu false; no object is exported at this path.
  QDBusObjectPath menu() const { return QDBusObjectPath(QStringLiteral("/NO_DBUSMENU")); }

 public Q_SLOTS:
  void Activate(int x, int y) { Q_EMIT item_->activated(QPoint(x, y)); }
  // A secondary (middle) click behaves as a left click and asks for the panel.
  void SecondaryActivate(int x, int y) { Q_EMIT item_->activated(QPoint(x, y)); }
  void ContextMenu(int x, int y) { Q_EMIT item_->menuRequested(QPoint(x, y)); }
  // Scrolling over the icon does nothing.
  void Scroll(int, const QString&) {}

 Q_SIGNALS:
  void NewTitle();
  void NewIcon();
  void NewToolTip();
  void NewStatus(const QString& status);

 private:
  StatusNotifierItem* item_;
};

// With pid 4321 the service is "org.kde.StatusNotifierItem-4321-1"; the fixed suffix allows one
// item per process.
StatusNotifierItem::StatusNotifierItem(QObject* parent)
    : QObject(parent),
      bus_(QDBusConnection::sessionBus()),
      service_(QStringLiteral("org.kde.StatusNotifierItem-%1-1")
                   .arg(QCoreApplication::applicationPid())) {
  // Must come before the object is exported below, since a tray may read IconPixmap or ToolTip as
  // soon as it exists.
  qDBusRegisterMetaType<sni::Pixmap>();
  qDBusRegisterMetaType<sni::Pixmaps>();
  qDBusRegisterMetaType<sni::ToolTip>();
  // Created even without a bus, so setIcon and setToolTip always find an adaptor to signal
  // through.
  new StatusNotifierAdaptor(this);
  // Without a session bus nothing is exported, registered_ stays false and the destructor skips
  // unregistering.
  if (!bus_.isConnected()) return;
  // The object and service exist before the watcher is told, so its callbacks into the properties
  // find them.
  bus_.registerObject(kItemPath, this);
  bus_.registerService(service_);
  watcher_.setConnection(bus_);
  // serviceRegistered fires each time a watcher (re)starts, and registerWithWatcher then registers
  // again.
  watcher_.addWatchedService(kWatcher);
  connect(&watcher_, &QDBusServiceWatcher::serviceRegistered, this,
          &StatusNotifierItem::registerWithWatcher);
  connect(&watcher_, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
    registered_ = false;
    Q_EMIT registeredChanged(false);
  });
  registerWithWatcher();
}

StatusNotifierItem::~StatusNotifierItem() {
  if (!bus_.isConnected()) return;
  bus_.unregisterObject(kItemPath);
  bus_.unregisterService(service_);
}

// Static, so it queries the session bus directly rather than bus_; a missing bus interface counts
// as no watcher.
bool StatusNotifierItem::watcherPresent() {
  auto* names = QDBusConnection::sessionBus().interface();
  return names && names->isServiceRegistered(kWatcher);
}

void StatusNotifierItem::registerWithWatcher() {
  // With no watcher nothing is sent; the service watcher calls this again once one appears.
  if (!watcherPresent()) return;
  auto call = QDBusMessage::createMethodCall(kWatcher, kWatcherPath, kWatcher,
                                             QStringLiteral("RegisterStatusNotifierItem"));
  call << service_;
  // Asked without waiting: the watcher may call back into this item (its
  // properties) before it answers.
  auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
  // Emits only on change: a repeated successful registration while already registered stays
  // silent.
  connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    const bool taken = !w->isError();
    if (taken == registered_) return;
    registered_ = taken;
    Q_EMIT registeredChanged(taken);
  });
}

void StatusNotifierItem::setIcon(const QIcon& icon) {
  icon_ = icon;
  if (auto* adaptor = findChild<StatusNotifierAdaptor*>()) Q_EMIT adaptor->NewIcon();
}

// Both signals go out because Title and ToolTip are both read from toolTip_.
void StatusNotifierItem::setToolTip(const QString& text) {
  toolTip_ = text;
  if (auto* adaptor = findChild<StatusNotifierAdaptor*>()) {
    Q_EMIT adaptor->NewTitle();
    Q_EMIT adaptor->NewToolTip();
  }
}

}  // namespace nimbra::ui

#include "StatusNotifierItem.moc"
