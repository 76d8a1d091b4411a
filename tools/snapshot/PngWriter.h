#pragma once

#include "base/Result.h"
#include "graphics/Bitmap.h"

#include <string>

namespace vavu {

// Writes `bitmap` as an 8-bit RGB PNG file (alpha dropped: always opaque).
Result<void> write_png(const std::string& path, const Bitmap& bitmap);

} // namespace vavu
