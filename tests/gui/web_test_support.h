#pragma once

// Waiting on the browser from a test: pages load and scripts run
// asynchronously, so every wait runs the event loop with a generous limit.

#include <QSignalSpy>
#include <QTest>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <memory>
#include <optional>

namespace leafcast::testing {

inline constexpr int kWaitMs = 30000;

// Loads `url` and waits until it has finished loading.
inline bool LoadAndWait(QWebEngineView* view, const QString& url) {
  QSignalSpy finished(view, &QWebEngineView::loadFinished);
  view->load(QUrl(url));
  return finished.wait(kWaitMs) && finished.last().value(0).toBool();
}

// Runs `script` in the view's page and returns its value.
inline std::optional<QVariant> EvalJs(QWebEngineView* view, const QString& script) {
  auto result = std::make_shared<std::optional<QVariant>>();
  view->page()->runJavaScript(script, [result](const QVariant& value) { *result = value; });
  if (!QTest::qWaitFor([&result] { return result->has_value(); }, kWaitMs)) return std::nullopt;
  return *result;
}

// Waits until `script` evaluates to true in the view's page.
inline bool WaitForJs(QWebEngineView* view, const QString& script) {
  return QTest::qWaitFor(
      [&] {
        std::optional<QVariant> value = EvalJs(view, script);
        return value && value->toBool();
      },
      kWaitMs);
}

}  // namespace leafcast::testing
