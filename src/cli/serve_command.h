#pragma once

// `leafcast serve [--port N] [--listen HOST] [--lan]`: runs the built-in service
// alone (pages, send service, demo site) until interrupted, for trying the
// pages in a browser or a script against the demo site by hand. It prints
// the service host and the page addresses; a taken port gives another one.
// --lan also lets phones on the local network fetch sent files.

namespace leafcast::cli {

int RunServeCommand(int argc, char** argv);

}  // namespace leafcast::cli
