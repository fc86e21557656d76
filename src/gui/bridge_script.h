#pragma once

// The script injected into every document of a bridged view. In a document
// of a trusted origin it defines `window.external` as a proxy whose members
// call the program synchronously through the bridge scheme, and makes
// `window.resizeBy` a request to the program; elsewhere it does nothing.

#include <QString>
#include <QStringList>

namespace leafcast {

// The scheme the bridge answers on; registered before the application starts.
inline constexpr char kBridgeScheme[] = "leafcast-bridge";

// `token` names the view and proves the call comes from our script;
// `origins` are the page origins ("http://host:port") given the bridge.
QString BridgeScript(const QString& token, const QStringList& origins);

}  // namespace leafcast
