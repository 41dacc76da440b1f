// Escape sequences for the attribute byte of a text-mode cell.
#ifndef QUILM_ATTRIBUTE_H
#define QUILM_ATTRIBUTE_H

#include <cstddef>

// The sequence that turns every attribute off; it starts every attribute
// change and ends an ANSI-mode run.
inline constexpr char reset_sequence[] = "\x1b[0m";

// The most put_attribute writes: the reset and one rendition.
inline constexpr std::size_t longest_attribute_sequence = 8;

// Writes at out the sequences that make an ANSI console show text in the
// given attribute (0 to 255): the reset, then bold for 0F, reverse video
// for 70 or blink for 8F; every other value shows as normal text. Returns
// the end of what it wrote, never more than longest_attribute_sequence
// bytes.
char *put_attribute(int attribute, char *out);

#endif
