#pragma once

// Finding the main text of an arbitrary page without site rules.

#include "text/code_page.h"

namespace leafcast {

// The tuning of AnalyzeContent and its diagnostics switch.
struct AnalyzeContentOptions {
  int density_scale = 1000;       // tags per text character, times this, is a line's score
  int auto_threshold_limit = 50;  // automatic threshold: scores above 0 and below this
  int look_back = 2;              // candidates before a pick that may join it
  int neighbour_factor = 3;       // a div line joins with a score up to this times the threshold
  int stop_divisor = 10;          // stop picking once tags exceed the total over this
  int gap_limit = 4;              // fill gaps of fewer lines than this between picks
  // Write the working files a.txt, a_.txt and _b.txt in the program folder.
  // Nothing reads them; by default they are written only when the variable
  // LEAFCAST_DEBUGANALYZE is set to something other than "" or "0".
  bool write_diagnostics = DiagnosticsRequested();

  static bool DiagnosticsRequested();
};

// Flattens the page into one line per block, scores each line by its
// density of tags, picks the lines of the main text (index_pre is the
// threshold; -1 chooses one from the page) with the lines around them, and
// returns them as HTML in page order. With abs_url set, each img tag becomes
// "[img=" address "]" absolute address "[/img]". Time is linear in the size
// of the page.
Text AnalyzeContent(TextView content, TextView abs_url, int index_pre,
                    const AnalyzeContentOptions& options = {});

}  // namespace leafcast
