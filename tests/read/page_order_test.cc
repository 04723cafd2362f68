// The page order from what each image's label said: which image keeps a
// page that two labels name, and the reason every other one is given.
#include "read/page_order.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/case_names.h"

namespace glyfrule {
namespace {

/// One image as the page order sees it.
struct Seen {
  int page;       ///< the page it was read as (0: none)
  bool labelled;  ///< that page comes from its label line
  int width;      ///< the one width its reading gives
};

std::vector<ImageOutcome> Outcomes(const std::vector<Seen>& seen) {
  std::vector<ImageOutcome> out;
  for (size_t i = 0; i < seen.size(); ++i) {
    ImageOutcome o;
    o.reading.image = static_cast<int>(i) + 1;
    o.reading.pageNumber = seen[i].page;
    o.reading.usable = seen[i].page != 0;
    o.labelled = o.haveJob = seen[i].labelled;
    CharacterReading c;
    c.code = 'A', c.ok = true, c.widthDots = seen[i].width;
    o.reading.characters.push_back(c);
    out.push_back(o);
  }
  return out;
}

struct OrderCase {
  const char* name;
  std::vector<Seen> seen;
  std::vector<int> pages;            ///< per image, once ordered (0: it lost its page)
  std::vector<std::string> reasons;  ///< per image: "" where it keeps its page
  std::vector<int> misread;          ///< indices of the images to read again as another page
  std::vector<int> unplaced;         ///< images (1-based) that may be any missing page
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class OrderPagesTest : public testing::TestWithParam<OrderCase> {};

TEST_P(OrderPagesTest, KeepsOneImageAPageAndSaysWhyOfTheOthers) {
  const OrderCase& c = GetParam();
  std::vector<ImageOutcome> outcomes = Outcomes(c.seen);
  const PageOrder order = OrderPages(&outcomes);
  std::vector<int> pages, misread;
  std::vector<std::string> reasons;
  for (const ImageOutcome& o : outcomes) {
    pages.push_back(o.reading.pageNumber);
    reasons.push_back(o.reading.failure);
  }
  for (const Misread& m : order.misread) misread.push_back(m.index);
  EXPECT_EQ(pages, c.pages);
  EXPECT_EQ(reasons, c.reasons);
  EXPECT_EQ(misread, c.misread);
  EXPECT_EQ(order.unplaced, c.unplaced);
  for (const auto& [page, index] : order.holder) EXPECT_EQ(outcomes[index].reading.pageNumber, page);
}

INSTANTIATE_TEST_SUITE_P(
    Labels, OrderPagesTest,
    testing::Values(
        OrderCase{"one_page_given_twice_alike",
                  {{1, true, 10}, {1, true, 10}},
                  {1, 0},
                  {"", "page 1 of the job is given twice (image 1 is read as it)"},
                  {},
                  {}},
        // Page 3's label read as 5: its place, between 2 and 4, does not
        // fit 5, and the last image's does.
        OrderCase{"misread_label_placed_by_the_others",
                  {{1, true, 10}, {2, true, 10}, {5, true, 11}, {4, true, 10}, {5, true, 12}},
                  {1, 2, 0, 4, 5},
                  {"", "", "its label line names page 5, as image 5's does, where its place does not fit", "", ""},
                  {2},
                  {}},
        // Both images of "4" stand between 2 and 5: neither is kept.
        OrderCase{"misread_label_that_place_cannot_tell",
                  {{1, true, 10}, {2, true, 10}, {4, true, 11}, {4, true, 12}, {5, true, 10}},
                  {1, 2, 0, 0, 5},
                  {"", "",
                   "its label line names page 4, as the label lines of images 3 and 4 do, over rows that differ: "
                   "a label is misread",
                   "its label line names page 4, as the label lines of images 3 and 4 do, over rows that differ: "
                   "a label is misread",
                   ""},
                  {},
                  {3, 4}},
        // An image placed by its place alone gives way to one its label
        // names, wherever the two stand.
        OrderCase{"the_label_stands_over_the_place",
                  {{2, false, 10}, {2, true, 10}},
                  {0, 2},
                  {"page 2 of the job is given twice (image 2 is read as it)", ""},
                  {},
                  {}},
        OrderCase{"an_image_never_placed_may_be_any_page",
                  {{1, true, 10}, {0, false, 0}},
                  {1, 0},
                  {"", ""},
                  {},
                  {2}}),
    test::CaseName());

}  // namespace
}  // namespace glyfrule
