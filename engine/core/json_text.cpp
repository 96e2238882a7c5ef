#include "engine/core/json_text.h"

#include "engine/core/data_file.h"

namespace engine {

namespace {
using Json = nlohmann::json;
using DomParser = nlohmann::detail::json_sax_dom_parser<Json>;

// The library's tree builder, with the nesting counted and the first fault's place kept.
class BoundedBuilder : public DomParser {
public:
    explicit BoundedBuilder(Json& root) : DomParser(root, false) {}

    bool start_object(std::size_t n) { return Deeper() && DomParser::start_object(n); }
    bool end_object() {
        --depth_;
        return DomParser::end_object();
    }
    bool start_array(std::size_t n) { return Deeper() && DomParser::start_array(n); }
    bool end_array() {
        --depth_;
        return DomParser::end_array();
    }
    template <class Exception>
    bool parse_error(std::size_t position, const std::string&, const Exception& ex) {
        if (what.empty()) {
            byte = position;
            what = Reason(ex.what(), ex.id);
        }
        return false;
    }
    // Called by the library's own tokens only through the members above; the position of a
    // nesting fault is the byte the builder stopped at, set by the caller.
    bool tooDeep = false;
    size_t byte = 0;
    std::string what;

private:
    bool Deeper() {
        if (++depth_ > kMaxJsonDepth) {
            tooDeep = true;
            return false;
        }
        return true;
    }
    // The library's reason without its id, its position and the text it read.
    static std::string Reason(const std::string& full, int id) {
        if (id == 406) return "a number out of range";
        std::string msg = full;
        const size_t pos = msg.find(", column ");
        const size_t colon = pos == std::string::npos ? std::string::npos : msg.find(": ", pos);
        if (colon != std::string::npos) msg = msg.substr(colon + 2);
        // "syntax error while parsing value - invalid literal; last read: '...'"
        const size_t last = msg.find("; last read:");
        if (last != std::string::npos) msg.erase(last);
        if (msg.rfind("[json.exception.", 0) == 0) {
            const size_t sp = msg.find("] ");
            if (sp != std::string::npos) msg.erase(0, sp + 2);
        }
        return msg;
    }
    int depth_ = 0;
};

void Place(std::string_view text, size_t byte, JsonTextError& e) {
    e.line = 1;
    e.column = 1;
    for (size_t i = 0; i + 1 < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++e.line;
            e.column = 1;
        } else {
            ++e.column;
        }
    }
}
}  // namespace

bool ParseJsonText(std::string_view text, Json& out, JsonTextError& error) {
    out = Json();
    Json result;
    BoundedBuilder builder(result);
    bool ok = false;
    try {
        // Streams from a pointer pair so the position counts bytes of the text.
        ok = Json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const std::exception&) {
        ok = false;
    }
    if (ok && !builder.tooDeep && builder.what.empty()) {
        out = std::move(result);
        return true;
    }
    if (builder.tooDeep) {
        // Find where the nesting went past the limit: the opening bracket that did it.
        int depth = 0;
        bool inString = false, escaped = false;
        size_t at = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (inString) {
                if (escaped) escaped = false;
                else if (c == '\\') escaped = true;
                else if (c == '"') inString = false;
                continue;
            }
            if (c == '"') inString = true;
            else if (c == '[' || c == '{') {
                if (++depth > kMaxJsonDepth) {
                    at = i + 1;
                    break;
                }
            } else if (c == ']' || c == '}') {
                --depth;
            }
        }
        Place(text, at, error);
        error.what = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels of lists and objects";
    } else {
        Place(text, builder.byte, error);
        error.what = builder.what.empty() ? "not JSON" : builder.what;
    }
    // Free the partial tree here, not on a deep stack of destructors (the library's are flat).
    result = Json();
    return false;
}

}  // namespace engine
