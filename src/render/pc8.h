// Symbol set 10U (PC-8): which Unicode character a code prints.
#ifndef GLYFRULE_RENDER_PC8_H_
#define GLYFRULE_RENDER_PC8_H_

namespace glyfrule {

/// The Unicode character of PC-8 code `code`: 32..126 are ASCII, 128..255
/// come from the system's CP437 table (iconv). 0 for codes below 32, for
/// 127 and for any code iconv cannot convert: nothing is drawn for them.
char32_t Pc8ToUnicode(unsigned char code);

}  // namespace glyfrule

#endif  // GLYFRULE_RENDER_PC8_H_
