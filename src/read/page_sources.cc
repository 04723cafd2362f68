// The images given, as pages: each file opened and checked once, its
// pages listed in order, and each page decoded when a thread is free to
// read it and the pixel budget has room for it.
#include "read/page_sources.h"

#include <algorithm>
#include <utility>

namespace glyfrule {

void PixelBudget::Take(long long pixels) {
  std::unique_lock<std::mutex> hold(lock_);
  const long long need = std::min(pixels, total_);
  room_.wait(hold, [&] { return free_ >= need; });
  free_ -= need;
}

void PixelBudget::Give(long long pixels) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    free_ += std::min(pixels, total_);
  }
  room_.notify_all();
}

void OpenPageSources(const std::vector<std::string>& paths, std::vector<PageSource>* sources) {
  for (const std::string& path : paths) {
    auto file = std::make_shared<ImageFile>();
    std::string error;
    if (!OpenImageFile(path, file.get(), &error)) {
      sources->push_back({path, 0, nullptr, error});
      continue;
    }
    // Standard input cannot be read twice, and a file of several pages
    // would be read once a page: those stay open.
    const bool damaged = !file->damage().empty();
    const bool keep = path == "-" || file->pageCount() + damaged > 1;
    for (int i = 0; i < file->pageCount(); ++i)
      sources->push_back({path, i, keep ? file : nullptr, ""});
    if (damaged) sources->push_back({path, file->pageCount(), file, file->damage()});
  }
}

bool DecodePageSource(const PageSource& source, PixelBudget* budget,
                      std::shared_ptr<const InkImage>* out, std::string* error) {
  if (!source.failure.empty()) {
    *error = source.failure;
    return false;
  }
  std::shared_ptr<const ImageFile> file = source.open;
  if (!file) {
    auto again = std::make_shared<ImageFile>();
    if (!OpenImageFile(source.path, again.get(), error)) return false;
    file = std::move(again);
  }
  // A file let go may have changed on the disk since it was opened.
  if (source.page >= file->pageCount()) {
    *error = file->name() + ": no page " + std::to_string(source.page + 1) + " any more";
    return false;
  }
  const long long pixels = file->pagePixels(source.page);
  budget->Take(pixels);
  // The page's room comes back when its image goes, whoever lets it go.
  std::shared_ptr<InkImage> img(new InkImage, [budget, pixels](InkImage* gone) {
    delete gone;
    budget->Give(pixels);
  });
  PixOwner grey;
  if (!file->DecodeGrey(source.page, &grey, error)) return false;
  std::string why;
  if (!MakeInkImage(std::move(grey), img.get(), &why)) {
    // As DecodeGrey names the page of a file of several.
    const std::string page = file->pageCount() > 1 ? "page " + std::to_string(source.page + 1) + ": " : "";
    *error = file->name() + ": " + page + why;
    return false;
  }
  *out = std::move(img);
  return true;
}

}  // namespace glyfrule
