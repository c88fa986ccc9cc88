#pragma once
// The single-frame script (".usd"): one page of one paper, its header and one draw line per
// picture, line or photo-information text. It is the file the photo-printing program reads,
// so what Write produces is fixed to the byte.
#include <string>

#include "Script/LayoutScript.h"
#include "Script/UDLScriptEntry.h"
#include "platform/Types.h"

class CUDLScript : public CLayoutScript {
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

  // Null when there are no entries or the index is not below the count.
  UDLScriptEntry* GetEntry(WORD index);
  // Hand over an entry array (a HeapAllocZero block of count entries); the script owns it from
  // then on and frees it in Clear, on a new read and on destruction.
  void SetEntries(UDLScriptEntry* entries);

  static_assert(kMaxEntries * sizeof(UDLScriptEntry) < (1u << 31), "the entry block size is an int");

 private:
  void FreeEntries();
  void WritePagePart();
  void ReadHeaderPart();
  void ReadPagePart();
  void ReadDrawLine(const std::string& line, UDLScriptEntry* entry) const;

  UDLScriptEntry* m_pEntries = nullptr;
};
