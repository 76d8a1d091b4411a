/*
 * Checks a downloaded package against a manifest's checksum and Ed25519 signature with libsodium.
 * verify_package_signature first initializes the library and decodes the base64 public key. It
 * then maps the package through MappedFile, hashes the mapped bytes with SHA-256 and compares the
 * hex text, and finally checks the detached signature over the same bytes. The mapping lives until
 * the function returns, so both checks read one view of the file without copying it.
 */
#include "ota/PackageSignature.h"

#include "base/SystemError.h"

#include <cerrno>
#include <fcntl.h>
#include <sodium.h>
#include <span>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vavu {

namespace {

// The whole package, mapped read-only: Ed25519 signs the full message, and a
// package of several megabytes need not be copied onto the heap for it.
class MappedFile {
  public:
    // The descriptor is closed before returning, because the mapping stays valid after close. Each
    // error path after open saves errno before close, so the reported text is the failing call's
    // error and not close's.
    static Result<MappedFile> open(const std::string& path) {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return failure(os_error_text(errno));
        MappedFile file;
        struct stat info {};
        if (fstat(fd, &info) != 0) {
            int error = errno;
            close(fd);
            return failure(os_error_text(error));
        }
        file.m_size = static_cast<size_t>(info.st_size);
        // An empty file is not mapped, since mmap refuses a zero length; bytes() then gives a
        // null, zero-length span that is hashed and verified as an empty message.
        if (file.m_size > 0) {
            void* data = mmap(nullptr, file.m_size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (data == MAP_FAILED) {
                int error = errno;
                close(fd);
                return failure(os_error_text(error));
            }
            file.m_data = static_cast<const unsigned char*>(data);
        }
        close(fd);
        return file;
    }

    // The moved-from object is left null with size zero, so its destructor unmaps nothing; move
    // assignment is deleted, so a mapping changes owner only by construction.
    MappedFile(MappedFile&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)) {}
    MappedFile& operator=(MappedFile&&) = delete;
    ~MappedFile() {
        if (m_data != nullptr)
            munmap(const_cast<unsigned char*>(m_data), m_size);
    }

    std::span<const unsigned char> bytes() const { return {m_data, m_size}; }

  private:
    MappedFile() = default;
    const unsigned char* m_data = nullptr;
    size_t m_size = 0;
};

// Exactly `size` bytes from standard, padded base64; anything else (other
// alphabets, stray characters, another length) is refused.
bool decode_base64(std::string_view text, unsigned char* out, size_t size) {
    size_t decoded = 0;
    int status = sodium_base642bin(out, size, text.data(), text.size(), nullptr, &decoded, nullptr,
                                   sodium_base64_VARIANT_ORIGINAL);
    // sodium_base642bin fails when the input decodes to more than `size` bytes. The length check
    // also refuses shorter input: base64 of 31 bytes given for a 32-byte key decodes 31 and is
    // refused.
    return status == 0 && decoded == size;
}

std::string sha256_hex(std::span<const unsigned char> bytes) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, bytes.data(), bytes.size());
    // Two hex digits per digest byte plus the terminator that sodium_bin2hex writes; the digits
    // come out in lower case.
    char hex[crypto_hash_sha256_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

} // namespace

Result<void> verify_package_signature(const std::string& package_path,
                                      const PackageSignature& claimed,
                                      std::string_view public_key) {
    // Safe to call from any thread, any number of times.
    if (sodium_init() < 0)
        return failure("signature library unavailable");
    unsigned char key[crypto_sign_PUBLICKEYBYTES];
    // The key is checked before the claim, so a bad key is reported even for an unsigned package.
    if (!decode_base64(public_key, key, sizeof key))
        return failure("update public key is invalid");
    if (claimed.sha256.empty() || claimed.signature.empty())
        return failure("package is not signed");

    auto package = MappedFile::open(package_path);
    if (!package)
        return failure("Failed to open downloaded archive: " + package.error());
    auto bytes = package->bytes();
    // The hex texts are compared exactly, so an upper-case checksum in the manifest counts as a
    // mismatch.
    if (sha256_hex(bytes) != claimed.sha256)
        return failure("package checksum mismatch");

    unsigned char signature[crypto_sign_BYTES];
    // A signature that does not decode to exactly 64 bytes gets the same message as one that fails
    // verification.
    if (!decode_base64(claimed.signature, signature, sizeof signature) ||
        crypto_sign_verify_detached(signature, bytes.data(), bytes.size(), key) != 0)
        return failure("package signature invalid");
    return {};
}

} // namespace vavu
