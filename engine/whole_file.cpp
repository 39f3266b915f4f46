// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/whole_file.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tarvodex::engine {

namespace {

namespace fs = std::filesystem;

// Writes a whole file in such a way that a write failing part way leaves an existing regular file
// as it was. The bytes go to a hidden temporary file in the target's folder, which is synced,
// closed and then moved over the target; devices and pipes are written in place. WriteWholeFile
// chooses the way and turns an error code into a sentence, an empty string meaning success. The
// small file functions exist once for Windows and once for POSIX and leave their reason in errno,
// which has to be read here before another call changes it.
std::error_code LastError() {
    return {errno, std::generic_category()};
}

#ifdef _WIN32
int OpenForWriting(const fs::path& path, bool create) {
    int fd = -1;
    // Binary mode keeps line feeds from being turned into CR LF. With _O_EXCL an existing name is
    // an error, so a new temporary file cannot overwrite another file.
    const int flags = _O_WRONLY | _O_BINARY | _O_NOINHERIT | (create ? _O_CREAT | _O_EXCL : 0);
    if (_wsopen_s(&fd, path.c_str(), flags, _SH_DENYRW, _S_IREAD | _S_IWRITE) != 0)
        return -1;
    return fd;
}
int WriteSome(int fd, const char* data, std::size_t size) {
    // The cast loses nothing, since WriteAll passes at most 2^30 bytes at a time.
    return _write(fd, data, static_cast<unsigned>(size));
}
int SyncToDisk(int fd) {
    return _commit(fd);
}
int CloseFile(int fd) {
    return _close(fd);
}
#else
int OpenForWriting(const fs::path& path, bool create) {
    // O_EXCL makes an existing name fail with EEXIST, on which WriteThroughTemporaryFile tries
    // another name. O_CLOEXEC keeps the descriptor from programs started meanwhile.
    int flags = O_WRONLY | O_CLOEXEC | (create ? O_CREAT | O_EXCL : 0);
    int fd = -1;
    do
        fd = ::open(path.c_str(), flags, 0666); // the user's umask applies
    while (fd < 0 && errno == EINTR);
    return fd;
}
ssize_t WriteSome(int fd, const char* data, std::size_t size) {
    return ::write(fd, data, size);
}
int SyncToDisk(int fd) {
    // A file system that cannot sync (some user-space ones) still has the data.
    return ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP ? 0 : -1;
}
int CloseFile(int fd) {
    return ::close(fd);
}
#endif

// A write may take only part of the bytes (the disk fills up part way): the rest is written until
// all of it is, or the system says why it cannot be.
std::error_code WriteAll(int fd, std::string_view bytes) {
    // One call takes at most 1 GiB, which fits both the unsigned size and the int result of
    // _write.
    constexpr std::size_t kChunk = std::size_t{1} << 30;
    while (!bytes.empty()) {
        const auto written = WriteSome(fd, bytes.data(), std::min(bytes.size(), kChunk));
        if (written < 0) {
            // A signal came before any byte was written, so the same bytes are tried again.
            if (errno == EINTR)
                continue;
            return LastError();
        }
        // Zero bytes written sets no error and makes no progress; without this test the loop could
        // run for ever.
        if (written == 0)
            return std::make_error_code(std::errc::io_error);
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

// Writes straight to a device or pipe, which has no folder to hold a temporary copy.
std::error_code WriteDirectly(const fs::path& path, std::string_view bytes) {
    const int fd = OpenForWriting(path, false);
    if (fd < 0)
        return LastError();
    std::error_code error = WriteAll(fd, bytes);
    // Closing can fail as well, but an earlier error is the one to report, as it came first.
    if (CloseFile(fd) != 0 && !error)
        error = LastError();
    return error;
}

// A name no other file in the folder has yet: the file's own, hidden, with a number of this run.
fs::path TemporaryName(const fs::path& target, unsigned attempt) {
    const auto ticks =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    fs::path hidden = ".";
    hidden += target.filename();
    // For "data.txt" and the number 123 the name is ".data.txt.123.tmp". It lies in the target's
    // own folder because a rename cannot cross file systems.
    hidden += "." + std::to_string((ticks + attempt) % 1000000007) + ".tmp";
    return target.parent_path() / hidden;
}

// A file the user made read-only is theirs to keep: it is not replaced.
bool MayReplace([[maybe_unused]] const fs::path& target, const fs::file_status& old) {
    if (!fs::is_regular_file(old))
        return true;
#ifdef _WIN32
    return (old.permissions() & fs::perms::owner_write) != fs::perms::none;
#else
    // Renaming needs write permission for the folder, not for the file, so without this question a
    // read-only file would be replaced.
    return ::access(target.c_str(), W_OK) == 0;
#endif
}

// Gives the new file the old one's permissions, as replacing a file in place would keep them.
void KeepPermissions([[maybe_unused]] int fd, [[maybe_unused]] const fs::file_status& old) {
#ifndef _WIN32
    // The umask has already trimmed the mode given to open, so the old mode is set outright.
    // Without an old regular file the new one keeps the mode it was created with.
    if (fs::is_regular_file(old))
        ::fchmod(fd, static_cast<mode_t>(old.permissions() & fs::perms::mask));
#endif
}

std::error_code Replace(const fs::path& from, const fs::path& to) {
#ifdef _WIN32
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return {};
    // This code is from GetLastError, not errno, and so carries the system category, by which
    // WriteFailureReason tells the two apart.
    return {static_cast<int>(GetLastError()), std::system_category()};
#else
    if (::rename(from.c_str(), to.c_str()) == 0)
        return {};
    return LastError();
#endif
}

std::error_code WriteThroughTemporaryFile(const fs::path& target, const fs::file_status& old,
                                          std::string_view bytes) {
    if (!MayReplace(target, old))
        return std::make_error_code(std::errc::permission_denied);
    fs::path temporary;
    int fd = -1;
    for (unsigned attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = TemporaryName(target, attempt);
        fd = OpenForWriting(temporary, true);
        // Only a name already taken is worth another try; after 100 taken names the last EEXIST is
        // returned.
        if (fd < 0 && errno != EEXIST)
            return LastError();
    }
    if (fd < 0)
        return LastError();
    KeepPermissions(fd, old);
    std::error_code error = WriteAll(fd, bytes);
    // A network disk may report a full disk only when the data reach it.
    if (!error && SyncToDisk(fd) != 0)
        error = LastError();
    if (CloseFile(fd) != 0 && !error)
        error = LastError();
    // Moving comes last, once the data are synced and the file is closed: the target's name must
    // not lead to incomplete data, and Windows would refuse to move a file held open without
    // sharing.
    if (!error)
        error = Replace(temporary, target);
    if (error) {
        // A separate code, so that a failed removal does not hide the error that led here.
        std::error_code ignored;
        fs::remove(temporary, ignored);
    }
    return error;
}

// Makes a system message fit the other reasons: "permission denied" with a line ending becomes
// "Permission denied." Only a first letter from a to z is raised, so a message that starts with
// any other byte keeps it.
std::string AsSentence(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    if (text.empty())
        return "The system gave no reason.";
    if (text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 'a' + 'A');
    if (text.back() != '.')
        text += '.';
    return text;
}

} // namespace

std::string WriteFailureReason(std::error_code error) {
#ifdef _WIN32
    if (error.category() == std::system_category()) {
        switch (error.value()) {
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return "The disk is full.";
        case ERROR_ACCESS_DENIED:
            return "There is no permission to write there.";
        case ERROR_PATH_NOT_FOUND:
            return "The folder does not exist.";
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return "The file is open in another program.";
        case ERROR_WRITE_PROTECT:
            return "The disk is read-only.";
        default:
            break;
        }
    }
#endif
    // Maps a system code to its portable condition where there is one, so the comparisons below
    // serve errno values and Windows codes not handled above.
    const std::error_condition condition = error.default_error_condition();
#ifdef EDQUOT
    // std::errc has no member for a used-up quota, hence the comparison with the raw number.
    if (condition == std::error_condition(EDQUOT, std::generic_category()))
        return "The disk quota is used up.";
#endif
    if (condition == std::errc::no_space_on_device)
        return "The disk is full.";
    if (condition == std::errc::file_too_large)
        return "The file is larger than the system allows.";
    if (condition == std::errc::permission_denied ||
        condition == std::errc::operation_not_permitted)
        return "There is no permission to write there.";
    if (condition == std::errc::read_only_file_system)
        return "The disk is read-only.";
    if (condition == std::errc::no_such_file_or_directory)
        return "The folder does not exist.";
    if (condition == std::errc::not_a_directory)
        return "A part of the path is not a folder.";
    if (condition == std::errc::is_a_directory)
        return "It is a folder, not a file.";
    if (condition == std::errc::filename_too_long)
        return "The name is too long.";
    if (condition == std::errc::io_error)
        return "The disk reported an error.";
    if (condition == std::errc::too_many_files_open ||
        condition == std::errc::too_many_files_open_in_system)
        return "Too many files are open.";
    if (condition == std::errc::device_or_resource_busy || condition == std::errc::text_file_busy)
        return "The file is in use.";
    return AsSentence(error.message());
}

std::string WriteWholeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::error_code error;
    fs::path target = path;
    // Moving a file over a symbolic link would replace the link itself, so the file it leads to
    // becomes the target. If the link cannot be resolved, the path is used as given.
    if (fs::is_symlink(fs::symlink_status(path, error))) {
        const fs::path resolved = fs::weakly_canonical(path, error);
        if (!error)
            target = resolved;
    }
    // A missing file is no failure here: both ways of writing below assign `error` anew, and a
    // file that does not exist yet takes the way through the temporary file.
    const fs::file_status old = fs::status(target, error);
    if (fs::is_directory(old))
        return WriteFailureReason(std::make_error_code(std::errc::is_a_directory));
    if (fs::exists(old) && !fs::is_regular_file(old))
        error = WriteDirectly(target, bytes);
    else
        error = WriteThroughTemporaryFile(target, old, bytes);
    return error ? WriteFailureReason(error) : std::string();
}

} // namespace tarvodex::engine
