/*
 * Checks, for Pascal, C, Basic and a JavaScript unit called from Pascal, that a routine from an
 * included unit with a by-reference first parameter updates the caller's variable. Each case
 * writes the unit and the main script into one temporary folder, then runs the main script with
 * error output merged, so any error text shows up in run.out.
 */
#include <gtest/gtest.h>

#include <string>

#include "e2e/leafcast_process.h"
#include "support/temp_folder.h"

namespace {

// A routine that comes from an included unit is unknown where it is called;
// its reference parameters must still change the caller's variable (and an
// element argument is bound once).
TEST(UnitCalls, ReferenceParametersOfAnIncludedRoutineReachTheCaller) {
  struct Case {
    const char* unit_file;
    const char* unit;
    const char* main_file;
    const char* main;
    const char* expected;
  };
  // Every routine computes x = x * 2 + y, so with x = 5 and y = 1 the caller must print 11; in the
  // Pascal case the argument a[i], with i = 1, must write back into a[1].
  const Case cases[] = {
      {"plib.pas",
       "#language Pascal\nprocedure Twice(var x: Integer; y: Integer);\nbegin\n  x := x * 2 + "
       "y;\nend;\n",
       "p.pas",
       "#language Pascal\nuses 'plib.pas';\nvar a: array[0..2] of Integer; i: Integer;\nbegin\n"
       "  a[1] := 5;\n  i := 1;\n  Twice(a[i], 1);\n  lg(a[1]);\nend.",
       "11\n"},
      {"clib.c", "#language C\nvoid twice(int& x, int y) { x = x * 2 + y; }\n", "c.c",
       "#language C\n#include \"clib.c\"\nint v = 5;\ntwice(v, 1);\nlg(v);\n", "11\n"},
      {"blib.bas", "#language Basic\nSub Twice(ByRef x, y)\n  x = x * 2 + y\nEnd Sub\n", "b.bas",
       "#language Basic\n#include \"blib.bas\"\nDim v\nv = 5\nTwice v, 1\nlg v\n", "11\n"},
      {"jlib.js", "#language js\nfunction twice(x$ref, y) { x$ref.v = x$ref.v * 2 + y; }\n",
       "j.pas",
       "#language Pascal\nuses 'jlib.js';\nvar v: Integer;\nbegin\n  v := 5;\n  twice(v, 1);\n"
       "  lg(v);\nend.",
       "11\n"},
  };
  leafcast::testing::TempFolder folder;
  // One folder serves all cases; each case uses its own file names, so no earlier unit is picked
  // up in place of the current one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.main_file);
    folder.Write(c.unit_file, c.unit);
    folder.Write(c.main_file, c.main);
    auto run = leafcast::e2e::RunLeafcast({"script", (folder / c.main_file).string()},
                                          leafcast::e2e::ErrorOutput::kMerged);
    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_EQ(run.out, c.expected);
  }
}

}  // namespace
