#include "tool/exits.h"

#include <unicode/utf8.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <new>

namespace glyfrule {
namespace {

// Set once by RunTool, before the run; read by every Note.
std::string_view toolName = "glyfrule";
int toolFailedStatus = 1;

}  // namespace

std::string Escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    const int32_t start = i;
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) {  // not UTF-8: the first byte alone is written, the rest read again
      i = start + 1;
    } else if (c >= 0x20 && c != 0x7f && !(c >= 0x80 && c < 0xa0)) {
      out.append(text.substr(start, i - start));
      continue;
    } else if (c == '\n' || c == '\r' || c == '\t') {
      out += c == '\n' ? "\\n" : c == '\r' ? "\\r" : "\\t";
      continue;
    }
    // A control character or a byte that is not UTF-8, byte by byte.
    for (int32_t k = start; k < i; ++k) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", bytes[k]);
      out += hex;
    }
  }
  return out;
}

void Note(std::string_view message) {
  std::string line(toolName);
  line += ": ";
  line += Escaped(message);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

void Fatal(std::string_view message) { Fatal(message, toolFailedStatus); }

void Fatal(std::string_view message, int status) { throw ToolExit{std::string(message), status}; }

int RunTool(std::string_view tool, int failedStatus, int (*run)(int argc, char** argv), int argc,
            char** argv) {
  toolName = tool;
  toolFailedStatus = failedStatus;
  // A write past the file-size limit (ulimit -f) then fails as a write,
  // with EFBIG, and is told as any write failure is; left to its signal,
  // it ends the run without a word.
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    return run(argc, argv);
  } catch (const ToolExit& exit) {
    Note(exit.message);
    return exit.status;
  } catch (const std::bad_alloc&) {
    Note("out of memory");
  } catch (const std::exception& e) {
    Note(e.what());
  }
  return failedStatus;
}

}  // namespace glyfrule
