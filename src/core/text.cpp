#include "core/text.h"

namespace vantorel {
namespace {

constexpr char32_t replacement_character = 0xFFFD;

void append_x_escape(std::string& out, unsigned char byte)
{
    static constexpr char hex[] = "0123456789abcdef";
    out += "\\x";
    out += hex[byte >> 4];
    out += hex[byte & 0xF];
}

// Characters without a glyph of their own that change how the text around them is shown:
// C1 controls, bidirectional marks, embeddings, overrides and isolates, zero-width
// characters, line and paragraph separators, the byte order mark.
bool acts_on_display(char32_t code)
{
    return (code >= 0x80 && code <= 0x9F) || code == 0x061C || (code >= 0x200B && code <= 0x200F) ||
           (code >= 0x2028 && code <= 0x202E) || (code >= 0x2060 && code <= 0x2069) || code == 0xFEFF;
}

}  // namespace

void append_u_escape(std::string& out, unsigned unit)
{
    static constexpr char hex[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += hex[(unit >> shift) & 0xF];
}

// Decodes the UTF-8 sequence that starts at `text[i]` and advances `i` past it. An
// ill-formed sequence yields U+FFFD and advances by one byte.
char32_t decode_utf8(std::string_view text, std::size_t& i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    char32_t code = 0;
    // Allowed range of the second byte; it excludes overlong forms, surrogates and
    // code points above U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        ++i;
        return replacement_character;
    }
    if (i + length > text.size() || byte(i + 1) < low || byte(i + 1) > high) {
        ++i;
        return replacement_character;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char continuation = byte(i + k);
        if ((continuation & 0xC0) != 0x80) {
            ++i;
            return replacement_character;
        }
        code = (code << 6) | (continuation & 0x3F);
    }
    i += length;
    return code;
}

std::string printable_text(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7F)
                    append_x_escape(out, c);
                else
                    out += static_cast<char>(c);
            }
            continue;
        }
        const std::size_t start = i;
        const char32_t code = decode_utf8(text, i);
        if (i - start == 1)  // not well-formed UTF-8: decode_utf8 moved on by this one byte
            append_x_escape(out, c);
        else if (acts_on_display(code))
            append_u_escape(out, static_cast<unsigned>(code));
        else
            out.append(text.substr(start, i - start));
    }
    return out;
}


std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

std::string csv_field(std::string_view text)
{
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

}  // namespace vantorel
