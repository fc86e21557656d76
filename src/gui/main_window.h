#pragma once

// The main window: the search page in a strip at the top, the task grid,
// a splitter, and the log page in a strip at the bottom. It is a view over
// the application: the grid shows its task list, the menu and clicks go to
// its download flow, the pages' window.external calls go to its page
// methods, and closing the window stops every script.

#include <QPointer>
#include <QWidget>
#include <memory>

#include "shell/app_window.h"

class QSplitter;
class QWebEngineProfile;

namespace leafcast {

class Application;
class PageBridge;
class TaskGrid;
class TaskMenu;
class TaskTableModel;
class WebView;

class MainWindow : public QWidget, public AppWindow {
  Q_OBJECT

 public:
  // `profile_path` holds the pages' cookies and cache; empty keeps them in
  // memory only.
  explicit MainWindow(const QString& profile_path = QString(), QWidget* parent = nullptr);
  ~MainWindow() override;

  // Shows `app`'s task list and opens its two pages; their origin gets the
  // bridge. Call once after app->Start().
  void Attach(Application* app);
  // Lets go of the application before it is destroyed.
  void Detach();

  WebView* search_view() const { return search_view_; }
  WebView* log_view() const { return log_view_; }
  TaskGrid* grid() const { return grid_; }
  TaskMenu* menu() const { return menu_; }
  QWidget* search_panel() const { return panel1_; }
  QWidget* log_panel() const { return panel2_; }
  // The screen's pixels per layout pixel of the original 96-dpi design.
  double scale() const { return scale_; }

  // AppWindow
  void CloseWindow() override;
  void OpenWithShell(const Text& target) override;
  std::shared_ptr<Page> SearchPage() override;
  void ShowMessage(const Text& text) override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void SearchTitleChanged(const QString& title);
  void ResizeFromPage(WebView* view, int cx, int cy);
  void SetLogPanelHeight(int height);
  void ShowMenu(const QPoint& pos);

  double scale_ = 1.0;
  Application* app_ = nullptr;
  std::unique_ptr<QWebEngineProfile> profile_;
  PageBridge* bridge_ = nullptr;
  QWidget* panel1_ = nullptr;
  QWidget* panel2_ = nullptr;
  WebView* search_view_ = nullptr;
  WebView* log_view_ = nullptr;
  QSplitter* splitter_ = nullptr;
  TaskGrid* grid_ = nullptr;
  TaskMenu* menu_ = nullptr;
  TaskTableModel* model_ = nullptr;
  // Receiver of the connections to the application; gone on Detach.
  QObject* attached_ = nullptr;
};

}  // namespace leafcast
