/*
 * Gives a tool one way to end early: code running under RunTool throws through Fatal, and RunTool
 * turns the exception into one line on standard error and an exit status. The tool's name and
 * failure status sit in two globals that RunTool sets before the run, so Note and Fatal need
 * neither passed in.
 */
#include "tool/exits.h"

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
  for (const char c : text) {
    // Where char is signed, 0xc3 would be negative and fall below 0x20. As unsigned it passes the
    // test, so UTF-8 text stays as it is.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7f) out += c;
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else {
      // A backslash, "x", two digits and the closing zero make 5.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", byte);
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
