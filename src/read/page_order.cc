// The page order: each image's page, from the labels that name it and,
// where two labels name one page, from the widths the two readings give
// and where each image stands among the images whose labels are alone.
#include "read/page_order.h"

#include <algorithm>

#include "read/job_words.h"
#include "setup/derive_metrics.h"

namespace glyfrule {

namespace {

/// Whether two readings may be of one page: every width both give is the
/// same. Two readings that share no width say nothing, and may be.
bool SameWidths(const PageReading& a, const PageReading& b) {
  for (const CharacterReading& x : a.characters)
    for (const CharacterReading& y : b.characters)
      if (x.code == y.code && x.widthGiven() && y.widthGiven() && x.widthDots != y.widthDots) return false;
  return true;
}

/// The page numbers the nearest images before and after image `i` have
/// from labels that no other image shares (0 and INT_MAX where there are
/// none), in `*before` and `*after`.
void PlaceAmongLabels(const std::vector<ImageOutcome>& outcomes, const std::map<int, int>& claims, int i,
                      int* before, int* after) {
  auto named = [&](int j) {
    const ImageOutcome& o = outcomes[j];
    return o.labelled && claims.at(o.reading.pageNumber) == 1 ? o.reading.pageNumber : 0;
  };
  *before = 0, *after = std::numeric_limits<int>::max();
  for (int j = i - 1; j >= 0; --j)
    if (const int page = named(j)) {
      *before = page;
      break;
    }
  for (int j = i + 1; j < static_cast<int>(outcomes.size()); ++j)
    if (const int page = named(j)) {
      *after = page;
      break;
    }
}

/// The images whose labels name one page, which more than one label
/// names, and which of them keeps it.
struct SharedPage {
  int page = 0;
  std::vector<int> named;         ///< indices of the images whose labels name it
  std::vector<int> usable;        ///< those of them that were read
  std::vector<int> imageNumbers;  ///< the named images, 1-based, for messages
  bool differ = false;            ///< two of the usable readings give different widths
  std::map<int, std::pair<int, int>> place;  ///< image index -> the pages its place lies between
  int keeper = -1;                           ///< the index of the image that keeps the page (-1: none)
  /// Whether image `i`'s place among the other labels fits the page.
  bool fits(int i) const { return place.at(i).first < page && page < place.at(i).second; }
};

/// Weighs the images of `outcomes` whose labels name `page`, which
/// `claims` (page number -> labels that name it) says more than one does.
SharedPage WeighSharedPage(const std::vector<ImageOutcome>& outcomes, const std::map<int, int>& claims, int page) {
  SharedPage s;
  s.page = page;
  for (int i = 0; i < static_cast<int>(outcomes.size()); ++i)
    if (outcomes[i].labelled && outcomes[i].reading.pageNumber == page) {
      s.named.push_back(i);
      s.imageNumbers.push_back(outcomes[i].reading.image);
      if (outcomes[i].reading.usable) s.usable.push_back(i);
    }
  for (size_t a = 1; a < s.usable.size(); ++a)
    s.differ = s.differ || !SameWidths(outcomes[s.usable[0]].reading, outcomes[s.usable[a]].reading);
  for (const int i : s.named) PlaceAmongLabels(outcomes, claims, i, &s.place[i].first, &s.place[i].second);
  if (!s.differ) {
    s.keeper = s.usable.empty() ? s.named[0] : s.usable[0];
  } else {
    std::vector<int> fitting;
    for (const int i : s.usable)
      if (s.fits(i)) fitting.push_back(i);
    if (fitting.size() == 1) s.keeper = fitting[0];
  }
  return s;
}

/// Takes page `s.page` from every image of `s` but its keeper, each with
/// its reason; misread labels go to order->misread, images that no place
/// can tell apart to order->unplaced.
void SettleSharedPage(const SharedPage& s, std::vector<ImageOutcome>* outcomes, PageOrder* order) {
  const int page = s.page;
  for (const int i : s.named) {
    if (i == s.keeper) continue;
    ImageOutcome& o = (*outcomes)[i];
    const bool copy = !s.differ && o.reading.usable;  // reads as the keeper does
    o.labelled = false;
    if (s.keeper >= 0 && !copy && !s.fits(i)) {
      o.reading = Unplaced(o.reading.image, "its label line names page " + std::to_string(page) + ", as image " +
                                                std::to_string(s.keeper + 1) + "'s does, where its place does not fit");
      order->misread.push_back({i, page, s.place.at(i).first, s.place.at(i).second});
    } else if (s.keeper >= 0) {
      o.reading = Unplaced(o.reading.image, "page " + std::to_string(page) + " of the job is given twice (image " +
                                                std::to_string(s.keeper + 1) + " is read as it)");
    } else {
      o.reading = Unplaced(o.reading.image, "its label line names page " + std::to_string(page) +
                                                ", as the label lines of images " + NumberList(s.imageNumbers) +
                                                " do, over rows that differ: a label is misread");
      order->unplaced.push_back(o.reading.image);
    }
  }
}

/// Of two images of one page, the one its label names stands, else the
/// first: `*holder` gets each page's image, and the other loses its page.
void HoldPages(std::vector<ImageOutcome>* outcomes, std::map<int, int>* holder) {
  for (int i = 0; i < static_cast<int>(outcomes->size()); ++i) {
    ImageOutcome& o = (*outcomes)[i];
    const int page = o.reading.pageNumber;
    if (page == 0) continue;
    auto [it, fresh] = holder->try_emplace(page, i);
    if (fresh) continue;
    ImageOutcome& other = (*outcomes)[it->second];
    const bool replace = o.labelled && !other.labelled;
    ImageOutcome& loser = replace ? other : o;
    loser.labelled = false;
    loser.reading = Unplaced(loser.reading.image, "page " + std::to_string(page) + " of the job is given twice (image " +
                                                      std::to_string((replace ? o : other).reading.image) + " is read as it)");
    if (replace) it->second = i;
  }
}

}  // namespace

bool MajorityJob(const std::vector<ImageOutcome>& outcomes, JobSettings* job) {
  std::vector<std::pair<JobSettings, int>> votes;
  for (const ImageOutcome& o : outcomes) {
    if (!o.haveJob) continue;
    auto it = std::find_if(votes.begin(), votes.end(),
                           [&](const auto& v) { return SameGrid(v.first, o.labelJob); });
    if (it == votes.end()) votes.push_back({o.labelJob, 1});
    else ++it->second;
  }
  if (votes.empty()) return false;
  *job = std::max_element(votes.begin(), votes.end(),
                          [](const auto& a, const auto& b) { return a.second < b.second; })
             ->first;
  return true;
}

void DropOtherJobs(const JobSettings& job, const GridMetrics& m, std::vector<ImageOutcome>* outcomes) {
  for (ImageOutcome& o : *outcomes)
    if (o.haveJob && !SameGrid(o.labelJob, job)) {
      o.reading = Unplaced(o.reading.image, "its label line names another job (" +
                                                JobWords(o.labelJob, DeriveMetrics(o.labelJob)) +
                                                "); the other pages are " + JobWords(job, m));
      o.labelled = false;
    }
}

PageOrder OrderPages(std::vector<ImageOutcome>* outcomes) {
  PageOrder order;
  for (const ImageOutcome& o : *outcomes)
    if (!o.reading.pageNumber && !o.haveJob && !o.deferred) order.unplaced.push_back(o.reading.image);
  std::map<int, int> claims;  // page number -> labels that name it
  for (const ImageOutcome& o : *outcomes)
    if (o.labelled) ++claims[o.reading.pageNumber];
  for (const auto& [page, labels] : claims)
    if (labels >= 2) SettleSharedPage(WeighSharedPage(*outcomes, claims, page), outcomes, &order);
  HoldPages(outcomes, &order.holder);
  return order;
}

std::vector<int> FreePages(const std::vector<PageRange>& printed, const std::map<int, int>& holder, int before,
                           int after) {
  std::vector<int> free;
  for (const PageRange& p : printed)
    if (!holder.count(p.pageNumber) && before < p.pageNumber && p.pageNumber < after) free.push_back(p.pageNumber);
  return free;
}

std::string PageOrderNote(const std::vector<ImageOutcome>& outcomes) {
  // Out of order is fine, but worth a word: the widths follow the labels.
  std::vector<int> order;
  for (const ImageOutcome& o : outcomes)
    if (o.reading.pageNumber) order.push_back(o.reading.pageNumber);
  if (std::is_sorted(order.begin(), order.end())) return {};
  std::string list;
  for (const ImageOutcome& o : outcomes)
    list += (list.empty() ? "" : " ") + (o.reading.pageNumber ? std::to_string(o.reading.pageNumber) : std::string("-"));
  return "the images are not in page order; their label lines make them pages " + list;
}

}  // namespace glyfrule
