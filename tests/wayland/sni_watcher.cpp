// A StatusNotifierWatcher and host for the tray tests: owns
// org.kde.StatusNotifierWatcher on the session bus, takes every item that
// registers (one line "registered SERVICE" each on standard output) and
// calls Activate(x, y) on the last one for every "activate X Y" line read on
// standard input, as a tray does for a click at that point ("menu X Y":
// ContextMenu(x, y), a right click).
//
//   sni_watcher

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QSocketNotifier>
#include <QStringList>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

class Watcher final : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
  Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
  Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
  Q_PROPERTY(int ProtocolVersion READ protocolVersion)

 public:
  explicit Watcher(QObject* parent) : QDBusAbstractAdaptor(parent) {}
  QStringList items() const { return items_; }
  bool hostRegistered() const { return true; }
  int protocolVersion() const { return 0; }
  const QString last() const { return items_.isEmpty() ? QString() : items_.last(); }

 public Q_SLOTS:
  void RegisterStatusNotifierItem(const QString& service) {
    items_.removeAll(service);
    items_.push_back(service);
    std::printf("registered %s\n", qPrintable(service));
    std::fflush(stdout);
    Q_EMIT StatusNotifierItemRegistered(service);
  }
  void RegisterStatusNotifierHost(const QString&) {}

 Q_SIGNALS:
  void StatusNotifierItemRegistered(const QString& service);
  void StatusNotifierHostRegistered();

 private:
  QStringList items_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  auto bus = QDBusConnection::sessionBus();
  QObject root;
  auto* watcher = new Watcher(&root);
  if (!bus.registerObject("/StatusNotifierWatcher", &root) ||
      !bus.registerService("org.kde.StatusNotifierWatcher")) {
    std::fprintf(stderr, "sni_watcher: cannot own org.kde.StatusNotifierWatcher: %s\n",
                 qPrintable(bus.lastError().message()));
    return 1;
  }
  std::fprintf(stderr, "sni_watcher: watching\n");
  QSocketNotifier input(0, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
    std::string line;
    if (!std::getline(std::cin, line)) {
      QCoreApplication::quit();
      return;
    }
    char verb[16] = {};
    int x = 0;
    int y = 0;
    if (std::sscanf(line.c_str(), "%15s %d %d", verb, &x, &y) != 3) return;
    const QString method = std::string(verb) == "menu" ? "ContextMenu" : "Activate";
    auto call = QDBusMessage::createMethodCall(watcher->last(), "/StatusNotifierItem",
                                               "org.kde.StatusNotifierItem", method);
    call << x << y;
    const auto reply = bus.call(call);
    std::fprintf(
        stderr, "sni_watcher: %s %d %d -> %s\n", verb, x, y,
        reply.type() == QDBusMessage::ErrorMessage ? qPrintable(reply.errorMessage()) : "ok");
  });
  return QCoreApplication::exec();
}

#include "sni_watcher.moc"
