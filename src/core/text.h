#pragma once
// Text from outside the program (file names, keys and values from files or the command
// line) made safe to show, and the UTF-8 decoding it rests on.

#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

// Decodes the UTF-8 sequence that starts at `text[i]` and advances `i` past it. An
// ill-formed sequence yields U+FFFD and advances by one byte.
char32_t decode_utf8(std::string_view text, std::size_t& i);

// Appends "\uXXXX" for the UTF-16 code unit `unit`.
void append_u_escape(std::string& out, unsigned unit);

// `text` as it may be shown inside a message on a terminal or in a message box, for text
// that comes from outside (a file name, a key or a value from a file or the command line).
// Whatever could act instead of being read is escaped: control characters (\n, \r, \t, else
// \xNN; DEL too), the C1 controls (\u0080 to \u009f, which some terminals obey), characters
// that reorder, hide or break lines of the surrounding text (bidirectional marks, embeddings
// and isolates, zero-width characters, line and paragraph separators, as \uXXXX), and each
// byte that is not part of well-formed UTF-8 (\xNN). A backslash becomes \\, so an escape
// in the result always stands for the character it names. Everything else, well-formed
// non-ASCII letters included, is kept as it is.
std::string printable_text(std::string_view text);

// The pieces of `text` between the separators: n separators give n + 1 pieces, empty ones
// included. The pieces view `text`.
std::vector<std::string_view> split(std::string_view text, char separator);

// A CSV field (RFC 4180): quoted, with its quotes doubled, when it holds a separator, a quote or
// a line break; as it is otherwise.
std::string csv_field(std::string_view text);

}  // namespace vantorel
