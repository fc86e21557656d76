#pragma once

// window.external for our pages: a page's call of window.external.NAME(...)
// becomes a synchronous request to the bridge scheme, answered here on the
// main thread by the page-method handler with the calling page, the name as
// written and the arguments in order.
//
// Who may call: every bridged view has a random token of its own, baked into
// the script injected into its documents. The script defines
// window.external only in documents of the view's trusted origins, and a
// request is served only when its token names a live view and the request's
// initiator (the origin of the frame that made it, as the browser saw it) is
// one of that view's trusted origins. A page or frame of any other origin
// gets nothing, even if it learns a token.

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWebEngineUrlSchemeHandler>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "shell/page.h"

class QWebEngineProfile;

namespace leafcast {

class WebView;

using PageMethodHandler = std::function<PageMethodResult(
    const std::shared_ptr<Page>& caller, std::u16string_view name, std::vector<PageValue> args)>;

class PageBridge : public QWebEngineUrlSchemeHandler {
  Q_OBJECT

 public:
  // Makes the bridge scheme known to the browser; call once before the
  // QApplication is created.
  static void RegisterScheme();

  // The origin ("scheme://host[:port]") of an address, as pages report it.
  static QString OriginOf(const QUrl& url);

  // Serves the bridge scheme of `profile` with `handler`.
  PageBridge(QWebEngineProfile* profile, PageMethodHandler handler, QObject* parent = nullptr);
  ~PageBridge() override;

  // Offers window.external to the documents of `view` whose origin is one
  // of `origins`; a later call replaces the origins.
  void Attach(WebView* view, const QStringList& origins);

  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  struct Binding {
    QPointer<WebView> view;
    QStringList origins;
  };

  void Reply(QWebEngineUrlRequestJob* job, const std::string& json);

  PageMethodHandler handler_;
  QHash<QString, Binding> bindings_;  // by token
};

}  // namespace leafcast
