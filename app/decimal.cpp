/*
 * Checks the whole text against a small grammar first and only then lets strtod convert it, since
 * strtod alone would also take leading spaces, hexadecimal and trailing text.
 */
#include "app/decimal.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace app {

bool ParseDecimal(const std::string& s, double& out) {
    // sign? digits [. digits] [e sign? digits], with at least one digit before the exponent
    size_t i = 0;
    auto digits = [&] {
        const size_t start = i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
        return i - start;
    };
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t mantissa = digits();
    if (i < s.size() && s[i] == '.') {
        ++i;
        mantissa += digits();
    }
    // Digits on either side of the point are enough: ".5" and "5." pass, "." does not.
    if (mantissa == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    if (i != s.size()) return false;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // "1e999" fits the grammar but overflows to infinity; out stays untouched.
    if (!std::isfinite(v)) return false;
    out = v;
    return true;
}

}  // namespace app
