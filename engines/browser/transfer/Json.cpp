/*
 * Reads outside JSON without throwing, in two stages. MendJsonText goes over the raw text once,
 * byte by byte, tracking only whether it is inside a string, so the nesting depth is known before
 * anything recursive runs. After parsing, At and ItemAt hand out references into the caller's
 * value or to one shared null, which TextOf, NumberOf, IntegerOf and FlagOf turn into defaults;
 * lookups can therefore be chained without checks in between.
 */
#include "Json.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace lvb {

namespace {
// Static, so the reference stays valid after the call that returned it.
const Json& Null() {
    static const Json null;
    return null;
}
}  // namespace

Json ParseJson(std::string_view text) { return Json::parse(text.begin(), text.end(), nullptr, false); }

namespace {

// The length of the well-formed UTF-8 sequence at text[at], or 0.
size_t Utf8SequenceLength(std::string_view text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    // Leads 0xc0 and 0xc1 could only start overlong forms, and those above 0xf4 exceed U+10FFFF;
    // like stray continuation bytes they give 0.
    size_t length = lead >= 0xc2 && lead <= 0xdf ? 2 : lead >= 0xe0 && lead <= 0xef ? 3 : lead >= 0xf0 && lead <= 0xf4 ? 4 : 0;
    if (length == 0 || at + length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i)
        if ((byte(at + i) & 0xc0) != 0x80) return 0;
    // Overlong forms, surrogates and code points above U+10FFFF.
    const unsigned char second = byte(at + 1);
    if ((lead == 0xe0 && second < 0xa0) || (lead == 0xed && second > 0x9f) || (lead == 0xf0 && second < 0x90) ||
        (lead == 0xf4 && second > 0x8f))
        return 0;
    return length;
}

// Repeats are found by substring search, so no note's wording may contain another's.
void Note(std::string& mended, const char* what) {
    if (mended.find(what) != std::string::npos) return;
    if (!mended.empty()) mended += ", ";
    mended += what;
}

}  // namespace

MendedJson MendJsonText(std::string_view text) {
    MendedJson out;
    out.text.reserve(text.size());
    size_t depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (inString) {
            // Both bytes go together, so an escaped quote does not end the string.
            if (c == '\\' && i + 1 < text.size()) {
                out.text.append(text.substr(i, 2));
                i += 2;
            } else if (const size_t length = Utf8SequenceLength(text, i)) {
                if (c == '"') inString = false;
                out.text.append(text.substr(i, length));
                i += length;
            } else {
                // Only one byte is skipped: E2 82 before a closing quote becomes two U+FFFD, and
                // the quote still ends the string.
                out.text += "\xef\xbf\xbd";
                Note(out.mended, "bytes that are not UTF-8");
                ++i;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            out.depth = std::max(out.depth, ++depth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            // An unmatched closer must not wrap the unsigned depth below 0.
            --depth;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            size_t end = i + 1;
            while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.' ||
                                         text[end] == 'e' || text[end] == 'E' || text[end] == '+' || text[end] == '-'))
                ++end;
            const std::string number(text.substr(i, end - i));
            // Left in, 1e999 would make the parser reject the whole text; 1e-999 is not infinite
            // and stays as written.
            if (std::isinf(std::strtod(number.c_str(), nullptr))) {
                out.text += "null";
                Note(out.mended, "a number out of range");
            } else {
                out.text += number;
            }
            i = end;
            continue;
        }
        out.text += c;
        ++i;
    }
    return out;
}

std::string DumpJson(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The result points into value, so it must not outlive it; an empty list gives value itself.
const Json& At(const Json& value, std::initializer_list<const char*> members) {
    const Json* at = &value;
    for (const char* name : members) {
        if (!at->is_object()) return Null();
        auto it = at->find(name);
        if (it == at->end()) return Null();
        at = &*it;
    }
    return *at;
}

const Json& ItemAt(const Json& array, size_t index) {
    return array.is_array() && index < array.size() ? array[index] : Null();
}

std::string TextOf(const Json& value) { return value.is_string() ? value.get_ref<const std::string&>() : std::string(); }

double NumberOf(const Json& value) { return value.is_number() ? value.get<double>() : 0; }

int IntegerOf(const Json& value) {
    double n = NumberOf(value);
    // NaN fails both comparisons below, and casting it or an out-of-range double to int is
    // undefined. Fractions are cut toward zero: -2.9 gives -2.
    if (std::isnan(n)) return 0;
    if (n >= INT_MAX) return INT_MAX;
    if (n <= INT_MIN) return INT_MIN;
    return static_cast<int>(n);
}

bool FlagOf(const Json& value) { return value.is_boolean() && value.get<bool>(); }

}  // namespace lvb
