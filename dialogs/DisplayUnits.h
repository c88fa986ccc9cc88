#pragma once
// Layout lengths (printer dots, 360 per inch) in the user's display unit, and the number texts
// of the settings dialogs. Units: 0 dots ("pixels"), 1 millimetres, 2 inches; any other value
// shows the dots as they are. Every text is written and read in the "C" locale, whatever the
// process locale says ("2.5", never "2,5").
#include <string>

#include "platform/Types.h"

constexpr int kLayoutDotsPerInch = 360;

// How an edit shows a length in one unit.
struct DisplayUnit {
  int unit;
  BOOL integerOnly;
  int decimalPlaces;       // -1: not limited
  int gridTextLimit;       // characters
  int rollPaperTextLimit;  // characters
  int labelTextId;         // localized name of the unit
};

// The row of units 0, 1 and 2; null for any other unit.
const DisplayUnit* FindDisplayUnit(int unit);

// dots in the unit through the single-precision conversions; other units give the dots.
float DotsToUnit(int unit, float dots);
// A value in the unit as dots, rounded half away from zero: millimetres and inches through the
// single-precision conversions, other units taken as dots. Values beyond int give its ends.
int UnitToDots(int unit, double value);

// value with exactly places decimals, as "%.<places>f" writes it ("%f" is 6, "%.lf" is 0).
std::string FormatFixed(double value, int places);
// The number the text begins with, as atof reads it; 0 when it begins with none. Only decimal
// forms are numbers ("inf", "nan" and hexadecimal forms are not).
double ReadDouble(const std::string& text);
// The integer the text begins with, as atoi reads it (blanks, a sign, digits); 0 when none.
// Values beyond int give its ends.
int ReadInt(const std::string& text);
