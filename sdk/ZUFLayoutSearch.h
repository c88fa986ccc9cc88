#pragma once
// Looks through a folder of layout scripts for those made for a paper type and a margin type
// (SdkPaperTable.h), reading only the "HEADER" section of each script. What it read is kept, so
// that searching the same folder again with other conditions reads no file.
//
// The caller checks the types before calling; results are available while the last search
// succeeded.
#include <vector>

#include "package/PathBuffer.h"
#include "platform/Types.h"
#include "sdk/ZUFSearchResult.h"

class ZUFParser;

class ZUFLayoutSearch {
 public:
  ZUFLayoutSearch() = default;
  virtual ~ZUFLayoutSearch() = default;

  // Searches folder (the default layout folder when null), with its subfolders when recursive.
  // The folder becomes the layout folder. When the cache holds records of the same folder (compared
  // without regard to case) and the same recursive flag, only the cache is matched again;
  // otherwise the folder is read anew. Scripts that cannot be read, are not of revision 2 or lack
  // a required header key are left out silently. count receives the number of matches. 6103 when
  // no folder is given and the default one does not exist, 6104 when the folder does not exist,
  // 5000 for anything unexpected; the code is kept as the last search's result.
  int Search(int* count, int paperType, int marginType, const PathBuffer* folder, BYTE recursive);

  int GetCount() const { return m_count; }
  // The code of the last search; 6200 before the first.
  int GetLastResult() const { return m_result; }
  // The record with match index i; 6101 when there is none (always after a failed search).
  int GetResult(int i, ZUFSearchResult* result) const;
  // The script path of match i; false when there is none.
  bool GetResultPath(int i, PathBuffer* path) const;
  // The conditions of the last search, the folder as searched.
  void GetConditions(int* paperType, int* marginType, PathBuffer* folder, BYTE* recursive) const;
  // Forgets the conditions, the cache and the result.
  void Clear();

 private:
  struct CacheRecord {
    int matchIndex = -1;
    ZUFSearchResult result;
  };

  void ScanFolder(int* code);
  // The record of one script; false when the script is left out.
  static bool ReadLayoutRecord(const PathBuffer& script, CacheRecord* record);
  bool Matches(const CacheRecord& record) const;
  void Refilter();
  const CacheRecord* FindMatch(int i) const;

  int m_paperType = -1;
  int m_marginType = 0;
  PathBuffer m_folder;
  BYTE m_recursive = 0;
  int m_count = 0;
  int m_result = 6200;  // SDKERR_BUSY: no search yet
  std::vector<CacheRecord> m_cache;
};
