#include "gui/web_view.h"

#include <QPointer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include "gui/page_value_json.h"

namespace leafcast {
namespace {

// The shell's handle on a view: forwards while the view lives.
class WebViewPage : public Page {
 public:
  explicit WebViewPage(WebView* view) : view_(view) {}

  void CallFunction(const std::u16string& name, const std::vector<PageValue>& args) override {
    if (view_) view_->CallFunction(name, args);
  }
  void Navigate(const std::u16string& url) override {
    if (view_) view_->Navigate(QString::fromStdU16String(url));
  }
  void ShowHtml(const std::u16string& html) override {
    if (view_) view_->ShowHtml(QString::fromStdU16String(html));
  }

 private:
  QPointer<WebView> view_;
};

// Chromium reports a navigation replaced by another one as an error too.
constexpr int kErrorAborted = -3;

}  // namespace

WebView::WebView(QWebEngineProfile* profile, Kind kind, QWidget* parent)
    : QWebEngineView(parent), page_interface_(std::make_shared<WebViewPage>(this)) {
  auto* web_page = new QWebEnginePage(profile, this);
  setPage(web_page);
  QWebEngineSettings* settings = web_page->settings();
  settings->setAttribute(QWebEngineSettings::ShowScrollBars, kind == Kind::kDialogPage);
  settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
  settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  setContextMenuPolicy(Qt::NoContextMenu);
  connect(web_page, &QWebEnginePage::loadingChanged, this, &WebView::OnLoadingChanged);
}

WebView::~WebView() = default;

void WebView::Navigate(const QString& url) { load(QUrl(url)); }

void WebView::ShowBlank() { load(QUrl(QStringLiteral("about:blank"))); }

void WebView::ShowHtml(const QString& html) { setHtml(html, QUrl(QStringLiteral("about:blank"))); }

void WebView::CallFunction(const std::u16string& name, const std::vector<PageValue>& args) {
  std::string script = "(function(){var f=window[" + JsonString(name) +
                       "];if(typeof f==='function')f.apply(window," + JsonArray(args) + ");})()";
  page()->runJavaScript(QString::fromLatin1(script.data(), static_cast<qsizetype>(script.size())));
}

QString WebView::NavigationErrorHtml(const QUrl& failed) {
  // The address goes in percent-encoded, so no quote or bracket of it can
  // leave the attribute.
  return QStringLiteral("网络错误,<a href=\"") + QString::fromLatin1(failed.toEncoded()) +
         QStringLiteral("\">重试</a>");
}

QWebEngineView* WebView::createWindow(QWebEnginePage::WebWindowType) {
  // The pages live in fixed strips of the window: no page opens another one.
  return nullptr;
}

void WebView::OnLoadingChanged(const QWebEngineLoadingInfo& info) {
  if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus || info.isErrorPage()) return;
  if (info.errorCode() == kErrorAborted) return;
  QUrl failed = info.url();
  ShowHtml(NavigationErrorHtml(failed));
  emit navigationFailed(failed);
}

}  // namespace leafcast
