/*
 * Decodes UTF-8 one code point at a time. The lead byte fixes the sequence length, and each
 * continuation byte adds six bits. A bad lead, truncation, a non-continuation byte or an invalid
 * scalar yields U+FFFD and advances one byte.
 */
#include "graphics/Utf8.h"

namespace vavu {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool is_continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Number of bytes announced by a lead byte, 0 when it cannot start a sequence.
size_t sequence_length(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    // 0xC0 and 0xC1 are left out because they could only start overlong two-byte forms.
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

bool is_valid_scalar(char32_t cp, size_t length) {
    static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    // Rejects overlong encodings through a per-length minimum, as well as values above U+10FFFF
    // and UTF-16 surrogates.
    return cp >= kMinimum[length] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}

} // namespace

char32_t next_code_point(std::string_view text, size_t& pos) {
    // Precondition: pos < text.size(); the first byte is read without a bounds check.
    const auto lead = static_cast<unsigned char>(text[pos]);
    const size_t length = sequence_length(lead);
    if (length == 1) {
        ++pos;
        return lead;
    }
    if (length == 0 || pos + length > text.size()) {
        ++pos;
        return kReplacement;
    }
    static constexpr unsigned char kLeadMask[] = {0, 0, 0x1F, 0x0F, 0x07};
    char32_t cp = lead & kLeadMask[length];
    for (size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[pos + i]);
        if (!is_continuation(byte)) {
            ++pos;
            return kReplacement;
        }
        // For the bytes C3 A9: 0xC3 & 0x1F = 3, then (3 << 6) | 0x29 = 0xE9.
        cp = (cp << 6) | (byte & 0x3F);
    }
    if (!is_valid_scalar(cp, length)) {
        ++pos;
        return kReplacement;
    }
    pos += length;
    return cp;
}

} // namespace vavu
