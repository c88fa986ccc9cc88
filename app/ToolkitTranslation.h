#pragma once
// The toolkit's own texts (the file and colour choosers, the standard buttons, the message
// boxes' buttons) in Japanese, as every other text of the program is, whatever the locale.

// Installs the toolkit's Japanese translation into the running application; a second call
// keeps the one installed. False when the translation cannot be found or no application
// object exists.
bool InstallToolkitTranslation();
// Takes the installed translation out again (at the application's shutdown).
void RemoveToolkitTranslation();
