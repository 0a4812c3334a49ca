/*
 * Loads the keypad shared library by absolute path, binds its one entry point into file-level
 * state, and runs the keypad for a spin edit. LoadKeypadLibrary finds the program's folder through
 * /proc/self/exe and passes the full path to LoadKeypadLibraryFrom, which frees any earlier
 * library first. keypadLibrary and keypadFunction are the shared state that IsKeypadLoaded checks.
 * KeypadEntry needs both to be set and KeypadMode to be 1: it copies the edit's text into a fixed
 * buffer, calls the keypad, parses the result by kind and writes it back with SetValue.
 * AttachKeypad sends an edit's mouse press to KeypadEntry.
 */
#include "KeypadBinding.h"

#include "AxioraHost.h"
#include "MsgBox.h"
#include "ProcessValues.h"
#include "QUENSpinEdit.h"
#include "SpinNumber.h"
#include "Utf8Cut.h"

#include <QByteArray>
#include <QFileInfo>

#include <climits>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace {

// Passed as the keypad's size argument; the field's text is cut to one byte less, so a terminating
// NUL always fits.
constexpr int kKeypadBufferSize = 40; // what the program always hands the keypad
constexpr char kLibraryName[] = "libPadentry.so";
constexpr char kEntryName[] = "_kpModalKeypad";

// LoadKeypadLibraryFrom sets these two together and FreeKeypadLibrary clears them together;
// keypadFunction stays null while keypadLibrary is set when the library lacks the entry.
void* keypadLibrary = nullptr;
KeypadFunction keypadFunction = nullptr;

// readlink does not add a terminator, so one byte of buf is kept for the NUL; an unreadable link
// gives an empty folder.
QString programDirectory() {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    buf[n] = '\0';
    return QFileInfo(QString::fromLocal8Bit(buf)).absolutePath();
}

// Uses the shared message box once it exists, else the host's debug output, so a bad entry is
// reported even before MsgBox is made.
void notice(const QString& text) {
    if (MsgBox) {
        MsgBox->SetMessage(text, 0);
        MsgBox->ShowModal();
    } else {
        axHostDebugOutput(text.toUtf8().constData());
    }
}

} // namespace

int LoadKeypadLibrary() {
    const QString dir = programDirectory();
    if (dir.isEmpty())
        return 0;
    return LoadKeypadLibraryFrom(dir + "/" + kLibraryName);
}

int LoadKeypadLibraryFrom(const QString& absolutePath) {
    // Freeing first means a failed load leaves no library bound, not the earlier one.
    FreeKeypadLibrary();
    if (!QFileInfo(absolutePath).isAbsolute())
        return 0;
    // Kept mapped after FreeKeypadLibrary: Qt may still hold pointers into it.
    void* handle = ::dlopen(absolutePath.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        const char* why = ::dlerror();
        axHostDebugOutput((std::string("keypad library not loaded: ") + (why ? why : "?")).c_str());
        return 0;
    }
    keypadLibrary = handle;
    keypadFunction = reinterpret_cast<KeypadFunction>(::dlsym(handle, kEntryName));
    // A library without the entry still returns 1 and stays open, but IsKeypadLoaded then gives 0,
    // so KeypadEntry does nothing.
    if (!keypadFunction)
        axHostDebugOutput("keypad library has no _kpModalKeypad");
    return 1;
}

// Clears both pointers even when nothing was loaded, so IsKeypadLoaded gives 0 afterwards.
void FreeKeypadLibrary() {
    if (keypadLibrary)
        ::dlclose(keypadLibrary);
    keypadLibrary = nullptr;
    keypadFunction = nullptr;
}

int IsKeypadLoaded() { return keypadLibrary && keypadFunction ? 1 : 0; }

std::optional<double> KeypadEntry(TQUENSpinEdit* edit, KeypadNumber kind) {
    // No edit, keypad mode off, or a missing library or entry each give nullopt without touching
    // the edit.
    if (!edit || KeypadMode.load() != 1 || !IsKeypadLoaded())
        return std::nullopt;
    // Zero-filled, so the copied text, at most 39 bytes, is always NUL-terminated.
    char buffer[kKeypadBufferSize] = {};
    const QByteArray utf8 = edit->text().toUtf8();
    const std::string_view text =
        utf8::cut(std::string_view(utf8.constData(), std::size_t(utf8.size())), kKeypadBufferSize - 1);
    std::memcpy(buffer, text.data(), text.size());
    // Mode 0; a zero result is a cancel and leaves the edit as it was.
    if (keypadFunction(edit->window(), 0, buffer, kKeypadBufferSize) == 0)
        return std::nullopt;
    // The keypad may fill all 40 bytes; forcing the last one to zero bounds what fromUtf8 reads.
    buffer[kKeypadBufferSize - 1] = '\0';
    const QString entered = QString::fromUtf8(buffer);
    std::optional<double> value;
    // An integer entry goes through ParseInteger and is widened to double; a decimal entry goes
    // through ParseDecimal.
    if (kind == KeypadNumber::Integer) {
        if (const auto i = ParseInteger(entered))
            value = *i;
    } else {
        value = ParseDecimal(entered);
    }
    if (!value) {
        // Reports the entry as typed and the kind expected, then returns nothing, so the edit
        // keeps its value.
        notice(QString("'%1' is not a valid %2 value")
                   .arg(entered, kind == KeypadNumber::Integer ? "integer" : "floating point"));
        return std::nullopt;
    }
    edit->SetValue(*value);
    return value;
}

void AttachKeypad(TQUENSpinEdit* edit) {
    if (!edit)
        return;
    // Replaces any earlier OnMouseDown handler; the button, modifiers and position are ignored,
    // and every press asks for a decimal.
    edit->OnMouseDown = [](TQUENSpinEdit* sender, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        KeypadEntry(sender);
    };
}
