// quilm -a in real terminals, tmux and GNU screen: each runs it on a sample
// screen after a dozen lines of shell output, in an 80x26 window, and what
// the window shows is read back. Every row of the picture must sit at its
// own row and column, and the program must wait for a typed character. In
// a window just as tall as the picture, 80x25, every row must stay too.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "child_process.h"
#include "run_quilm.h"

namespace {

using namespace std::chrono_literals;

constexpr int window_columns = 80;
constexpr int window_rows = 26;
constexpr int screen_rows = 25;
constexpr int screen_columns = 80;

const std::string image_path = QUILM_SOURCE_DIR "/examples/menu.scr";

std::string output_of(const std::string &command)
{
	std::string output;
	std::FILE *pipe = popen(command.c_str(), "r");
	if (pipe == nullptr)
		return output;
	char buffer[4096];
	std::size_t count = 0;
	while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
		output.append(buffer, count);
	pclose(pipe);
	return output;
}

// What the file holds once something has been written to it, looked at
// every step, or "" when nothing has after limit.
std::string read_once_written(const std::string &path,
			      std::chrono::milliseconds limit,
			      std::chrono::milliseconds step)
{
	std::string text;
	for (auto waited = 0ms; waited < limit && text.empty();
	     waited += step) {
		std::this_thread::sleep_for(step);
		text = read_file(path);
	}
	return text;
}

// One cell of the window as a person sees it.
struct Shown {
	char character = ' ';
	bool bold = false;
	bool blink = false;
	bool reverse = false;
};

using Window = std::vector<std::vector<Shown>>;

// The visible text of each row, trailing blanks dropped.
std::vector<std::string> text_of(const Window &window)
{
	std::vector<std::string> rows;
	for (std::size_t row = 0; row < screen_rows; ++row) {
		std::string text;
		if (row < window.size())
			for (const Shown &cell : window[row])
				text += cell.character;
		text.erase(text.find_last_not_of(' ') + 1);
		rows.push_back(text);
	}
	return rows;
}

// The sample screen's rows as a person reads them, trailing blanks left
// out.
// clang-format off
const std::vector<std::string> menu_rows = {
	"  File  Edit  Search  View  Options  Help",
	"IZDDDDDDDDDDDDDDDDDD?MMMMMMMMMMMMM REPORT.TXT *MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM;",
	":3 New              3                                                          :",
	":3 Open...          3 Quarterly report                                         :",
	":3 Save             3                                                          :",
	":3 Save As...       3 Sales rose in every region but the north,                :",
	":CDDDDDDDDDDDDDDDDDD4 where the new depot opened late.                         :",
	":3 Print...         3                                                          :",
	":CDDDDDDDDDDDDDDDDDD4 Figures follow on the next page.                         :",
	":3 Exit             3                                                          :",
	":3                  3                                                          :",
	":@DDDDDDDDDDDDDDDDDDY                                                          :",
	":                                                                              :",
	":                                                                              :",
	":                                                                              :",
	":                                                                              :",
	":                                                                              :",
	":                                                                              :",
	":                                                                              :",
	":                                                                              :",
	":                                                                              :",
	":                                                                              :",
	":                                                                              :",
	"HMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM<",
	" F1=Help    Saves the file under its own name                     Line 1  Col 1",
};
// clang-format on

// The attribute of each cell of a screen image, the sample's unless
// another is named.
class Image {
public:
	explicit Image(const std::string &path = image_path)
	    : bytes_(read_file(path))
	{
	}

	bool whole() const
	{
		return bytes_.size() == 2U * screen_columns * screen_rows;
	}
	int attribute(int row, int column) const
	{
		return static_cast<unsigned char>(
			bytes_[static_cast<std::size_t>(
				2 * (row * screen_columns + column) + 1)]);
	}

private:
	std::string bytes_;
};

// What the terminal's shell runs: a dozen lines first, so that the cursor
// stands halfway down, then quilm, bounded in time so that nothing
// outlives a test that dies, then its exit status into a file. The window
// stays open afterwards, so that its history can be read.
std::string shell_command(const std::string &status_path,
			  const std::string &image = image_path)
{
	std::string quilm;
	for (const std::string &word : quilm_command({"-a", image}))
		quilm += " '" + word + "'";
	return "seq 12; timeout --foreground 60" + quilm + "; echo $? > '" +
	       status_path + "'; exec sleep 60";
}

std::vector<std::string> lines_of(const std::string &text)
{
	std::vector<std::string> lines;
	std::istringstream stream(text);
	for (std::string line; std::getline(stream, line);) {
		line.erase(line.find_last_not_of(' ') + 1);
		lines.push_back(line);
	}
	return lines;
}

// A real terminal running the shell command, read back and typed into.
class RealTerminal {
public:
	virtual ~RealTerminal() = default;
	virtual Window capture() const = 0;
	// Every line the terminal keeps, its scrollback first.
	virtual std::vector<std::string> history() const = 0;
	// The blank rows below the shell's lines that the terminal itself
	// moves into its history when the window is erased, whatever erases
	// it.
	virtual std::ptrdiff_t blank_rows_kept_on_erase() const { return 0; }
	virtual void type(const std::string &keys) const = 0;
};

// The window once it shows the rows, or as it is after 5 seconds.
Window window_showing(const RealTerminal &terminal,
		      const std::vector<std::string> &rows)
{
	Window window;
	for (auto waited = 0ms; waited < 5000ms; waited += 50ms) {
		window = terminal.capture();
		if (text_of(window) == rows)
			break;
		std::this_thread::sleep_for(50ms);
	}
	return window;
}

// The exit status the shell has written, once it has, or "" after 5
// seconds.
std::string status_written(const std::string &status_path)
{
	return read_once_written(status_path, 5000ms, 50ms);
}

// Waits until the window shows the picture, then checks that the program
// waits through a bare Enter and ends with status 0 on "x" and Enter.
Window check_picture_and_wait(const RealTerminal &terminal,
			      const std::string &status_path)
{
	const std::vector<std::string> &expected = menu_rows;
	const Window window = window_showing(terminal, expected);
	EXPECT_EQ(text_of(window), expected);

	std::this_thread::sleep_for(1000ms);
	EXPECT_EQ(read_file(status_path), "") << "did not wait";
	terminal.type("\r");
	std::this_thread::sleep_for(500ms);
	EXPECT_EQ(read_file(status_path), "") << "an empty line ended the wait";
	terminal.type("x\r");
	EXPECT_EQ(status_written(status_path), "0\n");

	// Terminals that keep an erased screen in their history must have
	// kept the shell's lines, in order, and after them the picture:
	// nothing of the start-up sequence, not even a blank line, beyond the
	// blank rows the terminal keeps of every erased window.
	const std::vector<std::string> history = terminal.history();
	const auto first = std::find(history.begin(), history.end(), "1");
	std::vector<std::string> kept = {"1", "2", "3", "4",  "5",  "6",
					 "7", "8", "9", "10", "11", "12"};
	kept.resize(kept.size() + static_cast<std::size_t>(
					  terminal.blank_rows_kept_on_erase()));
	kept.push_back(expected.front());
	const std::vector<std::string> found(
		first,
		first + std::min(history.end() - first,
				 static_cast<std::ptrdiff_t>(kept.size())));
	EXPECT_EQ(found, kept) << "the history does not hold the shell's "
				  "lines and then the picture";
	return window;
}

// Turns capture-pane -e output into rows of cells, following the SGR
// sequences that tmux puts in; their effect carries from row to row.
Window parse_pane(const std::string &capture)
{
	Window rows(1);
	Shown pen;
	for (std::size_t i = 0; i < capture.size(); ++i) {
		const char byte = capture[i];
		if (byte == '\n') {
			rows.emplace_back();
		} else if (byte == '\x1b' && i + 1 < capture.size() &&
			   capture[i + 1] == '[') {
			const std::size_t end = capture.find('m', i);
			std::istringstream params(
				capture.substr(i + 2, end - i - 2));
			std::string param;
			while (std::getline(params, param, ';')) {
				const int code =
					param.empty() ? 0 : std::stoi(param);
				if (code == 0)
					pen = Shown{};
				pen.bold =
					code == 1 || (pen.bold && code != 22);
				pen.blink =
					code == 5 || (pen.blink && code != 25);
				pen.reverse = code == 7 ||
					      (pen.reverse && code != 27);
			}
			i = end;
		} else {
			pen.character = byte;
			rows.back().push_back(pen);
		}
	}
	return rows;
}

// A tmux server of the test's own, stopped whatever happens.
class Tmux : public RealTerminal {
public:
	Tmux(const ScratchDirectory &directory, const std::string &command,
	     int rows = window_rows)
	    : tmux_("tmux -f /dev/null -S '" + directory.path() + "/socket' ")
	{
		started_ = run("new-session -d -s quilm -x " +
			       std::to_string(window_columns) + " -y " +
			       std::to_string(rows) + " \"" + command + "\"") ==
			   "";
	}
	~Tmux() override { run("kill-server"); }
	Tmux(const Tmux &) = delete;
	Tmux &operator=(const Tmux &) = delete;

	bool started() const { return started_; }
	Window capture() const override
	{
		return parse_pane(run("capture-pane -p -e -t quilm"));
	}
	std::vector<std::string> history() const override
	{
		return lines_of(run("capture-pane -p -S - -E - -t quilm"));
	}
	void type(const std::string &keys) const override
	{
		for (const char key : keys)
			run(key == '\r' ? "send-keys -t quilm Enter"
					: "send-keys -t quilm -l " +
						  std::string(1, key));
	}
	// The cursor's column and row, from 0 at the top left.
	std::pair<int, int> cursor() const
	{
		std::istringstream place(
			run("display -p -t quilm '#{cursor_x} #{cursor_y}'"));
		std::pair<int, int> at{-1, -1};
		place >> at.first >> at.second;
		return at;
	}

private:
	std::string run(const std::string &arguments) const
	{
		return output_of(tmux_ + arguments + " 2>&1");
	}

	std::string tmux_;
	bool started_ = false;
};

// GNU screen attached to a pseudo-terminal of the window's size, with a
// socket directory of the test's own; the window is read back with
// hardcopy, text only. Stopped whatever happens.
class Screen : public RealTerminal {
public:
	Screen(const ScratchDirectory &directory, const std::string &command)
	    : directory_(directory.path()),
	      screen_("SCREENDIR='" + directory_ + "/sockets' screen -S quilm ")
	{
		const std::string sockets = directory_ + "/sockets";
		mkdir(sockets.c_str(), 0700);
		ChildSetup setup;
		setup.argv = {"screen", "-c", "/dev/null", "-S",
			      "quilm",  "sh", "-c",        command};
		setup.environment = {"SCREENDIR=" + sockets, "TERM=xterm"};
		setup.terminal = PseudoTerminal{.raw = false,
						.rows = window_rows,
						.columns = window_columns};
		child_.emplace(setup);
		// screen writes to its terminal all along; nobody looks.
		drain_ = std::thread([this] {
			char buffer[4096];
			while (read(child_->terminal(), buffer, sizeof buffer) >
			       0) {
			}
		});
	}
	~Screen() override
	{
		output_of(screen_ + "-X quit 2>/dev/null");
		child_->end_by(ChildProcess::Clock::now());
		drain_.join();
	}
	Screen(const Screen &) = delete;
	Screen &operator=(const Screen &) = delete;

	Window capture() const override
	{
		const std::string text = hardcopy("");
		Window rows(1);
		for (const char byte : text) {
			if (byte == '\n')
				rows.emplace_back();
			else
				rows.back().push_back({byte});
		}
		return rows;
	}
	std::vector<std::string> history() const override
	{
		return lines_of(hardcopy("-h "));
	}
	// GNU screen keeps every row of the window, even `clear` leaves them.
	std::ptrdiff_t blank_rows_kept_on_erase() const override
	{
		return window_rows - 12;
	}
	void type(const std::string &keys) const override
	{
		std::string escaped;
		for (const char key : keys)
			escaped += key == '\r' ? std::string("\\r")
					       : std::string(1, key);
		output_of(screen_ + "-X stuff '" + escaped + "' 2>&1");
	}

private:
	// What the window shows, with the scrollback before it if asked.
	std::string hardcopy(const std::string &options) const
	{
		const std::string path = directory_ + "/hardcopy";
		std::remove(path.c_str());
		output_of(screen_ + "-X hardcopy " + options + "'" + path +
			  "' 2>&1");
		return read_once_written(path, 1000ms, 10ms);
	}

	std::string directory_;
	std::string screen_;
	std::optional<ChildProcess> child_;
	std::thread drain_;
};

bool installed(const char *program)
{
	return !output_of(std::string("command -v ") + program).empty();
}

// Cell by cell, the attribute of every visible character of the rows, in
// its own column.
void expect_attributes(const Window &window,
		       const std::vector<std::string> &rows, const Image &image)
{
	ASSERT_GE(window.size(), static_cast<std::size_t>(screen_rows));
	for (int row = 0; row < screen_rows; ++row) {
		const std::vector<Shown> &line =
			window[static_cast<std::size_t>(row)];
		const std::string &text = rows[static_cast<std::size_t>(row)];
		for (int column = 0; column < screen_columns; ++column) {
			const auto at = static_cast<std::size_t>(column);
			if (at >= text.size() || text[at] == ' ')
				continue;
			const int attribute = image.attribute(row, column);
			const auto place = static_cast<std::size_t>(column);
			ASSERT_LT(place, line.size());
			SCOPED_TRACE("row " + std::to_string(row) + " column " +
				     std::to_string(column));
			EXPECT_EQ(line[place].reverse, attribute == 0x70);
			EXPECT_EQ(line[place].bold, attribute == 0x0F);
			EXPECT_EQ(line[place].blink, attribute == 0x8F);
		}
	}
}

TEST(RealTerminal, TmuxShowsThePictureInPlaceAndWaits)
{
	if (!installed("tmux"))
		GTEST_SKIP() << "tmux is not installed";
	const Image image;
	ASSERT_TRUE(image.whole());
	const ScratchDirectory directory;
	const std::string status_path = directory.path() + "/status";
	const Tmux tmux(directory, shell_command(status_path));
	ASSERT_TRUE(tmux.started());

	const Window window = check_picture_and_wait(tmux, status_path);

	expect_attributes(window, menu_rows, image);
}

TEST(RealTerminal, ScreenShowsThePictureInPlaceAndWaits)
{
	if (!installed("screen"))
		GTEST_SKIP() << "GNU screen is not installed";
	ASSERT_TRUE(Image().whole());
	const ScratchDirectory directory;
	const std::string status_path = directory.path() + "/status";
	// Throws when it cannot be started.
	const Screen screen(directory, shell_command(status_path));
	check_picture_and_wait(screen, status_path);
}

// Windows just as tall as the picture, 80x25: while quilm waits, every row
// of the picture is at its own row, none scrolled off, for the samples and
// for an image whose every row fills all 80 columns. The typed x that ends
// the wait shows in normal text. GNU screen runs in a tmux pane of that
// size, which shows what screen shows, attributes and cursor too.
constexpr int picture_rows = screen_rows;

// An image of 25 rows of 80 characters, none blank, each row in one
// attribute, the last in reverse video.
std::string full_width_image()
{
	constexpr int attributes[] = {0x07, 0x70, 0x0F, 0x8F};
	std::string image;
	for (int row = 0; row < screen_rows; ++row)
		for (int column = 0; column < screen_columns; ++column) {
			image += static_cast<char>('!' +
						   (row * 7 + column) % 94);
			image += static_cast<char>(attributes[(row + 1) % 4]);
		}
	return image;
}

// The rows as quilm writes them into a pipe, without -a.
std::vector<std::string> plain_rows(const std::string &path)
{
	std::string command;
	for (const std::string &word : quilm_command({path}))
		command += " '" + word + "'";
	return lines_of(output_of(command));
}

// tmux or GNU screen in a tmux pane, running a script.
enum class Terminal { tmux, screen };

class WholePicture
    : public testing::TestWithParam<std::tuple<Terminal, const char *>> {
protected:
	void SetUp() override
	{
		if (!installed("tmux"))
			GTEST_SKIP() << "tmux is not installed";
		if (std::get<Terminal>(GetParam()) == Terminal::screen &&
		    !installed("screen"))
			GTEST_SKIP() << "GNU screen is not installed";
	}
	void TearDown() override
	{
		if (!screen_.empty())
			output_of(screen_ + "-X quit 2>/dev/null");
	}

	// The window, running quilm -a on image; a GNU screen session the
	// test started is ended with it.
	std::unique_ptr<Tmux> start(const std::string &image,
				    const std::string &status_path)
	{
		const std::string script = directory_.path() + "/run.sh";
		std::ofstream(script)
			<< shell_command(status_path, image) << "\n";
		std::string command = "sh '" + script + "'";
		if (std::get<Terminal>(GetParam()) == Terminal::screen) {
			const std::string sockets =
				directory_.path() + "/sockets";
			mkdir(sockets.c_str(), 0700);
			screen_ =
				"SCREENDIR='" + sockets + "' screen -S quilm ";
			command = "SCREENDIR='" + sockets +
				  "' screen -c /dev/null -S quilm " + command;
		}
		return std::make_unique<Tmux>(directory_, command,
					      picture_rows);
	}

	const ScratchDirectory directory_;
	std::string screen_;
};

TEST_P(WholePicture, EveryRowInPlaceAtTheWait)
{
	const std::string name = std::get<const char *>(GetParam());
	std::string path = QUILM_SOURCE_DIR "/examples/" + name + ".scr";
	if (name == "full_width") {
		path = directory_.path() + "/full_width.scr";
		std::ofstream(path, std::ios::binary) << full_width_image();
	}
	const Image image(path);
	ASSERT_TRUE(image.whole());
	const std::vector<std::string> expected = plain_rows(path);
	ASSERT_EQ(expected.size(), static_cast<std::size_t>(screen_rows));
	const std::string status_path = directory_.path() + "/status";
	const std::unique_ptr<Tmux> terminal = start(path, status_path);
	ASSERT_TRUE(terminal->started());

	const Window window = window_showing(*terminal, expected);
	ASSERT_EQ(text_of(window), expected);
	EXPECT_EQ(read_file(status_path), "") << "did not wait";
	expect_attributes(window, expected, image);

	terminal->type("x");
	Shown typed;
	for (auto waited = 0ms; waited < 5000ms && typed.character != 'x';
	     waited += 50ms) {
		std::this_thread::sleep_for(50ms);
		const auto [column, row] = terminal->cursor();
		const Window now = terminal->capture();
		if (row >= 0 && column > 0 &&
		    static_cast<std::size_t>(row) < now.size() &&
		    static_cast<std::size_t>(column) <=
			    now[static_cast<std::size_t>(row)].size())
			typed = now[static_cast<std::size_t>(row)]
				   [static_cast<std::size_t>(column - 1)];
	}
	EXPECT_EQ(typed.character, 'x')
		<< "the typed x is not before the cursor";
	EXPECT_FALSE(typed.reverse || typed.bold || typed.blink)
		<< "the typed x is not in normal text";
	terminal->type("\r");
	EXPECT_EQ(status_written(status_path), "0\n");
}

INSTANTIATE_TEST_SUITE_P(
	Windows80x25, WholePicture,
	testing::Combine(testing::Values(Terminal::tmux, Terminal::screen),
			 testing::Values("menu", "dialog", "full_width")),
	[](const testing::TestParamInfo<WholePicture::ParamType> &test) {
		return std::string(std::get<Terminal>(test.param) ==
						   Terminal::tmux
					   ? "tmux_"
					   : "screen_") +
		       std::get<const char *>(test.param);
	});

} // namespace
