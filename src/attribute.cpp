#include "attribute.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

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

char *put_sequence(std::string_view sequence, char *out)
{
	std::memcpy(out, sequence.data(), sequence.size());
	return out + sequence.size();
}

} // namespace

char *put_attribute(int attribute, char *out)
{
	out = put_sequence(reset_sequence, out);
	const Rendition *const end = std::end(renditions);
	const Rendition *const match =
		std::find_if(std::begin(renditions), end,
			     [attribute](const Rendition &rendition) {
				     return rendition.attribute == attribute;
			     });
	return match != end ? put_sequence(match->sequence, out) : out;
}
