#pragma once
// The document script (".zuk"): the editor's own document, with every item it knows (plain
// texts, hidden items, the used range of inserted photos), so a layout reopens as it was saved.
// An ordinary document is "[HEADER]" and "[PAGE]"; a camera document is "[DSC_ZUF_HEADER]", a
// four-key "[HEADER]" and "[BASE_PAPER_INFO]", and keeps paper and margin at their defaults.
#include <string>

#include "Script/LayoutScript.h"
#include "Script/ZUFScriptEntry.h"
#include "platform/Types.h"

// The camera-document part of a document script.
struct DSCScriptHeader {
  BOOL isDSC = 0;
  double dscRevision = 1.00;
  char dscTitle[ScriptFieldSize(kScriptTextBytes)] = {};
  char dscComment[ScriptFieldSize(kScriptTextBytes)] = {};
  double classification = 0.01;
};

class CZUFScript : public CLayoutScript {
 public:
  CZUFScript() = default;
  ~CZUFScript() override;

  // Each returns 1 or 0; the file is closed on every way out and nothing is thrown.
  BOOL Write(const std::string& path);
  // Reads a document of either kind; IsDSC tells which it was.
  BOOL Read(const std::string& path);
  // The headers only, and for a camera document its entries too (for previews).
  BOOL ReadHeader(const std::string& path);

  // Frees the entries and restores every default, the camera part included.
  void Clear();
  void SetDefaults();

  BOOL IsDSC() const { return m_dsc.isDSC; }
  void SetDSC(BOOL flag) { m_dsc.isDSC = flag ? 1 : 0; }
  const DSCScriptHeader& GetDSCHeader() const { return m_dsc; }

  // In a camera document the title and comment are also the camera header's.
  BOOL SetTitle(const std::string& text) override;
  BOOL SetComment(const std::string& text) override;

  // Null when there are no entries or the index is not below the count.
  ZUFScriptEntry* GetEntry(WORD index);
  // Hand over an entry array (a HeapAllocZero block of count entries); the script owns it from
  // then on and frees it in Clear, on a new read and on destruction.
  void SetEntries(ZUFScriptEntry* entries);

  static_assert(kMaxEntries * sizeof(ZUFScriptEntry) < (1u << 31), "the entry block size is an int");

 private:
  void FreeEntries();
  void WriteCameraSection();
  void WriteDrawLines();
  void ReadCameraKeys();
  void ReadDocument(bool headerOnly);
  void ReadPagePart(const char* pageLine);
  void ReadDrawLine(const std::string& line, ZUFScriptEntry* entry) const;

  ZUFScriptEntry* m_pEntries = nullptr;
  DSCScriptHeader m_dsc;
};
