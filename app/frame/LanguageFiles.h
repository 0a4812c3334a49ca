#pragma once
// The caption files of the four user-interface languages (AX3KoKR.ini,
// AX3EnUS.ini, AX3jaJP.ini, AX3ChCN.ini in the data folder, section
// "MainForm") and the captions last read from one of them, which the main
// window applies and some pages show as their titles.
#include <QString>

#include <array>
#include <map>
#include <string>
#include <string_view>

namespace languagefiles {

// Longest value kept, in bytes counted as the Korean code page counts them
// (ASCII 1, any other character 2).
inline constexpr int CaptionByteLimit = 29;

// One key of the section and the control it captions ("lblMenu0" for a
// menu-bar label, else a menu item), in the order read and applied.
struct CaptionKey {
    const char* key;
    const char* control;
};
inline constexpr int CaptionKeyCount = 61;
extern const std::array<CaptionKey, CaptionKeyCount> CaptionKeys;

// "AX3KoKR.ini", "AX3EnUS.ini", "AX3jaJP.ini", "AX3ChCN.ini"; "" for another code.
const char* fileName(int languageCode);
// The data folder's caption file of the language; "" for another code.
std::string filePath(int languageCode);

// Bytes the text takes in the Korean code page: 1 per ASCII character, 2 per other.
int codePageBytes(const QString& text);
// The longest start of the text that fits in limit such bytes, cut only
// between characters.
QString cutCaption(const QString& text, int limit = CaptionByteLimit);

// Text of a file's bytes: UTF-8 when valid, else the Korean code page
// (CP949); undecodable bytes become replacement characters.
QString decodeFileText(std::string_view bytes);

// Every key of the file's "MainForm" section, decoded and cut; missing
// keys (or a missing file) give empty values.
std::map<std::string, QString, std::less<>> readCaptionFile(const std::string& path);

// Copies the built-in caption file of each language into the data folder
// where it is missing there. Files already present are left alone.
void installMissingCaptionFiles();

} // namespace languagefiles

// The text a caption shows: "&&" shows "&", another "&" marks the
// accelerator and is not shown.
QString ShownCaption(const QString& caption);
// A caption that shows text exactly as written.
QString LiteralCaption(const QString& text);

// The captions of the current language's file, by key, as the main window
// last read them; a key never read, or missing in the file, gives "".
class LanguageCaptionTable {
public:
    QString operator[](std::string_view key) const;
    void assign(std::map<std::string, QString, std::less<>> values) { values_ = std::move(values); }
    void clear() { values_.clear(); }

private:
    std::map<std::string, QString, std::less<>> values_;
};

extern LanguageCaptionTable LanguageFileCaptions;
