#pragma once
// The one gate to the file system. Paths come in Windows form ("Z:\home\a\b.txt"); drive Z: is
// the native root, removable media mounted under /media or /run/media get the letters D: to Y:
// in mount order (A: to C: stay unused, so a path written on another machine never lands on a
// card by accident), and '\' becomes '/'. Every name is taken as written: on a file system that
// tells case apart photo.zuk and Photo.zuk are two files, and a path names one of them. Only a
// path that a file written elsewhere gives is looked up by the twin rule (FromStoredPath).
//
// Read-only means "no owner write bit". Symbolic links are never entered by the listing and
// deleting calls: a link is reported as a link and removed as a link.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace fs {

// ---- path forms ---------------------------------------------------------------------------

// Windows-form path -> native path, every name as written (nothing is looked up). A drive
// letter that is not mapped, or a "\\server" path, gives "". The native form is also the form
// shown to the user.
std::string ToNativePath(const std::string& path);
// Native path (from dialogs, the command line, the environment) -> Windows form, every name
// spelled as given. A relative native path is taken from the current folder.
std::string FromNativePath(const std::string& native);

// The twin rule: two names that a file written elsewhere cannot tell apart. They are equal
// without regard to case (EqualsNoCase) once each is in its stored form, the form a
// code-page-932 file holds it in (cp932::NameForm: a name typed with 〜 is stored as ～). Frames
// made on Windows differ from the disk in case, and a stored 〜 reads back as ～.
bool AreTwins(std::string_view a, std::string_view b);

// A name a file written elsewhere gives that several entries on disk answer by the twin rule.
struct IndistinctName {
  std::string path;                // Windows form, as the file gave it
  std::vector<std::string> twins;  // the entries that answer it, Windows form, in byte order
};

// A Windows-form path as a file written elsewhere gives it (a script's pictures, machine.ini, an
// older settings file) -> the path of what it names: each name that is not on disk as written is
// the one entry there that is its twin, spelled as on disk. Where two or more twins answer a
// name none is taken: the path stays as written from there on, and *indistinct (when given)
// names them; otherwise indistinct->twins is empty. A path that reaches nothing stays as written.
std::string FromStoredPath(const std::string& path, IndistinctName* indistinct = nullptr);
// The same where the first exactLength bytes of path are a folder the program holds (the
// folder of the frame that gave the rest): only the names after them are looked up.
std::string FromStoredPath(const std::string& path, std::size_t exactLength, IndistinctName* indistinct);
// Each of names (single names a file written elsewhere gives) as folder (Windows form, taken as
// written) spells it on disk, by the rule of FromStoredPath: "" where nothing answers it, or
// several twins do, and for a name that is no single name. One reading of the folder serves
// every name not on disk as written (a camera set's pages in a card's folder of thousands).
std::vector<std::string> FromStoredNames(const std::string& folder, const std::vector<std::string>& names);
// The entries beside path (Windows form) that are its twins, its own name as written left out:
// what a file written elsewhere cannot tell from it. Windows form, in byte order.
std::vector<std::string> TwinsOf(const std::string& path);

struct DriveMapping {
  char letter = 'Z';
  std::string root;  // native folder, no trailing '/' except for "/"
};
// Z: first, then the removable media of the current mount table.
std::vector<DriveMapping> GetDrives();
// The removable-media letters a mount table (the text of /proc/self/mounts) gives, in order.
std::vector<DriveMapping> RemovableDrivesFromMountTable(std::string_view mounts);
// The removable-media letters of the current mount table (a memory card is one of them).
std::vector<DriveMapping> GetRemovableDrives();

// For tests: the mount table text and the native folders under which a mount point counts as
// removable, used in place of /proc/self/mounts and /media, /run/media. Null puts the real ones
// back. The seam is copied.
struct MountTableSeam {
  std::string table;
  std::vector<std::string> removableBases;  // no trailing '/'
};
void SetMountTableSeam(const MountTableSeam* seam);

// Compares two names as the Windows file system does: ASCII, full-width Latin, Greek and
// Cyrillic letters without regard to case; everything else byte for byte.
bool EqualsNoCase(std::string_view a, std::string_view b);

// ---- opening a file for reading ----------------------------------------------------------
// The one way a file that comes from outside is opened for reading. A named pipe, a device or a
// socket named like a package, a script, a settings file or a picture would otherwise block the
// reader for ever, so the name is opened without blocking, anything but a regular file is
// refused, and only then is the descriptor switched back to ordinary blocking reads. Libraries
// get the descriptor (fdopen for libjpeg, TIFFFdOpen for libtiff), never the name. A symbolic
// link to a regular file is read like the file. No code outside platform/fs opens a file by name.

// A read-only, close-on-exec descriptor of a regular file, or -1 with errno set (ENOENT, EACCES,
// EISDIR for a folder, EINVAL for a pipe, device or socket). The caller closes it.
int OpenForReading(const std::string& path);
// The same descriptor as a stdio stream in binary read mode; null on failure. The caller
// fcloses it.
std::FILE* OpenStreamForReading(const std::string& path);

// ---- files --------------------------------------------------------------------------------

struct FileInfo {
  bool isDirectory = false;
  bool isLink = false;  // only with followLinks false
  bool readOnly = false;
  std::uint64_t size = 0;         // 0 for folders
  std::int64_t modifiedTime = 0;  // seconds since 1970, UTC
  // Which entry it is: two names that open one entry (a card that does not tell case apart)
  // have the same device and inode.
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};
// False when the path does not exist. With followLinks false a link describes itself.
bool GetFileInfo(const std::string& path, FileInfo* info, bool followLinks = true);
// The file path leads to, every link on the way followed (Windows form); false, with errno,
// when it leads nowhere.
bool ResolveLinks(const std::string& path, std::string* target);

// Reads a whole regular file (opened as above); false when it cannot be opened or read.
bool ReadFileBytes(const std::string& path, std::string* bytes);
// Replaces a settings or profile file through AtomicReplace. A link at the path is followed
// (users link their configuration files on purpose); a dangling one fails. Fails for a
// read-only file.
bool WriteFileBytes(const std::string& path, const std::string& bytes);
// Creates or replaces the file with the bytes through AtomicReplace; never through a link, and
// fails for a read-only file.
bool OverwriteFile(const std::string& path, const void* data, std::size_t size);

// Sets or clears the read-only state (the write bits) of a file or folder; not through a link.
bool SetReadOnly(const std::string& path, bool readOnly);
// Deletes a file or a link (never its target). Fails for a read-only file and for a folder.
bool DeleteFile(const std::string& path);
// Copies a regular file; with failIfExists an existing target is left alone and false returned.
// An existing target is replaced through AtomicReplace, so a failed copy leaves it whole and
// keeps its mode. A new target gets the mode of any newly made file (0666 under the umask),
// read-only when the source is: a copy of a private working copy must not stay private in
// the user's folder.
// flushToDisk false: a scratch copy, as for AtomicReplace::SetFlushToDisk.
bool CopyFile(const std::string& from, const std::string& to, bool failIfExists,
              bool flushToDisk = true);
// Renames a file or folder; false when the target exists. A folder that is a mount point of
// its own cannot move: errno EROFS when that mount is read-only, else EBUSY.
bool MoveFile(const std::string& from, const std::string& to);

// ---- replacing a file ----------------------------------------------------------------------

// The one way to write a file that may exist, so that a failed save never changes the old file.
//
// Open makes a new file beside the target (same folder, created exclusively, never through a
// link); Write fills it; Commit flushes it to the disk (fsync) and renames it over the target,
// which keeps the old file's permission bits (and, where the process may, its owner). Anything that fails, and destruction before a
// Commit, removes the new file: the old one is untouched, byte for byte.
//
// A folder that lets the user change the file but not create one gets the file written in
// place instead: its old bytes are kept in memory (so such a file is limited to kMaxInPlaceBytes)
// and written back, with the old length, when the write fails or is dropped.
//
// Open fails for a read-only file, for anything but a regular file, and for a link unless
// links are followed, in which case a dangling link fails too. After a failed Write every
// further Write and the Commit fail.
class AtomicReplace {
 public:
  enum Links { kRefuseLinks, kFollowLinks };
  static constexpr std::uint64_t kMaxInPlaceBytes = std::uint64_t{1} << 30;

  AtomicReplace() = default;
  ~AtomicReplace();
  AtomicReplace(const AtomicReplace&) = delete;
  AtomicReplace& operator=(const AtomicReplace&) = delete;

  bool Open(const std::string& path, Links links = kRefuseLinks);
  bool IsOpen() const { return m_fd >= 0; }
  bool Write(const void* data, std::size_t size);
  // Writes size bytes at offset of the new content, for a file whose parts come out of order
  // (the caller writes every byte); Write goes on where the last Write ended.
  bool WriteAt(std::uint64_t offset, const void* data, std::size_t size);
  // True when the new content has taken the target's place. The handle is closed either way.
  bool Commit();
  // As Commit for a file that must be new: it never replaces anything. When something exists at
  // the target by then (a link included), the new file is removed, the target is left as it is
  // and false is returned with errno EEXIST.
  bool CommitNew();
  // Gives up the write and leaves the old file as it was; nothing happens when none is open.
  void Drop();
  // False for a scratch file that only this run uses and deletes (a picture's working copy): the
  // commits then neither wait for the disk nor sync the folder; the rename is as atomic as ever.
  // Kept for every later write of this object.
  void SetFlushToDisk(bool flush) { m_flushToDisk = flush; }

 private:
  bool Flush();
  // Writes at the end of the last Write.
  bool Append(const char* data, std::size_t size);
  void Reset();
  // The rename is only lasting once the folder itself is on the disk.
  bool Flushing() const { return m_flushToDisk && !m_scratch; }

  int m_fd = -1;
  std::string m_target;  // native
  std::string m_temp;    // native; empty while writing in place
  std::string m_buffer;
  std::string m_oldBytes;  // in place only
  std::uint64_t m_written = 0;
  std::uint64_t m_placedEnd = 0;  // the end of the furthest WriteAt
  unsigned m_mode = 0;
  unsigned m_uid = 0;
  unsigned m_gid = 0;
  bool m_replacing = false;  // the target existed when the write began
  bool m_flushToDisk = true;
  bool m_scratch = false;  // the target lies in the temporary root
  bool m_failed = false;
  std::uint64_t m_touchedEnd = 0;  // in place: the bytes before it may differ from the old ones
};

// ---- flushing to the disk, and a save's one step -------------------------------------------

// A file's bytes (fsync), or a folder's entries, flushed to the disk. A folder whose file
// system cannot sync folders counts as flushed. False with errno.
bool SyncFile(const std::string& path);
bool SyncFolder(const std::string& path);
// Every file and folder below folder, folder itself last, flushed: what a save staged, before it
// takes its place. Links are neither followed nor flushed.
bool SyncTree(const std::string& folder);
// A save's staging folder is named kStagingMarker and 8 hexadecimal digits. Files written below
// one (AtomicReplace, CopyFile) do not wait for the disk one by one: the save flushes the whole
// folder with SyncTree before it relies on them. The rule is the path's own, as the temporary
// root's is: nothing a process holds changes what a write elsewhere does.
constexpr const char* kStagingMarker = ".zufsave-";
bool IsBelowStagingFolder(const std::string& path);

// The one step of a save that staged its new frame file beside the old one, on the same file
// system: staged is flushed and renamed over target, and target's folder is flushed. Until the
// rename the old file stands whole, after it the new one. target keeps its permission bits (and,
// where the process may, its owner), as AtomicReplace keeps them. Changes nothing, with errno,
// for a target that is a link (ELOOP), not a regular file or read-only (EACCES). flushToDisk
// false: a working copy, renamed alike but not flushed.
bool ReplaceWith(const std::string& staged, const std::string& target, bool flushToDisk = true);

// Files written below the private temporary root (GetTempPath) are working copies that no
// later boot reads: AtomicReplace and CopyFile do not wait for the disk there.
bool IsInTempRoot(const std::string& path);

// For tests: called before each step that changes the file system (a file or folder made,
// renamed, removed, its modes changed, flushed to the disk), with the step's name and the native
// path it concerns, on whichever thread takes the step. The program leaves it null.
using StepSeam = void (*)(const char* step, const char* nativePath);
void SetStepSeam(StepSeam seam);

// ---- folders ------------------------------------------------------------------------------

// Creates one folder (the parent must exist) with the given permission bits.
bool CreateDirectory(const std::string& path, unsigned mode = 0777);
// Removes an empty folder; a link is refused.
bool RemoveDirectory(const std::string& path);

}  // namespace fs
