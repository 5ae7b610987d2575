#pragma once
// Result files created once and never opened through a name that another user
// may have replaced.
//
// A result file is started fresh by removing what stands under its name and
// creating the file anew with O_CREAT | O_EXCL | O_NOFOLLOW, so that the file
// written is always one this run created: never a symbolic link planted in
// wyn/, never a file of another owner. A removal that fails for any reason but
// "no such file" stops the run; a directory in the place of a file is an
// error and is left as it is. A file written or read later is opened again
// only to be checked against the identity (device and inode) it was created
// with.

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace kormal {

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
};

// Removes the file (or link) under `path`; a missing one is fine. Throws
// FileError naming the file for anything else, a directory included.
void remove_result_file(const std::string& path);

// Starts `path` fresh: removed, then created empty. Returns the descriptor,
// open for reading and writing, and fills `identity`. Throws FileError.
int create_result_file(const std::string& path, FileIdentity& identity);

// Opens a file made by create_result_file for reading and writing, refusing
// anything that is not that same regular file (a link, a replaced file).
int reopen_result_file(const std::string& path, const FileIdentity& identity);

// A result file started fresh, known by name and identity, and its
// descriptor when it is kept open for the run. A kept descriptor also keeps
// the file's inode in use, so that no file made later under the same name can
// take over its number and pass the identity check.
struct CreatedFile {
  std::string path;
  FileIdentity identity;
  std::shared_ptr<const int> kept;  // closed with the last copy; null when not kept
};
// Starts `path` fresh, keeping its descriptor open or closing it again.
CreatedFile start_result_file(const std::string& path, bool keep_open);
// A new descriptor of a file made by start_result_file (the caller closes
// it): a copy of the kept one, or else reopen_result_file by name.
int reopen_result_file(const CreatedFile& file);

// How many result files a run may keep open besides its other files: the
// soft limit on open files is first raised to the hard one.
std::size_t descriptors_to_keep();

// Writes `text` as the whole content of the file open on `fd` and closes it;
// a failed write is a FileError naming `path`.
void write_whole_file(int fd, const std::string& path, std::string_view text);

// Throws FileError when `path` no longer names the file of `identity`.
void require_same_file(const std::string& path, const FileIdentity& identity);

// Why a result file cannot be created, in the user's words (": ..." or " (...)").
std::string create_failure(const std::string& path, int error);

}  // namespace kormal
