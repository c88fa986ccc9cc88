#pragma once
// What the single-frame script and the document script share: the layout header with its
// accessors, the "[HEADER]" section in its full and its camera-document form, and the page of
// draw lines. Each derived class owns an entry array of its own record type.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "Script/LayoutScriptHeader.h"
#include "Script/Script.h"
#include "platform/Fs.h"
#include "platform/Types.h"

class CLayoutScript : public CScript {
 public:
  const LayoutScriptHeader& GetHeader() const { return m_header; }

  // The setters of paper, direction and margin kind store without checking; a value without a
  // key fails the write.
  int GetPaperSize() const { return m_header.paperIndex; }
  BOOL SetPaperSize(int paperIndex);
  int GetDirection() const { return m_header.direction; }
  BOOL SetDirection(int direction);
  int GetMarginType() const { return m_header.marginIndex; }
  BOOL SetMarginType(int marginIndex);

  std::string GetAuthor() const { return m_header.author; }
  std::string GetTitle() const { return m_header.title; }
  std::string GetComment() const { return m_header.comment; }
  std::string GetThumbnail() const { return m_header.thumbnail; }
  WORD GetRollPaperLength() const { return m_header.rollLength; }

  // Texts of at most 128 CP932 bytes; 0 and nothing stored otherwise.
  BOOL SetAuthor(const std::string& text);
  virtual BOOL SetTitle(const std::string& text);
  virtual BOOL SetComment(const std::string& text);
  // 500 to 15840 dots; 0 and nothing stored otherwise.
  BOOL SetRollPaperLength(int length);
  void SetCapacity(int capacity) { m_header.capacity = capacity; }
  // A path of at most 767 CP932 bytes.
  BOOL SetThumbnail(const std::string& path);

  int GetEntryCount() const { return m_nEntryCount; }
  // The number of entries of the array handed over with SetEntries; below 0 counts as 0.
  void SetEntryCount(int count) { m_nEntryCount = count < 0 ? 0 : count; }

  // A damaged file cannot make a reader hold more entries than this.
  static constexpr int kMaxEntries = 10000;

  // The last read failed because a path made of the file's folder and a name the file gives (a
  // picture, the thumbnail) is longer than the system takes: the file itself is sound.
  bool IsPathTooLong() const { return m_bPathTooLong; }
  // The names the last read gave that several entries on disk answer: none of them was taken.
  const std::vector<fs::IndistinctName>& GetIndistinctNames() const { return m_indistinct; }

 protected:
  CLayoutScript() = default;

  void ResetHeader() {
    m_header = LayoutScriptHeader();
    m_bPathTooLong = false;
    m_indistinct.clear();
  }

  // The "[HEADER]" section: every key (paper and margin must have a key), or only the four
  // keys of a camera document. Failures are thrown as the integer 0.
  void WriteHeaderSection();
  void WriteCameraHeaderSection();
  // The keys of the section whose name line has been read. A camera document's header leaves
  // paper, margin kind and roll length at their defaults.
  void ReadHeaderKeys();
  void ReadCameraHeaderKeys();

  // Skips to the page's own section line (the end of the file first fails), then reads every
  // significant line up to the end or the next section line as one zero-filled entry of
  // entrySize bytes through readLine. Returns the heap block (null for an empty page) and its
  // count; a failed line frees the block and throws.
  void* ReadPage(const std::string& pageLine, std::size_t entrySize,
                 const std::function<void(const std::string& line, void* entry)>& readLine,
                 int* count);

  // The arguments both scripts' draw lines begin with, for either script's records: nine of a
  // picture, eight of a line, thirteen of a photo-information text. Defined in
  // Script/LayoutScriptDrawLines.h, for the two scripts' own sources.
  template <typename Picture>
  static std::vector<std::string> PictureArguments(const Picture& p);
  template <typename Line>
  static std::vector<std::string> LineArguments(const Line& l);
  template <typename Strings>
  static std::vector<std::string> StringsArguments(const Strings& s);
  template <typename Picture>
  void ReadPictureArguments(const std::vector<std::string>& a, Picture* p) const;
  template <typename Line>
  static void ReadLineArguments(const std::vector<std::string>& a, Line* l);
  template <typename Strings>
  static void ReadStringsArguments(const std::vector<std::string>& a, Strings* s);

  // A header text between quotes, without escapes: it may hold no double quote, which would
  // end the value early and let the rest of the line be taken as a comment.
  static std::string QuoteHeaderText(const char* text);
  // Digits, points and a minus sign in the first place: the form of a revision.
  static double ReadRevision(const std::string& value);

  // A relative path (".\...") joined to the folder of the open file (its companion folder as
  // the file is spelled); a name that would leave the folder is refused. A name several entries
  // answer is noted (GetIndistinctNames).
  std::string MakeAbsolute(const std::string& path) const;
  // A name of a picture or of the thumbnail as the file gives it (within the file's limit)
  // stored as the path it stands for, MakeAbsolute's; a path longer than the system takes fails
  // the read and is noted (IsPathTooLong).
  void StoreReadPath(char* field, std::size_t fieldSize, const std::string& name) const;
  // A path a writer is given fits the file's limit: a field that holds a path a reader made
  // (longer, for the system's sake) is never written as it stands.
  static bool FitsPathName(const char* name);
  template <std::size_t N>
  void StoreReadPath(char (&field)[N], const std::string& name) const {
    StoreReadPath(field, N, name);
  }

  LayoutScriptHeader m_header;
  int m_nEntryCount = 0;
  // Set by the const readers of the draw lines, hence mutable.
  mutable bool m_bPathTooLong = false;
  mutable std::vector<fs::IndistinctName> m_indistinct;
};

