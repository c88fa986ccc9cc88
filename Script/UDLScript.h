#pragma once
// The single-frame script (".usd"): one page of one paper, its header and one draw line per
// picture, line or photo-information text. It is the file the photo-printing program reads,
// so what Write produces is fixed to the byte.
#include <string>

#include "Script/LayoutScriptHeader.h"
#include "Script/Script.h"
#include "Script/UDLScriptEntry.h"
#include "platform/types.h"

class CUDLScript : public CScript {
 public:
  CUDLScript() = default;
  ~CUDLScript() override;

  // Each returns 1 or 0; the file is closed on every way out and nothing is thrown.
  BOOL Write(const std::string& path);
  BOOL Read(const std::string& path);
  // The header only, for previews and lists.
  BOOL ReadHeader(const std::string& path);

  // Frees the entries and restores the header defaults.
  void Clear();
  void SetDefaults();

  const LayoutScriptHeader& GetHeader() const { return m_header; }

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
  BOOL SetTitle(const std::string& text);
  BOOL SetComment(const std::string& text);
  // 500 to 15840 dots; 0 and nothing stored otherwise.
  BOOL SetRollPaperLength(int length);
  void SetCapacity(int capacity) { m_header.capacity = capacity; }
  // A path of at most 767 CP932 bytes.
  BOOL SetThumbnail(const std::string& path);

  int GetEntryCount() const { return m_nEntryCount; }
  // Null when there are no entries or the index is not below the count.
  UDLScriptEntry* GetEntry(WORD index);
  // Hand over an entry array (a HeapAllocZero block of count entries); the script owns it from
  // then on and frees it in Clear, on a new read and on destruction.
  void SetEntryCount(int count);
  void SetEntries(UDLScriptEntry* entries);

  // A damaged file cannot make the reader hold more entries than this.
  static constexpr int kMaxEntries = 10000;
  static_assert(kMaxEntries * sizeof(UDLScriptEntry) < (1u << 31), "the entry block size is an int");

 private:
  void FreeEntries();
  void WriteHeaderPart();
  void WritePagePart();
  void ReadHeaderPart();
  void ReadPagePart();
  void ReadDrawLine(const std::string& line, UDLScriptEntry* entry) const;
  // A relative path (".\...") joined to the folder of the open file.
  std::string MakeAbsolute(const std::string& path) const;

  LayoutScriptHeader m_header;
  UDLScriptEntry* m_pEntries = nullptr;
  int m_nEntryCount = 0;
};
