#pragma once
// A document on an A4 portrait page (margin kind 0) for the tests of its picture export,
// single-frame conversion and thumbnail, with the program's pictures as resources.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/ZUFEditorDoc.h"
#include "layout/ImageFrameItem.h"
#include "dialogs/ArtworkResources.h"
#include "layout/LayoutManager.h"
#include "platform/Fs.h"
#include "tests/editor/DocumentFixture.h"

class PictureDocumentFixture : public DocumentFixture {
 protected:
  PictureDocumentFixture()
      : artwork_(std::make_unique<ArtworkResourceProvider>(
            fs::FromNativePath(std::string(ZUF_SOURCE_ROOT) + "/res"))),
        previousResources_(GetResourceProvider()) {
    SetResourceProvider(artwork_.get());
    doc_ = std::make_unique<CZUFEditorDoc>();
    EXPECT_TRUE(doc_->SetPaper(3, 0, 0, 500, FALSE));
  }
  ~PictureDocumentFixture() override {
    doc_.reset();
    SetResourceProvider(previousResources_);
  }

  // The pictures too are read from the copy.
  void UseShippedFilesIn(const std::string& folder) override {
    ASSERT_NO_FATAL_FAILURE(DocumentFixture::UseShippedFilesIn(folder));
    artwork_ = std::make_unique<ArtworkResourceProvider>(fs::FromNativePath(folder + "/res"));
    SetResourceProvider(artwork_.get());
  }

  CZUFEditorDoc* Doc() { return doc_.get(); }
  CLayoutManager* Layout() { return doc_->GetLayoutManager(); }
  CZUFEditorApp* App() { return &app_; }
  void ForgetBoxes() { modal_.boxes.clear(); }
  // The picture file loaded into item, placed at r and shown on the page.
  void AddLoadedPicture(std::unique_ptr<CImageFrameItem> item, const std::string& file, RECT r) {
    item->SetRect(&r);
    ASSERT_EQ(item->LoadImageFile(file), CImageFrameItem::kLoadOk);
    item->SetHidden(FALSE);
    ASSERT_TRUE(Layout()->AddItem(0, item.release()));
  }
  // Whether path is on the recent files once.
  bool OnRecentFiles(const std::string& path) const {
    const std::vector<std::string>& recent = app_.GetRecentFileList();
    return std::count(recent.begin(), recent.end(), path) == 1;
  }

 private:
  std::unique_ptr<ArtworkResourceProvider> artwork_;
  ResourceProvider* previousResources_;
  std::unique_ptr<CZUFEditorDoc> doc_;
};
