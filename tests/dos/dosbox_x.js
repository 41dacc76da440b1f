// Runs DOSBox-X, the wasm build of the emulators package, headless under
// node, as the DOS tests run DOSBox: each drive a folder of the host's,
// copied in before DOSBox-X starts; the autoexec mounts them and runs the
// commands given, one a line; once they are done, the files of the drive
// that collects (the runner's streams) are copied back out.
//
//   node dosbox_x.js --conf FILE [--set SECTION.KEY=VALUE]...
//        --drive LETTER=DIR... --collect LETTER
//        [--ctrl-c-after TEXT] -- COMMAND...
//
// --set overrides a line of the configuration (e.g. cpu.cputype=286).
// --ctrl-c-after types Ctrl-C at DOSBox-X's keyboard, as key events, once
// what programs write to standard output has shown TEXT.
// What DOSBox-X writes of its own, and standard output as it shows it, go
// to this program's standard output, as a log. Exit status 0 once the
// files are back, 3 when the emulator crashed, 1 or 2 for other failures.
"use strict";

const fs = require("fs");
const path = require("path");

require("emulators");
const emulators = globalThis.emulators;
// Its wasm files lie beside it; by default it looks where a web page is.
emulators.pathPrefix = path.dirname(require.resolve("emulators")) + "/";

// DOSBox-X's key codes, as the emulators package passes them on.
const key_left_ctrl = 341;
const key_c = 67;

function usage(message) {
	process.stderr.write("dosbox_x.js: " + message + "\n");
	process.exit(2);
}

function parse(argv) {
	const options = {sets: [], drives: [], commands: null};
	for (let at = 0; at < argv.length; ++at) {
		const word = argv[at];
		const value = () => {
			if (at + 1 >= argv.length)
				usage(word + " needs a value");
			return argv[++at];
		};
		if (word === "--") {
			options.commands = argv.slice(at + 1);
			break;
		} else if (word === "--conf") {
			options.conf = value();
		} else if (word === "--set") {
			const match = /^([^.=]+)\.([^=]+)=(.*)$/.exec(value());
			if (!match)
				usage("--set takes SECTION.KEY=VALUE");
			options.sets.push(match.slice(1));
		} else if (word === "--drive") {
			const match = /^([a-z])=(.+)$/i.exec(value());
			if (!match)
				usage("--drive takes LETTER=DIR");
			options.drives.push({
				letter: match[1].toLowerCase(),
				dir: match[2],
			});
		} else if (word === "--collect") {
			options.collect = value().toLowerCase();
		} else if (word === "--ctrl-c-after") {
			options.ctrlCAfter = value();
		} else {
			usage("unknown " + word);
		}
	}
	if (!options.conf || !options.collect || !options.commands)
		usage("--conf, --collect and the commands are needed");
	if (!options.drives.some((drive) => drive.letter === options.collect))
		usage("the drive to collect is not given");
	return options;
}

// The configuration with each --set in place: a key already there is
// replaced, another is added to its section, which is added if need be.
function configured(text, sets) {
	let lines = text.split("\n");
	for (const [section, key, value] of sets) {
		const header = lines.findIndex(
			(line) => line.trim().toLowerCase() ===
				"[" + section.toLowerCase() + "]");
		if (header < 0) {
			lines.push("[" + section + "]", key + "=" + value);
			continue;
		}
		let end = lines.findIndex(
			(line, at) => at > header && line.trim().startsWith("["));
		if (end < 0)
			end = lines.length;
		const existing = lines.findIndex(
			(line, at) => at > header && at < end &&
				line.split("=")[0].trim().toLowerCase() ===
					key.toLowerCase());
		if (existing >= 0)
			lines[existing] = key + "=" + value;
		else
			lines.splice(header + 1, 0, key + "=" + value);
	}
	return lines.join("\n");
}

// Every file under the folder, as the emulator's paths under the drive's.
function filesOf(dir, prefix) {
	const files = [];
	for (const entry of fs.readdirSync(dir, {withFileTypes: true})) {
		const host = path.join(dir, entry.name);
		const inside = prefix + "/" + entry.name;
		if (entry.isDirectory()) {
			files.push(...filesOf(host, inside));
		} else {
			// A Buffer shares a pool with others; one under 4 KiB
			// handed over as it is arrives padded to 8 KiB. A
			// copy of its own is exactly its bytes.
			files.push({
				path: inside,
				contents: new Uint8Array(fs.readFileSync(host)),
			});
		}
	}
	return files;
}

function findNode(tree, name) {
	return (tree.nodes || []).find((node) => node.name === name);
}

// Echoed once the commands are done: standard output shows it.
const end_of_commands = "QUILM-RUN-ENDS";

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function main() {
	const options = parse(process.argv.slice(2));
	const conf = configured(fs.readFileSync(options.conf, "utf8"),
				options.sets);
	// Each drive is the folder of its letter in DOSBox-X's own files,
	// which exists only once a file is in it: an empty one, which is
	// not copied back, makes it for a drive with no files.
	const files = [];
	const autoexec = ["@echo off"];
	for (const drive of options.drives) {
		files.push(...filesOf(drive.dir, drive.letter));
		files.push({path: drive.letter + "/.keep", contents: new Uint8Array(0)});
		autoexec.push("mount " + drive.letter + " " + drive.letter);
	}
	autoexec.push(...options.commands);
	// The end of the commands, on standard output. No EXIT: the files
	// are read back from DOSBox-X still running, then this program ends
	// it.
	autoexec.push("echo " + end_of_commands);
	const ci = await emulators.dosboxXNode([
		{
			dosboxConf: conf + "\n[autoexec]\n" + autoexec.join("\n") + "\n",
			jsdosConf: {version: "8"},
		},
		...files,
	]);
	let ctrlCTyped = false;
	ci.events().onStdout((text) => {
		shown += text;
		if (options.ctrlCAfter && !ctrlCTyped &&
		    shown.includes(options.ctrlCAfter)) {
			ctrlCTyped = true;
			ci.sendKeyEvent(key_left_ctrl, true);
			ci.sendKeyEvent(key_c, true);
			ci.sendKeyEvent(key_c, false);
			ci.sendKeyEvent(key_left_ctrl, false);
		}
	});
	ci.events().onMessage((type, ...args) => {
		process.stdout.write(type + ": " + args.join(" ") + "\n");
	});

	// Standard output, which DOSBox-X hands out as it is written, shows
	// when the commands are done, and no file is read before.
	while (!shown.includes(end_of_commands))
		await sleep(10);
	const drive = findNode(await ci.fsTree(), options.collect);
	const out = options.drives.find((d) => d.letter === options.collect).dir;
	for (const node of drive.nodes) {
		if (node.nodes !== null || node.name === ".keep")
			continue;
		// A file can be read back once a run.
		const contents = await ci.fsReadFile(options.collect + "/" + node.name);
		fs.writeFileSync(path.join(out, node.name), contents);
	}
	process.stdout.write(shown);
	process.exit(0);
}

// A failure, the emulator's own included, as one message: node would
// show the line of the emulator's code it came from, which is all of it.
// The wasm DOSBox-X crashes in one run in three to six, as DOS closes the
// handles of a program that ends (a call through a null function pointer),
// whatever the configuration: exit status 3 says it crashed, so that the
// run can be tried again from the start.
let shown = ""; // standard output, as DOSBox-X shows it
function fail(error) {
	process.stdout.write(shown);
	const text = error && error.stack ? error.stack : String(error);
	process.stderr.write("dosbox_x.js: " +
		text.split("\n").slice(0, 4).join("\n") + "\n");
	process.exit(error instanceof WebAssembly.RuntimeError ? 3 : 1);
}
process.on("uncaughtException", fail);
process.on("unhandledRejection", fail);
main().catch(fail);
