// Plays a byte-coded sequence of user actions on one page, as the view, the menus, the context
// menus, the item list and the clipboard hand them to the layout model: presses, moves and
// releases on and off items and their handles with every tool, keys, the editing and item
// commands, undo, copy, cut and paste, zoom, page and grid settings, with the shell's dialogs
// answering as the bytes say. After every action the page must be sound: every pointer the
// manager holds points into its list, numbers are unique, items stay inside the printable area
// where the rules keep them (the shooting-data texts as well as the others); an undo gives back
// the page as it was before the change it records, and the undo that follows (the redo) the page
// after it, every member the items' field lists give as part of the page (fuzz/PageFields.h). The item list offers what the tool box's list offers: every item but the
// shooting-data texts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

#include "ImageProcessing/BMPFile.h"
#include "fuzz/FieldList.h"
#include "fuzz/LayoutRecordFields.h"
#include "fuzz/PageFields.h"
#include "fuzz/SanitizerCost.h"
#include "fuzz/ScratchFolder.h"
#include "layout/BackgroundImageFrameItem.h"
#include "layout/ChangeStateUndoInfo.h"
#include "layout/InsertImageFrameItem.h"
#include "layout/LayoutClipboardStream.h"
#include "layout/ItemMenus.h"
#include "layout/LayoutManager.h"
#include "layout/LineItem.h"
#include "layout/MacroStringItem.h"
#include "layout/StringItem.h"
#include "platform/Fs.h"
#include "tests/foundation/FakeFoundationServices.h"
#include "tests/foundation/FakeModalServices.h"
#include "tests/layout/FakeLayoutServices.h"
#include "tests/layout/MemoryClipboard.h"
#include "tests/layout/PageCheck.h"

namespace {

constexpr UINT kUndo = 57643, kCut = 57635, kCopy = 57634, kPaste = 57637, kSelectAll = 57642;

void Fail(const std::string& what) {
  std::fprintf(stderr, "page invariant broken: %s\n", what.c_str());
  std::abort();
}

// A private folder for the work files and one small picture for the picture commands; the
// folder goes when the run ends, failed or not.
struct Setup {
  std::string root;
  std::string picture;
  std::string localize;
  Setup() {
    root = fuzzscratch::Folder("fuzz_layout_actions");
    for (const char* sub : {"/tmp", "/config", "/runtime", "/data"})
      fs::CreateDirectory(fs::FromNativePath(root + sub), 0700);
    setenv("TMPDIR", (root + "/tmp").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    picture = fs::FromNativePath(root + "/picture.bmp");
    std::vector<BYTE> pixels(24 * 16 * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<BYTE>(i * 7);
    CBMPFile file;
    if (file.SaveRaw(picture, pixels.data(), nullptr, 24, 16) != IMG_OK) std::abort();
    localize = fs::FromNativePath(ZUF_SOURCE_ROOT "/res/Localize.ini");
  }
};

const Setup& Environment() {
  static const Setup setup;
  return setup;
}

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  std::uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
  int Word() {
    const int high = Next();
    return high << 8 | Next();
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

using pagefields::Describe;
using pagefields::Difference;
using pagefields::Snapshot;
using PageState = pagefields::Page;

bool Inside(const RECT& r, const RECT& p) {
  return r.left >= p.left && r.top >= p.top && r.right <= p.right && r.bottom <= p.bottom;
}

class Player {
 public:
  explicit Player(Bytes* in) : in_(*in), localize_(Environment().localize) {
    services_.view = &view_;
    services_.mainFrame = TRUE;
    services_.mainWindow = TRUE;
    services_.layoutManager = &m_;
    services_.selectPath = Environment().picture;
    m_.m_strLineNameFormat = "Line %d";
    m_.m_strFrameNameFormat = "Frame %d";
    const int paper = in_.Next() % 25;
    const int direction = in_.Next() & 1;
    const int margin = in_.Next() % 7;
    if (!m_.SetupPaper(paper == 11 ? 3 : paper, direction, margin, 3000, FALSE)) std::abort();
    m_.SetZoomAll(0.2f, FALSE);
    stable_ = Snapshot(m_);
  }

  void Play() {
    for (int steps = 0; steps < 400 && !in_.Empty(); ++steps) {
      const std::uint8_t op = in_.Next();
      Before();
      actionStart_ = Snapshot(m_);
      actionRecord_ = m_.m_pUndoInfo.get();
      bool keepsInside = false;
      switch (op % 16) {
        case 0: {
          const UINT flags = Flags();
          m_.OnLButtonDown(flags, Point());
          break;
        }
        case 1: {
          const UINT flags = Flags();
          m_.OnMouseMove(flags | MK_LBUTTON, Point());
          break;
        }
        case 2: {
          const UINT flags = Flags();
          m_.OnLButtonUp(flags, Point());
          keepsInside = true;
          break;
        }
        case 3: Drag(); keepsInside = true; break;
        case 4: keepsInside = DoubleClick(); break;
        case 5: m_.m_nTool = CLayoutManager::kToolSelect + in_.Next() % 5; break;
        case 6: keepsInside = Key(); break;
        case 7: keepsInside = Command(EditCommand(in_.Next())); break;
        case 8: keepsInside = Command(ItemCommand(in_.Next())); break;
        case 9: Zoom(); break;
        case 10: Paper(); break;
        case 11: keepsInside = ContextMenu(); break;
        case 12: keepsInside = ItemList(); break;
        case 13: Grid(); break;
        case 14: Answers(); break;
        case 15: UndoAndRedo(); break;
      }
      if (trace_) Trace(op);
      After(op, keepsInside);
    }
    m_.EndTracking();
    Check();
  }

 private:
  UINT Flags() { return in_.Next() & 1 ? MK_SHIFT : 0; }

  CLayoutItem* ItemAt(int index) const {
    if (m_.m_itemList.empty()) return nullptr;
    return m_.GetItemAt(index % static_cast<int>(m_.m_itemList.size()));
  }

  // A point in view pixels relative to the page: anywhere on and around it, or on an item's
  // body or one of its handles, give or take a pixel.
  POINT Point() {
    const std::uint8_t how = in_.Next();
    const POINT origin = m_.GetPrintableOrigin(TRUE);
    CLayoutItem* item = ItemAt(how >> 4);
    if ((how & 3) == 0 || !item) {
      const RECT page = m_.GetRect(TRUE);
      const int w = page.right - page.left + 40, h = page.bottom - page.top + 40;
      const int x = in_.Word() % w - 20;
      last_ = POINT{x, in_.Word() % h - 20};
      return last_;
    }
    POINT p;
    if ((how & 3) == 1) {
      const RECT r = item->GetRect(TRUE);
      p = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    } else {
      p = item->GetHandlePoint(1 + in_.Next() % 9, TRUE);
    }
    const int jitter = in_.Next();
    last_ = POINT{p.x + origin.x + jitter % 5 - 2, p.y + origin.y + (jitter / 5) % 5 - 2};
    return last_;
  }

  // A press, a few moves by small steps and a release, as a hand makes them.
  void Drag() {
    const UINT flags = Flags();
    POINT p = Point();
    m_.OnLButtonDown(flags, p);
    const int moves = 1 + in_.Next() % 4;
    for (int i = 0; i < moves; ++i) {
      p.x += static_cast<std::int8_t>(in_.Next());
      p.y += static_cast<std::int8_t>(in_.Next());
      m_.OnMouseMove(flags | MK_LBUTTON, p);
      Check();
    }
    m_.OnLButtonUp(flags, p);
  }

  // TRUE when the double click opened the information command, on a shooting-data text: that
  // changes nothing but the texts it places or sizes again.
  bool DoubleClick() {
    const std::size_t before = services_.editCalls.size();
    m_.OnLButtonDblClk(0, Point());
    const auto& calls = services_.editCalls;
    const auto from = calls.begin() + static_cast<std::ptrdiff_t>(before);
    if (std::find(from, calls.end(), "image info dialog") == calls.end()) return false;
    textsPlaced_ = true;
    return true;
  }

  bool Key() {
    static const int keys[] = {VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN, VK_DELETE, VK_SHIFT, 65};
    const std::uint8_t b = in_.Next();
    const UINT key = static_cast<UINT>(keys[b % 7]);
    if (key == static_cast<UINT>(VK_SHIFT)) {
      services_.keysDown[VK_SHIFT] = !services_.keysDown[VK_SHIFT];
      services_.hasCursorPos = true;
      services_.cursorPos = last_;
      if (services_.keysDown[VK_SHIFT]) m_.OnKeyDown(key, 1, 0);
      else m_.OnKeyUp(key, 1, 0);
      return false;
    }
    m_.OnKeyDown(key, 1, 0);
    return true;
  }

  static UINT EditCommand(std::uint8_t b) {
    static const UINT ids[] = {kUndo, kCut, kCopy, kPaste, kCmdDelete, kSelectAll,
                               kCmdBringToFront, kCmdBringForward, kCmdSendBackward,
                               kCmdSendToBack, kCmdCenterVertical, kCmdCenterHorizontal,
                               kCmdRotateRight, kCmdRotateLeft, kCmdLineWidth1,
                               kCmdLineWidth1 + 2, kCmdLineColor};
    return ids[b % (sizeof ids / sizeof ids[0])];
  }
  static UINT ItemCommand(std::uint8_t b) {
    static const UINT ids[] = {kCmdEditString, kCmdTransparency, kCmdAspectFixed,
                               kCmdApplyPicture, kCmdUsedRange, kCmdCover, kCmdInside,
                               kCmdAutoRotation, kCmdImageInfo};
    return ids[b % (sizeof ids / sizeof ids[0])];
  }

  // A command as the view runs it for the menus, the shortcuts and the context menus. TRUE
  // when it is one whose moves keep the items inside the printable area.
  bool Command(UINT id) {
    switch (id) {
      case kUndo: UndoChecked(); return false;
      case kCut: CopyChecked(true); return false;
      case kCopy: CopyChecked(false); return false;
      case kPaste: {
        const std::size_t before = m_.m_itemList.size();
        m_.Paste();
        if (m_.m_itemList.size() != before) pasted_ = true;
        return true;
      }
      case kCmdDelete: m_.DeleteSelection(); return false;
      case kSelectAll: m_.SelectAll(TRUE); return false;
      case kCmdBringToFront: m_.BringToFront(); return false;
      case kCmdBringForward: m_.BringForward(); return false;
      case kCmdSendBackward: m_.SendBackward(); return false;
      case kCmdSendToBack: m_.SendToBack(); return false;
      case kCmdCenterVertical: m_.CenterSelection(TRUE); return true;
      case kCmdCenterHorizontal: m_.CenterSelection(FALSE); return true;
      case kCmdRotateRight: m_.RotateSelection(TRUE); return true;
      case kCmdRotateLeft: m_.RotateSelection(FALSE); return true;
      case kCmdLineColor: m_.m_crLineColor = in_.Next() * 0x10101u; m_.ApplyLineStyle(FALSE, TRUE); return false;
      case kCmdEditString: m_.EditString(nullptr); return false;
      case kCmdTransparency: m_.EditTransparency(nullptr); return false;
      case kCmdAspectFixed: m_.SetSelectedAspectFixed(in_.Next() & 1); return false;
      case kCmdApplyPicture: m_.ApplyImage(nullptr); return false;
      case kCmdUsedRange: m_.EditImageRange(nullptr); return false;
      case kCmdCover: m_.SetSelectedPlacement(0); return false;
      case kCmdInside: m_.SetSelectedPlacement(1); return false;
      case kCmdAutoRotation: m_.SetSelectedAutoRotation(in_.Next() & 1); return false;
      case kCmdImageInfo:
        // Placed or sized again, a text lies inside the area on every side, whatever lay
        // outside before.
        if (m_.EditImageInfo(nullptr)) textsPlaced_ = true;
        return true;
      default:
        if (id >= kCmdLineWidth1 && id <= kCmdLineWidth1 + 7) {
          // The view applies a width only when every selected line can take it.
          const int width = id == kCmdLineWidth1 ? 1 : 5 * (1 + in_.Next() % 8);
          if (m_.CheckLineWidth(width)) {
            m_.m_nLineWidth = width;
            m_.ApplyLineStyle(TRUE, FALSE);
          }
          return true;
        }
        return false;
    }
  }

  void Zoom() {
    const std::uint8_t b = in_.Next();
    switch (b % 4) {
      case 0: m_.ZoomStep(TRUE, TRUE); break;
      case 1: m_.ZoomStep(FALSE, TRUE); break;
      case 2: m_.ZoomToWidth(200 + in_.Word() % 2000, TRUE); break;
      default: m_.SetZoomAll(0.05f + (b >> 2) / 64.0f, TRUE); break;
    }
  }

  void Paper() {
    const std::uint8_t b = in_.Next();
    if (b & 1) {
      services_.dscFrame = !services_.dscFrame;
      m_.SetupDSCPaper((b >> 1) & 1, TRUE);
      return;
    }
    const int paper = in_.Next() % 26;
    const int margin = in_.Next() % 8;
    m_.SetupPaper(paper, (b >> 1) & 1, margin, 400 + in_.Word() * 4, TRUE);
  }

  bool ContextMenu() {
    static const UINT answers[] = {0, kUndo, kCut, kCopy, kPaste, kCmdDelete, kCmdBringToFront,
                                   kCmdSendToBack, kCmdRotateRight, kCmdEditString,
                                   kCmdImageInfo, kCmdApplyPicture};
    services_.popupAnswer = answers[in_.Next() % (sizeof answers / sizeof answers[0])];
    const POINT p = Point();
    // The recording view's client is the page's own coordinate space.
    const int chosen = m_.OnContextMenu(&view_, p.x, p.y);
    return chosen > 1 && Offered(static_cast<UINT>(chosen)) && Command(static_cast<UINT>(chosen));
  }

  // The popup just shown offers the command: it is there, and neither it nor a menu it lies in
  // is greyed.
  bool Offered(UINT id) const {
    std::vector<bool> greyed;  // by depth, of the entries leading to the current one
    for (const auto& e : services_.popup) {
      greyed.resize(static_cast<std::size_t>(e.depth));
      const bool reachable = std::find(greyed.begin(), greyed.end(), true) == greyed.end();
      if (!e.popup && !e.separator && e.commandId == id) return reachable && !e.grayed;
      greyed.push_back(e.grayed);
    }
    return false;
  }

  // The tool box's item list, front-most first: every item but the shooting-data texts. Its
  // anchor is the page's current item. The view holds the mouse while the page tracks it, so
  // the list is out of reach then. TRUE when the command its context menu answered keeps the
  // items inside the printable area.
  std::vector<CLayoutItem*> ListEntries() const {
    std::vector<CLayoutItem*> entries;
    for (const auto& owned : m_.m_itemList)
      if (!dynamic_cast<const CMacroStringItem*>(owned.get())) entries.push_back(owned.get());
    return entries;
  }
  // A camera page's back-most item has no visibility box and is never dragged.
  bool IsFixedBack(const std::vector<CLayoutItem*>& entries, std::size_t index) const {
    return services_.dscFrame && index + 1 == entries.size() &&
           entries[index] == m_.m_itemList.back().get();
  }
  // Selects the entries from a to b, with deselectOthers only them: the list knows its own
  // entries alone, so a shooting-data text keeps its selection.
  static void SelectRange(const std::vector<CLayoutItem*>& entries, std::size_t a, std::size_t b,
                          bool deselectOthers) {
    const std::size_t lo = std::min(a, b), hi = std::max(a, b);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (i >= lo && i <= hi) entries[i]->SetSelected(TRUE);
      else if (deselectOthers) entries[i]->SetSelected(FALSE);
    }
  }
  std::size_t AnchorIn(const std::vector<CLayoutItem*>& entries, std::size_t fallback) const {
    const auto at = std::find(entries.begin(), entries.end(), services_.currentItem);
    return at == entries.end() ? fallback : static_cast<std::size_t>(at - entries.begin());
  }
  // A press on an entry's name or thumbnail with Shift and Ctrl; what its release does when it
  // comes on the same entry.
  enum class OnRelease { kNothing, kToggle, kSelectOnly };
  OnRelease ListPress(const std::vector<CLayoutItem*>& entries, std::size_t index, bool shift, bool ctrl) {
    CLayoutItem* item = entries[index];
    if (!(shift && services_.currentItem)) services_.currentItem = item;
    const std::size_t anchor = AnchorIn(entries, index);
    if (ctrl && shift) SelectRange(entries, anchor, index, false);
    else if (ctrl) return OnRelease::kToggle;
    else if (shift) SelectRange(entries, anchor, index, true);
    else if (item->IsSelected()) return OnRelease::kSelectOnly;
    else SelectRange(entries, index, index, true);
    return OnRelease::kNothing;
  }

  bool ItemList() {
    const std::uint8_t b = in_.Next();
    const std::uint8_t at = in_.Next();
    if (m_.IsTracking()) return false;
    const std::vector<CLayoutItem*> entries = ListEntries();
    const bool shift = b & 8, ctrl = b & 16;
    // One place past the entries: the empty part of the list below them.
    const std::size_t index = at % (entries.size() + 1);
    const bool onEntry = index < entries.size();
    switch (b % 6) {
      case 0:  // a click
        if (!onEntry) {
          if (!shift && !ctrl) m_.SelectAll(FALSE);
        } else if (const OnRelease then = ListPress(entries, index, shift, ctrl); then == OnRelease::kToggle) {
          entries[index]->SetSelected(!entries[index]->IsSelected());
        } else if (then == OnRelease::kSelectOnly) {
          SelectRange(entries, index, index, true);
        }
        return false;
      case 1:  // the visibility box
        if (onEntry && !IsFixedBack(entries, index)) {
          CLayoutItem* item = entries[index];
          m_.ClearUndoInfo();
          auto record = std::make_unique<CChangeStateUndoInfo>();
          if (record->AddItem(item)) m_.SetUndoInfo(std::move(record));
          item->SetVisible(!item->IsVisible());
        }
        return false;
      case 2: {  // a drag to another entry, or below the last one on a single frame
        if (!onEntry) return false;
        const std::size_t to = in_.Next() % (entries.size() + 1);
        const bool below = to == entries.size();
        if (to == index) return false;
        const OnRelease then = ListPress(entries, index, shift, ctrl);
        if (IsFixedBack(entries, entries.size() - 1) && entries.back()->IsSelected()) {
          // No drag: the release away from the pressed entry.
          if (then == OnRelease::kSelectOnly) m_.SelectAll(FALSE);
          return false;
        }
        entries[index]->SetSelected(TRUE);
        // A camera page takes no drop below its entries.
        if (below && services_.dscFrame) return false;
        m_.MoveSelectionBefore(below ? nullptr : entries[to]);
        services_.currentItem = entries[index];
        return false;
      }
      case 3: {  // the right button, and the command its menu answers
        if (!onEntry) {
          if (!shift && !ctrl) m_.SelectAll(FALSE);
          return false;
        }
        CLayoutItem* item = entries[index];
        if (shift || !ctrl) {
          services_.currentItem = item;
          if (!item->IsSelected()) SelectRange(entries, index, index, true);
        } else if (!services_.currentItem) {
          services_.currentItem = item;
        }
        static const UINT answers[] = {0,           kCut,           kCopy,           kCmdDelete,
                                       kCmdBringToFront, kCmdSendToBack, kCmdRotateRight,
                                       kCmdEditString,   kCmdImageInfo,  kCmdApplyPicture,
                                       kCmdAspectFixed,  kCmdCover,      kCmdAutoRotation};
        services_.popupAnswer = answers[in_.Next() % (sizeof answers / sizeof answers[0])];
        CLayoutItem* first = nullptr;
        for (CLayoutItem* entry : entries)
          if (!first && entry->IsSelected()) first = entry;
        const UINT chosen = first ? m_.ShowItemContextMenu(first, 0, 0) : 0;
        return chosen != 0 && Offered(chosen) && Command(chosen);
      }
      case 4:  // a double click: the item's properties
        if (onEntry) m_.EditItemProperties(entries[index]);
        return false;
      default:  // the Delete key
        m_.DeleteSelection();
        return false;
    }
  }

  void Grid() {
    const std::uint8_t b = in_.Next();
    m_.m_nGridWidth = in_.Next() % 100;
    m_.m_nGridHeight = in_.Next() % 100;
    m_.m_bShowGrid = b & 1;
    m_.m_bSnapGrid = (b >> 1) & 1;
  }

  // What the dialogs and editors answer from now on.
  void Answers() {
    const std::uint8_t b = in_.Next();
    const std::uint8_t text = in_.Next();
    services_.fontAnswer = b & 1 ? IDOK : IDCANCEL;
    services_.selectAnswer = b & 2 ? IDOK : IDCANCEL;
    services_.infoAnswer = b & 4 ? IDOK : IDCANCEL;
    services_.editorAnswer = b & 8 ? IDOK : IDCANCEL;
    services_.colorAnswer = (b & 16) != 0;
    services_.chosenColor = text * 0x10203u;
    static const char* const texts[] = {"A", "写真\r\n文字", "x\r\n\r\ny\r\n", "", "\r\rz\n"};
    const std::string chosen = texts[text % 5];
    const bool vertical = (b & 32) != 0, shadow = (b & 64) != 0;
    // Every field the text dialog gives back changes with the bytes: the text, its colours and
    // the shadow's and the background's, whether they are shown, and the font's height, weight
    // and slant, so each one's change and undo are reached.
    services_.fontHook = [chosen, vertical, shadow, text](StringFontDialogFields* f) {
      f->m_strText = chosen;
      f->m_bVertical = vertical;
      f->m_bShadow = shadow;
      f->m_ptShadowOffset = POINT{text % 13 - 6, text % 7 - 3};
      // The three colours differ from each other in every component, whatever the byte, so an
      // undo that gives one colour another's value shows.
      f->m_crText = text * 0x10203u & 0xFFFFFFu;
      f->m_crShadow = f->m_crText ^ 0x555555u;
      f->m_crBackground = f->m_crText ^ 0xAAAAAAu;
      f->m_bBackground = (text >> 3) & 1;
      f->m_lfResult = f->m_lfInitial;
      f->m_lfResult.lfHeight = -(8 + text % 40);
      f->m_lfResult.lfWeight = text & 16 ? 700 : 400;
      f->m_lfResult.lfItalic = (text >> 6) & 1;
      f->m_lfResult.lfUnderline = (text >> 1) & 1;
      f->m_lfResult.lfStrikeOut = (text >> 2) & 1;
      static const char* const faces[] = {"Frame Gothic", "Frame Mincho", "Face Three", "@Frame Gothic"};
      std::snprintf(f->m_lfResult.lfFaceName, sizeof f->m_lfResult.lfFaceName, "%s", faces[text % 4]);
    };
    // The exposure text's other fields, the full path and the font size size the texts again.
    const bool date = b & 1, exposure = b & 2, name = b & 4, fullPath = b & 64;
    const int fontSize = b >> 7, fields = text >> 5;
    services_.infoHook = [=](ImageInfoDialogFields* f) {
      f->m_bDate = date;
      f->m_bExposure = exposure;
      f->m_bFNumber = exposure && (fields & 1);
      f->m_bIsoSpeed = exposure && (fields & 2);
      f->m_bCameraName = exposure && (fields & 4);
      f->m_bFlash = exposure && (fields & 6) == 6;
      f->m_bFileName = name;
      f->m_bFullPath = fullPath;
      f->m_nFontSize = fontSize;
      f->m_crFont = (text ^ 0xA5u) * 0x10305u & 0xFFFFFFu;
      // The texts' font by a name the localization file turns into a face of its own, and by
      // one it does not know, which is its own face.
      static const char* const fonts[] = {"ゴシック", "明朝", "P明朝", "Frame Face"};
      f->m_strFontName = fonts[(text >> 2) % 4];
    };
    // The range editor gives the frame a used range of four different sides.
    const int corner = text % 7, span = 3 + b % 11;
    services_.editorHook = [corner, span](CLayoutItem* item) {
      if (auto* frame = dynamic_cast<CInsertImageFrameItem*>(item)) {
        const RECT range{corner, corner * 2 + 1, corner + span, corner * 2 + span * 2};
        frame->SetUsedRange(&range);
      }
    };
  }

  // Undo, then undo again (the redo).
  void UndoAndRedo() {
    if (UndoChecked()) UndoChecked();
  }

  // An undo at rest gives back the page before the change its record holds and leaves the
  // record of the change back; one that does not apply changes nothing.
  bool UndoChecked() {
    const PageState was = Snapshot(m_);
    if (m_.IsTracking() || !m_.m_pUndoInfo) {
      if (m_.Undo()) Fail("an undo without a record or while tracking applied");
      if (Snapshot(m_) != was) Fail("an undo that did not apply changed the page");
      return false;
    }
    if (!change_) Fail("an undo record that no change made");
    if (was != change_->after)
      Fail("the page changed after the change its undo record holds, without a record of its own: " +
           Difference(change_->after, was));
    const Change change = *change_;
    const bool applied = m_.Undo();
    Check();
    const PageState now = Snapshot(m_);
    if (!applied && now != was) Fail("an undo that did not apply changed the page: " + Difference(was, now));
    if (applied && now != change.before)
      Fail("an undo did not give back the page before its change: " + Difference(change.before, now));
    // What is left is the record of the change back.
    if (m_.m_pUndoInfo) change_ = Change{was, now};
    else change_.reset();
    stable_ = actionStart_ = recordStart_ = now;
    stableRecord_ = actionRecord_ = m_.m_pUndoInfo.get();
    return applied;
  }

  // After every action. A record the action made holds the change from the page the action
  // began with (the one it replaced, made during the same drag, is gone). At rest, a record
  // made since the last rest is the change an undo must take back; a page that changed while the
  // record stayed is a change of its own. (A record is told apart by its address: the
  // sanitizers' quarantine keeps a freed record's address from the next one.)
  void NoteChange() {
    const CUndoInfo* record = m_.m_pUndoInfo.get();
    if (record != actionRecord_) recordStart_ = actionStart_;
    if (m_.IsTracking()) return;
    for (const auto& owned : m_.m_itemList)
      if (owned->IsHidden()) Fail("an item stays hidden when nothing is tracked: " + Describe(m_, *owned));
    PageState now = Snapshot(m_);
    if (!record) change_.reset();
    else if (record != stableRecord_) change_ = Change{recordStart_, now};
    else if (now != stable_) change_ = Change{stable_, now};
    stable_ = std::move(now);
    stableRecord_ = record;
  }

  // With FUZZ_LAYOUT_TRACE set, each action and the page after it go to stderr, to read a
  // finding back.
  void Trace(std::uint8_t op) const {
    const RECT p = m_.GetPrintableRect();
    std::fprintf(stderr, "action %d: zoom %.4f tool %d drag %d pressed %d dragging %d P(%ld,%ld,%ld,%ld)\n",
                 op % 16, m_.GetZoom(), m_.m_nTool, m_.m_nDragMode, m_.m_bPressed, m_.m_bDragging,
                 static_cast<long>(p.left), static_cast<long>(p.top), static_cast<long>(p.right),
                 static_cast<long>(p.bottom));
    for (const auto& owned : m_.m_itemList) {
      const RECT r = owned->GetRect(FALSE);
      std::fprintf(stderr, "  %s '%s' (%ld,%ld,%ld,%ld)%s%s\n", owned->GetRuntimeClass()->m_lpszClassName,
                   owned->m_name.c_str(), static_cast<long>(r.left), static_cast<long>(r.top),
                   static_cast<long>(r.right), static_cast<long>(r.bottom),
                   owned->IsSelected() ? " selected" : "", owned->IsHidden() ? " hidden" : "");
    }
  }

  // ---- the checks -------------------------------------------------------------------------

  static bool IsText(const CLayoutItem& item) {
    return dynamic_cast<const CMacroStringItem*>(&item) != nullptr;
  }

  void Before() {
    const RECT p = m_.GetPrintableRect();
    allInside_ = othersInside_ = true;
    textsPlaced_ = false;
    rects_.clear();
    for (const auto& owned : m_.m_itemList) {
      const RECT r = CLayoutManager::GetItemBounds(*owned);
      rects_[owned.get()] = r;
      allInside_ = allInside_ && Inside(r, p);
      if (!IsText(*owned)) othersInside_ = othersInside_ && Inside(r, p);
    }
  }

  void After(std::uint8_t op, bool keepsInside) {
    Check();
    NoteChange();
    // Moves, resizes, new items, arrow keys, centring, turns, line widths, pastes and the
    // shooting-data command keep items inside the printable area, when everything was inside
    // before. A text from a wider paper may stick out: then the other items still stay inside
    // where they all were, and the texts that command places or sizes again come inside.
    if (!keepsInside) return;
    const RECT p = m_.GetPrintableRect();
    for (const auto& owned : m_.m_itemList) {
      if (!(IsText(*owned) ? allInside_ || textsPlaced_ : othersInside_)) continue;
      const RECT r = CLayoutManager::GetItemBounds(*owned);
      const auto was = rects_.find(owned.get());
      if (was != rects_.end() && was->second == r) continue;
      if (!Inside(r, p))
        Fail("action " + std::to_string(op % 16) + " left " + owned->m_name + " (" +
             owned->GetRuntimeClass()->m_lpszClassName + " " + std::to_string(r.left) + "," +
             std::to_string(r.top) + "," + std::to_string(r.right) + "," +
             std::to_string(r.bottom) + ") outside the printable area (" +
             std::to_string(p.left) + "," + std::to_string(p.top) + "," +
             std::to_string(p.right) + "," + std::to_string(p.bottom) + ")");
    }
  }

  // A copy or a cut, and the stream it put on the clipboard against the selection by a reading
  // of the stream of its own: the four counts of the items, the lines, the others and the
  // frames among the selected items the stream takes (all but the macro texts), then, back to
  // front, each item's kind code and record with every value the item keeps.
  void CopyChecked(bool cut) {
    struct Copied {
      layoutrecord::Kind kind;
      std::int32_t code;
      fieldlist::Flat kept;
    };
    std::vector<Copied> want;
    LayoutClipboardCounts counts;
    for (auto it = m_.m_itemList.rbegin(); it != m_.m_itemList.rend(); ++it) {
      const CLayoutItem* item = it->get();
      if (!item || !item->IsSelected() || dynamic_cast<const CMacroStringItem*>(item)) continue;
      Copied c{layoutrecord::Kind::kLine, kClipboardLine, {}};
      if (dynamic_cast<const CLineItem*>(item)) {
      } else if (dynamic_cast<const CStringItem*>(item)) {
        c = {layoutrecord::Kind::kString, kClipboardString, {}};
      } else if (dynamic_cast<const CBackgroundImageFrameItem*>(item)) {
        c = {layoutrecord::Kind::kBackground, kClipboardBackground, {}};
      } else if (dynamic_cast<const CInsertImageFrameItem*>(item)) {
        c = {layoutrecord::Kind::kFrame, kClipboardFrame, {}};
      } else {
        continue;
      }
      c.kept = itemfields::Fields(*item, fieldlist::kInRecord | fieldlist::kWrittenAsZero);
      ++counts.items;
      ++(c.code == kClipboardLine ? counts.lines : counts.others);
      counts.frames += c.code == kClipboardFrame;
      want.push_back(std::move(c));
    }
    const int sets = clipboard_.Sets();
    if (cut) {
      m_.Cut();
    } else {
      m_.Copy();
    }
    if (clipboard_.Sets() == sets) return;  // nothing was copied
    std::string bytes;
    clipboard_.GetData(&bytes);
    layoutrecord::Reader in(bytes, 0);
    LayoutClipboardCounts got;
    for (std::int32_t* count : {&got.items, &got.lines, &got.others, &got.frames}) *count = in.Int().value_or(-1);
    fieldlist::Compare("fuzz_layout_actions", "the copied stream's counts", got, counts);
    for (const Copied& c : want) {
      const std::optional<std::int32_t> code = in.Int();
      if (code != c.code) Fail("a copied item's kind code is " + std::to_string(code.value_or(-1)));
      const std::optional<fieldlist::Flat> held = layoutrecord::RecordValues(c.kind, in);
      if (!held) Fail("a copied item's record is not whole");
      const std::string fault = fieldlist::Difference(c.kept, *held);
      if (!fault.empty()) Fail("a copied item's record: " + fault);
    }
    if (in.At() != bytes.size()) Fail("the copied stream runs on past its records");
  }

  void Check() {
    const std::string fault = pagetest::PageFault(m_);
    if (!fault.empty()) Fail(fault);
    if (services_.currentItem && m_.GetItemIndex(services_.currentItem) < 0)
      Fail("the item list's current item is not in the list");
    std::set<int> lines, frames;
    for (const auto& owned : m_.m_itemList) {
      if (const auto* l = dynamic_cast<const CLineItem*>(owned.get()))
        if (!lines.insert(l->GetNumber()).second) Fail("two lines share a number");
      if (const auto* f = dynamic_cast<const CInsertImageFrameItem*>(owned.get())) {
        if (f->GetFrameNumber() < 1 || f->GetFrameNumber() > 65534) Fail("a frame number out of range");
        // A pasted frame below the first free number keeps its number, so pastes may share.
        if (!frames.insert(f->GetFrameNumber()).second && !pasted_) Fail("two frames share a number");
      }
    }
  }

  Bytes& in_;
  FakeFoundationServices localize_;
  FakeModalServices modal_;
  FakeLayoutServices services_;
  pagetest::MemoryClipboard clipboard_;
  RecordingView view_;
  CLayoutManager m_;
  POINT last_{0, 0};
  bool pasted_ = false;
  const bool trace_ = std::getenv("FUZZ_LAYOUT_TRACE") != nullptr;
  bool allInside_ = true, othersInside_ = true;
  bool textsPlaced_ = false;
  std::map<const CLayoutItem*, RECT> rects_;
  // The page after the last action that left the manager at rest and the undo record then; the
  // page and the record as the current action began; the page the current record's change
  // began with; and the change an undo must take back: the page before it and after it.
  struct Change {
    PageState before, after;
  };
  PageState stable_, actionStart_, recordStart_;
  const CUndoInfo* stableRecord_ = nullptr;
  const CUndoInfo* actionRecord_ = nullptr;
  std::optional<Change> change_;
};

}  // namespace

// The font library keeps its configuration for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Environment();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  Player player(&in);
  player.Play();
  return 0;
}
