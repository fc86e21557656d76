#pragma once

// `leafcast run NAME [PARAMS] [--start all]`: the application without a
// window. Starts app/do_NAME.dst as the search page would, with the terminal
// as its page (its log lines and its end are printed), then lists the rows
// it added. With `--start all` every row is started under the limit of 10
// and the task list is shown live until every task has ended (one line per
// state change when standard output is not a terminal). Exit code: 0 when
// every row ended "over" (without --start: when the script ran to its end),
// 1 otherwise, 2 for a usage error.

namespace leafcast::cli {

int RunRunCommand(int argc, char** argv);

}  // namespace leafcast::cli
