// Exact decoding of SQL numbers.
//
// A number is split into its significant digits and the position of the
// decimal point among them: "12.50e-1" has the digits 1250 with the point
// after the 2nd digit, moved one place left by the exponent, so 1.250.  The
// value is an integer when every digit after the point is 0.
#include "frontends/sql/numbers.h"

#include <cstddef>
#include <string>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

std::optional<int> sqlIntegerValue(std::string_view text)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';

    std::string digits;
    long long point = 0; // digits before the decimal point
    bool sawDigit = false;
    for (; i < text.size() && isDigit(text[i]); ++i, ++point, sawDigit = true)
        digits += text[i];
    if (i < text.size() && text[i] == '.')
        for (++i; i < text.size() && isDigit(text[i]); ++i, sawDigit = true)
            digits += text[i];
    if (!sawDigit)
        return std::nullopt;

    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            negativeExponent = text[i++] == '-';
        if (i == text.size())
            return std::nullopt;
        // Saturated: any exponent beyond this moves every digit out of range.
        long long exponent = 0;
        for (; i < text.size() && isDigit(text[i]); ++i)
            if (exponent < 1000000)
                exponent = exponent * 10 + (text[i] - '0');
        point += negativeExponent ? -exponent : exponent;
    }
    if (i != text.size())
        return std::nullopt;

    // Leading zeros carry no value.
    std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos)
        return 0;
    digits.erase(0, first);
    point -= static_cast<long long>(first);

    // The leading digit is not 0, so a value below 1 is no integer and one
    // of ten digits or more is out of range.
    if (point <= 0 || point > 9)
        return std::nullopt;
    const std::size_t whole = static_cast<std::size_t>(point);
    for (std::size_t d = whole; d < digits.size(); ++d)
        if (digits[d] != '0')
            return std::nullopt;
    digits.resize(whole, '0');
    const int value = std::stoi(digits);
    if (negative)
        return std::nullopt; // only 0 is allowed with a minus sign, handled above
    return value;
}
