/*
 * Reads a ZIP archive's central directory straight from the file and reports, for each entry in
 * directory order, whether its stored name holds a NUL byte. find_central_directory scans the
 * file's tail backwards for the end record and follows the ZIP64 locator when the classic fields
 * are at their maximum. names_with_nul_byte then reads the whole directory at once and walks its
 * headers. Any size or signature mismatch yields nullopt instead of a partial list.
 */
#include "ota/ZipNameScan.h"

#include <algorithm>
#include <cstdint>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace vavu {

namespace {

constexpr size_t k_end_record_size = 22;
// The end record's comment can be up to 65535 bytes, so the record starts within 22 + 65535 bytes
// of the file's end.
constexpr size_t k_max_comment_size = 65535;
constexpr size_t k_zip64_locator_size = 20;
constexpr size_t k_zip64_end_record_size = 56;
constexpr size_t k_central_header_size = 46;

class FileReader {
  public:
    // When open fails, m_fd stays negative and size() reports nothing, so find_central_directory
    // gives up before any read.
    explicit FileReader(const std::string& path) : m_fd(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~FileReader() {
        if (m_fd >= 0)
            close(m_fd);
    }
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    std::optional<std::uint64_t> size() const {
        struct stat info {};
        if (m_fd < 0 || fstat(m_fd, &info) != 0)
            return std::nullopt;
        return static_cast<std::uint64_t>(info.st_size);
    }

    // Exactly `length` bytes at `offset`, or nothing.
    std::optional<std::string> read(std::uint64_t offset, std::uint64_t length) const {
        std::string bytes(length, '\0');
        size_t done = 0;
        while (done < length) {
            ssize_t n =
                pread(m_fd, bytes.data() + done, length - done, static_cast<off_t>(offset + done));
            // Zero means end of file before `length` bytes, so a short file fails instead of
            // returning zero padding.
            if (n <= 0)
                return std::nullopt;
            done += static_cast<size_t>(n);
        }
        return bytes;
    }

  private:
    int m_fd;
};

std::uint64_t little_endian(std::string_view bytes, size_t at, size_t width) {
    std::uint64_t value = 0;
    for (size_t i = width; i > 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i - 1]);
    return value;
}

struct CentralDirectory {
    std::uint64_t entries = 0;
    std::uint64_t size = 0;
    std::uint64_t offset = 0;
};

// The ZIP64 end record that the locator just before the classic end record
// points to.
std::optional<CentralDirectory> read_zip64_end(const FileReader& file, std::uint64_t end_at) {
    if (end_at < k_zip64_locator_size)
        return std::nullopt;
    auto locator = file.read(end_at - k_zip64_locator_size, k_zip64_locator_size);
    if (!locator || !locator->starts_with("PK\x06\x07"))
        return std::nullopt;
    // The locator holds the ZIP64 end record's file offset at byte 8; that record holds the total
    // entry count, directory size and directory offset at bytes 32, 40 and 48.
    auto record = file.read(little_endian(*locator, 8, 8), k_zip64_end_record_size);
    if (!record || !record->starts_with("PK\x06\x06"))
        return std::nullopt;
    return CentralDirectory{little_endian(*record, 32, 8), little_endian(*record, 40, 8),
                            little_endian(*record, 48, 8)};
}

std::optional<CentralDirectory> find_central_directory(const FileReader& file) {
    auto size = file.size();
    if (!size || *size < k_end_record_size)
        return std::nullopt;
    std::uint64_t tail_length =
        std::min<std::uint64_t>(*size, k_end_record_size + k_max_comment_size);
    auto tail = file.read(*size - tail_length, tail_length);
    if (!tail)
        return std::nullopt;
    // Starts at the last offset where a whole 22-byte record fits and moves toward the front, so
    // the match nearest the end wins. With a 22-byte tail, at starts at 1 and the post-decrement
    // tests only 0.
    for (size_t at = tail->size() - k_end_record_size + 1; at-- > 0;) {
        if (tail->compare(at, 4, "PK\x05\x06") != 0)
            continue;
        // Total entry count at byte 10 (2 bytes), then directory size at 12 and offset at 16, 4
        // bytes each.
        CentralDirectory directory{little_endian(*tail, at + 10, 2),
                                   little_endian(*tail, at + 12, 4),
                                   little_endian(*tail, at + 16, 4)};
        // A field at its all-ones maximum means the real values are in the ZIP64 end record.
        bool zip64 = directory.entries == 0xFFFF || directory.size == 0xFFFFFFFF ||
                     directory.offset == 0xFFFFFFFF;
        if (!zip64)
            return directory;
        // The locator sits immediately before the classic end record, which starts at the tail's
        // file offset plus at.
        return read_zip64_end(file, *size - tail_length + at);
    }
    return std::nullopt;
}

} // namespace

std::optional<std::vector<bool>> names_with_nul_byte(const std::string& archive_path) {
    FileReader file(archive_path);
    auto directory = find_central_directory(file);
    // Comparing with the file size first keeps a damaged size field from sizing a huge buffer;
    // read still fails when offset plus size runs past the end.
    if (!directory || directory->size > file.size().value_or(0))
        return std::nullopt;
    auto records = file.read(directory->offset, directory->size);
    if (!records)
        return std::nullopt;
    std::vector<bool> flags;
    size_t at = 0;
    for (std::uint64_t i = 0; i < directory->entries; ++i) {
        // Each header is 46 fixed bytes plus the name, extra-field and comment lengths found at
        // bytes 28, 30 and 32. at never passes the directory size, so these subtractions cannot
        // wrap.
        if (records->size() - at < k_central_header_size ||
            records->compare(at, 4, "PK\x01\x02") != 0)
            return std::nullopt;
        size_t name_length = little_endian(*records, at + 28, 2);
        size_t rest =
            name_length + little_endian(*records, at + 30, 2) + little_endian(*records, at + 32, 2);
        if (records->size() - at - k_central_header_size < rest)
            return std::nullopt;
        std::string_view name(records->data() + at + k_central_header_size, name_length);
        flags.push_back(name.find('\0') != std::string_view::npos);
        at += k_central_header_size + rest;
    }
    // Every counted entry either adds one flag or fails above, so a returned list has exactly
    // `entries` elements.
    return flags;
}

} // namespace vavu
