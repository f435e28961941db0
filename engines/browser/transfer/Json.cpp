#include "Json.h"

#include <climits>
#include <cmath>

namespace lvb {

namespace {
const Json& Null() {
    static const Json null;
    return null;
}
}  // namespace

Json ParseJson(std::string_view text) { return Json::parse(text.begin(), text.end(), nullptr, false); }

std::string DumpJson(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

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
    if (std::isnan(n)) return 0;
    if (n >= INT_MAX) return INT_MAX;
    if (n <= INT_MIN) return INT_MIN;
    return static_cast<int>(n);
}

bool FlagOf(const Json& value) { return value.is_boolean() && value.get<bool>(); }

}  // namespace lvb
