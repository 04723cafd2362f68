// Fuzz target: several image files named at once, as glyfrule-read loads
// them (page_sources.h): every file opened and its pages counted first,
// then each page decoded on a few threads under a pixel budget and freed.
// Any mix of pages, multi-page TIFFs and broken files must load, each
// broken file (or broken rest of one) a page of its own refused with one
// line naming the file; the pages must come in the order given; the
// budget must never let more pixels be held than it allows.
//
// Input: one byte of switches (threads, budget, whether the files change
// on the disk after they are opened), then the files' bytes, separated by
// kSeparator; an empty file stands for one that is not there.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <unistd.h>

#include <leptonica/allheaders.h>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_scratch.h"
#include "read/page_sources.h"

namespace {

using namespace glyfrule;

/// Between two files of an input.
constexpr std::string_view kSeparator = "\n--file--\n";
/// Files past this many are ignored: a long list says nothing new.
constexpr std::size_t kMaxFiles = 8;
/// The budgets a run may have, pixels: glyfrule-read's own, and some that
/// the small pages of the corpus fill, so pages wait for each other.
constexpr long long kBudgets[] = {kPixelsInFlight, 3000, 20000, 100000};

std::string g_dir;  // the files of one input go here

void RemoveFiles() {
  for (std::size_t k = 0; k < kMaxFiles; ++k) std::remove((g_dir + "/" + std::to_string(k)).c_str());
  rmdir(g_dir.c_str());
}

/// Writes `bytes` as `path`, or ends the run: the target cannot go on.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  CHECK(f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fclose(f) == 0);
}

/// A failure is one line that names the file `path`.
void CheckFailure(const std::string& error, const std::string& path) {
  CHECK(error.size() > path.size() + 2 && error.compare(0, path.size() + 2, path + ": ") == 0);
  for (char c : error) CHECK(static_cast<unsigned char>(c) >= ' ' && c != '\x7f');
}

/// The pixels the images alive hold, as their owners see them.
struct LiveImages {
  std::mutex lock;
  int count = 0;
  long long pixels = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setMsgSeverity(L_SEVERITY_NONE);  // Leptonica's own complaints are noise here
  g_dir = fuzz::MakeScratchDir("fuzz_load");
  std::atexit(RemoveFiles);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const uint8_t switches = data[0];
  const int threads = 1 + (switches & 3);
  const long long budgetPixels = kBudgets[(switches >> 2) & 3];
  const bool changed = switches & 0x10;

  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<std::string> paths, contents;
  while (paths.size() < kMaxFiles) {
    const std::size_t end = rest.find(kSeparator);
    paths.push_back(g_dir + "/" + std::to_string(paths.size()));
    contents.emplace_back(rest.substr(0, end));
    if (end == rest.npos) break;
    rest.remove_prefix(end + kSeparator.size());
  }
  for (std::size_t k = 0; k < paths.size(); ++k) {
    std::remove(paths[k].c_str());
    if (!contents[k].empty()) WriteFile(paths[k], contents[k]);
  }

  std::vector<PageSource> sources;
  OpenPageSources(paths, &sources);
  // Files in the order given, each file's pages in its own order, the
  // files of several pages kept open; a file that cannot be used, or the
  // damaged rest of one, is a page that names it.
  std::size_t file = 0;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    if (sources[i].page == 0) {
      if (i > 0) ++file;
    } else {
      CHECK(sources[i - 1].path == sources[i].path && sources[i - 1].page == sources[i].page - 1);
    }
    CHECK(file < paths.size() && sources[i].path == paths[file]);
    const bool several = (i > 0 && sources[i - 1].path == sources[i].path) ||
                         (i + 1 < sources.size() && sources[i + 1].path == sources[i].path);
    CHECK(several == (sources[i].open != nullptr));
    if (!sources[i].failure.empty()) {
      CheckFailure(sources[i].failure, sources[i].path);
      // Only a file's last page may be its damage.
      CHECK(i + 1 == sources.size() || sources[i + 1].path != sources[i].path);
    }
  }
  // Every file is there, however it failed.
  CHECK(!sources.empty() && file + 1 == paths.size());

  // A scanner writing its files again while the pages are read: the files
  // let go are opened anew and may have changed, those kept open may not.
  if (changed)
    for (std::size_t k = 0; k < paths.size(); ++k) {
      const std::string& next = contents[(k + 1) % paths.size()];
      std::remove(paths[k].c_str());
      if (!next.empty()) WriteFile(paths[k], next);
    }

  PixelBudget budget(budgetPixels);
  LiveImages live;
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i; (i = next++) < sources.size();) {
      const PageSource& source = sources[i];
      std::shared_ptr<const InkImage> img;
      std::string why;
      if (!DecodePageSource(source, &budget, &img, &why)) {
        CheckFailure(why, source.path);
        continue;
      }
      CHECK(img && img->grey && img->width == pixGetWidth(img->grey.get()) &&
            img->height == pixGetHeight(img->grey.get()));
      const long long pixels = static_cast<long long>(img->width) * img->height;
      if (source.open) CHECK(pixels == source.open->pagePixels(source.page));
      {
        std::lock_guard<std::mutex> hold(live.lock);
        ++live.count;
        live.pixels += pixels;
        // A page larger than the whole budget runs alone.
        CHECK(live.pixels <= budgetPixels || live.count == 1);
      }
      std::this_thread::yield();  // let the others try to take room meanwhile
      {
        std::lock_guard<std::mutex> hold(live.lock);
        --live.count;
        live.pixels -= pixels;
      }
      img.reset();
    }
  };
  std::vector<std::thread> pool;
  for (int t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
  // Every page's room came back, the failed ones' too.
  CHECK(budget.held() == 0);
  return 0;
}
