#include "ota/OtaConfig.h"

#ifndef VAVU_UPDATE_BASE_URL
#error "VAVU_UPDATE_BASE_URL must be set by the build"
#endif

namespace vavu {

std::string compiled_update_base_url() {
    std::string url = VAVU_UPDATE_BASE_URL;
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url;
}

} // namespace vavu
