// Every menu the program shows, labelled from the shipped Localize.ini (the menu bar with its
// popups, and each context menu of the page): every entry shows one letter, and no two entries
// of one menu share it, so that its key chooses the entry instead of moving between entries.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QKeySequence>
#include <QString>

#include "app/MainMenu.h"
#include "foundation/Localizers.h"
#include "layout/ItemMenus.h"
#include "tests/editor/EveryDialog.h"
#include "tests/foundation/FakeFoundationServices.h"

namespace {

// The letters an entry's text marks with '&' ("&&" is a plain '&'), before its key text.
std::vector<QChar> LettersOf(const std::string& text) {
  const QString label = QString::fromStdString(text.substr(0, text.find('\t')));
  std::vector<QChar> letters;
  for (qsizetype i = 0; i + 1 < label.size(); ++i) {
    if (label[i] != QLatin1Char('&')) continue;
    if (label[i + 1] != QLatin1Char('&')) letters.push_back(label[i + 1].toUpper());
    ++i;
  }
  return letters;
}

// Checks one menu and its sub-menus; counts the entries seen.
void CheckMenu(const Menu& menu, const std::string& where, std::vector<std::string>* problems,
               int* entries) {
  std::map<QChar, std::string> taken;
  for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
    const Menu::Entry* e = menu.GetEntry(i);
    if (e->separator) continue;
    ++*entries;
    const std::string entry = where + " \"" + e->text + "\"";
    const std::vector<QChar> letters = LettersOf(e->text);
    if (letters.size() != 1) {
      problems->push_back(entry + " shows " + std::to_string(letters.size()) + " letters");
    } else if (const auto [at, added] = taken.emplace(letters.front(), e->text); !added) {
      problems->push_back(entry + " shares its letter " + QString(letters.front()).toStdString() +
                          " with \"" + at->second + "\"");
    }
    // Qt's own reading of the text agrees: the letter is the entry's Alt key.
    if (letters.size() == 1) {
      const QKeySequence key =
          QKeySequence::mnemonic(QString::fromStdString(e->text.substr(0, e->text.find('\t'))));
      if (key.isEmpty() || QChar(key[0].key()).toUpper() != letters.front())
        problems->push_back(entry + " is not read with its letter as its key");
    }
    if (e->subMenu) CheckMenu(*e->subMenu, where + " > " + e->text, problems, entries);
  }
}

TEST(MenuLettersTest, EveryEntryOfEveryMenuShowsALetterOfItsOwn) {
  const std::string ini = ShippedLocalizeIni();
  // The paper switches of the program's own file decide which print-area entries there are.
  FakeFoundationServices shell(ini);
  std::vector<std::string> problems;
  int entries = 0;
  const std::unique_ptr<Menu> bar = LoadLocalizedMainMenu(ini);
  ASSERT_NE(bar, nullptr);
  CheckMenu(*bar, "menu bar", &problems, &entries);
  for (const int id : {kMenuPage, kMenuLines, kMenuStrings, kMenuFrames, kMenuBackgrounds,
                       kMenuMacroTexts, kMenuMixed}) {
    SCOPED_TRACE(id);
    const std::unique_ptr<Menu> context = LoadItemMenu(id);
    ASSERT_NE(context, nullptr);
    LocalizeMenu(id, context.get(), ini);
    // The bar of a context menu is never shown; its first popup is.
    ASSERT_NE(context->GetSubMenu(0), nullptr);
    CheckMenu(*context->GetSubMenu(0), "context menu " + std::to_string(id), &problems, &entries);
  }
  // The bar's six popups and the seven context menus hold well over a hundred entries.
  EXPECT_GT(entries, 150);
  for (const std::string& problem : problems) ADD_FAILURE() << problem;
}

}  // namespace
