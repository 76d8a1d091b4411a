/*
 * Exposes the two build-time update settings, refusing to compile when the build does not define
 * either macro.
 */
#include "ota/OtaConfig.h"

#ifndef VAVU_UPDATE_BASE_URL
#error "VAVU_UPDATE_BASE_URL must be set by the build"
#endif
#ifndef VAVU_UPDATE_PUBLIC_KEY
#error "VAVU_UPDATE_PUBLIC_KEY must be set by the build (empty for no key)"
#endif

namespace vavu {

std::string compiled_update_base_url() {
    std::string url = VAVU_UPDATE_BASE_URL;
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}

std::string_view compiled_update_public_key() {
    return VAVU_UPDATE_PUBLIC_KEY;
}

} // namespace vavu
