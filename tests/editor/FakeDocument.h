/*
 * Each override first adds a line to calls, then takes one of two ways. The author, title, comment
 * and modified-flag setters go on to the real document, so its state changes as usual. The checks
 * and saves stop here and return the preset answers, so no file is written.
 */
#pragma once
// The document as the dialogs meet it: the real one, with what the dialogs call recorded and the
// save checks answering as the test says.
#include <string>
#include <vector>

#include "app/ZUFEditorDoc.h"

class FakeDocument : public CZUFEditorDoc {
 public:
  FakeDocument() { calls.clear(); }

  BOOL SetLayoutAuthor(const std::string& text) override {
    calls.push_back("author " + text);
    return CZUFEditorDoc::SetLayoutAuthor(text);
  }
  BOOL SetLayoutTitle(const std::string& text) override {
    calls.push_back("title " + text);
    return CZUFEditorDoc::SetLayoutTitle(text);
  }
  BOOL SetLayoutComment(const std::string& text) override {
    calls.push_back("comment " + text);
    return CZUFEditorDoc::SetLayoutComment(text);
  }
  void SetModifiedFlag(BOOL modified = TRUE) override {
    calls.push_back(modified ? "modified" : "not modified");
    CZUFEditorDoc::SetModifiedFlag(modified);
  }
  BOOL CheckBeforeSave(int kind) override {
    calls.push_back("check " + std::to_string(kind));
    return checkAnswer;
  }
  int ValidateSavePath(const char* ext, const char* path, BOOL genericMessage) override {
    calls.push_back(std::string("validate ") + ext + " " + path + (genericMessage ? " 1" : " 0"));
    return validateAnswer;
  }

  BOOL OnSaveDocument(const std::string& path) override {
    calls.push_back("save " + path);
    return saveAnswer;
  }
  BOOL DoSaveAs(const char* ext, const std::string* path, BOOL setPath) override {
    // A null path is logged as "(ask)": extension ".usm", no path and setPath TRUE give "save as
    // .usm (ask) 1".
    calls.push_back(std::string("save as ") + ext + " " + (path ? *path : "(ask)") +
                    (setPath ? " 1" : " 0"));
    return saveAnswer;
  }

  BOOL checkAnswer = TRUE;
  // Shared by OnSaveDocument and DoSaveAs; a test can't make one fail and the other succeed.
  BOOL saveAnswer = TRUE;
  int validateAnswer = 0;
  std::vector<std::string> calls;
};
