#include "run.h"

#include "message.h"
#include "platform.h"

bool show_screen_file(const char *path, Run &run, Output &out)
{
	const int file = platform::open_image(path);
	if (file < 0) {
		report(out, "Can't open", path);
		return false;
	}
	// One block serves every file, since only one is open at a time. A
	// short read, as from a pipe, is rendered as it comes.
	QUILM_WRITTEN_BEFORE_READ static unsigned char
		block[platform::image_block];
	ScreenRenderer renderer(out, &run.attribute, run.ansi_mode);
	bool read_failed = false;
	while (!out.failed()) {
		const long count =
			platform::read_image(file, block, sizeof block);
		if (count <= 0) {
			read_failed = count < 0;
			break;
		}
		renderer.feed(block, static_cast<std::size_t>(count));
		out.input_rendered();
	}
	renderer.finish();
	out.input_rendered();
	platform::close_image(file);
	if (read_failed)
		report(out, "Can't read", path);
	return !read_failed;
}
