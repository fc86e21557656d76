#pragma once

namespace leafcast::cli {

// `leafcast send PATH_OR_ADDRESS`: sends a finished file or an address to
// the phone through the send service, as the send dialog would, printing
// each step and the pieces sent. Exit 0 with the result page's address, 1
// with the reason the send stopped, 2 for a wrong command line.
int RunSendCommand(int argc, char** argv);

}  // namespace leafcast::cli
