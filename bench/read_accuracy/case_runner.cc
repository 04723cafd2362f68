/*
 * Turns a source into page images and a case into a scored reading, running the real programs as
 * processes of their own. RenderSource leaves pages and widths in a folder, LoadRendered takes
 * them from there into the Source, and RunCase scans those pages, runs the reader and has its
 * output scored. The first two share nothing but the folder, so they can run in different
 * processes. ToJson and CaseResultFromJson carry a result across the same gap and must agree on
 * every key and array position.
 */
#include "read_accuracy/case_runner.h"

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "e2e/process.h"
#include "read_accuracy/scan_fault.h"

namespace glyfrule::bench {

namespace {

// Without a newline, find returns npos and substr gives the whole text, so a one-line or empty
// message comes back unchanged.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

/// glyfrule-read's exit status where some characters were not read.
constexpr int kSomeNotRead = 3;

}  // namespace

bool RenderSource(const Source& source, const Tools& tools, const std::string& dir, std::string* error) {
  const test::Outcome job = test::RunProgram(tools.glyfrule, source.args);
  if (job.status != 0) {
    *error = "glyfrule: " + FirstLine(job.err);
    return false;
  }
  const std::string pcl = dir + "/job.pcl";
  // The stream is a temporary that closes at the end of this statement, so the job is complete on
  // disk before the renderer opens it.
  std::ofstream(pcl, std::ios::binary) << job.out;
  std::vector<std::string> args = {"--font=" + source.face, "--dpi=" + std::to_string(source.dpi),
                                   "--widths=" + dir + "/widths.json", "-o", dir + "/page", pcl};
  if (source.fractional) args.insert(args.begin(), "--fractional-advance");
  // A later page read alone needs the pages up to it only.
  if (source.onePage) args.insert(args.begin(), "--max-pages=" + std::to_string(source.onePage));
  const test::Outcome render = test::RunProgram(tools.render, args);
  std::filesystem::remove(pcl);
  // Stopped at --max-pages, it says so by its status, the pages written.
  const bool stopped = source.onePage &&
                       std::filesystem::exists(dir + "/page-" + std::to_string(source.onePage) + ".png");
  if (render.status != 0 && !stopped) {
    *error = "glyfrule-render: " + FirstLine(render.err);
    return false;
  }
  return true;
}

bool LoadRendered(const std::string& dir, Source* source, std::string* error) {
  source->pages.clear();
  // With onePage 3 the loop visits page 3 alone. With onePage 0 and pageCount 5 it visits 1 to 5,
  // so a render that came out short is noticed by its first missing page.
  for (int p = source->onePage ? source->onePage : 1; p <= (source->onePage ? source->onePage : source->pageCount); ++p) {
    const std::string page = dir + "/page-" + std::to_string(p) + ".png";
    if (!std::filesystem::exists(page)) {
      *error = page + ": missing";
      return false;
    }
    source->pages.push_back(page);
  }
  return ReadRenderWidths(dir + "/widths.json", &source->truth, error);
}

std::vector<std::string> ReaderArgs(const Source& source, bool withOptions, const std::vector<std::string>& images) {
  // Only arguments that begin with '/' or '-' are passed on: "/P=12" becomes "-P=12", while a face
  // name such as "DejaVu Sans" is dropped, so the reader is not told the font.
  std::vector<std::string> args;
  if (withOptions)
    for (const std::string& a : source.args)
      if (!a.empty() && (a[0] == '/' || a[0] == '-')) args.push_back("-" + a.substr(1));
  args.push_back("--format=json");
  args.insert(args.end(), images.begin(), images.end());
  return args;
}

CaseResult RunCase(const Source& source, const Case& c, const Tools& tools, const std::string& dir,
                   bool keepScans) {
  CaseResult result;
  std::filesystem::create_directories(dir);
  std::vector<std::string> images;
  std::string error;
  if (!WriteScan(source.pages, source.dpi, c.fault, c.seed, dir, &images, &error)) {
    result.problem = "scan: " + error;
    std::filesystem::remove_all(dir);
    return result;
  }
  // The clock starts after the scan is written, so `seconds` covers the reader's process alone.
  const auto start = std::chrono::steady_clock::now();
  const test::Outcome o = test::RunProgram(tools.read, ReaderArgs(source, c.withOptions, images));
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The reader has ended and its output is held in `o`, so the images are no longer needed for
  // scoring.
  if (!keepScans) std::filesystem::remove_all(dir);
  result.status = o.status;
  result.score = ScoreReading(source.codes, source.truth, source.fractional, source.rowLength,
                              {o.status, o.signal, o.out, o.err});
  // A page read alone leaves the job's other pages unread: the reader
  // says so by its status, which is then no fault.
  if (source.onePage && o.status == kSomeNotRead && result.score.statusNote.rfind("exit status", 0) == 0)
    result.score.statusNote.clear();
  return result;
}

nlohmann::json ToJson(const CaseResult& r) {
  // Each character is stored as an array in the order code, verdict, hasWidth, width, estimate,
  // confidence, detail. JSON has no NaN, so a missing estimate is written as null.
  nlohmann::json chars = nlohmann::json::array();
  for (const CharScore& s : r.score.chars)
    chars.push_back({s.code, static_cast<int>(s.verdict), s.hasWidth, s.width,
                     std::isnan(s.estimate) ? nlohmann::json() : nlohmann::json(s.estimate), s.confidence, s.detail});
  return {{"status", r.status},
          {"problem", r.problem},
          {"seconds", r.seconds},
          {"refused", r.score.refused},
          {"refusal", r.score.refusal},
          {"status_note", r.score.statusNote},
          {"chars", chars}};
}

CaseResult CaseResultFromJson(const nlohmann::json& j) {
  // at() and get() throw on a missing key or a wrong type, so damaged input raises an exception
  // instead of passing as a default result.
  CaseResult r;
  r.status = j.at("status").get<int>();
  r.problem = j.at("problem").get<std::string>();
  r.seconds = j.at("seconds").get<double>();
  r.score.refused = j.at("refused").get<bool>();
  r.score.refusal = j.at("refusal").get<std::string>();
  r.score.statusNote = j.at("status_note").get<std::string>();
  for (const nlohmann::json& c : j.at("chars")) {
    CharScore s;
    s.code = c.at(0).get<int>();
    s.verdict = static_cast<Verdict>(c.at(1).get<int>());
    s.hasWidth = c.at(2).get<bool>();
    s.width = c.at(3).get<double>();
    // Restores the NaN that ToJson wrote as null, so "no estimate" stays distinct from an estimate
    // of 0.
    s.estimate = c.at(4).is_null() ? std::nan("") : c.at(4).get<double>();
    s.confidence = c.at(5).get<double>();
    s.detail = c.at(6).get<std::string>();
    r.score.chars.push_back(std::move(s));
  }
  return r;
}

}  // namespace glyfrule::bench
