// Which image is which page of which job: labels injected through the
// reader's seam, pages drawn with known widths.
#include "read/job_reader.h"

#include <gtest/gtest.h>

#include <map>

#include "read/synthetic_sheet.h"
#include "support/case_names.h"
#include "setup/derive_metrics.h"

namespace glyfrule {
namespace {

/// The clean pages of one job, with what each one's label line says.
struct DrawnJob {
  JobSettings settings;
  GridMetrics metrics;
  std::map<int, int> widths;
  std::vector<std::shared_ptr<InkImage>> pages;  ///< page k at k - 1
};

DrawnJob Draw(int points) {
  DrawnJob j;
  j.settings.pointSize = static_cast<uint16_t>(points);
  j.metrics = DeriveMetrics(j.settings);
  j.widths = test::SyntheticWidths(j.metrics);
  for (const PageRange& p : PrintedPages(j.settings, j.metrics)) {
    PixOwner pix = test::DrawSheet(j.metrics, p, 1, j.widths);
    auto img = std::make_shared<InkImage>();
    std::string error;
    EXPECT_TRUE(MakeInkImage(pix.get(), img.get(), &error)) << error;
    j.pages.push_back(img);
  }
  return j;
}

/// One image given: which page of which job it is, and what its label says.
struct Given {
  const DrawnJob* job;
  int page;        ///< 1-based
  bool labelRead;  ///< its label line reads
  int labelPage = 0;  ///< the page its label is read as, where that is not `page` (misread)
};

struct PlacementCase {
  const char* name;
  std::vector<Given> given;
  bool optionsGiven;            ///< -P of the first image's job given
  std::vector<int> pagesRead;   ///< per image: the job's page it was read as (0: refused)
  std::vector<std::string> notes;
  int unread;                   ///< characters of the job not read
};

void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

JobReading ReadGiven(const std::vector<Given>& given, bool optionsGiven, int threads = 2) {
  std::map<const InkImage*, std::pair<bool, PageLabel>> labels;  // read, and what
  JobRequest q;
  q.imageCount = static_cast<int>(given.size());
  q.jobGiven = optionsGiven;
  if (optionsGiven) q.settings = given[0].job->settings;
  q.threads = threads;
  std::vector<std::shared_ptr<const InkImage>> images;
  for (const Given& g : given) {
    images.push_back(g.job->pages[g.page - 1]);
    auto& [read, l] = labels[images.back().get()];
    read = g.labelRead;
    l.page = g.labelPage ? g.labelPage : g.page;
    l.pageCount = g.job->metrics.pageCount;
    l.pointSize = g.job->settings.pointSize;
    l.rowLength = g.job->metrics.rowLength;
  }
  q.decode = [images](int i, std::shared_ptr<const InkImage>* out, std::string*) {
    *out = images[i];
    return true;
  };
  // An image it was not given is one of those turned: no label reads there.
  q.label = [labels](const InkImage& img, const DotFrame&, PageLabel* label, std::string* why) {
    const auto it = labels.find(&img);
    if (it == labels.end()) {
      *why = "turned";
      return false;
    }
    *label = it->second.second;
    *why = "too faint";
    return it->second.first;
  };
  JobReading out;
  ReadJob(q, &out);
  return out;
}

class PagePlacement : public testing::TestWithParam<PlacementCase> {};

TEST_P(PagePlacement, FollowsTheLabelsAndReadsEveryPageThatFits) {
  const PlacementCase& c = GetParam();
  const JobReading r = ReadGiven(c.given, c.optionsGiven);
  std::vector<int> pages;
  for (const PageReading& p : r.sheet.pages) pages.push_back(p.usable ? p.pageNumber : 0);
  EXPECT_EQ(pages, c.pagesRead);
  EXPECT_EQ(r.notes, c.notes);
  EXPECT_EQ(r.sheet.unread(), c.unread);
  // Whatever was read is the truth: a page is never read as another.
  const DrawnJob& job = *c.given[0].job;
  for (const CharacterReading& ch : r.sheet.characters)
    if (ch.ok && ch.code != ' ') {
      EXPECT_EQ(ch.widthDots, job.widths.at(ch.code)) << "code " << int(ch.code);
    }
}

const DrawnJob& Twelve() {
  static const DrawnJob job = Draw(12);  // three pages: 42, 42 and 11 rows
  return job;
}
const DrawnJob& Fourteen() {
  static const DrawnJob job = Draw(14);
  return job;
}
const DrawnJob& TwentyFour() {
  static const DrawnJob job = Draw(24);
  return job;
}

/// The 24-point job's first five pages in order, page `page`'s label read
/// as page `readAs`.
std::vector<Given> FiveOf24Misread(int page, int readAs) {
  std::vector<Given> given;
  for (int p = 1; p <= 5; ++p) given.push_back({&TwentyFour(), p, true, p == page ? readAs : 0});
  return given;
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, PagePlacement,
    testing::Values(
        PlacementCase{"in_order", {{&Twelve(), 1, true}, {&Twelve(), 2, true}, {&Twelve(), 3, true}}, true,
                      {1, 2, 3}, {}, 0},
        PlacementCase{"shuffled",
                      {{&Twelve(), 2, true}, {&Twelve(), 3, true}, {&Twelve(), 1, true}},
                      true,
                      {2, 3, 1},
                      {"the images are not in page order; their label lines make them pages 2 3 1"},
                      0},
        PlacementCase{"shuffled_without_options",
                      {{&Twelve(), 3, true}, {&Twelve(), 1, true}, {&Twelve(), 2, true}},
                      false,
                      {3, 1, 2},
                      {"the images are not in page order; their label lines make them pages 3 1 2"},
                      0},
        PlacementCase{"label_unread_with_options",
                      {{&Twelve(), 1, true}, {&Twelve(), 2, false}, {&Twelve(), 3, true}}, true,
                      {1, 2, 3}, {}, 0},
        PlacementCase{"label_unread_without_options",
                      {{&Twelve(), 2, false}, {&Twelve(), 1, true}, {&Twelve(), 3, true}},
                      false,
                      {2, 1, 3},
                      {"1 page without a readable label line taken, in the order given, as the pages no "
                       "label named",
                       "the images are not in page order; their label lines make them pages 2 1 3"},
                      0},
        PlacementCase{"another_job",
                      {{&Twelve(), 1, true}, {&Fourteen(), 2, true}, {&Twelve(), 3, true}}, true,
                      {1, 0, 3}, {}, 42},
        PlacementCase{"repeated",
                      {{&Twelve(), 1, true}, {&Twelve(), 1, true}, {&Twelve(), 3, true}}, true,
                      {1, 0, 3}, {}, 42},
        // A speck can make a label's 3 an 8 in both of its reads; two
        // labels that name one page over rows that differ say so.
        PlacementCase{"misread_label_placed_by_the_others",
                      FiveOf24Misread(3, 5),
                      true,
                      {1, 2, 3, 4, 5},
                      {"image 3 read as page 3, the one its place leaves: its label line names page 5, which "
                       "another image's names too"},
                      0},
        PlacementCase{"misread_label_that_place_cannot_tell",
                      FiveOf24Misread(3, 4),
                      true,
                      {1, 2, 0, 0, 5},
                      {},
                      2 * 23},  // two pages of 23 rows
        PlacementCase{"misread_label_over_rows_the_page_has_not",
                      {{&Twelve(), 1, true}, {&Twelve(), 2, true, 3}, {&Twelve(), 3, true}}, true,
                      {1, 0, 3}, {}, 42},
        PlacementCase{"lone_first_page",
                      {{&Twelve(), 1, true}}, false, {1}, {"only page 1 of 3 pages given; read as -P=12 -D"}, 0}),
    test::CaseName());

TEST(ReadJobTest, WithoutOptionsOrAReadableLabelNothingIsRead) {
  const JobReading r = ReadGiven({{&Twelve(), 1, false}, {&Twelve(), 2, false}}, false);
  EXPECT_EQ(r.failure,
            "no job options given, and no page's label line could be read; give the options the "
            "sheets were printed with (-P=n, -C=n)");
}

TEST(ReadJobTest, OneThreadReadsWhatManyRead) {
  const std::vector<Given> given{{&Twelve(), 3, true}, {&Twelve(), 1, true}, {&Twelve(), 2, true}};
  const JobReading one = ReadGiven(given, true, 1), four = ReadGiven(given, true, 4);
  ASSERT_EQ(one.sheet.characters.size(), four.sheet.characters.size());
  for (size_t i = 0; i < one.sheet.characters.size(); ++i) {
    EXPECT_EQ(one.sheet.characters[i].estimate, four.sheet.characters[i].estimate);
    EXPECT_EQ(one.sheet.characters[i].reason, four.sheet.characters[i].reason);
  }
}

}  // namespace
}  // namespace glyfrule
