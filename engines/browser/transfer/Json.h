#pragma once
// The little JSON the DevTools protocol needs: a parsed tree and string escaping.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lvb {

class Json {
public:
    enum class Kind { Null, Bool, Number, String, Array, Object };

    static Json Parse(std::string_view text);  // Null on malformed input

    Kind kind() const { return kind_; }
    bool IsNull() const { return kind_ == Kind::Null; }
    // Missing members and wrong kinds give Null / 0 / "".
    const Json& operator[](const char* member) const;
    const Json& operator[](size_t index) const;
    size_t size() const { return items_.size(); }
    double number() const { return kind_ == Kind::Number ? number_ : 0; }
    int integer() const { return static_cast<int>(number()); }
    bool boolean() const { return kind_ == Kind::Bool && boolean_; }
    const std::string& text() const { return text_; }
    const std::map<std::string, Json>& members() const { return members_; }

private:
    friend class JsonParser;
    Kind kind_ = Kind::Null;
    double number_ = 0;
    bool boolean_ = false;
    std::string text_;
    std::vector<Json> items_;
    std::map<std::string, Json> members_;
};

// "text" with JSON escapes, quotes included. Input is UTF-8.
std::string JsonQuote(std::string_view text);

}  // namespace lvb
