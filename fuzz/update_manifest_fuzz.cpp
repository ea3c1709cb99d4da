// Signature files and manifests as the updater fetches them, and versions: any text is refused
// or reads back exactly as it was written, within the limits; versions order consistently.
#include "protocol/update_manifest.h"

#include <cstdint>
#include <cstdlib>

using namespace mv::protocol;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    if (const std::optional<UpdateManifest> m = parseManifest(text)) {
        if (encodeManifest(*m) != text || m->size < 1 || m->size > kUpdateFileMost ||
            !validVersion(m->version) || (m->kind != kClientKind && m->kind != kInstallerKind))
            std::abort();
    }
    if (const std::optional<SignatureFile> f = parseSignatureFile(text)) {
        const std::optional<UpdateManifest> again = parseManifest(f->manifestText);
        if (encodeSignatureFile(f->manifestText, f->signature) != text || !again ||
            *again != f->manifest || size > kSignatureFileMost)
            std::abort();
    }

    // Two versions, one a line.
    const size_t cut = text.find('\n');
    const std::string_view a = text.substr(0, cut);
    const std::string_view b = cut == std::string_view::npos ? "" : text.substr(cut + 1);
    const std::optional<int> ab = compareVersions(a, b);
    const std::optional<int> ba = compareVersions(b, a);
    if (ab.has_value() != (validVersion(a) && validVersion(b)) || ab.has_value() != ba.has_value())
        std::abort();
    if (ab && (*ab != -*ba || (a == b && *ab != 0)))
        std::abort();
    if (validVersion(a) && compareVersions(a, a) != 0)
        std::abort();
    return 0;
}
