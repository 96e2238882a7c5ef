#pragma once
// Numbers typed on the command line and in scripts: plain decimals only ("2", "0.5", "1e-3",
// "-4"). Hexadecimal, "nan", "inf" and values that overflow a double are refused.
#include <string>

namespace app {

bool ParseDecimal(const std::string& text, double& out);

}  // namespace app
