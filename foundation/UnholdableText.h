#pragma once
// Texts that go into a frame file must be held by code page 932. These find the first character
// that is not and name it for the user.
#include <string>

// The first character of text (UTF-8) that code page 932 cannot hold as it stands
// (cp932::FromUtf8 refuses it), as UTF-8; "" when every character can be held. A typed text is
// asked in the form it is kept in (cp932::TextForm), where the look-alikes are held.
std::string FirstUnholdableCharacter(const std::string& text);

// The character as a message names it: itself in brackets and its code point, since the font
// of the message may well have no picture for it ("「📷」（U+1F4F7）").
std::string NameOfCharacter(const std::string& character);

// The words of text 334 for a save that met the character, for the line after the file's name.
std::string UnholdableSaveText(const std::string& character);
