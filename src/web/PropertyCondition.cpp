/*
 * Evaluates a small subset of JavaScript conditions over property values to decide whether
 * something is shown. ConditionShows hands the text to a ConditionParser, whose methods descend
 * from the loosest operator to the tightest, || then && then equality then !, and compute the
 * value while reading, with no syntax tree. They share one read position and pass an empty
 * optional upward as soon as something is not understood. That empty result ends as "show", so an
 * unreadable condition never hides anything.
 */
#include "web/PropertyCondition.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace lv {
namespace {

using nlohmann::json;

// Deeper nesting than this is no simple condition.
constexpr int kMaxDepth = 32;

// Good for one Parse call, since the position is not reset. Both constructor arguments are kept by
// reference and must outlive the parser.
class ConditionParser {
public:
    ConditionParser(const std::string& text, const PropertyValueOf& valueOf) : text_(text), valueOf_(valueOf) {}

    // nullopt when the text is not in a form we understand.
    std::optional<json> Parse() {
        std::optional<json> value = Or(0);
        SkipSpace();
        // Leftover text makes the whole condition unknown: "a.value > 3" stops at ">" and is not
        // taken for plain "a.value".
        if (!value || at_ != text_.size()) return std::nullopt;
        return value;
    }

private:
    void SkipSpace() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
    }
    // Matches a bare prefix, so callers must try longer operators first. Spaces stay skipped even
    // when the token does not match.
    bool Take(const char* token) {
        SkipSpace();
        size_t length = std::char_traits<char>::length(token);
        if (text_.compare(at_, length, token) != 0) return false;
        at_ += length;
        return true;
    }

    std::optional<json> Or(int depth) {
        std::optional<json> left = And(depth);
        while (left && Take("||")) {
            // The right side is read even when the left already decides, because the position must
            // move past it. An unreadable right side therefore makes the whole result unknown,
            // even after a true left.
            std::optional<json> right = And(depth);
            if (!right) return std::nullopt;
            left = Truthy(*left) || Truthy(*right);
        }
        return left;
    }
    std::optional<json> And(int depth) {
        std::optional<json> left = Equality(depth);
        while (left && Take("&&")) {
            std::optional<json> right = Equality(depth);
            if (!right) return std::nullopt;
            left = Truthy(*left) && Truthy(*right);
        }
        return left;
    }
    std::optional<json> Equality(int depth) {
        std::optional<json> left = Unary(depth);
        while (left) {
            bool strict = false, equal = false;
            // The three-character forms come first: "==" would match the start of "===" and leave
            // a stray "=" that no operand can begin with.
            if (Take("===")) strict = equal = true;
            else if (Take("!==")) strict = true;
            else if (Take("==")) equal = true;
            else if (Take("!=")) equal = false;
            else break;
            std::optional<json> right = Unary(depth);
            if (!right) return std::nullopt;
            // Comparing with the wanted outcome serves both polarities: for 1 != 2 the sides are
            // unequal (false), equal is false, and false == false gives true.
            left = (strict ? *left == *right : LooseEqual(*left, *right)) == equal;
        }
        return left;
    }
    std::optional<json> Unary(int depth) {
        // Only "!" and "(" raise the depth, and both come back through here, so this one check
        // bounds the recursion.
        if (depth > kMaxDepth) return std::nullopt;
        SkipSpace();
        // "!" but not the start of "!=".
        if (at_ < text_.size() && text_[at_] == '!' && text_.compare(at_, 2, "!=") != 0) {
            ++at_;
            std::optional<json> value = Unary(depth + 1);
            if (!value) return std::nullopt;
            return json(!Truthy(*value));
        }
        return Primary(depth);
    }
    std::optional<json> Primary(int depth) {
        SkipSpace();
        if (at_ >= text_.size()) return std::nullopt;
        char c = text_[at_];
        if (c == '(') {
            ++at_;
            std::optional<json> value = Or(depth + 1);
            if (!value || !Take(")")) return std::nullopt;
            return value;
        }
        if (c == '\'' || c == '"') return String(c);
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.') return Number();
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$') return Name();
        return std::nullopt;
    }
    std::optional<json> String(char quote) {
        std::string value;
        for (++at_; at_ < text_.size(); ++at_) {
            char c = text_[at_];
            if (c == quote) {
                ++at_;
                return json(value);
            }
            if (c == '\\') return std::nullopt;  // escapes are beyond the simple forms
            value += c;
        }
        return std::nullopt;
    }
    std::optional<json> Number() {
        const char* start = text_.c_str() + at_;
        char* end = nullptr;
        double value = std::strtod(start, &end);
        if (end == start || !std::isfinite(value)) return std::nullopt;
        // Not the start of a name ("1x") or a hexadecimal form.
        if (*end && (std::isalnum(static_cast<unsigned char>(*end)) || *end == '_')) return std::nullopt;
        at_ += static_cast<size_t>(end - start);
        return json(value);
    }
    std::optional<json> Name() {
        size_t start = at_;
        while (at_ < text_.size() &&
               (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_' || text_[at_] == '$'))
            ++at_;
        // The whole run of name characters is taken before comparing, so "trueish" is not read as
        // true.
        std::string name = text_.substr(start, at_ - start);
        if (name == "true") return json(true);
        if (name == "false") return json(false);
        if (text_.compare(at_, 6, ".value") != 0) return std::nullopt;
        at_ += 6;
        if (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_'))
            return std::nullopt;
        const json* value = valueOf_ ? valueOf_(name) : nullptr;
        // An unknown property, a null or a structured value makes the whole condition unknown
        // rather than false.
        if (!value || !value->is_primitive() || value->is_null()) return std::nullopt;
        return *value;
    }

    static bool Truthy(const json& v) {
        if (v.is_boolean()) return v.get<bool>();
        if (v.is_number()) return v.get<double>() != 0;
        if (v.is_string()) return !v.get_ref<const std::string&>().empty();
        return false;
    }
    static std::optional<double> AsNumber(const json& v) {
        if (v.is_number()) return v.get<double>();
        if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
        if (v.is_string()) {
            const std::string& text = v.get_ref<const std::string&>();
            size_t first = text.find_first_not_of(" \t");
            // A blank string counts as 0, so '' == 0 holds.
            if (first == std::string::npos) return 0.0;
            char* end = nullptr;
            double value = std::strtod(text.c_str() + first, &end);
            while (*end == ' ' || *end == '\t') ++end;
            // Text left after the number means no number at all: "5 " gives 5, "5px" gives nothing
            // and equals no number.
            if (*end) return std::nullopt;
            return value;
        }
        return std::nullopt;
    }
    // As a page's script compares them with ==.
    static bool LooseEqual(const json& a, const json& b) {
        // Two strings compare as text, so '1.0' == '1' is false while 1 == '1.0' is true.
        if (a.is_string() && b.is_string()) return a == b;
        if (a.is_number() && b.is_number()) return a.get<double>() == b.get<double>();
        if (a.is_boolean() && b.is_boolean()) return a == b;
        std::optional<double> x = AsNumber(a), y = AsNumber(b);
        return x && y && *x == *y;
    }

    const std::string& text_;
    const PropertyValueOf& valueOf_;
    // Never passes the end of the text; compare would throw there.
    size_t at_ = 0;
};

}  // namespace

bool ConditionShows(const std::string& condition, const PropertyValueOf& valueOf) {
    if (condition.find_first_not_of(" \t\r\n") == std::string::npos) return true;
    std::optional<json> value = ConditionParser(condition, valueOf).Parse();
    if (!value) return true;
    if (value->is_boolean()) return value->get<bool>();
    if (value->is_number()) return value->get<double>() != 0;
    // A string shows whenever it is not empty, so "0" and "false" show too.
    if (value->is_string()) return !value->get_ref<const std::string&>().empty();
    return true;
}

}  // namespace lv
