/*
 * Checks the sweep's plan without running a program: the tests build a plan from options and look
 * at its sources, cases and seeds. Sweep gives the broad selection that the BuildPlan and
 * KeepCasesNamed tests start from and then narrow. A case reaches its source through an index, so
 * most checks look up plan.sources[c.source] first. DescribeJob is tested on hand-written argument
 * lists.
 */
#include "read_accuracy/plan.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "read_accuracy/scan_fault.h"

namespace glyfrule::bench {
namespace {

// The sizes stop at 72, one below kLaterPageFrom, so this selection asks for no page read alone; a
// test that wants one sets its own sizes.
PlanOptions Sweep() {
  PlanOptions o;
  o.fonts = {"liberation", "dejavu", "urw"};
  for (int p = 4; p <= 72; ++p) o.sizes.push_back(p);
  o.dpis = {300, 600};
  for (const ScanFault& f : ScanFaults()) o.scans.push_back(f.name);
  return o;
}

TEST(BuildPlan, EveryFaultMeetsEveryFamilyDpiAndAdvance) {
  const Plan plan = BuildPlan(Sweep());
  std::map<std::string, std::set<std::string>> seen;  // family/dpi/advance → faults
  for (const Case& c : plan.cases) {
    const Source& s = plan.sources[c.source];
    seen[s.family + "/" + std::to_string(s.dpi) + "/" + std::to_string(s.fractional)].insert(c.fault);
  }
  // The map holds just the combinations that occurred, so the loop below could not notice an
  // absent one. Three families, two resolutions and two advances make 12.
  ASSERT_EQ(seen.size(), 12u);
  for (const auto& [key, faults] : seen)
    for (const ScanFault& f : ScanFaults()) EXPECT_TRUE(faults.count(f.name)) << key << " never meets " << f.name;
}

TEST(BuildPlan, EveryFirstPageIsReadCleanAndPageFaultsOnlyWhereThereArePages) {
  const Plan plan = BuildPlan(Sweep());
  std::set<size_t> clean;
  for (const Case& c : plan.cases) {
    const Source& s = plan.sources[c.source];
    // A clean read without job options does not count: the baseline wanted for a source is the one
    // with its options given.
    if (c.fault == "clean" && c.withOptions) clean.insert(c.source);
    // FindScanFault returns null for an unknown name; the lookup relies on the plan's faults
    // coming from the table, as Sweep's do.
    if (FindScanFault(c.fault)->needsPages) {
      EXPECT_GT(s.pageCount, 1) << s.Name() << " " << c.fault;
    }
  }
  for (size_t i = 0; i < plan.sources.size(); ++i) EXPECT_TRUE(clean.count(i)) << plan.sources[i].Name();
  size_t firstPages = 0;
  for (const Source& s : plan.sources) firstPages += !s.wholeJob;
  // 3 families × 69 sizes (4 to 72) × 2 resolutions × 2 advances = 828. Faces are no factor, since
  // a size and dpi take one face of the family.
  EXPECT_EQ(firstPages, 3u * 69 * 2 * 2);
}

TEST(BuildPlan, ALaterPageReadAloneIsScoredOnItsOwnCharacters) {
  // From 73 points a first page holds a few rows; the page read alone
  // beside it must be scored on what it holds, not on the whole job.
  PlanOptions options = Sweep();
  // 72 lies just under kLaterPageFrom and must yield no lone page; 130 and 218 lie above it and
  // must.
  options.sizes = {72, 130, 218};
  const Plan plan = BuildPlan(options);
  std::set<int> sizes;
  for (const Source& s : plan.sources) {
    if (!s.onePage) continue;
    sizes.insert(s.points);
    EXPECT_GE(s.onePage, 2) << s.Name();
    EXPECT_LE(s.onePage, s.pageCount) << s.Name();
    // Describing a copy with onePage cleared gives the whole job's characters to compare with,
    // leaving the planned source as it was.
    Source whole = s;
    whole.onePage = 0;
    ASSERT_TRUE(DescribeJob(&whole));
    EXPECT_LT(s.codes.size(), whole.codes.size()) << s.Name();
    // The sheet starts with the space, so a page from the second on must begin at a later
    // character.
    EXPECT_GT(s.codes.front(), ' ') << s.Name();
  }
  EXPECT_EQ(sizes, (std::set<int>{130, 218}));
}

TEST(BuildPlan, SeedsDifferFromCaseToCaseAndFollowTheRunsSeed) {
  PlanOptions options = Sweep();
  options.fonts = {"dejavu"};
  const Plan a = BuildPlan(options);
  options.seed = 2;
  const Plan b = BuildPlan(options);
  std::set<uint32_t> seeds;
  for (const Case& c : a.cases) seeds.insert(c.seed);
  // A set drops duplicates, so equal sizes mean that no two cases share a seed.
  EXPECT_EQ(seeds.size(), a.cases.size());
  ASSERT_EQ(a.cases.size(), b.cases.size());
  EXPECT_NE(a.cases[0].seed, b.cases[0].seed);
  EXPECT_EQ(BuildPlan(Sweep()).cases[5].seed, BuildPlan(Sweep()).cases[5].seed);
}

// The seed is part of the compared text, so a seed drawn from a case's position in the plan would
// fail here.
TEST(BuildPlan, ANarrowedRunHoldsTheSameCasesAsTheWholeSweep) {
  auto names = [](const Plan& plan) {
    std::set<std::string> out;
    for (const Case& c : plan.cases)
      out.insert(plan.sources[c.source].Name() + "|" + c.fault + "|" + std::to_string(c.seed));
    return out;
  };
  const std::set<std::string> all = names(BuildPlan(Sweep()));
  PlanOptions narrow = Sweep();
  narrow.fonts = {"urw"};
  narrow.sizes = {24};
  narrow.dpis = {600};
  const std::set<std::string> some = names(BuildPlan(narrow));
  // An empty plan would pass the loop below without checking anything.
  ASSERT_FALSE(some.empty());
  for (const std::string& n : some) EXPECT_TRUE(all.count(n)) << n;
}

TEST(BuildPlan, ANarrowFaultListNeverReadsASourceTwiceAlike) {
  PlanOptions options = Sweep();
  options.fonts = {"FreeMono"};
  options.sizes = {4, 5, 6, 7};
  for (const std::vector<std::string>& scans :
       std::vector<std::vector<std::string>>{{"turn", "flatbed"}, {"jpeg"}, {"turn", "flatbed", "dust"}}) {
    options.scans = scans;
    const Plan plan = BuildPlan(options);
    std::set<std::string> ids;
    for (const Case& c : plan.cases) {
      const std::string id = CaseName(plan.sources[c.source], c) + (c.withOptions ? "" : "|no-options");
      EXPECT_TRUE(ids.insert(id).second) << id << " twice";
    }
  }
}

TEST(KeepCasesNamed, KeepsTheNamedCasesAndOnlyTheSourcesTheyRead) {
  PlanOptions options = Sweep();
  options.fonts = {"dejavu"};
  Plan plan = BuildPlan(options);
  std::string name;
  uint32_t seed = 0;
  for (const Case& c : plan.cases)
    if (c.fault == "tiff" && plan.sources[c.source].points == 24 && name.empty()) {
      name = CaseName(plan.sources[c.source], c);
      seed = c.seed;
    }
  KeepCasesNamed(name, &plan);
  // KeepCasesNamed matches by substring, so the full name must not also occur inside another
  // case's name.
  ASSERT_EQ(plan.cases.size(), 1u);
  ASSERT_EQ(plan.sources.size(), 1u);
  // With one source left, the case's index has to be renumbered to 0; the old one would point past
  // the end.
  EXPECT_EQ(CaseName(plan.sources[plan.cases[0].source], plan.cases[0]), name);
  EXPECT_EQ(plan.cases[0].seed, seed);
}

TEST(DescribeJob, TakesThePagesFromTheSheetsLayout) {
  Source first;
  first.args = {"T", "/P=12", "/D"};
  ASSERT_TRUE(DescribeJob(&first));
  EXPECT_EQ(first.pageCount, 1);
  EXPECT_EQ(first.codes.front(), 32);
  // The full set is 95 characters, codes 32 to 126; at 12 points the first page holds part of it.
  EXPECT_LT(first.codes.size(), 95u);

  Source whole;
  whole.args = {"Garamond", "/F=4197", "/P=12", "/I", "/C=40"};
  ASSERT_TRUE(DescribeJob(&whole));
  EXPECT_EQ(whole.points, 12);
  EXPECT_EQ(whole.rowLength, 40);
  EXPECT_EQ(whole.codes.size(), 95u);

  Source bad;
  bad.args = {"T", "/P=999"};
  EXPECT_FALSE(DescribeJob(&bad));
}

}  // namespace
}  // namespace glyfrule::bench
