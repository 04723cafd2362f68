// glyfrule-read on the pages of an independent printer at the ends of the
// size range: rows of 3 and of 2 copies over rules 3 and 2 dots apart, and
// 3-point type at 1200 dpi. Skipped where the pages are not at hand.
#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "e2e/process.h"

namespace glyfrule {
namespace {

/// The characters each job's pages leave undecided, and why: the space
/// of a 180-point job is read against its "!" row, which stands on page
/// 2, not scanned; at 3 points this printer's "_" leaves no ink the scan
/// shows, and its "}" row ends short of its last copies.
const std::map<std::string, std::set<int>> kUndecided = {
    {"univers180-600-D", {' '}},
    {"ctimes130b-600-D", {}},
    {"helv3-1200-D", {'_', '}'}},
};

TEST(CalibrationSizes, EveryWidthTheRowsDecideIsReadAndNoneWrong) {
  std::ifstream in(std::string(CALIBRATION_SIZES_DIR) + "/cases.json");
  if (!in) GTEST_SKIP() << "no calibration pages in " << CALIBRATION_SIZES_DIR;
  for (const nlohmann::json& c : nlohmann::json::parse(in)) {
    const std::string name = c["name"].get<std::string>();
    SCOPED_TRACE(name);
    std::vector<std::string> args = {"--format=json", "--quiet"};
    for (const nlohmann::json& a : c["args"]) {
      const std::string arg = a.get<std::string>();
      if (arg[0] == '/') args.push_back("-" + arg.substr(1));  // the reader takes the job's options with "-"
    }
    for (const nlohmann::json& page : c["pages"])
      args.push_back(std::string(CALIBRATION_SIZES_DIR) + "/" + page.get<std::string>());
    const test::Outcome o = test::RunProgram(READ_BIN, args);
    ASSERT_TRUE(o.status == 0 || o.status == 3) << o.err;
    ASSERT_TRUE(kUndecided.count(name)) << "a job this test does not know";
    const std::set<int>& undecided = kUndecided.at(name);
    EXPECT_EQ(o.status, undecided.empty() ? 0 : 3);
    const nlohmann::json reading = nlohmann::json::parse(o.out);
    for (const nlohmann::json& ch : reading["characters"]) {
      const int code = ch["code"].get<int>();
      const int truth = c["widths"][std::to_string(code)].get<int>();
      SCOPED_TRACE(testing::Message() << "code " << code);
      if (!ch["width_dots"].is_null()) {
        EXPECT_EQ(ch["width_dots"].get<int>(), truth);
        continue;
      }
      const std::vector<int> candidates = ch["candidates"].get<std::vector<int>>();
      EXPECT_TRUE(candidates.empty() || std::find(candidates.begin(), candidates.end(), truth) != candidates.end());
      EXPECT_TRUE(undecided.count(code)) << "not read: " << ch["reason"];
    }
  }
}

}  // namespace
}  // namespace glyfrule
