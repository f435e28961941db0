#include "Json.h"

#include <cstdlib>

namespace lvb {

namespace {
const Json kNull;

void AppendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}
}  // namespace

class JsonParser {
public:
    explicit JsonParser(std::string_view text) : s_(text) {}

    bool ParseValue(Json& out, int depth) {
        if (depth > 64) return false;
        SkipSpace();
        if (i_ >= s_.size()) return false;
        char c = s_[i_];
        if (c == '{') return ParseObject(out, depth);
        if (c == '[') return ParseArray(out, depth);
        if (c == '"') { out.kind_ = Json::Kind::String; return ParseString(out.text_); }
        if (Literal("true")) { out.kind_ = Json::Kind::Bool; out.boolean_ = true; return true; }
        if (Literal("false")) { out.kind_ = Json::Kind::Bool; return true; }
        if (Literal("null")) return true;
        return ParseNumber(out);
    }
    bool AtEnd() { SkipSpace(); return i_ == s_.size(); }

private:
    void SkipSpace() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\r' || s_[i_] == '\t')) ++i_;
    }
    bool Literal(std::string_view word) {
        if (s_.substr(i_, word.size()) != word) return false;
        i_ += word.size();
        return true;
    }
    bool ParseNumber(Json& out) {
        size_t start = i_;
        while (i_ < s_.size() && (isdigit(static_cast<unsigned char>(s_[i_])) || s_[i_] == '-' || s_[i_] == '+' ||
                                  s_[i_] == '.' || s_[i_] == 'e' || s_[i_] == 'E')) ++i_;
        if (start == i_) return false;
        out.kind_ = Json::Kind::Number;
        out.number_ = std::strtod(std::string(s_.substr(start, i_ - start)).c_str(), nullptr);
        return true;
    }
    bool Hex4(unsigned& code) {
        if (i_ + 4 > s_.size()) return false;
        code = 0;
        for (int k = 0; k < 4; ++k) {
            char h = s_[i_++];
            code <<= 4;
            if (h >= '0' && h <= '9') code |= h - '0';
            else if (h >= 'a' && h <= 'f') code |= h - 'a' + 10;
            else if (h >= 'A' && h <= 'F') code |= h - 'A' + 10;
            else return false;
        }
        return true;
    }
    bool ParseString(std::string& out) {
        ++i_;  // opening quote
        for (;;) {
            size_t run = i_;
            while (i_ < s_.size() && s_[i_] != '"' && s_[i_] != '\\') ++i_;
            out.append(s_.substr(run, i_ - run));
            if (i_ >= s_.size()) return false;
            if (s_[i_] == '"') { ++i_; return true; }
            if (++i_ >= s_.size()) return false;
            char e = s_[i_++];
            switch (e) {
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                case 'r': out += '\r'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'u': {
                    unsigned code;
                    if (!Hex4(code)) return false;
                    if (code >= 0xD800 && code < 0xDC00 && s_.substr(i_, 2) == "\\u") {
                        i_ += 2;
                        unsigned low;
                        if (!Hex4(low)) return false;
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    }
                    AppendUtf8(out, code);
                    break;
                }
                default: out += e; break;
            }
        }
    }
    bool ParseArray(Json& out, int depth) {
        out.kind_ = Json::Kind::Array;
        ++i_;
        SkipSpace();
        if (i_ < s_.size() && s_[i_] == ']') { ++i_; return true; }
        for (;;) {
            Json item;
            if (!ParseValue(item, depth + 1)) return false;
            out.items_.push_back(std::move(item));
            SkipSpace();
            if (i_ >= s_.size()) return false;
            if (s_[i_] == ',') { ++i_; continue; }
            if (s_[i_] == ']') { ++i_; return true; }
            return false;
        }
    }
    bool ParseObject(Json& out, int depth) {
        out.kind_ = Json::Kind::Object;
        ++i_;
        SkipSpace();
        if (i_ < s_.size() && s_[i_] == '}') { ++i_; return true; }
        for (;;) {
            SkipSpace();
            if (i_ >= s_.size() || s_[i_] != '"') return false;
            std::string name;
            if (!ParseString(name)) return false;
            SkipSpace();
            if (i_ >= s_.size() || s_[i_] != ':') return false;
            ++i_;
            Json value;
            if (!ParseValue(value, depth + 1)) return false;
            out.members_[name] = std::move(value);
            SkipSpace();
            if (i_ >= s_.size()) return false;
            if (s_[i_] == ',') { ++i_; continue; }
            if (s_[i_] == '}') { ++i_; return true; }
            return false;
        }
    }

    std::string_view s_;
    size_t i_ = 0;
};

Json Json::Parse(std::string_view text) {
    JsonParser parser(text);
    Json value;
    if (!parser.ParseValue(value, 0) || !parser.AtEnd()) return Json();
    return value;
}

const Json& Json::operator[](const char* member) const {
    if (kind_ != Kind::Object) return kNull;
    auto it = members_.find(member);
    return it == members_.end() ? kNull : it->second;
}

const Json& Json::operator[](size_t index) const {
    return (kind_ == Kind::Array && index < items_.size()) ? items_[index] : kNull;
}

std::string JsonQuote(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    static const char* hex = "0123456789abcdef";
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 15];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
    return out;
}

}  // namespace lvb
