#pragma once
// The frame set file (".usm"): one design printed on several papers. The set file lists one
// single-frame page script per print area; the pages lie beside it and name their pictures in a
// companion folder called like the set file without its extension. This class reads the set
// file and writes set file and pages from one single-frame layout script; the camera set
// (CDSCUSMFile) supplies the print areas, the names and the size accounting.
//
// Save and the steps under it throw an integer code on failure (0 for an ordinary failure);
// Save catches it and returns it, 1 on success. Read returns 1 or 0 and never throws.
#include <cstdint>
#include <string>
#include <vector>

#include "Script/Script.h"
#include "platform/Types.h"

class CUDLScript;
class ScriptServices;

struct USMHeader {
  double revision = 1.00;
  std::string title;
  std::string comment;
  std::int32_t capability = 0;
  double classification = 0.01;
  std::int32_t count = 0;
  // Full paths while writing, file names with extension after reading.
  std::vector<std::string> fileNames;
  // Full path while writing (made relative to the set's folder in the file), as read after reading.
  std::string dscThumbnail;
};

// One print area: a paper id and a margin kind (2 borderless, 0 with a border).
struct DSCAreaRecord {
  std::int32_t paperId = 0;
  std::int32_t marginKind = 0;
};

class CUSMFile : public CScript {
 public:
  CUSMFile();
  ~CUSMFile() override;

  // Keeps the document and the layout script and derives the set file names from the target.
  virtual BOOL Init(ScriptServices* document, const std::string& layoutScriptPath,
                    const std::string& targetPath);
  // Page scripts, header from the document, set file, capacity; 1 or the failing step's code.
  virtual int Save();
  // Appends the page script name of every area (areas without a name are skipped).
  virtual void GetPageFileNames(std::vector<std::string>* names) const;
  // The save-set work folder ("ZUFTempSaveUSM\", GetTempSaveUSMFolder) and the set file's
  // title; "" without a temporary folder.
  virtual std::string GetWorkFolder() const;
  virtual void ResetHeader();
  virtual void Clear();
  virtual void TakeHeaderFromDocument();
  // Nothing in the general class.
  virtual void UpdateCapacity();
  // The general name: the target's title padded to six characters, then "__.usm".
  virtual void SetSetFileName(const std::string& targetPath);
  virtual void WriteSetFile();
  virtual void WriteHeader();
  virtual void ReadHeader();

  BOOL Read(const std::string& path);

  std::string GetTitle() const { return m_header.title; }
  std::string GetComment() const { return m_header.comment; }
  double GetClassification() const { return m_header.classification; }
  int GetPageCount() const { return m_header.count; }
  // "" when i is not below the number of names read.
  std::string GetPageFileName(int i) const;
  std::string GetDSCThumbnail() const { return m_header.dscThumbnail; }
  const USMHeader& GetHeader() const { return m_header; }

  void AddArea(const DSCAreaRecord& area) { m_areas.push_back(area); }
  int GetAreaCount() const { return static_cast<int>(m_areas.size()); }
  // The first six characters of the set file's name, the paper letter, the margin letter and
  // ".usd"; "" for an area whose paper or margin kind has no letter.
  std::string GetPageScriptName(int i) const;

  // The set file in the target folder and in the work area.
  const std::string& GetSetFilePath() const { return m_strSetFilePath; }
  const std::string& GetWorkSetFilePath() const { return m_strWorkSetFilePath; }
  // The target folder + "\" + the set file's title.
  std::string GetSetCompanionFolder() const;
  // The set file's title (its name without extension).
  std::string GetSetFileTitle() const;

  // The self-including size text: the decimal of a sum that counted a one-character placeholder,
  // corrected so that the count includes the text's own digits.
  static std::string SelfIncludingSizeText(std::uint64_t sumWithPlaceholder);
  // Writes "0" as section/key, adds extraBytes to the file's new length, and writes the
  // self-including text in place of the placeholder; every other byte stays as it was.
  static void PatchSizeKey(const std::string& path, const char* key, std::uint64_t extraBytes);

 protected:
  // The first six CP932 bytes of a title padded with blanks, never cut inside a character.
  static std::string SixCharacterBase(const std::string& title);
  // A full path as the set's files name it: relative to the folder of the set file in the
  // target (".\ABCDEF_0\name").
  std::string RelativeToSetFolder(const std::string& path) const;
  // The name of a file re-pointed into the companion folder, relative to the set's folder.
  std::string RepointToCompanion(const std::string& path) const;

  // Applied to every page's copied entries before its pictures are re-pointed; nothing here.
  virtual void ApplyAreaGeometry(const DSCAreaRecord& area, CUDLScript* page);
  // Whether a picture entry of the layout is carried into the pages; all are here.
  virtual bool KeepsPicture(const std::string& file) const;

  void WritePageScripts();
  void WritePage(CUDLScript& layout, const DSCAreaRecord& area, const std::string& path);
  void PatchPageCapacity(const std::string& path);

  ScriptServices* m_pDocument = nullptr;
  std::string m_strLayoutScriptPath;
  std::string m_strSetFilePath;
  std::string m_strWorkSetFilePath;
  USMHeader m_header;
  std::vector<DSCAreaRecord> m_areas;
};
