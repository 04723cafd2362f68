// How long glyfrule takes to build and send a job.
#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "print/fd_printer_port.h"
#include "print/memory_printer_port.h"
#include "print/pages.h"
#include "setup/derive_metrics.h"
#include "setup/font_select.h"

namespace glyfrule {
namespace {

bool NotTerminal(int) { return false; }

template <typename Port>
void SendJob(Port& port, uint16_t pointSize) {
  JobSettings s{.labelText = "Times", .pointSize = pointSize};
  const GridMetrics m = DeriveMetrics(s);
  const FontSelect fonts = BuildFontSelect(&s);
  benchmark::DoNotOptimize(SendFontSelect(port, fonts) && PrintAllPages(port, s, m));
}

// The job's own work, without the system calls.
void BM_JobIntoMemory(benchmark::State& state) {
  for (auto _ : state) {
    MemoryPrinterPort port;
    SendJob(port, uint16_t(state.range(0)));
    state.counters["writes"] = double(port.writes.size());
  }
}
BENCHMARK(BM_JobIntoMemory)->Arg(10)->Arg(72)->Arg(218)->Unit(benchmark::kMillisecond);

// The whole job as the program sends it: one write(2) per write.
void BM_JobIntoDevNull(benchmark::State& state) {
  const int fd = open("/dev/null", O_WRONLY);
  for (auto _ : state) {
    FdPrinterPort port(fd, "/dev/null", NotTerminal);
    SendJob(port, uint16_t(state.range(0)));
  }
  close(fd);
}
BENCHMARK(BM_JobIntoDevNull)->Arg(10)->Arg(72)->Arg(218)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace glyfrule

BENCHMARK_MAIN();
