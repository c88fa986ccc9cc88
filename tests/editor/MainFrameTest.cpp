// The main window: its menu, its relays to the tool box and the hand-over from a second start.
#include "app/MainFrame.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <QApplication>
#include <QDialog>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QTest>
#include <QTimer>

#include "app/EditorCommandIds.h"
#include "app/EditorCommands.h"
#include "app/ItemListBox.h"
#include "app/MainMenu.h"
#include "app/ToolBoxBar.h"
#include "app/ZUFEditorDoc.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutMessages.h"
#include "layout/LineItem.h"
#include "platform/Codepage.h"
#include "tests/editor/StartupFixture.h"

namespace {

void WriteMachine(const std::string& text) {
  zuftest::WriteNativeFile(zuftest::TempFolder() + "/etc-xdg/Morva/machine.ini", text);
}

// The shipped localization file with another "EditableFrameType"; its native path.
std::string LocalizeWithFrameType(int type) {
  std::string text = zuftest::ReadNativeFile(std::string(ZUF_SOURCE_ROOT) + "/res/Localize.ini");
  const std::string key = "EditableFrameType=0";
  const std::size_t at = text.find(key);
  EXPECT_NE(at, std::string::npos);
  if (at != std::string::npos) text.replace(at, key.size(), "EditableFrameType=" + std::to_string(type));
  const std::string native = zuftest::TempFolder() + "/ini" + std::to_string(type) + "/Localize.ini";
  zuftest::WriteNativeFile(native, text);
  return native;
}

void Settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

std::vector<int> BoxIds(const FakeModalServices& modal) {
  std::vector<int> ids;
  for (const RecordedBox& box : modal.boxes) ids.push_back(box.textId);
  return ids;
}

}  // namespace

using MainFrame = StartupFixture;

TEST_F(MainFrame, TheFileMenuOffersWhatTheInstallationHas) {
  const struct {
    const char* why;
    bool sibling;
    int frameType;
    bool print, newSingle, newSet;
  } cases[] = {
      {"sibling, both kinds", true, 0, true, true, true},
      {"no sibling", false, 0, false, true, true},
      {"camera sets only", true, 1, false, false, true},
      {"camera sets only, no sibling", false, 1, false, false, true},
      {"single frames only", true, 2, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    if (c.sibling) WriteMachine("[SOFTWARE\\MORVA\\MORVA Vellomatic3.0]\r\nPATH=Z:\\opt\\v.exe\r\n");
    else WriteMachine("");
    app_.LoadUISettings(fs::FromNativePath(LocalizeWithFrameType(c.frameType)));
    CZUFEditorDoc doc;
    CMainFrame frame;
    ASSERT_TRUE(frame.Create(&doc));
    const Menu* file = frame.GetCommands()->GetMenu()->GetSubMenu(kMenuPosFile);
    ASSERT_NE(file, nullptr);
    const auto has = [&](UINT id) { return file->GetMenuState(id, MF_BYCOMMAND) != kMenuNoEntry; };
    EXPECT_EQ(has(kCmdFilePrint), c.print);
    EXPECT_EQ(has(kCmdFileNew), c.newSingle);
    EXPECT_EQ(has(kCmdFileNewDSC), c.newSet);
    // With the print command its separator goes: exit follows the separator at 7.
    EXPECT_EQ(file->GetMenuItemCount(), c.print ? 11 : 9);
    EXPECT_EQ(file->GetMenuItemID(c.print ? 9 : 7), 0u);
    EXPECT_EQ(file->GetMenuItemID(c.print ? 10 : 8), static_cast<UINT>(kCmdAppExit));
    EXPECT_EQ(frame.minimumSize(), QSize(200, 300));
  }
}

TEST_F(MainFrame, TheViewsNotificationsReachTheToolBox) {
  QuietStart(false);
  ASSERT_TRUE(app_.InitInstance());
  CMainFrame* frame = app_.GetMainWindow();
  CLayoutManager* lm = app_.GetActiveDocument()->GetLayoutManager();
  CItemListBox* list = frame->GetToolBox()->GetItemList();
  const int before = list->GetCount();
  // Items added behind the page's back: only a rebuild lists them.
  lm->m_itemList.push_back(std::make_unique<CLineItem>());
  const struct {
    const char* why;
    WPARAM code;
    int listed;
  } cases[] = {
      {"the document changed", kLayoutDocumentChanged, before},
      {"state or selection: a repaint only", kLayoutStateChanged, before},
      {"drag feedback: the readout only", kLayoutDragFeedback, before},
      {"an unknown code", 9, before},
      {"items added: the list is rebuilt", kLayoutItemsChanged, before + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(frame->SendMessage(WM_LAYOUT_CHANGED, c.code, 0), 0);
    EXPECT_EQ(list->GetCount(), c.listed);
  }
  lm->m_itemList.push_back(std::make_unique<CLineItem>());
  frame->SendMessage(WM_LAYOUT_CHANGED, kLayoutOrderChanged, 0);
  EXPECT_EQ(list->GetCount(), before + 2);

  // Code 2: the paper lines are made anew.
  const std::string a4 = frame->GetToolBox()->GetInfoTexts().values;
  lm->SetupPaper(1, 1, 0, 0, FALSE);
  EXPECT_EQ(frame->GetToolBox()->GetInfoTexts().values, a4);
  frame->SendMessage(WM_LAYOUT_CHANGED, kLayoutPageChanged, 0);
  EXPECT_NE(frame->GetToolBox()->GetInfoTexts().values, a4);
}

// Each hand-over says whether it was taken, so the second start can name a file that was not.
TEST_F(MainFrame, AHandOverDuringAModalWindowIsDroppedAndAPendingOneOpensAfterIt) {
  QuietStart(false);
  ASSERT_TRUE(app_.InitInstance());
  CMainFrame* frame = app_.GetMainWindow();
  app_.recordOpenings = true;

  // Arriving while a dialog is open: dropped.
  {
    QDialog dialog(frame);
    std::string pendingDuring = "?";
    LRESULT taken = TRUE;
    QTimer::singleShot(0, &dialog, [&] {
      taken = frame->OnOpenFileMessage("Z:\\a.zuk");
      pendingDuring = frame->GetPendingPath();
      dialog.accept();
    });
    dialog.exec();
    Settle();
    EXPECT_EQ(pendingDuring, "");
    EXPECT_FALSE(taken);
    EXPECT_TRUE(app_.openings.empty());
  }
  // Stored while idle, then a dialog opens before the opening: it opens after the dialog.
  {
    EXPECT_TRUE(frame->OnOpenFileMessage("Z:\\写真\u301C\\b.zuk"));
    EXPECT_FALSE(frame->OnOpenFileMessage("Z:\\c.zuk")) << "taken while another was pending";
    QDialog dialog(frame);
    std::string pendingDuring;
    std::size_t openedDuring = 99;
    QTimer::singleShot(0, &dialog, [&] {
      QApplication::processEvents();
      pendingDuring = frame->GetPendingPath();
      openedDuring = app_.openings.size();
      dialog.accept();
    });
    dialog.exec();
    Settle();
    EXPECT_EQ(pendingDuring, "Z:\\写真\u301C\\b.zuk");
    EXPECT_EQ(openedDuring, 0u);
    ASSERT_EQ(app_.openings.size(), 1u);
    EXPECT_EQ(app_.openings[0], "Z:\\写真\u301C\\b.zuk");
    EXPECT_EQ(frame->GetPendingPath(), "");
  }
  // Nothing stays blocked: the next hand-over opens, whole however long.
  EXPECT_TRUE(frame->OnOpenFileMessage("Z:\\" + std::string(300, 'c')));
  Settle();
  ASSERT_EQ(app_.openings.size(), 2u);
  EXPECT_EQ(app_.openings[1], "Z:\\" + std::string(300, 'c'));
  // Bytes that are not a path in UTF-8 open nothing, code page 932 among them.
  EXPECT_FALSE(frame->OnOpenFileMessage(std::string("Z:\\\x80\xFF", 5)));
  EXPECT_FALSE(frame->OnOpenFileMessage("Z:\\\x8E\xCA\x90\x5E\\b.zuk"));
  EXPECT_FALSE(frame->OnOpenFileMessage(std::string("Z:\\a\0b", 6)));
  Settle();
  EXPECT_EQ(app_.openings.size(), 2u);
}

TEST_F(MainFrame, DroppedLocalFilesOpenInWindowsForm) {
  QuietStart(false);
  ASSERT_TRUE(app_.InitInstance());
  CMainFrame* frame = app_.GetMainWindow();
  app_.recordOpenings = true;
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromUtf8("/tmp/a b/写真.zuk")),
                QUrl("http://example.com/x.zuk")});
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  // The drop as the window's event handler receives it (the toolkit's own delivery needs a
  // drag in progress).
  static_cast<QObject*>(frame)->event(&drop);
  ASSERT_EQ(app_.openings.size(), 1u);
  EXPECT_EQ(app_.openings[0], fs::FromNativePath("/tmp/a b/写真.zuk"));
}

// A file that is not there, given on the command line or dropped on the window, is named with
// the words, as a handed-over one is: the user may have given several.
TEST_F(MainFrame, AMissingFileIsNamedOnEveryRoad) {
  QuietStart(false);
  const std::string folder = zuftest::TempFolder() + "/frames 写真";
  const auto named = [](const std::string& native) {
    return "ファイルを開けませんでした。\n" + native + "\nファイルが見つかりません。";
  };
  app_.SetCommandLine({folder + "/given.zuk"});
  ASSERT_TRUE(app_.InitInstance());
  ASSERT_EQ(BoxIds(modal_), std::vector<int>{340});
  EXPECT_EQ(modal_.boxes[0].text, named(folder + "/given.zuk"));

  modal_.boxes.clear();
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(folder + "/dropped.zuk"))});
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  static_cast<QObject*>(app_.GetMainWindow())->event(&drop);
  ASSERT_EQ(BoxIds(modal_), std::vector<int>{340});
  EXPECT_EQ(modal_.boxes[0].text, named(folder + "/dropped.zuk"));
}
