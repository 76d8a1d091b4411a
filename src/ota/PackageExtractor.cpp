/*
 * Installs a downloaded zip into a directory in three passes over the same open archive. Planning
 * reads every entry's header, drops entries whose names hold NUL bytes or map outside the package,
 * and turns the rest into target paths. Verifying decompresses every file entry into a sink that
 * discards the data, so decoding and CRC errors surface before anything is written. Staging then
 * writes the files through StagedInstall, and only a full success reaches commit. Any failure
 * returns the first error with the entry's target in it.
 */
#include "ota/PackageExtractor.h"

#include "base/SystemError.h"
#include "ota/PackageEntryPath.h"
#include "ota/StagedInstall.h"
#include "ota/ZipNameScan.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zip.h>

namespace vavu {

namespace {

// Turns a bare libzip error code into text through a temporary zip_error_t that is released before
// returning.
std::string zip_code_text(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// The archive is only read, so zip_discard closes it without writing anything back.
struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct EntryCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using EntryFile = std::unique_ptr<zip_file_t, EntryCloser>;

// index is the entry's position in the archive and target is the full output path. directory comes
// from the stored name's trailing slash.
struct PlannedEntry {
    zip_uint64_t index = 0;
    std::string target;
    bool directory = false;
};

using ChunkSink = std::function<Result<void>(const char*, size_t)>;

Result<Archive> open_archive(const std::string& path) {
    // O_CLOEXEC keeps the descriptor out of any child process started later.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return failure("Failed to open downloaded archive: " + os_error_text(errno));
    int code = 0;
    zip_t* archive = zip_fdopen(fd, 0, &code);
    // The descriptor is closed here by hand because no archive was opened to own it.
    if (!archive) {
        close(fd);
        return failure("Corrupt zip archive: " + zip_code_text(code));
    }
    return Archive(archive);
}

// The entry's header as "opening" it would see it; refuses what a given
// libzip build might or might not decode, so every build behaves alike.
Result<std::string> entry_name(zip_t* archive, zip_uint64_t index) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) != 0)
        return failure("Failed to read archive entry: " + std::string(zip_strerror(archive)));
    // A field is trusted only when its valid bit is set. A missing compression method counts as
    // unsupported, like any method other than store and deflate.
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
        return failure("Failed to read archive entry: " + zip_code_text(ZIP_ER_ENCRNOTSUPP));
    bool known_method = stat.comp_method == ZIP_CM_STORE || stat.comp_method == ZIP_CM_DEFLATE;
    if (!(stat.valid & ZIP_STAT_COMP_METHOD) || !known_method)
        return failure("Failed to read archive entry: " + zip_code_text(ZIP_ER_COMPNOTSUPP));
    if (!(stat.valid & ZIP_STAT_NAME) || stat.name == nullptr)
        return failure("Failed to read archive entry: " + zip_code_text(ZIP_ER_INCONS));
    // libzip turns a NUL inside a stored name into a space; the caller
    // skips such names from its own reading of the central directory.
    return std::string(stat.name);
}

// Streams the entry's content through one buffer; libzip checks the CRC when
// the end is reached.
Result<void> read_entry(zip_t* archive, const PlannedEntry& entry, const ChunkSink& sink) {
    // EntryFile closes the entry on every return path, error or not.
    EntryFile file(zip_fopen_index(archive, entry.index, 0));
    if (!file)
        return failure("Failed to read archive entry: " + std::string(zip_strerror(archive)));
    char buffer[k_extract_buffer_size];
    while (true) {
        zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
        if (n < 0)
            return failure("Failed to extract " + entry.target + ": " +
                           zip_file_strerror(file.get()));
        if (n == 0)
            return {};
        // A sink failure, such as a failed disk write, stops the read and is reported with the
        // entry's target.
        if (auto written = sink(buffer, static_cast<size_t>(n)); !written)
            return failure("Failed to extract " + entry.target + ": " + written.error());
    }
}

// The working directory can be "/", which must not give "//bin/app".
std::string join_path(const std::string& dir, const std::string& relative) {
    // For example, "/mnt/app" and "bin/x" give "/mnt/app/bin/x".
    return dir.ends_with('/') ? dir + relative : dir + "/" + relative;
}

Result<std::vector<PlannedEntry>> plan_entries(zip_t* archive, const std::string& archive_path,
                                               const std::string& install_dir) {
    std::vector<PlannedEntry> plan;
    zip_int64_t count = zip_get_num_entries(archive, 0);
    // Flags are looked up by archive index. When the scan's count differs from libzip's, the
    // indices cannot be matched, so NUL-based skipping is dropped.
    auto nul_names = names_with_nul_byte(archive_path);
    if (nul_names && nul_names->size() != static_cast<size_t>(count))
        nul_names.reset();
    for (zip_int64_t i = 0; i < count; ++i) {
        auto index = static_cast<zip_uint64_t>(i);
        // The header is checked before any skip, so an encrypted or unsupported entry fails the
        // whole install even if it would have been skipped.
        auto name = entry_name(archive, index);
        if (!name)
            return failure(name.error());
        if (nul_names && (*nul_names)[index])
            continue;
        auto relative = package_relative_path(*name);
        if (!relative)
            continue;
        // For example, "va-vu/bin/" becomes install_dir + "/bin", marked as a directory.
        plan.push_back({index, join_path(install_dir, *relative), is_directory_entry(*name)});
    }
    return plan;
}

Result<void> verify_entries(zip_t* archive, const std::vector<PlannedEntry>& plan) {
    // Each file is decompressed twice in total. This first pass reads it in full so that a bad
    // entry late in the archive fails before any file is staged.
    ChunkSink discard = [](const char*, size_t) -> Result<void> { return {}; };
    for (auto const& entry : plan) {
        if (entry.directory)
            continue;
        if (auto read = read_entry(archive, entry, discard); !read)
            return read;
    }
    return {};
}

std::string parent_of(const std::string& path) {
    // For example, "/mnt/app/bin/x" gives "/mnt/app/bin".
    return path.substr(0, path.rfind('/'));
}

Result<void> write_all(int fd, const char* data, size_t size) {
    // Loops over partial writes and retries after EINTR. A write of zero bytes is treated as EIO
    // so the loop cannot spin.
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failure(os_error_text(errno));
        if (n == 0)
            return failure(os_error_text(EIO));
        data += n;
        size -= static_cast<size_t>(n);
    }
    return {};
}

Result<void> finish_file(int fd, const PlannedEntry& entry) {
    if (is_executable_target(entry.target))
        fchmod(fd, 0755);
    // Flushes the data before commit can publish the file. EINVAL means the descriptor does not
    // support syncing and is accepted.
    if (fsync(fd) != 0 && errno != EINVAL)
        return failure("Failed to extract " + entry.target + ": " + os_error_text(errno));
    return {};
}

Result<void> stage_file_entry(zip_t* archive, const PlannedEntry& entry, StagedInstall& staged) {
    auto fd = staged.stage_file(entry.target);
    if (!fd)
        return failure("Failed to create " + entry.target + ": " + fd.error());
    // The lambda captures the descriptor's value, which stays valid until the close below.
    ChunkSink to_file = [fd = *fd](const char* data, size_t size) {
        return write_all(fd, data, size);
    };
    auto written = read_entry(archive, entry, to_file);
    if (written)
        written = finish_file(*fd, entry);
    // The close always runs. Its error replaces the result only when nothing failed earlier, so
    // the first error is the one reported.
    if (close(*fd) != 0 && written)
        written = failure("Failed to extract " + entry.target + ": " + os_error_text(errno));
    return written;
}

Result<void> stage_entries(zip_t* archive, const std::vector<PlannedEntry>& plan,
                           StagedInstall& staged) {
    for (auto const& entry : plan) {
        if (entry.directory) {
            staged.create_folder(entry.target);
            continue;
        }
        // The parent folder is created even when the archive has no directory entry for it.
        staged.create_folder(parent_of(entry.target));
        if (auto written = stage_file_entry(archive, entry, staged); !written)
            return written;
    }
    return {};
}

} // namespace

Result<void> extract_package(const std::string& archive_path, const std::string& install_dir) {
    auto archive = open_archive(archive_path);
    if (!archive)
        return failure(archive.error());
    auto plan = plan_entries(archive->get(), archive_path, install_dir);
    if (!plan)
        return failure(plan.error());
    if (auto verified = verify_entries(archive->get(), *plan); !verified)
        return verified;
    // Nothing replaces an old file until every new one is complete.
    StagedInstall staged(install_dir);
    // Stops at the first file that fails, and commit is then never reached.
    if (auto written = stage_entries(archive->get(), *plan, staged); !written)
        return written;
    return staged.commit();
}

} // namespace vavu
