#pragma once
// A recording stand-in for the shell's dialogs: keeps every call with its parent, mode and the
// values it was given, answers with the result (and on IDOK the values) the test sets, and
// installs itself for its lifetime.
#include <string>
#include <vector>

#include "app/DialogService.h"

class FakeDialogService : public DialogService {
 public:
  struct Call {
    std::string dialog;  // "wizard", "save", "header", "env", "grid", "line", "roll"
    QWidget* parent = nullptr;
    int mode = -1;  // wizard and save chooser
    GridDialogValues grid;
    int points = 0;
    RollPaperDialogValues roll;
  };

  FakeDialogService() : previous_(GetDialogService()) { SetDialogService(this); }
  ~FakeDialogService() override { SetDialogService(previous_); }
  FakeDialogService(const FakeDialogService&) = delete;
  FakeDialogService& operator=(const FakeDialogService&) = delete;

  int RunNewWizard(QWidget* parent, int mode) override { return Record(Of("wizard", parent, mode)); }
  int RunSelectSave(QWidget* parent, int mode) override { return Record(Of("save", parent, mode)); }
  int RunHeaderInfo(QWidget* parent) override { return Record(Of("header", parent)); }
  int RunSetEnv(QWidget* parent) override { return Record(Of("env", parent)); }
  int RunSetGrid(QWidget* parent, GridDialogValues* values) override {
    Call c = Of("grid", parent);
    c.grid = *values;
    const int r = Record(c);
    if (r == IDOK) *values = gridAnswer;
    return r;
  }
  int RunSetLine(QWidget* parent, int* points) override {
    Call c = Of("line", parent);
    c.points = *points;
    const int r = Record(c);
    if (r == IDOK) *points = pointsAnswer;
    return r;
  }
  int RunSetRollPaper(QWidget* parent, RollPaperDialogValues* values) override {
    Call c = Of("roll", parent);
    c.roll = *values;
    const int r = Record(c);
    if (r == IDOK) values->length = lengthAnswer;
    return r;
  }

  // Answers.
  int result = IDOK;
  GridDialogValues gridAnswer;
  int pointsAnswer = 1;
  int lengthAnswer = 0;

  // Records.
  std::vector<Call> calls;

 private:
  static Call Of(const char* dialog, QWidget* parent, int mode = -1) {
    Call c;
    c.dialog = dialog;
    c.parent = parent;
    c.mode = mode;
    return c;
  }
  int Record(const Call& call) {
    calls.push_back(call);
    return result;
  }

  DialogService* previous_;
};
