#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/host.h"
#include "engine/assets/json_schema.h"

namespace app {

int RunSchema(const Options& o) {
    namespace fs = std::filesystem;
    RegisterAllTypes();
    const fs::path out = o.schemaOut.empty() ? fs::path("schemas") : fs::path(o.schemaOut);
    int written = 0;
    for (const engine::SchemaFile& f : engine::MakeDataSchemas()) {
        const fs::path p = out / f.path;
        std::error_code ec;
        fs::create_directories(p.parent_path(), ec);
        std::ofstream file(p, std::ios::binary | std::ios::trunc);
        file << f.schema.dump(2) << '\n';
        file.close();
        if (!file) {
            std::fprintf(stderr, "error: cannot write %s\n", p.string().c_str());
            return kExitRuntimeError;
        }
        ++written;
    }
    std::printf("%d schemas written to %s (editors: map data/**/*.json to data.schema.json)\n", written, out.string().c_str());
    return kExitOk;
}

}  // namespace app
