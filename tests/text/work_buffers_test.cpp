/*
 * Checks that WorkBuffers gives each scope on a thread empty text and scratch buffers that reuse
 * memory from an earlier scope, that a nested scope gets buffers of its own, and that capacity
 * above kKeptCapacity is not kept. The last test checks that HtmlToText and AnalyzeContent give
 * the same result no matter what the thread's buffers held before.
 */
#include "text/work_buffers.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "text/content_extraction.h"
#include "text/html_to_text.h"

namespace leafcast {
namespace {

TEST(WorkBuffers, ThreadKeepsItsBuffersEmptyBetweenUses) {
  const char* kept_data = nullptr;
  {
    WorkBuffers buffers;
    buffers.text().assign(1 << 20, 'x');
    buffers.scratch().assign(1000, 'y');
    // The pointer is only compared later and is never dereferenced.
    kept_data = buffers.text().data();
  }
  WorkBuffers again;
  EXPECT_TRUE(again.text().empty());
  EXPECT_TRUE(again.scratch().empty());
  // The same data pointer shows the 1 MiB allocation was cleared and handed back rather than freed
  // and allocated again.
  EXPECT_EQ(again.text().data(), kept_data);
  EXPECT_GE(again.text().capacity(), size_t{1} << 20);
}

// A routine that uses the buffers may call another that does: the inner one
// must not write into the outer one's.
TEST(WorkBuffers, NestedUseGetsSeparateBuffers) {
  WorkBuffers outer;
  outer.text() = "outer text";
  {
    WorkBuffers inner;
    EXPECT_TRUE(inner.text().empty());
    EXPECT_NE(inner.text().data(), outer.text().data());
    inner.text().assign(5000, 'i');
  }
  EXPECT_EQ(outer.text(), "outer text");
}

TEST(WorkBuffers, LargeBuffersAreNotKept) {
  {
    WorkBuffers buffers;
    // One byte over the limit is enough to make the buffer too large to keep.
    buffers.text().reserve(WorkBuffers::kKeptCapacity + 1);
  }
  WorkBuffers again;
  EXPECT_LE(again.text().capacity(), WorkBuffers::kKeptCapacity);
}

// What a page gives does not depend on what the thread's buffers held.
TEST(WorkBuffers, RoutinesGiveTheSameAfterLargerPages) {
  std::u16string big = u"<html><body><div id=c>";
  for (int i = 0; i < 4000; ++i)
    big += u"<p>&nbsp;&nbsp;line of the chapter &ldquo;quoted&rdquo;</p>\n";
  big += u"</div></body></html>";
  const std::u16string small =
      u"<p>one &amp; two</p><div style=\"display:none\">x</div><p>three</p>";
  Text fresh_text, fresh_content;
  // A new thread starts with no kept buffers, so these results are the baseline; join makes them
  // visible before they are read.
  std::thread([&] {
    fresh_text = HtmlToText(small, 2);
    fresh_content = AnalyzeContent(small, u"", -1);
  }).join();
  ASSERT_FALSE(fresh_text.empty());
  // These results are discarded; the calls only grow this thread's buffers with a page of 4000
  // paragraphs before the small page runs again.
  HtmlToText(big, 2);
  AnalyzeContent(big, u"", -1);
  EXPECT_EQ(HtmlToText(small, 2), fresh_text);
  EXPECT_EQ(AnalyzeContent(small, u"", -1), fresh_content);
}

}  // namespace
}  // namespace leafcast
