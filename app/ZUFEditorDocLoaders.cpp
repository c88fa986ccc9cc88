// Loading a frame by its kind: the script is read and the page rebuilt from it.
#include <algorithm>
#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageFile.h"
#include "Script/USMFile.h"
#include "Script/UDLScript.h"
#include "Script/ZUFScript.h"
#include "app/HeaderTextForm.h"
#include "app/PictureOpenFailure.h"
#include "app/ZUFEditorApp.h"
#include "app/ZUFEditorAppInstance.h"
#include "app/ScriptCoordinates.h"
#include "app/ZUFEditorDoc.h"
#include "foundation/Check.h"
#include "foundation/Folders.h"
#include "foundation/Paths.h"
#include "foundation/TempFolders.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/LayoutManager.h"
#include "package/PathBuffer.h"
#include "platform/AsciiCase.h"
#include "platform/FsWriteFailure.h"
#include "sdk/PackageZUF.h"

namespace {

constexpr int kAdjustedText = 169;
constexpr int kPictureCode = 4;

void Require(bool condition) { BoolCheck(condition ? 1 : 0, 0, __FILE__, __LINE__); }

template <std::size_t N>
std::string FieldText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The two picture sizes of a camera page.
bool IsCameraPictureSize(LONG w, LONG h) {
  return (w == 1024 && h == 704) || (w == 704 && h == 1024);
}

// The printable rectangle of a page script's paper and margin kind in the coordinates its
// entries are written in: a page script holds portrait coordinates whatever its direction.
RECT PagePrintable(const CUDLScript& page) {
  constexpr int kScriptDirection = 0;
  return CLayoutManager::CalcPrintableRect(
      CLayoutManager::LookupPaperDimensions(page.GetPaperSize(), kScriptDirection,
                                            page.GetRollPaperLength()),
      kScriptDirection, CLayoutManager::LookupMargins(page.GetMarginType(), kScriptDirection));
}

int EditableFrameType() {
  const CZUFEditorApp* app = GetZUFEditorApp();
  return app ? app->GetEditableFrameType() : 0;
}

// A path below folder that no ".." leads out of.
bool LiesIn(const std::string& path, const std::string& folder) {
  std::string relative, joined;
  return MakeRelativePath(&relative, folder, path) && JoinPathChecked(&joined, folder, relative.substr(2));
}

// A packaged frame brings its pictures along: a picture its page names outside the folder it
// was unpacked into is never read from there, but missing, as a .usd's missing picture is.
// True when the page named one; its name is cleared.
bool LeaveOutPicturesOutside(CUDLScript* page, const std::string& folder) {
  if (folder.empty()) return false;
  bool leftOut = false;
  for (int i = 0; i < page->GetEntryCount(); ++i) {
    UDLScriptEntry* entry = page->GetEntry(static_cast<WORD>(i));
    if (!entry || entry->type != kEntryPicture) continue;
    const std::string file = FieldText(entry->picture.file);
    if (file.empty() || LiesIn(file, folder)) continue;
    std::memset(entry->picture.file, 0, sizeof entry->picture.file);
    leftOut = true;
  }
  return leftOut;
}

// A loader's result for what building its page answered.
int LoaderResult(int built) {
  switch (built) {
    case 0: return 0;
    case 4: return 3;
    default: return 1;
  }
}

// The decode folder made anew and empty; what it could not be made with goes to the open's
// boundary.
void MakeEmptyFolder(const std::string& folder) {
  if (FolderExists(folder)) DeleteFolder(folder);
  fs::RequireWritten(folder, [&] { return CreateFolderPath(folder); });
}

}  // namespace

int CZUFEditorDoc::LoadDocumentFile(const std::string& path) {
  CZUFScript script;
  if (!script.Read(path)) return script.IsPathTooLong() ? kLoadPathTooLong : 1;
  NoteIndistinctNames(script);
  const int editable = EditableFrameType();
  if ((editable == 1 && !script.IsDSC()) || (editable == 2 && script.IsDSC())) return 2;
  const PictureReadAheadScope ahead(this, script);
  return LoaderResult(BuildLayoutFromDocument(&script));
}

int CZUFEditorDoc::LoadSingleFrameFile(const std::string& path) {
  CUDLScript script;
  if (!script.Read(path)) return script.IsPathTooLong() ? kLoadPathTooLong : 1;
  NoteIndistinctNames(script);
  m_bPicturesLeftOut = LeaveOutPicturesOutside(&script, m_strPictureFolder);
  const PictureReadAheadScope ahead(this, script);
  const int built = BuildLayoutFromSingleFrame(&script);
  m_bPicturesLeftOut = false;
  return LoaderResult(built);
}

// ---- packaged frames ----------------------------------------------------------------------

int CZUFEditorDoc::LoadPackageFile(const std::string& path) {
  // The package is unpacked into the temporary folder: a create or write there that fails is
  // that folder's trouble (thrown on to the open's boundary); anything else that fails, the
  // package's own reading above all, is a damaged or unreadable file.
  try {
    fs::WriteFailure failure;
    // Without a temporary folder when the document was made, it may be there by now.
    if (m_strDecodeFolder.empty() && !GetTempDecodeFolder(&m_strDecodeFolder, TRUE, &failure)) {
      m_strDecodeFolder.clear();
      throw failure;
    }
    const std::string decode = GetDecodeFolder();
    Require(!decode.empty());
    MakeEmptyFolder(decode);
    PackageZUF package;
    PathBuffer packagePath;
    Require(packagePath.Set(path));
    Require(package.Open(packagePath) == 0);
    // The kind comes back through the argument; the result only says whether it was read.
    char kind = 0;
    Require(package.GetPackageType(&kind) == 0);
    const int type = kind;
    char name[PackageZUF::kNameBufferSize] = {};
    const int editable = EditableFrameType();
    if (type == 0) {
      if (editable == 1) return 2;
      ZUFLayoutHeader header;
      Require(package.GetLayoutInfo(0, name, &header) == 0);
    } else if (type == 2) {
      if (editable == 2) return 2;
      ZUFLayoutHeader header;
      PackageSetInfo info;
      Require(package.GetLayoutSetInfo(name, &header, &info) == 0);
    } else {
      return 1;
    }
    // The name comes from the file: it may not lead out of the decode folder.
    std::string script;
    Require(JoinPathChecked(&script, decode,
                            std::string(name, strnlen(name, sizeof name))));
    PathBuffer target;
    Require(target.Set(decode));
    fs::WriteFailure written;
    if (package.Unpack(packagePath, target, nullptr, &written) != 0) {
      if (written.Failed()) throw written;
      return 1;
    }
    // The unpacked pages may name no picture outside the folder they were unpacked into.
    struct PictureFolderScope {
      std::string* folder;
      ~PictureFolderScope() { folder->clear(); }
    } confined{&m_strPictureFolder};
    m_strPictureFolder = decode;
    if (type == 0) {
      SetDSCFrame(FALSE);
      return LoadSingleFrameFile(script);
    }
    SetDSCFrame(TRUE);
    return LoadFrameSetFile(script);
  } catch (const fs::WriteFailure&) {
    throw;
  } catch (const PictureOpenFailure&) {
    throw;
  } catch (...) {
    return 1;
  }
}

// ---- camera frame sets --------------------------------------------------------------------

int CZUFEditorDoc::LoadFrameSetFile(const std::string& path) {
  try {
    SetDSCFrame(TRUE);
    CUSMFile set;
    Require(set.Read(path));
    const double classification = set.GetClassification();
    if (!(classification >= 0.0 && classification < 1.0)) return 2;
    const std::string folder = GetFolderPart(path);
    std::list<std::string> seen;
    bool adjusted = false;
    CUDLScript page;
    const int count = set.GetPageCount();
    Require(count >= 1);
    for (int i = count - 1; i >= 0; --i) {
      std::string pagePath;
      Require(JoinPathChecked(&pagePath, folder, set.GetPageFileName(i)));
      if (!page.Read(pagePath)) return page.IsPathTooLong() ? kLoadPathTooLong : 1;
      NoteIndistinctNames(page);
      if (LeaveOutPicturesOutside(&page, m_strPictureFolder)) adjusted = true;
      const int checked = CheckFrameSetPage(&page, &seen);
      if (checked == 4) return 3;
      if (checked == 3) {
        adjusted = true;
      } else {
        Require(checked == 0);
      }
      if (i > 0) page.Clear();
    }
    Require(SetLayoutTitle(HeaderTextForm(set.GetTitle(), &adjusted)));
    Require(SetLayoutComment(HeaderTextForm(set.GetComment(), &adjusted)));
    // The set file has no author; its pages carry the one the set was saved with. Without it the
    // document would keep the author of the one open before.
    Require(SetLayoutAuthor(HeaderTextForm(page.GetAuthor(), &adjusted)));
    const int built = BuildFrameSetLayout(&page);
    if (built == 4) return 3;
    if (built == 3) {
      adjusted = true;
    } else {
      Require(built == 0);
    }
    if (adjusted) ShowMessage(kAdjustedText);
    return 0;
  } catch (const fs::WriteFailure&) {
    throw;
  } catch (const PictureOpenFailure&) {
    throw;
  } catch (...) {
    return 1;
  }
}

int CZUFEditorDoc::CheckFrameSetPage(CUDLScript* page, std::list<std::string>* list) {
  try {
    NullCheck(page, 0, __FILE__, __LINE__);
    bool known = false;
    for (int area = kFirstPrintArea; area <= kLastPrintArea; ++area) {
      PrintAreaEntry entry;
      if (GetPrintAreaEntry(area, &entry) && entry.paperIndex == page->GetPaperSize() &&
          entry.marginKind == page->GetMarginType()) {
        known = true;
      }
    }
    const int direction = page->GetDirection();
    if (!known || (direction != 0 && direction != 1)) return 1;
    const RECT printable = PagePrintable(*page);

    bool adjusted = false;
    int pictures = 0;
    for (int i = 0; i < page->GetEntryCount(); ++i) {
      UDLScriptEntry* entry = page->GetEntry(static_cast<WORD>(i));
      NullCheck(entry, 0, __FILE__, __LINE__);
      if (entry->type == kEntryLine) return 1;
      if (entry->type == kEntryStrings) {
        adjusted = true;
        continue;
      }
      if (entry->type != kEntryPicture) return 1;
      if (++pictures > 2) return 1;
      UDLPictureRecord& p = entry->picture;
      if (p.placement != 0) {
        p.placement = 0;
        adjusted = true;
      }
      if (p.pictureCode != kPictureCode) {
        p.pictureCode = kPictureCode;
        adjusted = true;
      }
      if (p.frameNumber != 0) {
        if (p.rotation != 1) {
          p.rotation = 1;
          adjusted = true;
        }
      } else if (p.rotation != 0 && p.rotation != 1) {
        adjusted = true;
      }
      if (p.bottom == -1) {
        p.left = printable.left;
        p.top = printable.top;
        p.right = printable.right;
        p.bottom = printable.bottom;
        adjusted = true;
      }
      const RECT r{p.left, p.top, p.right, p.bottom};
      if (!IsPlacedInPrintable(r, printable)) return 1;
      if (!SameRect(r, printable)) adjusted = true;
      const std::string file = FieldText(p.file);
      if (file.empty()) continue;
      if (!FileExists(file)) {
        if (p.frameNumber == 0) adjusted = true;
        continue;
      }
      const std::string lower = ascii::Lower(file);
      if (list && std::find(list->begin(), list->end(), lower) != list->end()) continue;
      CImage image;
      int size[2] = {0, 0};
      double scale = 0;
      const int maxSize[2] = {4095, 4095};
      const int loaded =
          image.LoadFileFitted(file, 1024, 1024, size, &scale, 0, TRUE, maxSize);
      if (loaded == IMG_NOT_AVAILABLE) return 4;
      // Without the memory to read the picture the set cannot be checked: the open ends.
      if (loaded == IMG_NO_MEMORY || loaded == IMG_CREATE_FAILED)
        throw PictureOpenFailure{CImageFrameItem::kLoadNoMemory, file};
      if (loaded != IMG_OK || size[0] < 160 || size[1] < 160) return 1;
      if (!IsCameraPictureSize(size[0], size[1])) adjusted = true;
      if (list) list->push_back(lower);
    }
    if (pictures == 0) return 1;
    return adjusted ? 3 : 0;
  } catch (const PictureOpenFailure&) {
    throw;
  } catch (...) {
    return 1;
  }
}

int CZUFEditorDoc::BuildFrameSetLayout(CUDLScript* page) {
  try {
    NullCheck(page, 0, __FILE__, __LINE__);
    CLayoutManager* layout = GetLayoutManager();
    NullCheck(layout, 0, __FILE__, __LINE__);
    Require(layout->SetupDSCPaper(page->GetDirection(), FALSE));
    const RECT printable = layout->GetPrintableRect();
    bool adjusted = false;
    int pictures = 0;
    for (int i = 0; i < page->GetEntryCount(); ++i) {
      const UDLScriptEntry* entry = page->GetEntry(static_cast<WORD>(i));
      NullCheck(entry, 0, __FILE__, __LINE__);
      if (entry->type == kEntryLine) return 1;
      if (entry->type != kEntryPicture) continue;
      const UDLPictureRecord& p = entry->picture;
      ++pictures;
      if (pictures == 1) {
        if (p.frameNumber != 1) return 1;
        Require(AddDefaultInsertFrame());
        continue;
      }
      if (pictures > 2 || p.frameNumber != 0) return 1;
      const std::string file = FieldText(p.file);
      if ((p.rotation != 0 && p.rotation != 1) || !FileExists(file)) {
        adjusted = true;
        continue;
      }
      auto background = std::make_unique<CBackgroundImageFrameItem>();
      background->m_name = GetFileNamePart(file, TRUE);
      background->SetRect(&printable);
      const int loaded = LoadItemPicture(background.get(), file);
      if (loaded == CImageFrameItem::kLoadNotAvailable) return 4;
      // Without its working copy, or unread, the background would be lost at the next save.
      if (loaded == CImageFrameItem::kLoadNoWorkCopy) throw background->GetWorkCopyFailure();
      if (loaded == CImageFrameItem::kLoadUnreadable) throw PictureOpenFailure{loaded, file};
      if (loaded != CImageFrameItem::kLoadOk) return 1;
      const SIZE size = background->GetImageSize();
      if (!IsCameraPictureSize(size.cx, size.cy)) {
        adjusted = true;
        continue;
      }
      background->SetPictureCode(p.pictureCode);
      background->SetPlacement(p.placement);
      background->SetRotation(p.rotation);
      if (layout->GetOrientation() == kLandscape) background->Rotate90(FALSE);
      background->SetHidden(FALSE);
      Require(layout->AddItem(0, background.get()));
      background.release();
    }
    RefreshViews(TRUE);
    return adjusted ? 3 : 0;
  } catch (const fs::WriteFailure&) {
    throw;
  } catch (const PictureOpenFailure&) {
    throw;
  } catch (...) {
    return 1;
  }
}
