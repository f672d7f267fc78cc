#pragma once
// Pieces of JSON text shared by the writers of this folder (pure ASCII output), and the
// escaping of outside text inside messages.

#include <string>
#include <string_view>

namespace vantorel {

// `text` (UTF-8) as a quoted JSON string. Quote, backslash and control characters are
// escaped (\n, \t, ... or \u00XX); every character outside ASCII is written as a \u escape,
// characters above U+FFFF as a surrogate pair. A byte that is not part of a well-formed
// UTF-8 sequence is written as U+FFFD, the replacement character.
std::string json_string(std::string_view text);

// A real as a JSON number in the program's one real format (shortest round-trip digits,
// always with a decimal point or an exponent). JSON has no NaN or infinity: those are
// written as null.
std::string json_real(double value);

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

}  // namespace vantorel
