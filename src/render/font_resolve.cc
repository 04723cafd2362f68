/*
 * Finds the font file for a name or path through fontconfig. ResolveFont sends paths to
 * ResolveFile and parses other names as fontconfig patterns, which Match completes and looks up.
 * Fontconfig offers a substitute for a family it lacks, so FamilyMatches compares the result with
 * the request before FillFrom copies it out. Match consumes its pattern, so callers duplicate the
 * request first.
 */
#include "render/font_resolve.h"

#include <sys/stat.h>

#include <array>

namespace glyfrule {
namespace {

struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

// The string fontconfig hands back belongs to the pattern, so it is copied before the pattern can
// be destroyed. A missing value gives an empty string.
std::string StringOf(FcPattern* p, const char* object) {
  FcChar8* s = nullptr;
  if (FcPatternGetString(p, object, 0, &s) != FcResultMatch || !s) return "";
  return reinterpret_cast<const char*>(s);
}

bool IsGeneric(const FcChar8* family) {
  static constexpr std::array<const char*, 9> kGeneric = {
      "serif", "sans-serif", "sans", "monospace", "mono", "cursive", "fantasy", "system-ui", "emoji"};
  for (const char* g : kGeneric)
    if (FcStrCmpIgnoreCase(family, reinterpret_cast<const FcChar8*>(g)) == 0) return true;
  return false;
}

// Whether `match` is of one of the families `requested` names; a request
// without a family, or for a generic one, takes whatever fontconfig gives.
bool FamilyMatches(FcPattern* requested, FcPattern* match) {
  FcChar8* want = nullptr;
  if (FcPatternGetString(requested, FC_FAMILY, 0, &want) != FcResultMatch) return true;
  // Either side may list several families, and one common name is enough. A request for
  // "Foo,serif" passes even when Foo is absent, because its second name is generic.
  for (int i = 0; FcPatternGetString(requested, FC_FAMILY, i, &want) == FcResultMatch; ++i) {
    if (IsGeneric(want)) return true;
    FcChar8* have = nullptr;
    for (int j = 0; FcPatternGetString(match, FC_FAMILY, j, &have) == FcResultMatch; ++j)
      if (FcStrCmpIgnoreCase(want, have) == 0) return true;
  }
  return false;
}

// Matches `pattern` (consumed) with the weight and slant added where it
// names none. Null when nothing matches at all.
PatternPtr Match(FcConfig* config, PatternPtr pattern, int strokeWeight, bool italic) {
  FcPattern* p = pattern.get();
  int ignored;
  // A weight in the name wins: "Foo:bold" stays bold whatever the stroke weight. The slant below
  // follows the same rule.
  if (FcPatternGetInteger(p, FC_WEIGHT, 0, &ignored) != FcResultMatch)
    FcPatternAddInteger(p, FC_WEIGHT, FontconfigWeight(strokeWeight));
  if (italic && FcPatternGetInteger(p, FC_SLANT, 0, &ignored) != FcResultMatch)
    FcPatternAddInteger(p, FC_SLANT, FC_SLANT_ITALIC);
  FcPatternAddBool(p, FC_SCALABLE, FcTrue);
  // Both substitutions must run before FcFontMatch: the first applies the user's configuration
  // rules, the second fills in what is still unset.
  FcConfigSubstitute(config, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  FcResult result;
  return PatternPtr(FcFontMatch(config, p, &result));
}

// Only a missing file path is a failure. A missing index means face 0, and a missing family or
// style is left empty.
bool FillFrom(FcPattern* match, FontFile* out) {
  out->path = StringOf(match, FC_FILE);
  if (out->path.empty()) return false;
  int index = 0;
  FcPatternGetInteger(match, FC_INDEX, 0, &index);
  out->index = index;
  out->family = StringOf(match, FC_FAMILY);
  out->style = StringOf(match, FC_STYLE);
  return true;
}

// Reads the file's first face, then, when a weight or italic is asked for, looks for an installed
// font of the same family in that style. Finding none is no error: the file itself is used as it
// is.
bool ResolveFile(FcConfig* config, const std::string& path, int strokeWeight, bool italic,
                 FontFile* out, std::string* error) {
  int count = 0;
  PatternPtr query(FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path.c_str()), 0, nullptr,
                                   &count));
  if (!query) {
    *error = "cannot read font file " + path;
    return false;
  }
  FillFrom(query.get(), out);
  // Keeps the path as the caller wrote it, whatever the query reported.
  out->path = path;
  out->index = 0;
  if (strokeWeight == 0 && !italic) return true;
  PatternPtr want(FcPatternCreate());
  FcPatternAddString(want.get(), FC_FAMILY,
                     reinterpret_cast<const FcChar8*>(out->family.c_str()));
  PatternPtr family(FcPatternDuplicate(want.get()));
  PatternPtr match = Match(config, std::move(want), strokeWeight, italic);
  // Filled apart from out, so that a failed match leaves the file's own entry intact.
  FontFile styled;
  if (match && FamilyMatches(family.get(), match.get()) && FillFrom(match.get(), &styled))
    *out = styled;
  return true;
}

}  // namespace

FcConfigPtr LoadFontConfig() { return FcConfigPtr(FcInitLoadConfigAndFonts()); }

// The tests run from light to heavy and each takes what the earlier ones left: -3 and -2 are both
// light, 1 and 2 both demibold, and 5 and above black.
int FontconfigWeight(int strokeWeight) {
  if (strokeWeight <= -5) return FC_WEIGHT_THIN;
  if (strokeWeight == -4) return FC_WEIGHT_EXTRALIGHT;
  if (strokeWeight <= -2) return FC_WEIGHT_LIGHT;
  if (strokeWeight == -1) return FC_WEIGHT_BOOK;
  if (strokeWeight == 0) return FC_WEIGHT_REGULAR;
  if (strokeWeight <= 2) return FC_WEIGHT_DEMIBOLD;
  if (strokeWeight == 3) return FC_WEIGHT_BOLD;
  if (strokeWeight == 4) return FC_WEIGHT_EXTRABOLD;
  return FC_WEIGHT_BLACK;
}

bool NamesFontFile(std::string_view name) {
  // A slash makes it a path even if nothing is there, so a mistyped path is reported as an
  // unreadable file and not looked up as a family. Without one, a regular file in the working
  // folder goes before an installed font of that name.
  if (name.find('/') != std::string_view::npos) return true;
  struct stat st;
  return stat(std::string(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool ResolveFont(FcConfig* config, std::string_view name, int strokeWeight, bool italic,
                 FontFile* out, std::string* error) {
  const std::string text(name);
  if (NamesFontFile(name)) return ResolveFile(config, text, strokeWeight, italic, out, error);
  PatternPtr want(FcNameParse(reinterpret_cast<const FcChar8*>(text.c_str())));
  // An empty name is refused here, because a pattern without a family would pass FamilyMatches
  // with any font.
  if (!want || text.empty()) {
    *error = "no font matches '" + text + "'";
    return false;
  }
  PatternPtr requested(FcPatternDuplicate(want.get()));
  PatternPtr match = Match(config, std::move(want), strokeWeight, italic);
  if (!match || !FamilyMatches(requested.get(), match.get()) || !FillFrom(match.get(), out)) {
    *error = "no font matches '" + text + "'";
    return false;
  }
  return true;
}

}  // namespace glyfrule
