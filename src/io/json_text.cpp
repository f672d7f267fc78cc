/*
 * Turns store values into JSON text by dispatching on their kind: text goes through a byte-wise
 * escaper, and reals through a finiteness check before formatting.
 */
#include "io/json_text.h"

#include <cmath>
#include <cstdint>

#include "core/format.h"
#include "core/text.h"

namespace vantorel {

std::string json_string(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        // Where plain char is signed, bytes from 0x80 up would be negative and pass the ASCII test
        // below without this cast.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                // DEL (0x7F) is copied unchanged, as JSON requires escapes only below 0x20 and for
                // the quote and backslash.
                if (c < 0x20)
                    append_u_escape(out, c);
                else
                    out += static_cast<char>(c);
            }
            continue;
        }
        // This branch does not change i itself; the loop relies on decode_utf8 to advance it, even
        // over malformed bytes.
        const char32_t code = decode_utf8(text, i);
        if (code > 0xFFFF) {
            // U+1F600 gives offset 0xF600: the high bits 0x3D make D83D, the low ten bits 0x200
            // make DE00.
            const char32_t offset = code - 0x10000;
            append_u_escape(out, 0xD800 + static_cast<unsigned>(offset >> 10));
            append_u_escape(out, 0xDC00 + static_cast<unsigned>(offset & 0x3FF));
        } else {
            append_u_escape(out, static_cast<unsigned>(code));
        }
    }
    out += '"';
    return out;
}

std::string json_real(double value)
{
    if (!std::isfinite(value)) return "null";
    return format_real(value);
}

std::string json_value(const Value& value)
{
    // Without a default label, compilers that check enum switches can flag a newly added kind.
    switch (value.kind()) {
    case ValueKind::Null: return "null";
    case ValueKind::Boolean: return value.as_bool() ? "true" : "false";
    case ValueKind::Integer: return format_integer(value.as_integer());
    case ValueKind::Real: return json_real(value.as_real());
    case ValueKind::Text: return json_string(value.as_text());
    }
    return "null";  // not reached: every kind is handled above
}

}  // namespace vantorel
