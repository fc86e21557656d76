/*
 * Answers window.external requests that pages send over the bridge scheme. Attach gives each view
 * a random token, keeps the view and its trusted origins under that token in bindings_, and
 * injects a script carrying both into every document and subframe of the view. requestStarted
 * looks the token up, checks the initiator's origin and the GET method, then either reports a
 * resize to the view or decodes the call's name and JSON arguments. For a call it runs the handler
 * and replies with a JSON object holding the result or error and the page calls to make. bindings_
 * is the only state shared between Attach and requestStarted.
 */
#include "gui/page_bridge.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "gui/bridge_script.h"
#include "gui/page_value_json.h"
#include "gui/web_view.h"

namespace leafcast {
namespace {

const QString kScriptName = QStringLiteral("leafcast-bridge");

// Four random 32-bit words from the system generator, each written as eight zero-padded hex
// digits, give a 32-character token; the padding keeps the length fixed, e.g. the word 0x1a
// becomes "0000001a".
QString NewToken() {
  quint32 words[4];
  QRandomGenerator::system()->fillRange(words);
  QString token;
  for (quint32 word : words) token += QString::number(word, 16).rightJustified(8, u'0');
  return token;
}

// Each call becomes one array whose first item is the function name, followed by its arguments, so
// the calls f(1) and g() give [["f",1],["g"]].
std::string CallsJson(const std::vector<PageCall>& calls) {
  std::string out = "[";
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (i > 0) out += ',';
    std::vector<PageValue> items;
    items.reserve(calls[i].args.size() + 1);
    items.emplace_back(calls[i].function);
    items.insert(items.end(), calls[i].args.begin(), calls[i].args.end());
    out += JsonArray(items);
  }
  out += ']';
  return out;
}

// The calls are written first whether or not there is an error; then ok is false with the error
// text, or ok is true and the result key appears only when the value is not empty.
std::string ResultJson(const PageMethodResult& result) {
  std::string out = "{\"calls\":" + CallsJson(result.calls);
  if (result.error) {
    out += ",\"ok\":false,\"error\":" + JsonString(*result.error);
  } else {
    out += ",\"ok\":true";
    if (!std::holds_alternative<std::monostate>(result.value)) {
      out += ",\"result\":" + JsonValue(result.value);
    }
  }
  out += '}';
  return out;
}

}  // namespace

void PageBridge::RegisterScheme() {
  QWebEngineUrlScheme scheme(kBridgeScheme);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  // Without CorsEnabled every page's request fails; without
  // ContentSecurityPolicyIgnored pages with a policy could not call.
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled |
                  QWebEngineUrlScheme::ContentSecurityPolicyIgnored);
  QWebEngineUrlScheme::registerScheme(scheme);
}

QString PageBridge::OriginOf(const QUrl& url) {
  QString origin = url.scheme() + QStringLiteral("://") + url.host();
  if (url.port() != -1) origin += u':' + QString::number(url.port());
  return origin;
}

PageBridge::PageBridge(QWebEngineProfile* profile, PageMethodHandler handler, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), handler_(std::move(handler)) {
  // Installing on the profile routes the bridge scheme's requests from that profile's pages to
  // requestStarted.
  profile->installUrlSchemeHandler(kBridgeScheme, this);
}

PageBridge::~PageBridge() = default;

void PageBridge::Attach(WebView* view, const QStringList& origins) {
  QString token;
  // Drops bindings whose view has been destroyed, and keeps the token this view already holds, so
  // each view has at most one binding and a later Attach only replaces its origins.
  for (auto it = bindings_.begin(); it != bindings_.end();) {
    if (!it->view) {
      it = bindings_.erase(it);
    } else {
      if (it->view == view) token = it.key();
      ++it;
    }
  }
  if (token.isEmpty()) token = NewToken();
  bindings_.insert(token, Binding{view, origins});

  QWebEngineScriptCollection& scripts = view->page()->scripts();
  // The earlier injected script is removed first, so a repeated Attach leaves a single bridge
  // script with the new origins.
  for (const QWebEngineScript& old : scripts.find(kScriptName)) scripts.remove(old);
  QWebEngineScript script;
  script.setName(kScriptName);
  // Injecting at document creation in the main world defines window.external before the page's own
  // scripts run, in subframes as well.
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(true);
  script.setSourceCode(BridgeScript(token, origins));
  scripts.insert(script);
}

void PageBridge::requestStarted(QWebEngineUrlRequestJob* job) {
  const QUrl url = job->requestUrl();
  const QUrlQuery query(url);
  // Denied unless the token names a binding whose view still exists, the frame that made the
  // request has one of that binding's origins, and the method is GET.
  auto binding = bindings_.constFind(query.queryItemValue(QStringLiteral("t")));
  if (binding == bindings_.constEnd() || !binding->view ||
      !binding->origins.contains(OriginOf(job->initiator())) ||
      job->requestMethod() != QByteArrayLiteral("GET")) {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  WebView* view = binding->view;

  // The reply is queued before resizeRequested fires; a w or h that is not a number arrives as 0
  // through toInt.
  if (url.host() == QStringLiteral("resize")) {
    Reply(job, "{}");
    emit view->resizeRequested(query.queryItemValue(QStringLiteral("w")).toInt(),
                               query.queryItemValue(QStringLiteral("h")).toInt());
    return;
  }
  if (url.host() != QStringLiteral("call")) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }

  // The arguments come fully decoded from the a parameter; a parse error or anything but an array
  // fails the request without calling the handler.
  QJsonParseError error{};
  const QJsonDocument arguments = QJsonDocument::fromJson(
      query.queryItemValue(QStringLiteral("a"), QUrl::FullyDecoded).toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !arguments.isArray()) {
    job->fail(QWebEngineUrlRequestJob::RequestFailed);
    return;
  }
  std::vector<PageValue> args;
  // Nested arrays, objects and nulls each become an empty value, so argument positions are kept.
  for (const QJsonValue& value : arguments.array()) args.push_back(PageValueFromJson(value));
  const std::u16string name =
      query.queryItemValue(QStringLiteral("n"), QUrl::FullyDecoded).toStdU16String();

  // The view's page interface outlives a handler that closes the window.
  const std::shared_ptr<Page> caller = view->page_interface();
  PageMethodResult result;
  // A std::exception from the handler turns into an error reply instead of leaving the job
  // unanswered.
  try {
    result = handler_(caller, name, std::move(args));
  } catch (const std::exception& e) {
    result.error = QString::fromUtf8(e.what()).toStdU16String();
  }
  Reply(job, ResultJson(result));
}

void PageBridge::Reply(QWebEngineUrlRequestJob* job, const std::string& json) {
  // The buffer is parented to the job, so it is deleted with the job; it is opened read-only
  // before reply so the job can read the body.
  auto* body = new QBuffer(job);
  body->setData(json.data(), static_cast<qsizetype>(json.size()));
  body->open(QIODevice::ReadOnly);
  job->reply(QByteArrayLiteral("application/json"), body);
}

}  // namespace leafcast
