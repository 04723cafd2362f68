// read_process: glyfrule-read timed as users run it, a whole process from
// the command line to the table, against decode_page, a process that only
// decodes the same file through the same decoders. An in-process benchmark
// misses what a user waits for: the loader, Tesseract's start, the page
// faults of fresh memory, the exit.
//
// It prints the sheets itself (glyfrule | glyfrule-render), the first page
// of a 6-point bold job at 300 and 600 dpi as PNG and as JPEG (written by
// Leptonica, quality kJpegQuality), and runs each process --runs times
// pinned to one core (as taskset -c does), reporting the medians of wall
// time and of CPU time (user + system, which other load on the machine
// sways less), page faults and peak memory, and the wall time of
// glyfrule-read unpinned, as a user runs it. Then the 12 pages of a
// 60-point job at 1, 2, 4 threads and as many as there are cores, each
// output checked byte for byte against one thread's. --callgrind counts
// each single-page process's instructions under valgrind instead of
// timing it, for before/after comparisons on a loaded machine.
//
// A program rather than a script: medians, rusage and affinity are a few
// lines here, and it needs nothing the build does not already have.
//
// Exit status: 0 measured; 1 a program failed, an output differed between
// thread counts, or the command line was wrong (said on standard error).
#include <leptonica/allheaders.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

/// JPEG quality of the JPEG pages: what a scanner's "high" setting
/// writes, fine enough that the reading stays the PNG's.
constexpr int kJpegQuality = 90;
/// The many-page job: 60 points prints 12 pages.
constexpr int kJobPoints = 60;

struct Options {
  std::string bin = BIN_DIR;
  std::string decoder = DECODE_BIN;
  int runs = 5;
  int core = -1;  ///< -1: the last core this process may use
  bool callgrind = false;
};

/// The temporary folder, removed on the way out, whichever way it is.
std::string gFolder;

void RemoveFolder() {
  if (!gFolder.empty()) std::system(("rm -rf '" + gFolder + "'").c_str());
}

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "read_process: %s\n", why.c_str());
  RemoveFolder();
  std::exit(1);
}

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

/// What one run of a process cost.
struct Cost {
  double wall = 0, cpu = 0;  ///< seconds
  long faults = 0;           ///< minor and major page faults
  long peakKb = 0;           ///< peak resident memory
};

/// Runs `args` (args[0] the program) with standard output to `out`
/// (or /dev/null when empty), standard error to `err`, on `core` when it
/// is 0 or more. Fails the benchmark unless it exits with 0 or 3 (3: some
/// characters not read, which is still a reading).
Cost Run(const std::vector<std::string>& args, int core, const std::string& out = "",
         const std::string& err = "/dev/null") {
  const double start = Now();
  const pid_t pid = fork();
  if (pid < 0) Fail("cannot fork");
  if (pid == 0) {
    if (core >= 0) {
      cpu_set_t set;
      CPU_ZERO(&set);
      CPU_SET(core, &set);
      if (sched_setaffinity(0, sizeof set, &set) != 0) _exit(126);
    }
    const int o = open(out.empty() ? "/dev/null" : out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(126);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage use{};
  if (wait4(pid, &status, 0, &use) != pid) Fail("lost a child");
  Cost c;
  c.wall = Now() - start;
  c.cpu = use.ru_utime.tv_sec + use.ru_utime.tv_usec * 1e-6 + use.ru_stime.tv_sec + use.ru_stime.tv_usec * 1e-6;
  c.faults = use.ru_minflt + use.ru_majflt;
  c.peakKb = use.ru_maxrss;
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (code != 0 && code != 3) Fail(args[0] + " failed (status " + std::to_string(code) + ")");
  return c;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

/// The medians of `runs` runs of `args`, after one unmeasured run that
/// brings the files and programs into the page cache.
Cost Measure(const std::vector<std::string>& args, int core, int runs) {
  Run(args, core);
  std::vector<double> wall, cpu, faults, peak;
  for (int i = 0; i < runs; ++i) {
    const Cost c = Run(args, core);
    wall.push_back(c.wall), cpu.push_back(c.cpu), faults.push_back(c.faults), peak.push_back(c.peakKb);
  }
  return {Median(wall), Median(cpu), static_cast<long>(Median(faults)), static_cast<long>(Median(peak))};
}

/// Instructions `args` executes, user space, threads together, as
/// callgrind counts them.
long long Instructions(const std::vector<std::string>& args, const std::string& dir) {
  std::vector<std::string> v = {"/usr/bin/valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"};
  v.insert(v.end(), args.begin(), args.end());
  const std::string log = dir + "/callgrind.err";
  Run(v, -1, "", log);
  std::ifstream in(log);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::smatch m;
  if (!std::regex_search(text, m, std::regex(R"(Collected : (\d+))"))) Fail("no instruction count in " + log);
  return std::stoll(m[1]);
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Shell(const std::string& cmd) {
  if (std::system(cmd.c_str()) != 0) Fail("failed: " + cmd);
}

/// The pages: `prefix`-1.png ... as glyfrule-render plays the job.
void Print(const Options& o, const std::string& job, int dpi, const std::string& prefix) {
  Shell("'" + o.bin + "/glyfrule' " + job + " | '" + o.bin + "/glyfrule-render' --dpi=" + std::to_string(dpi) +
        " -o '" + prefix + "' -");
}

void WriteJpeg(const std::string& png, const std::string& jpeg) {
  PIX* pix = pixRead(png.c_str());
  if (!pix || pixWriteJpeg(jpeg.c_str(), pix, kJpegQuality, 0) != 0) Fail("cannot write " + jpeg);
  pixDestroy(&pix);
}

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](const char* name) -> std::string {
      const std::string prefix = std::string(name) + "=";
      return a.rfind(prefix, 0) == 0 ? a.substr(prefix.size()) : std::string();
    };
    if (a == "--callgrind") o.callgrind = true;
    else if (!value("--bin").empty()) o.bin = value("--bin");
    else if (!value("--runs").empty()) o.runs = std::max(1, std::atoi(value("--runs").c_str()));
    else if (!value("--core").empty()) o.core = std::atoi(value("--core").c_str());
    else
      Fail("usage: read_process [--bin=DIR] [--runs=N] [--core=N] [--callgrind]\n"
           "  DIR holds glyfrule, glyfrule-render and glyfrule-read (default: this build's)");
  }
  if (o.core < 0) {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0) Fail("no cores");
    for (int c = 0; c < CPU_SETSIZE; ++c)
      if (CPU_ISSET(c, &set)) o.core = c;
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  setMsgSeverity(L_SEVERITY_NONE);
  const Options o = Parse(argc, argv);
  char dirTemplate[] = "/tmp/read_process.XXXXXX";
  if (!mkdtemp(dirTemplate)) Fail("cannot make a folder in /tmp");
  const std::string dir = dirTemplate;
  gFolder = dir;
  const std::string reader = o.bin + "/glyfrule-read";

  std::printf("One page, the whole process %s (6-point bold, clean):\n",
              o.callgrind ? "under callgrind, instructions" : ("on core " + std::to_string(o.core) +
                                                               ", medians of " + std::to_string(o.runs)).c_str());
  if (o.callgrind)
    std::printf("%-10s %14s %14s %7s\n", "page", "decode_page", "glyfrule-read", "ratio");
  else
    std::printf("%-10s %9s %9s %9s %9s %7s %7s %9s %9s %8s %8s %9s\n", "page", "dec wall", "read wall", "dec cpu",
                "read cpu", "wall x", "cpu x", "dec flt", "read flt", "dec MB", "read MB", "all cores");
  for (int dpi : {300, 600}) {
    const std::string prefix = dir + "/p" + std::to_string(dpi);
    Print(o, "T /P=6 /B /D", dpi, prefix);
    const std::string png = prefix + "-1.png", jpeg = prefix + "-1.jpg";
    WriteJpeg(png, jpeg);
    for (const std::string& file : {png, jpeg}) {
      const std::vector<std::string> decode = {o.decoder, file};
      const std::vector<std::string> read = {reader, "-P=6", "-D", "--format=csv", file};
      const std::string name = std::to_string(dpi) + (file == png ? " PNG" : " JPEG");
      if (o.callgrind) {
        const long long d = Instructions(decode, dir), r = Instructions(read, dir);
        std::printf("%-10s %14lld %14lld %7.2f\n", name.c_str(), d, r, static_cast<double>(r) / d);
      } else {
        const Cost d = Measure(decode, o.core, o.runs), r = Measure(read, o.core, o.runs);
        const Cost all = Measure(read, -1, o.runs);  // as a user runs it, on every core
        std::printf("%-10s %7.0fms %7.0fms %7.0fms %7.0fms %7.2f %7.2f %9ld %9ld %8ld %8ld %7.0fms\n",
                    name.c_str(), d.wall * 1e3, r.wall * 1e3, d.cpu * 1e3, r.cpu * 1e3, r.wall / d.wall,
                    r.cpu / d.cpu, d.faults, r.faults, d.peakKb / 1024, r.peakKb / 1024, all.wall * 1e3);
      }
      std::fflush(stdout);
    }
  }
  if (o.callgrind) {
    RemoveFolder();
    return 0;
  }

  // Many pages at once: unpinned, each thread count's output compared
  // with one thread's.
  const std::string prefix = dir + "/job";
  Print(o, "T /P=" + std::to_string(kJobPoints), 300, prefix);
  std::vector<std::string> pages;
  for (int i = 1; access((prefix + "-" + std::to_string(i) + ".png").c_str(), R_OK) == 0; ++i)
    pages.push_back(prefix + "-" + std::to_string(i) + ".png");
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  std::printf("\n%zu pages of a %d-point job at 300 dpi, wall time, medians of %d:\n", pages.size(), kJobPoints,
              o.runs);
  std::printf("%-8s %9s %9s %9s %12s\n", "threads", "wall", "cpu", "of 1", "output");
  double one = 0;
  std::string first;
  for (int threads : {1, 2, 4, cores}) {
    std::vector<std::string> args = {reader, "-P=" + std::to_string(kJobPoints), "--format=csv",
                                     "-j=" + std::to_string(threads)};
    args.insert(args.end(), pages.begin(), pages.end());
    const Cost c = Measure(args, -1, o.runs);
    const std::string out = dir + "/job-" + std::to_string(threads) + ".csv";
    Run(args, -1, out);
    const std::string got = Slurp(out);
    if (threads == 1) one = c.wall, first = got;
    const bool same = got == first;
    std::printf("%-8d %7.0fms %7.0fms %9.2f %12s\n", threads, c.wall * 1e3, c.cpu * 1e3, c.wall / one,
                same ? "identical" : "DIFFERS");
    std::fflush(stdout);
    if (!same) Fail("the output at " + std::to_string(threads) + " threads differs from one thread's");
  }
  RemoveFolder();
  return 0;
}
