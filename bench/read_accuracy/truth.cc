/*
 * Loads expected character widths from two JSON layouts into tables keyed by character code.
 * Syntax errors, missing keys and wrong types surface as exceptions, which both readers turn into
 * false and a message starting with the path.
 */
#include "read_accuracy/truth.h"

#include <fstream>
#include <nlohmann/json.hpp>

namespace glyfrule::bench {

bool ReadRenderWidths(const std::string& path, TruthTable* truth, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = path + ": cannot be read";
    return false;
  }
  try {
    // Rows go straight into `*truth`, so a bad row leaves the earlier ones behind. A repeated code
    // keeps its last row.
    truth->clear();
    for (const nlohmann::json& row : nlohmann::json::parse(in)) {
      Truth t;
      t.whole = row.at("width_dots").get<int>();
      t.exact = row.at("advance_dots").get<double>();
      t.hasExact = true;
      (*truth)[row.at("code").get<int>()] = t;
    }
  } catch (const std::exception& e) {
    *error = path + ": " + e.what();
    return false;
  }
  // An empty array parses without an exception, so it needs its own check.
  if (truth->empty()) {
    *error = path + ": no widths";
    return false;
  }
  return true;
}

bool ReadCalibration(const std::string& dir, std::vector<CalibrationJob>* jobs, std::string* error) {
  const std::string path = dir + "/cases.json";
  std::ifstream in(path);
  if (!in) {
    *error = path + ": cannot be read";
    return false;
  }
  try {
    // Parsing before the clear leaves `*jobs` untouched on a syntax error.
    const nlohmann::json cases = nlohmann::json::parse(in);
    jobs->clear();
    for (const nlohmann::json& c : cases) {
      CalibrationJob job;
      job.name = c.at("name").get<std::string>();
      job.args = c.at("args").get<std::vector<std::string>>();
      job.dpi = c.at("dpi").get<int>();
      for (const nlohmann::json& p : c.at("pages")) job.pages.push_back(dir + "/" + p.get<std::string>());
      for (const auto& [code, width] : c.at("widths").items()) {
        Truth t;
        t.whole = width.get<int>();
        // JSON object keys are strings, so "65" becomes 65; a key that doesn't start with a number
        // throws and is reported below.
        job.truth[std::stoi(code)] = t;
      }
      jobs->push_back(std::move(job));
    }
  } catch (const std::exception& e) {
    *error = path + ": " + e.what();
    return false;
  }
  return true;
}

}  // namespace glyfrule::bench
