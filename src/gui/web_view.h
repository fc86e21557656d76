#pragma once

// One embedded page of the program (the search page, the log page, the send
// dialog's page) over Qt WebEngine. It shows addresses, blank pages and HTML,
// calls page functions, reports title changes and resize requests, and
// replaces a page that failed to load with the error page and its retry
// link. The shell reaches it through `page()`, a leafcast::Page that becomes
// a no-op once the view is gone.

#include <QUrl>
#include <QWebEngineView>
#include <memory>
#include <string>
#include <vector>

#include "shell/page.h"

class QWebEngineProfile;

namespace leafcast {

class WebView : public QWebEngineView {
  Q_OBJECT

 public:
  enum class Kind {
    kMainPage,    // one of the main window's strips: no scroll bars
    kDialogPage,  // a dialog's page: scroll bars as the page wants
  };

  WebView(QWebEngineProfile* profile, Kind kind, QWidget* parent = nullptr);
  ~WebView() override;

  // The interface the shell calls this page through; scripts keep it weakly.
  const std::shared_ptr<Page>& page_interface() const { return page_interface_; }

  void Navigate(const QString& url);
  void ShowBlank();
  void ShowHtml(const QString& html);

  // Calls the page's global function `name` with `args` in order, once the
  // call can run; a missing function or a throwing one is ignored.
  void CallFunction(const std::u16string& name, const std::vector<PageValue>& args);

  // The error page for a failed address: a notice and a link that retries it.
  static QString NavigationErrorHtml(const QUrl& failed);

 signals:
  // The page failed to load `url`; the error page is already shown.
  void navigationFailed(const QUrl& url);
  // The page asked for a size (window.resizeBy): cx and cy are sizes, not
  // differences.
  void resizeRequested(int cx, int cy);

 protected:
  QWebEngineView* createWindow(QWebEnginePage::WebWindowType type) override;

 private:
  void OnLoadingChanged(const class QWebEngineLoadingInfo& info);

  std::shared_ptr<Page> page_interface_;
};

}  // namespace leafcast
