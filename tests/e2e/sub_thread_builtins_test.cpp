// runthread and waitthread through `leafcast script`: a script fans work out
// to sub-threads and collects their results in its end callback.

#include <gtest/gtest.h>

#include "e2e/script_home.h"

namespace leafcast::e2e {
namespace {

// Uses the script-home fixture as it is; each case writes t.dst into the home and runs it with
// SITE set to demo.
class SubThreadBuiltinsTest : public ScriptHomeTest {};

struct ScriptCase {
  const char* what;
  const char* script;
  const char* out;
};

TEST_F(SubThreadBuiltinsTest, ScriptsFanOutAndCollect) {
  // job.dst sets result to 42 and logs its thread name and the length of split('a||b'), which is
  // 2, hence 'job job1 2'.
  Write("app/job.dst",
        "var result = 6 * 7; lg('job ' + _ThreadName + ' ' + split('a||b').length);");
  // In the ten-thread case part i sums 1 to 1000·i, which is (1000i)(1000i+1)/2; summed over i = 1
  // to 10 that gives (385,000,000 + 55,000) / 2 = 192,527,500.
  const ScriptCase cases[] = {
      {"a file job calls back with itself",
       "var dir = _ScriptPath.replace(/[^\\/]*$/, '');"
       "function onjobdone(obj) { lg(TDoScripter(obj).ThreadName + ' gave ' + "
       "TDoScripter(obj).VARS('result')); }"
       "runthread(dir + 'app/job.dst', 'job1', '', 'onjobdone'); waitthread('job1'); lg('after');",
       "job job1 2\njob1 gave 42\nafter\n"},
      {"ten sub-threads share the work",
       "var total = 0, ended = 0;"
       "function done(t) { total += TDoScripter(t).VARS('part'); ended++; }"
       "for (var i = 1; i <= 10; i++)"
       "  runthread('var part = 0; for (var k = 1; k <= ' + i * 1000 + '; k++) part += k;',"
       "            'part' + i, '', 'done');"
       "waitthread(); lg(ended + ' ' + total);",
       "10 192527500\n"},
      {"variables given on the command line reach sub-threads",
       "runthread('lg(\"sub sees \" + SITE);', 's', '', ''); waitthread();", "sub sees demo\n"},
      {"a stopped parent does not wait for a sub-thread that never ends",
       "function cb(t) { lg('callback'); }"
       "runthread('while (true) {}', 'spin', '', 'cb'); sleep(100); stop('bye'); waitthread();",
       "bye\n"},
      {"a parent that ends first ends the run; its spinning sub-thread is stopped",
       "runthread('while (true) {}', 'spin', '', ''); lg('parent ends');", "parent ends\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case overwrites the same t.dst; the SITE demo pair after the script becomes a variable
    // that sub-threads see as well.
    RunResult run = Leafcast({"script", Write("t.dst", c.script).string(), "SITE", "demo"});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, c.out);
  }
  // Sub-thread log lines go where the parent's go, debug.log included.
  EXPECT_NE(Read("debug.log").find("job job1 2\r\n"), std::string::npos);
}

}  // namespace
}  // namespace leafcast::e2e
