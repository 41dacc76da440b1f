// quilm -a in a real terminal: tmux runs it on a sample screen, and what
// the pane shows is read back, text and attributes, cell by cell.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "run_quilm.h"

namespace {

using namespace std::chrono_literals;

constexpr int pane_columns = 100;
constexpr int pane_rows = 30;
constexpr int screen_rows = 25;
constexpr int screen_columns = 80;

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

// One cell of the pane as a person sees it.
struct Shown {
	char character = ' ';
	bool bold = false;
	bool blink = false;
	bool reverse = false;
};

// Turns capture-pane -e output into rows of cells, following the SGR
// sequences that tmux puts in; their effect carries from row to row.
std::vector<std::vector<Shown>> parse_pane(const std::string &capture)
{
	std::vector<std::vector<Shown>> rows(1);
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
class Tmux {
public:
	explicit Tmux(const ScratchDirectory &directory)
	    : command_("tmux -f /dev/null -S '" + directory.path() +
		       "/socket' ")
	{
	}
	~Tmux() { output_of(command_ + "kill-server 2>/dev/null"); }
	Tmux(const Tmux &) = delete;
	Tmux &operator=(const Tmux &) = delete;

	std::string run(const std::string &arguments) const
	{
		return output_of(command_ + arguments + " 2>&1");
	}

private:
	std::string command_;
};

std::string read_file(const std::string &path)
{
	std::ifstream file(path, std::ios::binary);
	std::ostringstream bytes;
	bytes << file.rdbuf();
	return bytes.str();
}

TEST(RealTerminal, ShowsTheScreenAndWaits)
{
	if (output_of("command -v tmux").empty())
		GTEST_SKIP() << "tmux is not installed";
	const std::string image_path = QUILM_SOURCE_DIR "/examples/menu.scr";
	const std::string image = read_file(image_path);
	ASSERT_EQ(image.size(), 2U * screen_columns * screen_rows);

	const ScratchDirectory directory;
	const Tmux tmux(directory);
	const std::string status_path = directory.path() + "/status";
	// The time limit ends quilm, and with it the server, even if this
	// test dies before it can stop the server itself.
	ASSERT_EQ(
		tmux.run("new-session -d -s quilm -x " +
			 std::to_string(pane_columns) + " -y " +
			 std::to_string(pane_rows) +
			 " \"timeout --foreground 60 '" QUILM_BINARY "' -a '" +
			 image_path + "'; echo \\$? > '" + status_path + "'\""),
		"");

	// What each row shows when the picture is whole: its visible text,
	// the first row one column in, since erase display leaves the cursor
	// where the "m" of the start-up sequence put it.
	const auto byte_at = [&](int row, int column, int which) {
		return static_cast<unsigned char>(
			image[static_cast<std::size_t>(
				2 * (row * screen_columns + column) + which)]);
	};
	// The character a cell shows once its top bit is gone, or 0 for a
	// blank.
	const auto visible_at = [&](int row, int column) {
		const int character = byte_at(row, column, 0) & 0x7F;
		return character > ' ' && character != 0x7F
			       ? static_cast<char>(character)
			       : '\0';
	};
	std::vector<std::string> rows_text;
	for (int row = 0; row < screen_rows; ++row) {
		std::string text(row == 0 ? 1 : 0, ' ');
		for (int column = 0; column < screen_columns; ++column) {
			const char character = visible_at(row, column);
			text += character != '\0' ? character : ' ';
		}
		text.erase(text.find_last_not_of(' ') + 1);
		rows_text.push_back(text);
	}
	const auto text_of = [](const std::vector<std::vector<Shown>> &pane) {
		std::vector<std::string> rows;
		for (std::size_t row = 0; row < screen_rows; ++row) {
			std::string text;
			if (row < pane.size())
				for (const Shown &cell : pane[row])
					text += cell.character;
			text.erase(text.find_last_not_of(' ') + 1);
			rows.push_back(text);
		}
		return rows;
	};

	std::vector<std::vector<Shown>> pane;
	for (auto waited = 0ms; waited < 5000ms; waited += 50ms) {
		pane = parse_pane(tmux.run("capture-pane -p -e -t quilm"));
		if (text_of(pane) == rows_text)
			break;
		std::this_thread::sleep_for(50ms);
	}
	ASSERT_EQ(text_of(pane), rows_text);

	// Cell by cell, the attribute of every visible character.
	for (int row = 0; row < screen_rows; ++row) {
		const int shift = row == 0 ? 1 : 0;
		const std::vector<Shown> &line =
			pane[static_cast<std::size_t>(row)];
		for (int column = 0; column < screen_columns; ++column) {
			if (visible_at(row, column) == '\0')
				continue;
			const int attribute = byte_at(row, column, 1);
			const auto place =
				static_cast<std::size_t>(column + shift);
			ASSERT_LT(place, line.size());
			SCOPED_TRACE("row " + std::to_string(row) + " column " +
				     std::to_string(column));
			EXPECT_EQ(line[place].reverse, attribute == 0x70);
			EXPECT_EQ(line[place].bold, attribute == 0x0F);
			EXPECT_EQ(line[place].blink, attribute == 0x8F);
		}
	}

	std::this_thread::sleep_for(1000ms);
	EXPECT_EQ(read_file(status_path), "") << "did not wait";
	tmux.run("send-keys -t quilm Enter");
	std::this_thread::sleep_for(500ms);
	EXPECT_EQ(read_file(status_path), "") << "an empty line ended the wait";
	tmux.run("send-keys -t quilm x Enter");
	std::string status;
	for (auto waited = 0ms; waited < 5000ms && status.empty();
	     waited += 50ms) {
		std::this_thread::sleep_for(50ms);
		status = read_file(status_path);
	}
	EXPECT_EQ(status, "0\n");
}

} // namespace
