#pragma once
// The on-screen keypad library (libPadentry.so) and the keypad entry of the
// spin edits. The library is loaded by absolute path from the program's own
// folder, never through the search path, and bound by "_kpModalKeypad".
#include <QString>

#include <optional>

class QWidget;
class TQUENSpinEdit;

// int _kpModalKeypad(owner, mode, text, size): text is UTF-8, NUL-terminated
// within size bytes; non-zero when the user confirmed (text then holds the entry).
using KeypadFunction = int (*)(QWidget* owner, int mode, char* text, int size);

// Loads libPadentry.so from the program's folder: 1 when loaded, else 0.
int LoadKeypadLibrary();
// Loads the keypad library at that absolute path (a relative one is refused): 1 or 0.
int LoadKeypadLibraryFrom(const QString& absolutePath);
void FreeKeypadLibrary();
// 1 when the library is loaded and "_kpModalKeypad" was found, else 0.
int IsKeypadLoaded();

enum class KeypadNumber { Decimal, Integer };

// The keypad entry of a spin edit's mouse press: only while KeypadMode is 1
// and the keypad is loaded. The keypad gets the field's text (at most 39
// bytes); a confirmed entry that converts (C locale, as a decimal or an
// integer) is written with SetValue and returned. An entry that does not
// convert gets a notice through MsgBox and changes nothing.
std::optional<double> KeypadEntry(TQUENSpinEdit* edit, KeypadNumber kind = KeypadNumber::Decimal);

// Makes the edit's mouse press open the keypad (KeypadEntry with a decimal).
void AttachKeypad(TQUENSpinEdit* edit);
