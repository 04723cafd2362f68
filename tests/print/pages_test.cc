/*
 * Runs whole print jobs into a MemoryPrinterPort and checks the exact writes that come out.
 * MakeJob derives the metrics from the settings, PrintAllPages or PrintLabelLine sends the job,
 * and the tests then pick entries out of port.writes by index. Those indices rest on the page
 * layout: one shift line, 120 grid writes, 48 writes a row and three for the label. A change in
 * how output is split into writes therefore breaks these tests even when the bytes stay the same.
 */
#include "print/pages.h"

#include <gtest/gtest.h>

#include "print/memory_printer_port.h"
#include "setup/derive_metrics.h"

namespace glyfrule {
namespace {

const std::string kLabel1 =
    "\x0eTimes 10 Points, 46 chars/line.  Character widths in dots (300/inch). 1/2\r\n";
const std::string kLabel2 =
    "\x0eTimes 10 Points, 46 chars/line.  Character widths in dots (300/inch). 2/2\r\n";

struct Job {
  JobSettings settings;
  GridMetrics metrics;
};

// Both members come from the same settings, so the metrics cannot disagree with them.
Job MakeJob(JobSettings s) { return {s, DeriveMetrics(s)}; }

TEST(PrintAllPages, DefaultRun) {
  const Job job = MakeJob({.labelText = "Times"});
  MemoryPrinterPort port;
  ASSERT_TRUE(PrintAllPages(port, job.settings, job.metrics));
  const std::vector<std::string>& w = port.writes;
  // Page 1 has 49 rows and makes 1 + 120 + 49 * 48 + 3 = 2476 writes; page 2 has 46 rows and makes
  // 1 + 120 + 46 * 48 + 3 = 2332. A row is one move, 46 single characters and one line end.
  ASSERT_EQ(w.size(), 4808u);  // all but the font selection's single write

  // Page 1: its shift line, the 120-write grid, then the row of spaces.
  EXPECT_EQ(w[0], "\x0f\r\n");
  EXPECT_EQ(w[121], "\x1b*p0x112Y");
  for (std::size_t i = 122; i < 168; ++i) EXPECT_EQ(w[i], " ");
  EXPECT_EQ(w[168], "!\r\n");
  EXPECT_EQ(w[169], "\x1b*p0x168Y");
  EXPECT_EQ(w[216], "\r\n");

  // Page 1 ends with its label; page 2 starts at once with SI CR LF.
  const std::size_t page1 = 1 + 120 + 49 * 48 + 3;
  EXPECT_EQ(w[page1 - 3], "\x0e\r\n");
  EXPECT_EQ(w[page1 - 2], "\x1b*p0x3000Y");
  EXPECT_EQ(w[page1 - 1], kLabel1);
  EXPECT_EQ(w[page1], "\x0f\r\n");
  EXPECT_EQ(w[page1 + 121], "\x1b*p0x112Y");
  // Page 1 covers 49 characters from the space, code 32, so page 2 begins with code 81.
  EXPECT_EQ(w[page1 + 122], "Q");
  // The last row's move: three label writes and a row of 48 follow from here to the end. Rows are
  // 56 dots apart, so the 46th lies at 112 + 45 * 56 = 2632.
  EXPECT_EQ(w[w.size() - 4 - 48 + 1], "\x1b*p0x2632Y");
  EXPECT_EQ(w[w.size() - 5], "~");
  EXPECT_EQ(w.back(), kLabel2);
  EXPECT_EQ(port.Bytes().find('\f'), std::string::npos);
  EXPECT_FALSE(port.closed);
}

// On A4 the form feed is a write of its own right after each label line.
TEST(PrintAllPages, A4PagesEndWithAFormFeed) {
  const Job job = MakeJob({.labelText = "Times", .a4Paper = true});
  MemoryPrinterPort port;
  ASSERT_TRUE(PrintAllPages(port, job.settings, job.metrics));
  const std::vector<std::string>& w = port.writes;
  ASSERT_EQ(w.size(), 4808u + 2);
  const std::size_t page1 = 1 + 120 + 49 * 48 + 3;
  EXPECT_EQ(w[page1 - 1], kLabel1);
  EXPECT_EQ(w[page1], "\f");
  EXPECT_EQ(w[page1 + 1], "\x0f\r\n");
  EXPECT_EQ(w[w.size() - 2], kLabel2);
  EXPECT_EQ(w.back(), "\f");
}

TEST(PrintAllPages, PageCountsAndLabels) {
  const struct {
    JobSettings settings;
    std::size_t pages;
    const char* lastLabelEnd;
  } cases[] = {
      {{.firstPageOnly = true}, 1, " 1/2\r\n"},
      {{.pointSize = 3}, 1, " 1/1\r\n"},
      {{.pointSize = 4}, 2, " 2/2\r\n"},
      {{.pointSize = 17}, 3, " 3/3\r\n"},
      {{.pointSize = 72}, 14, " 14/14\r\n"},
      {{.pointSize = 150}, 48, " 48/48\r\n"},
      {{.pointSize = 218}, 95, " 95/95\r\n"},
      {{.pointSize = 218, .firstPageOnly = true}, 1, " 1/95\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings.pointSize);
    const Job job = MakeJob(c.settings);
    MemoryPrinterPort port;
    ASSERT_TRUE(PrintAllPages(port, job.settings, job.metrics));
    std::size_t labels = 0;
    // Each label has one move to row 3000 before it, so counting those moves counts the pages; a
    // match adds 1.
    for (const std::string& w : port.writes) labels += w == "\x1b*p0x3000Y";
    EXPECT_EQ(labels, c.pages);
    EXPECT_TRUE(port.writes.back().ends_with(c.lastLabelEnd)) << port.writes.back();
  }
}

TEST(PrintLabelLine, EmptyLabelStartsWithTheBlank) {
  const Job job = MakeJob({});
  MemoryPrinterPort port;
  ASSERT_TRUE(PrintLabelLine(port, job.settings, job.metrics, 1));
  EXPECT_EQ(port.writes.back(),
            "\x0e 10 Points, 46 chars/line.  Character widths in dots (300/inch). 1/2\r\n");
}

TEST(PrintAllPages, NothingFollowsAFailedWrite) {
  const Job job = MakeJob({.labelText = "Times"});
  MemoryPrinterPort whole;
  ASSERT_TRUE(PrintAllPages(whole, job.settings, job.metrics));
  // Steps of 97 spread 50 failure points over the 4808 writes, from the first to number 4754.
  for (std::size_t k = 1; k <= whole.writes.size(); k += 97) {
    SCOPED_TRACE(k);
    MemoryPrinterPort port(k);
    EXPECT_FALSE(PrintAllPages(port, job.settings, job.metrics));
    EXPECT_EQ(port.attempts, k);
    // The k - 1 writes that got through must be the start of the undisturbed run.
    EXPECT_TRUE(std::equal(port.writes.begin(), port.writes.end(), whole.writes.begin()));
  }
}

}  // namespace
}  // namespace glyfrule
