#pragma once
// Numbers as labels show them, in the formats the editor offers:
//   "0"     rounded to a whole number ("1235")     "0.0", "0.00"  that many decimals
//   "N0"    whole, with thousands separators ("1,235"); "N1", "N2" with decimals
//   "D"     the integer part, no rounding ("1234"); "D3" padded with zeros to 3 digits
// Rounding is half away from zero. An empty or unknown format writes the shortest exact form.
#include <string>
#include <string_view>

namespace engine {

std::string FormatNumber(double value, std::string_view format);

}  // namespace engine
