#pragma once
// The program's artwork and localization, an application with default settings and an active
// document, the screen's work area as the desktop's, and a window that stands for the main
// window: shown, framed by the window manager and active, where the user works.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "app/ActiveDocument.h"
#include "app/ZUFEditorApp.h"
#include "app/ZUFEditorAppInstance.h"
#include "app/ZUFEditorDoc.h"
#include "dialogs/ArtworkResources.h"
#include "platform/Fs.h"
#include "platform/Types.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/GdiObject.h"
#include "tests/common/ProgramUIFont.h"
#include "tests/foundation/FakeFoundationServices.h"
#include "tests/foundation/FakeModalServices.h"
#include "tests/framed/FramedApplication.h"

namespace framedshell {

// These only end a window manager that never frames a window, or a window that never gets its
// place; a framed window settles within a few round trips.
constexpr int kFramedLimitMs = 30000;

inline std::string SourceRes() { return fs::FromNativePath(std::string(ZUF_SOURCE_ROOT) + "/res"); }

// Shown, framed by the window manager and exposed.
inline bool IsFramed(const QWidget* w) {
  const QWindow* window = w ? w->windowHandle() : nullptr;
  return window && window->isExposed() && !window->frameMargins().isNull();
}

// The window's outer rectangle as the window system has it: the inside and the frame it reports.
inline RECT OuterOf(const QWidget& w) {
  const QMargins m = w.windowHandle()->frameMargins();
  const QRect g = w.geometry();
  return RECT{g.left() - m.left(), g.top() - m.top(), g.left() + g.width() + m.right(),
              g.top() + g.height() + m.bottom()};
}

inline QPoint OuterCentre(const QWidget& w) {
  const RECT r = OuterOf(w);
  return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

}  // namespace framedshell

class FramedShell : public testing::Test {
 protected:
  void SetUp() override {
    ZUF_REQUIRE_FRAMED_DISPLAY();
    artwork_ = std::make_unique<ArtworkResourceProvider>(framedshell::SourceRes());
    shell_ = std::make_unique<FakeFoundationServices>(framedshell::SourceRes() + "/Localize.ini");
    modal_ = std::make_unique<FakeModalServices>();
    app_ = std::make_unique<CZUFEditorApp>();
    document_ = std::make_unique<CZUFEditorDoc>();
    previousResources_ = GetResourceProvider();
    previousCursors_ = GetCursorProvider();
    SetResourceProvider(artwork_.get());
    SetCursorProvider(artwork_.get());
    SetZUFEditorApp(app_.get());
    SetActiveDocument(document_.get());
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    modal_->workArea = RECT{work.left(), work.top(), work.left() + work.width(),
                            work.top() + work.height()};
    set_up_ = true;
  }
  void TearDown() override {
    if (!set_up_) return;
    if (uiFont_) {
      shell_->uiFont = nullptr;
      DeleteObject(uiFont_);
      uiFont_ = nullptr;
    }
    main_.reset();
    SetActiveDocument(nullptr);
    SetZUFEditorApp(nullptr);
    SetCursorProvider(previousCursors_);
    SetResourceProvider(previousResources_);
  }

  // The main window's stand-in at (x, y), inside w x h, shown and active.
  QWidget* ShowMainWindow(int x, int y, int w, int h) {
    main_ = std::make_unique<QWidget>();
    main_->setWindowTitle(QStringLiteral("main"));
    main_->setGeometry(x, y, w, h);
    main_->show();
    main_->activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([this] { return framedshell::IsFramed(main_.get()); },
                                framedshell::kFramedLimitMs))
        << "the window manager did not frame the main window";
    EXPECT_TRUE(QTest::qWaitForWindowActive(main_.get(), framedshell::kFramedLimitMs));
    return main_.get();
  }

  // The dialogs' user-interface font, made from the localization file as the start-up makes it.
  HFONT UseProgramUIFont() {
    if (!uiFont_) {
      uiFont_ = zuftest::CreateProgramUIFont(framedshell::SourceRes() + "/Localize.ini");
      shell_->uiFont = uiFont_;
    }
    return uiFont_;
  }

  std::unique_ptr<FakeModalServices> modal_;
  std::unique_ptr<CZUFEditorApp> app_;

 private:
  bool set_up_ = false;
  HFONT uiFont_ = nullptr;
  std::unique_ptr<ArtworkResourceProvider> artwork_;
  std::unique_ptr<FakeFoundationServices> shell_;
  std::unique_ptr<CZUFEditorDoc> document_;
  std::unique_ptr<QWidget> main_;
  ResourceProvider* previousResources_ = nullptr;
  CursorProvider* previousCursors_ = nullptr;
};
