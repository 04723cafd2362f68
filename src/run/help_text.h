// The texts glyfrule shows its user, byte for byte.
#ifndef GLYFRULE_RUN_HELP_TEXT_H_
#define GLYFRULE_RUN_HELP_TEXT_H_

#include <string>
#include <string_view>

#include "glyfrule/version.h"

namespace glyfrule {

/// What --version shows: the program's name and the suite's version.
inline std::string VersionLine() { return std::string("glyfrule ") + kVersion + "\r\n"; }

// Names the unit of the widths read off the sheets, 1/300 inch, which matches the 300 dots per
// inch DeriveMetrics computes the grid in. No blank line ends it because kHelp opens with one:
// written back to back, the two show a single empty line between them.
inline constexpr std::string_view kBanner =
    "GlyfRule 1.00\r\n"
    "\r\n"
    "To calculate character widths in PCL printers, GlyfRule prints a font on a grid\r\n"
    "from which you read out the widths of each character in 300ths of an inch.\r\n";

// Several promises here are kept by other code and have to change together with it. A given /C=n
// other than 0 is taken by DeriveMetrics as it stands. An omitted /F leaves the typeface field out
// of the primary font sequence. /S reduces that sequence to the font's ID, so bold and italic then
// reach only the label.
inline constexpr std::string_view kHelp =
    "\r\n"
    " Format:  GLYFRULE [Font Label] [/B] [/C=n] [I] [P=n] [/?]\r\n"
    "\r\n"
    "    \"Font Label\" can be as many words as you like up to 40 chars or so\r\n"
    "    /B=n  Sets the stroke width (boldface); must be in range -7..7.  Default\r\n"
    "            is \"0\" (normal stroke).  Plain \"/B\" gets standard boldface, \"3\".\r\n"
    "    /C=n  sets the number of characters to display per row at n.\r\n"
    "            (It's better to omit this and let GlyfRule calculate it)\r\n"
    "    /F=n  specifies the font NUMBER. There is no default.  If omitted,\r\n"
    "            you get whatever the printer is set for.\r\n"
    "    /I    sets the font to italic (default: not italic)\r\n"
    "    /P=n  sets the point size at n (default: 10 pts)\r\n"
    "    /S    tells GlyfRule this is a soft font. (In this case, you load your\r\n"
    "            font yourself, make it primary &, if scaleable, the right size.\r\n"
    "            No other parameter will affect the font.  To scale the graph, you\r\n"
    "            must still give the point size (/P=n) but other parameters affect\r\n"
    "            only the graph's label.\r\n"
    "    /?    displays this help screen\r\n"
    "\r\n"
    "    Note: Whatever you put for the font label is ONLY a label and has no\r\n"
    "          effect on what font is actually used.  To specify the typeface,\r\n"
    "          you must use /F or set the printer for it, yourself.\r\n";

}  // namespace glyfrule

#endif  // GLYFRULE_RUN_HELP_TEXT_H_
