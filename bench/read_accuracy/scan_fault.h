// Scans as a flatbed scanner makes them, one fault at a time (and one
// scan with a little of everything), seeded so a run repeats.
#ifndef GLYFRULE_BENCH_READ_ACCURACY_SCAN_FAULT_H_
#define GLYFRULE_BENCH_READ_ACCURACY_SCAN_FAULT_H_

#include <cstdint>
#include <string>
#include <vector>

namespace glyfrule::bench {

struct ScanFault {
  std::string name;         ///< as --scans takes it
  std::string description;  ///< for the report: what the scan does, with its ranges
  bool needsPages = false;  ///< meaningful for a job of two or more pages only
  int scanDpi = 0;          ///< the scan's resolution where the fault sets it, else 0 (as printed)
};

/// Every fault the benchmark knows, "clean" first.
const std::vector<ScanFault>& ScanFaults();

/// The fault named `name`, or null.
const ScanFault* FindScanFault(const std::string& name);

/// Scans the page files `clean`, printed at `dpi`, with the fault
/// `fault` and writes them into the folder `dir`. `*files` gets the
/// files in the order to give the reader (which the "shuffle" fault
/// changes). The clean fault gives `clean` itself. Every random draw
/// comes from `seed`. Returns false with `*error` set when a page cannot
/// be read or a scan cannot be written.
bool WriteScan(const std::vector<std::string>& clean, int dpi, const std::string& fault, uint32_t seed,
               const std::string& dir, std::vector<std::string>* files, std::string* error);

}  // namespace glyfrule::bench

#endif  // GLYFRULE_BENCH_READ_ACCURACY_SCAN_FAULT_H_
