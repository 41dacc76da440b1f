#include "attribute.h"

#include <algorithm>
#include <iterator>

namespace {

// The attribute values that look different from normal text, matched on the
// whole byte: 8F blinks without being bold, and 1F, 87 or F0 show as normal.
struct Rendition {
	int attribute;
	const char *sequence;
};

constexpr Rendition renditions[] = {
	{0x0F, "\x1b[1m"}, // high-intensity white on black: bold
	{0x70, "\x1b[7m"}, // black on light grey: reverse video
	{0x8F, "\x1b[5m"}, // blinking high-intensity white on black: blink
};

} // namespace

void put_attribute(int attribute, std::FILE *out)
{
	std::fputs(reset_sequence, out);
	const Rendition *const end = std::end(renditions);
	const Rendition *const match =
		std::find_if(std::begin(renditions), end,
			     [attribute](const Rendition &rendition) {
				     return rendition.attribute == attribute;
			     });
	if (match != end)
		std::fputs(match->sequence, out);
}
