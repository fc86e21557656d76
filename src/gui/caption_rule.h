#pragma once

// Whether a title of the search page becomes the main window's caption: it
// must contain the service's word "tarvel" (any letter case) and must not
// be an address (no "http").

#include <QString>

namespace leafcast {

inline bool TitleNamesWindow(const QString& title) {
  const QString lower = title.toLower();
  return lower.contains(QStringLiteral("tarvel")) && !lower.contains(QStringLiteral("http"));
}

}  // namespace leafcast
