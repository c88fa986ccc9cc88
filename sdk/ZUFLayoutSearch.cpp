/*
 * Finds layout scripts in a folder and numbers those that fit a paper type and a margin type.
 * Search settles the folder, then either has ScanFolder read the headers anew or has Refilter
 * match the cached records again. Both paths give the matches consecutive indexes from 0 in cache
 * order and leave the others at -1, and FindMatch looks these up for GetResult and GetResultPath.
 * m_result guards the lookups: they find nothing unless the last Search ended with SDKERR_OK.
 */
#include "sdk/ZUFLayoutSearch.h"

#include <string>

#include "package/PathUtil.h"
#include "package/ResolvePath.h"
#include "package/ResultCodes.h"
#include "sdk/LayoutFolder.h"
#include "sdk/SdkPaperTable.h"
#include "sdk/ZUFFileSearch.h"
#include "sdk/ZUFParser.h"

namespace {

constexpr char kHeader[] = "HEADER";
constexpr int kMaxThumbnailBytes = 128;

}  // namespace

int ZUFLayoutSearch::Search(int* count, int paperType, int marginType, const PathBuffer* folder,
                            BYTE recursive) {
  if (count) *count = 0;
  int code = SDKERR_OK;
  try {
    // Kept before the members are overwritten: the cache test below compares the new folder and
    // flag with those of the search before.
    const PathBuffer previousFolder = m_folder;
    const bool previousRecursive = m_recursive != 0;
    m_paperType = paperType;
    m_marginType = marginType;
    m_recursive = recursive;
    m_count = 0;

    PathBuffer where;
    if (folder) {
      where = *folder;
    } else {
      code = GetDefaultLayoutFolder(&where);
    }
    if (code == SDKERR_OK) {
      m_folder = where;
      SetLayoutFolder(where);
      // An empty cache never counts as the same walk, so a folder that gave no records is read
      // again. The flags are compared as true or false: 1 and 2 are the same.
      const bool sameWalk = !m_cache.empty() && IsSamePath(where.path, previousFolder.path) &&
                            (recursive != 0) == previousRecursive;
      if (sameWalk) {
        Refilter();
      } else {
        ScanFolder(&code);
      }
    }
  } catch (...) {
    // An exception can leave the cache half filled; emptying it makes the next search read its
    // folder anew.
    m_cache.clear();
    m_count = 0;
    code = SDKERR_GENERAL;
  }
  if (code != SDKERR_OK) m_count = 0;
  if (count) *count = m_count;
  m_result = code;
  return code;
}

void ZUFLayoutSearch::ScanFolder(int* code) {
  m_cache.clear();
  ZUFFileSearch files;
  int n = 0;
  *code = files.Collect(&n, m_folder.path, m_recursive != 0);
  if (*code != SDKERR_OK) return;
  for (int i = 0; i < n; ++i) {
    PathBuffer script;
    files.GetPath(i, &script);
    CacheRecord record;
    if (!ReadLayoutRecord(script, &record)) continue;
    // Records that do not match are cached too, so that Refilter can admit them under other
    // conditions. Three records of which the first and third match get 0, -1, 1 and m_count 2.
    record.matchIndex = Matches(record) ? m_count++ : -1;
    m_cache.push_back(record);
  }
}

bool ZUFLayoutSearch::ReadLayoutRecord(const PathBuffer& script, CacheRecord* record) {
  ZUFParser parser(script.path);
  if (parser.ParseFile(kHeader) != SDKERR_OK) return false;
  BYTE major = 0;
  if (parser.GetRevisionMajor(&major) != SDKERR_OK || major != 2) return false;

  ZUFSearchResult& r = record->result;
  r.script = script;
  std::string text;
  parser.GetValue(kHeader, "HdTitle", &text, ZUFSearchResult::kMaxTitleBytes, -1, true);
  sdktext::CopyTo(text, ZUFSearchResult::kMaxTitleBytes, r.title);
  if (!parser.GetValue(kHeader, "HdPhysicalPaperSize", &text, ZUFSearchResult::kMaxPaperNameBytes, -1, false)) {
    return false;
  }
  sdktext::CopyTo(text, ZUFSearchResult::kMaxPaperNameBytes, r.paperName);
  if (parser.GetDirection(&r.direction) != SDKERR_OK) return false;
  if (parser.GetMargins(r.margins) != SDKERR_OK) return false;
  if (parser.GetValue(kHeader, "HdThumbnail", &text, kMaxThumbnailBytes, -1, true) && !text.empty()) {
    // Relative to the script itself, also for scripts found in subfolders.
    PathBuffer folder = script;
    // GetFolderOfPath shortens folder in place, so it works on a copy and r.script keeps the full
    // path. A thumbnail that does not resolve is dropped, the script stays.
    if (GetFolderOfPath(folder.path) != SDKERR_OK || ResolvePath(text.c_str(), folder.path, &r.thumbnail) != SDKERR_OK) {
      r.thumbnail.Clear();
    }
  }
  return true;
}

bool ZUFLayoutSearch::Matches(const CacheRecord& record) const {
  return PaperTypeMatches(m_paperType, record.result.paperName) &&
         MarginTypeMatches(m_marginType, record.result.margins);
}

void ZUFLayoutSearch::Refilter() {
  m_count = 0;
  for (CacheRecord& record : m_cache) record.matchIndex = Matches(record) ? m_count++ : -1;
}

const ZUFLayoutSearch::CacheRecord* ZUFLayoutSearch::FindMatch(int i) const {
  if (m_result != SDKERR_OK || i < 0 || i >= m_count) return nullptr;
  for (const CacheRecord& record : m_cache) {
    if (record.matchIndex == i) return &record;
  }
  return nullptr;
}

int ZUFLayoutSearch::GetResult(int i, ZUFSearchResult* result) const {
  const CacheRecord* record = FindMatch(i);
  if (!record) return SDKERR_FRAME_INDEX;
  if (result) *result = record->result;
  return SDKERR_OK;
}

bool ZUFLayoutSearch::GetResultPath(int i, PathBuffer* path) const {
  const CacheRecord* record = FindMatch(i);
  if (!record) return false;
  if (path) *path = record->result.script;
  return true;
}

void ZUFLayoutSearch::GetConditions(int* paperType, int* marginType, PathBuffer* folder, BYTE* recursive) const {
  if (paperType) *paperType = m_paperType;
  if (marginType) *marginType = m_marginType;
  if (folder) *folder = m_folder;
  if (recursive) *recursive = m_recursive;
}

// After this the next Search reads its folder whatever it is, since the cache is empty.
void ZUFLayoutSearch::Clear() {
  m_paperType = -1;
  m_marginType = 0;
  m_folder.Clear();
  m_recursive = 0;
  m_count = 0;
  m_result = SDKERR_BUSY;
  m_cache.clear();
}
