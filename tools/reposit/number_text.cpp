// Numbers of a dump as text: read exactly, and written as the library writes them.
#include "number_text.h"

#include "dump/numbers.h"

#include <charconv>

namespace reposit_tool {

namespace {

template <class Number, class... Format>
bool parse_whole(std::string_view text, Number& number, Format... format) {
    if (text.empty())
        return false;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), number, format...);
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace

bool parse_int32(std::string_view text, std::int32_t& number) {
    return parse_whole(text, number);
}

bool parse_real(std::string_view text, double& number) {
    return parse_whole(text, number, std::chars_format::general);
}

void append_int(std::string& out, std::int32_t number) {
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, number);
    out.append(digits, result.ptr);
}

void append_real(std::string& out, double number) {
    out += rp::dump::real_text(number).view();
}

void append_real_digits(std::string& out, double number) {
    const rp::dump::real_text text(number);
    out += text.view().substr(text.view().find_first_not_of(' '));
}

} // namespace reposit_tool
