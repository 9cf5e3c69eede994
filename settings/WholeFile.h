#pragma once

#include <cstdint>
#include <string>

/// Writes `text` as the whole new content of the file at `path`: into a file of its own beside
/// it, flushed to the disk, then renamed over it, so that the name never points at a half-written
/// file and no other file is ever written over. The new file gets the usual permissions (0666
/// less the umask). False, with nothing changed, when any step fails.
bool WriteWholeFile(const std::string& path, const std::string& text);

/// Writes all of `text` to the open descriptor `fd`; false on a write error.
bool WriteAllTo(int fd, const std::string& text);

/// The most the application reads of a settings, profile, skin description or language file.
constexpr std::uint64_t kTextFileLimit = 4u << 20;
/// The most it reads of a picture (a skin's bitmaps, the bundle's images).
constexpr std::uint64_t kPictureFileLimit = 32u << 20;

/// What became of a file the application reads for itself.
enum class FileCheck {
    usable,   ///< a regular file within the limit
    missing,  ///< no file of that name: its defaults stand in, as on a first start
    refused,  ///< anything else (a FIFO, a device, a folder, too large, unreadable): skipped
};

/// Whether the file at `path` may be read: a regular file (after links) of at most `limit`
/// bytes. The file is opened without waiting, so that a FIFO or a device never holds the caller
/// up. A refused file is named on standard error (once per name and reason) with why, and its
/// reader goes on with its defaults. Every reader of settings, profiles, skins, language files
/// and the job list asks this before it opens a file, or reads through ReadWholeFile.
FileCheck CheckFileToRead(const std::string& path, std::uint64_t limit);

/// All of the file at `path` in `text` when CheckFileToRead would find it usable; `text` is
/// empty otherwise. The limit holds for what is read as well, should the file grow meanwhile.
FileCheck ReadWholeFile(const std::string& path, std::uint64_t limit, std::string& text);

/// Moves a file that could not be read whole out of the way of a rewrite, as `<path>.damaged`
/// (replacing an earlier such copy), so that what the user had is kept; true when moved. A
/// folder by that name is not moved (false): nothing is written in its place then.
bool KeepAsDamaged(const std::string& path);

/// Writes `text` as `<path>.damaged`: the content of a file that could be read only in part,
/// kept before the file is rewritten with what could be read.
bool KeepCopyAsDamaged(const std::string& path, const std::string& text);
