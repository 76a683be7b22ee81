// The value of a number written in an SQL query.
#pragma once

#include <optional>
#include <string_view>

// The largest integer the rule language can write.
constexpr int SQL_LARGEST_INTEGER = 999999999;

// The integer value of an exact or approximate number ("12", "12.0", "1.5e1",
// ".5E+1", with an optional leading sign), or nothing when the value is not an
// integer from 0 to SQL_LARGEST_INTEGER.  The decimal text is decoded exactly,
// without floating point: "0.1e1" is 1, "1e-1" is no integer.
std::optional<int> sqlIntegerValue(std::string_view text);
