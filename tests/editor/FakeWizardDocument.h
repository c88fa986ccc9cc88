/*
 * Replaces the document calls that create, open or mark a frame with log lines; the real
 * implementations do not run, so no layout is built or read. Arguments are part of the line, as in
 * "NewDSCFrame(0)". Creating a frame reports success, and opening answers with openResult.
 */
#pragma once
// The document as the wizard's pages reach it: each call they make, in order, in a log.
#include <string>
#include <vector>

#include "app/ZUFEditorDoc.h"

class FakeWizardDocument : public CZUFEditorDoc {
 public:
  explicit FakeWizardDocument(std::vector<std::string>* log) : log_(log) {}
  BOOL NewSingleFrame(int paper, int direction, int margin) override {
    log_->push_back("NewSingleFrame(" + std::to_string(paper) + "," + std::to_string(direction) +
                    "," + std::to_string(margin) + ")");
    return TRUE;
  }
  BOOL NewDSCFrame(int direction) override {
    log_->push_back("NewDSCFrame(" + std::to_string(direction) + ")");
    return TRUE;
  }
  BOOL OnOpenDocument(const std::string& path) override {
    log_->push_back("OnOpenDocument(" + path + ")");
    return openResult;
  }
  void SetModifiedFlag(BOOL modified = TRUE) override {
    log_->push_back(modified ? "SetModifiedFlag(TRUE)" : "SetModifiedFlag(FALSE)");
  }
  BOOL SetDSCFrame(BOOL dsc) override {
    log_->push_back(dsc ? "SetDSCFrame(TRUE)" : "SetDSCFrame(FALSE)");
    return TRUE;
  }

  BOOL openResult = TRUE;

 private:
  // Belongs to the test, must outlive this document, and may be shared with other recorders to get
  // one common order.
  std::vector<std::string>* log_;
};
