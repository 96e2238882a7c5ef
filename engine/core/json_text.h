#pragma once
// Parses the text of a data file into JSON without throwing: a syntax fault, a number out of
// range (1e400) and nesting deeper than kMaxJsonDepth all come back as a line, a column and
// the reason, with no text of the file quoted.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

struct JsonTextError {
    size_t line = 1, column = 1;
    std::string what;
};

bool ParseJsonText(std::string_view text, nlohmann::json& out, JsonTextError& error);

}  // namespace engine
