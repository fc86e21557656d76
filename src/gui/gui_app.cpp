#include "gui/gui_app.h"

#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <cstdlib>

#include "gui/gui_dialogs.h"
#include "gui/main_window.h"
#include "gui/page_bridge.h"
#include "service/builtin_service.h"
#include "shell/application.h"
#include "shell/service_host.h"
#include "text/app_path.h"

namespace leafcast {

bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

int RunGui(int argc, char** argv, const Text& service_host) {
  // The browser's sandbox refuses to run as root.
  if (::geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
  PageBridge::RegisterScheme();
  QApplication qt_app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Leafcast"));

  MainWindow window(QString::fromStdU16String(DataPath()) + QStringLiteral("browser"));
  GuiDialogs dialogs(&window);
  // With no service named, the program serves its own pages.
  service::BuiltinService builtin;
  Text host = ServiceHostFor(service_host, builtin);
  int result = 0;
  {
    ApplicationOptions options;
    options.service_host = host;
    options.window = &window;
    options.dialogs = &dialogs;
    Application app(std::move(options));
    app.Start();
    window.Attach(&app);
    window.show();
    if (!app.StartupErrors().empty()) {
      QStringList errors;
      for (const Text& error : app.StartupErrors()) errors << QString::fromStdU16String(error);
      QMessageBox::warning(&window, window.windowTitle(), errors.join(u'\n'));
    }
    result = QApplication::exec();
    window.Detach();
    // The application stops its scripts and waits for them as it goes.
  }
  return result;
}

}  // namespace leafcast
