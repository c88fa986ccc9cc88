#pragma once
// The frame SDK's paper types and margin types. They are numbered differently from the editor's
// paper ids and margin kinds, and three sizes differ (8x10, BUSINESSCARD1, WALLET): the SDK uses
// only these tables.
//
// Paper types 0 to 22 and 42; sizes are (height, width) in dots at 360 per inch, height 0 for
// roll paper. Margin types 0 to 6; type 0 accepts any margins, the others name the four numbers
// of "HdMargines" in their order.

// Paper type 0..22 or 42.
bool IsValidPaperType(int paperType);
// The name of a valid paper type ("A4" for 3), null for any other type.
const char* GetPaperTypeName(int paperType);
// The size of the paper of that name, compared exactly (case-sensitive); false for another name.
bool GetPaperSize(const char* paperName, int* height, int* width);
// The name equals the type's name exactly.
bool PaperTypeMatches(int paperType, const char* paperName);

// Margin type 0..6.
bool IsValidMarginType(int marginType);
// Type 0, or the four margins are those of the type.
bool MarginTypeMatches(int marginType, const int* margins);
