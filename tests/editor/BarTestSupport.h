#pragma once
// The bars in a test: the shipped localization file and pictures, an active document on an A4
// page, and a main frame whose view window records what the bars send it.
#include <QTest>

#include "app/ActiveDocument.h"
#include "app/ZUFEditorDoc.h"
#include "dialogs/ArtworkResources.h"
#include "layout/LayoutManager.h"
#include "platform/Fs.h"
#include "platform/gdi/Icon.h"
#include "tests/editor/DocumentFixture.h"
#include "tests/editor/ViewTestSupport.h"

class BarFixture : public DocumentFixture {
 protected:
  BarFixture() : artwork_(fs::FromNativePath(std::string(ZUF_SOURCE_ROOT) + "/res")) {
    previousProvider_ = GetResourceProvider();
    SetResourceProvider(&artwork_);
    SetActiveDocument(&doc_);
    lm()->SetupPaper(kA4, 0, 0, 0, FALSE);
    frame_.link.viewWindow = &view_;
  }
  ~BarFixture() override {
    SetActiveDocument(nullptr);
    SetResourceProvider(previousProvider_);
  }

  CLayoutManager* lm() { return doc_.GetLayoutManager(); }

  template <typename T>
  T* Add(std::unique_ptr<T> item, RECT rect, BOOL selected = FALSE) {
    T* raw = item.get();
    item->SetRect(&rect);
    item->SetSelected(selected);
    lm()->AddItem(lm()->CountItems(-1, -1, nullptr) + 1, item.release());
    return raw;
  }

  static constexpr int kA4 = 3;
  ArtworkResourceProvider artwork_;
  ResourceProvider* previousProvider_;
  viewtest::ViewFrame frame_;
  viewtest::RecordingWindow view_;
  viewtest::RecordingDocument doc_;
};
