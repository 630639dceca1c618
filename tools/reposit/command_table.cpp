// SPDX-License-Identifier: Apache-2.0
// The reposit commands and the help text made from them.
#include "command_table.h"

#include "child_process.h"
#include "commands.h"
#include "dump_commands.h"
#include "lsp_server.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <array>
#include <iostream>

namespace reposit_tool {

namespace {

// Keeps the tool's commands in one table and makes both the command lookup and the help text from
// it. Each row joins a name and a `command` value with a synopsis, a description and a handler,
// and the small functions before the table adapt the run functions to the handlers' common
// signature. command_named() and command_row_of() search the table, and help_text() walks it
// twice, for the usage lines and then for the descriptions. A compile-time check holds the rows to
// the shape that the padding code relies on.
int check(const options& opts, const char*) {
    return run_check(opts);
}
// The unused second parameter is the program's `argv0`, which only the language server's handler
// needs.
int list(const options& opts, const char*) {
    return run_list(opts);
}
int dump(const options& opts, const char*) {
    return run_dump(opts);
}

// The client's messages are counted in bytes: no line-end translation on either stream.
int serve_language_client(const options&, const char* argv0) {
#ifdef _WIN32
    // In text mode Windows would turn each "\n" written into "\r\n" and shorten "\r\n" on reading,
    // so the counted bytes would no longer match. The mode must be set before the first byte
    // passes.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    // Must come before any input or output on the standard streams. From then on C stdio and the
    // C++ streams buffer separately and must not be mixed on them.
    std::ios::sync_with_stdio(false);
    return run_language_server(std::cin, std::cout, own_program(argv0));
}

// The order of the rows is the order of the help text. Descriptions are wrapped by hand, since the
// code that prints them only indents: a line of 73 characters ends at column 80 after the indent
// of 7. The json, diff and view rows share one handler.
constexpr std::array commands{
    command_row{"check", command::check, "[-d DIR] [--format=FORMAT] [--strict] FILE...",
                "prints every diagnostic with the tool's notes on it, and warns of\n"
                "what the library lets pass: long lines, a byte-order mark, cut names,\n"
                "values after an instance attribute's name, a definition still open at\n"
                "the end of the last file.\n",
                check},
    command_row{"list", command::list, "[-d DIR] [--format=FORMAT] [--strict] FILE...",
                "prints one line per definition read, in file order: its kind, its\n"
                "name, its root object (templates) or its template (accesses and\n"
                "instances), and its memory in bytes; diagnostics go to standard error.\n",
                list},
    command_row{"dump", command::dump,
                "[-d DIR] [--format=FORMAT] [--strict] [-t] [-a] [-i] [-o OUT] FILE...",
                "writes the repository dump to OUT or to standard output (-t templates,\n"
                "-a accesses, -i instances; all when none is given); diagnostics go to\n"
                "standard error.\n",
                dump},
    command_row{"json", command::json, "[--memory] DUMP [-o OUT]",
                "writes the dump as JSON (docs/json.md) to OUT or standard output; with\n"
                "--memory, each object also has its memory and its subtree's, in bytes.\n",
                run_dump_file_command},
    command_row{"diff", command::diff, "[--format=json] A.dump B.dump",
                "prints what differs, one line each, by path; exits 0 when the dumps are\n"
                "equal, 1 when they differ, 2 when one cannot be read.\n",
                run_dump_file_command},
    command_row{"view", command::view, "DUMP [-o OUT.html]",
                "writes one self-contained HTML page that shows the dump.\n",
                run_dump_file_command},
    command_row{"lsp", command::lsp, "[--stdio]",
                "serves an editor as a language server on standard input and output\n"
                "(diagnostics, hover, definition, completion, symbols, folding); a\n"
                "reposit.model file lists a model's files in the order they are read.\n",
                serve_language_client},
};

// Seven spaces, the width of "usage: ", so that later usage lines stand under the first. The same
// width is the column where descriptions begin, which limits a command's name to six characters.
constexpr std::string_view usage_indent = "       ";

constexpr std::string_view inputs_text =
    "FILE... are definition files, read in order, each at most once, as the library\n"
    "reads them; '-' reads standard input.\n"
    "Each DUMP, and A.dump and B.dump of diff, is told by its content: the JSON that\n"
    "'reposit json' wrote (it starts with '{'), a dump (an empty line first, and\n"
    "memory lines), or else a definition file, which the library reads as 'reposit\n"
    "dump' does, its diagnostics on standard error (json and view then exit 1 on an\n"
    "error; diff exits by the differences, and reads a second definition file in a\n"
    "child process, 'reposit dump' run again).\n"
    "'-' reads standard input, once. A dump that cannot be read is named with its\n"
    "line: PATH:LINE: error: ...; exit 2.\n";

// Written by hand and not drawn from the table: a new option or exit code has to be added here as
// well as in its command's synopsis or description.
constexpr std::string_view options_text =
    "Options:\n"
    "  -d DIR           directory of the definition files (default: files as given)\n"
    "  --format=FORMAT  how diagnostics are printed: 'messages' as the message file\n"
    "                   holds them (the default), 'gnu' one line each, at the\n"
    "                   line an editor shows, PATH:LINE:COLUMN: error: TEXT [TAG]\n"
    "  --strict         exit 1 when warnings alone were reported\n"
    "  -t, -a, -i       dump: templates, accesses, instances\n"
    "  -o OUT           dump, json, view: the file to write\n"
    "  --memory         json: each object's memory and its subtree's, in bytes\n"
    "  -h, --help       print this help and exit\n"
    "  --version        print the version and exit\n"
    "\n"
    "Exit status:\n"
    "  0  nothing reported, or warnings only\n"
    "  1  an error was reported, or a warning with --strict\n"
    "  2  a file could not be opened, read or written, or the command line is wrong\n";

// Each description is whole lines, beside names that leave room for a space.
static_assert([] {
    // append_description() depends on each of these. Without a final newline its find() gives
    // npos, npos + 1 wraps to 0, and the loop would never shrink the text; a name longer than the
    // column would wrap the padding's unsigned subtraction. The empty test comes first because
    // back() needs a character.
    for (const command_row& row : commands)
        if (row.description.empty() || row.description.back() != '\n' ||
            row.name.size() >= usage_indent.size())
            return false;
    return true;
}());

// The description's lines after the command's name, padded to one column.
void append_description(std::string& text, const command_row& row) {
    constexpr std::size_t column = usage_indent.size();
    std::string_view lines = row.description;
    // "check" has five characters and gets 7 - 5 = 2 spaces; "lsp" gets four.
    text.append(row.name).append(column - row.name.size(), ' ');
    for (bool first = true; !lines.empty(); first = false) {
        // One past the newline, so each piece carries its own line end and the text needs none
        // added after the last.
        const std::size_t end = lines.find('\n') + 1;
        if (!first)
            text.append(column, ' ');
        text.append(lines.substr(0, end));
        lines.remove_prefix(end);
    }
}

} // namespace

// Matches the whole name, case included, and returns null for an unknown one. The row lies in the
// static table, so the pointer stays valid for the whole run.
const command_row* command_named(std::string_view name) {
    for (const command_row& row : commands)
        if (row.name == name)
            return &row;
    return nullptr;
}

// Returns null for a `command` value that has no row, so a value added to the enum needs a row
// here to be found.
const command_row* command_row_of(command what) {
    for (const command_row& row : commands)
        if (row.what == what)
            return &row;
    return nullptr;
}

std::string help_text() {
    std::string text;
    // Only the first usage line begins with "usage: "; the loop then switches to the indent, which
    // the closing --help line uses too.
    std::string_view lead = "usage: ";
    for (const command_row& row : commands) {
        text.append(lead).append("reposit ").append(row.name).append(" ").append(row.synopsis);
        text += '\n';
        lead = usage_indent;
    }
    text.append(usage_indent).append("reposit --help | --version\n\n");
    for (const command_row& row : commands)
        append_description(text, row);
    text.append("\n").append(inputs_text).append("\n").append(options_text);
    return text;
}

} // namespace reposit_tool
