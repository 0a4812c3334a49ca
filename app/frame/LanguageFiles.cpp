/*
 * Decodes and reads the four language caption files, copies in the built-in ones where they are
 * missing, and holds the table of captions last read. readCaptionFile reads the file's bytes once
 * only to choose between UTF-8 and CP949. It then reads each key of CaptionKeys through
 * PrivateProfile, decodes each raw value the same way and cuts it to the byte limit.
 * decodeFileText makes the same choice for a whole buffer. ShownCaption and LiteralCaption convert
 * between the ampersand-marked caption form and the text shown.
 */
#include "LanguageFiles.h"

#include "DataPaths.h"
#include "FileBytes.h"
#include "PrivateProfile.h"
#include "SkinResources.h"

#include <QFile>
#include <QStringDecoder>

#include <iconv.h>

#include <filesystem>
#include <vector>

LanguageCaptionTable LanguageFileCaptions;

// Walks the caption once: "&&" emits one "&" and skips both, any other "&" is dropped, and so is a
// trailing one; for example "&Save && Exit" gives "Save & Exit".
QString ShownCaption(const QString& caption) {
    QString out;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&'))
                out += caption[++i];
            continue;
        }
        out += caption[i];
    }
    return out;
}

// Doubling each "&" makes ShownCaption give the text back: "A&B" becomes "A&&B", which shows as
// "A&B".
QString LiteralCaption(const QString& text) {
    QString out = text;
    return out.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// The transparent less<> comparator lets a string_view key be looked up without building a
// std::string; a missing key gives an empty QString.
QString LanguageCaptionTable::operator[](std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? QString() : it->second;
}

namespace languagefiles {

const std::array<CaptionKey, CaptionKeyCount> CaptionKeys{{
    {"MainMenu", "lblMenu0"},
    {"mnSelPlatForm", "mn_SelPlatform"},
    {"mnMotDefParam", "mn_DefaultWorks"},
    {"mnMotLoadParam", "mn_LoadWorks"},
    {"mnMotSaveParam", "mn_SaveWorks"},
    {"mnLoadFromDev", "mn_LoadFromDevice"},
    {"mnResetDev", "mn_ResetDevice"},
    {"mnSearchDev", "mn_ResearchDevice"},
    {"mnEmgStopAll", "mn_EMGStopAll"},
    {"mnServoOnOff", "mn_ServoAllOnOff"},
    {"mn1AxisXOnOff", "mn_ServoAxisX"},
    {"mn1AxisYOnOff", "mn_ServoAxisY"},
    {"mn1AxisZOnOff", "mn_ServoAxisZ"},
    {"mn1AxisUOnOff", "mn_ServoAxisU"},
    {"mn1AxisAllOn", "mn_ServoAllOn"},
    {"mn1AxisAllOff", "mn_ServoAllOff"},
    {"mnAlarmReset", "mn_AlarmReset"},
    {"mn1Axis1AlmRst", "Reset1staxis1"},
    {"mn1Axis2AlmRst", "Reset2ndaxis1"},
    {"mn1Axis3AlmRst", "Reset3rdaxis1"},
    {"mn1Axis4AlmRst", "Reset4thaxis1"},
    {"mn1AxisAllmRst", "Resetallaxes1"},
    {"mnExitProgram", "mn_ExitProgram"},
    {"Setting", "lblMenu1"},
    {"Set3DEmulConf", "mn_3DEmulatorConfig"},
    {"SetNodeSearchConf", "mnNodeSearchConfig"},
    {"SetOperModeChange", "mn_ModeChange1"},
    {"Set1ModeBeginner", "mn_OpBeginnerMode"},
    {"Set1ModeExpert", "mn_OpExpertMode"},
    {"SetKeypadUse", "mn_KeyPadOn"},
    {"SetSimulMode", "mn_SimulMode"},
    {"SetUpdateInterval", "mn_UpdateInterval"},
    {"SetCommReset", "mn_CommReset"},
    {"Operation", "lblMenu2"},
    {"OpMotEnvConf", "mn_MotEnvConfig"},
    {"OpBasicOper", "mn_BasicOpContainer"},
    {"Op1HomeReturn", "mn_Home"},
    {"Op1Point2Point", "mn_P2P"},
    {"Op1LinearIntp", "mn_IxLinear"},
    {"Op1CircularIntp", "mn_IxArc"},
    {"OpAdvOper", "mn_AdvOpContainer"},
    {"Op1MasterSlave", "mn_MasterSlave"},
    {"Op1PosCompare", "mn_PosCmp"},
    {"Op1ManualPulsar", "mn_MPG"},
    {"Op1ExtSwitch", "mn_ExtSw"},
    {"Op1ListedMotion", "mn_LstMot"},
    {"Op1HelicalIntp", "mn_IxHelical"},
    {"Op1SplineIntp", "mn_IxSpline"},
    {"OpBasicApp", "mn_BasicApplication"},
    {"Tools", "lblMenu3"},
    {"ToIntrMonitor", "mn_Interrupt"},
    {"ToDebugCenter", "mn_DebugCenter"},
    {"ToSpeedGraph", "mn_SpeedGraph"},
    {"View", "lblMenu4"},
    {"ViSelLanguage", "mn_SelectLanguage"},
    {"Vi1Korean", "mn_SelectLanguageKOR"},
    {"Vi1English", "mn_SelectLanguageENG"},
    {"Vi1Japanese", "mn_SelectLanguageJPN"},
    {"Vi1Chinese", "mn_SelectLanguageCHN"},
    {"Help", "lblMenu5"},
    {"HeAboutAX3", "mn_AboutKRX"},
}};

namespace {
// Indexed by language code 0 to 3, in the same order as the KOR, ENG, JPN and CHN flags of the
// main window.
constexpr const char* FileNames[4] = {"AX3KoKR.ini", "AX3EnUS.ini", "AX3jaJP.ini", "AX3ChCN.ini"};
// A caption file is a few kilobytes; anything far larger is not one.
constexpr uint64_t MaxCaptionFileBytes = 1u << 20;
// Values are cut to the limit after decoding; this only bounds the read.
constexpr size_t ValueBuffer = 4096;

// Converts CP949 to UTF-8 through iconv in 256-byte output chunks; when no converter can be
// opened, the bytes are taken as Latin-1 so that some text is still shown.
QString decodeCp949(std::string_view bytes) {
    iconv_t cd = iconv_open("UTF-8", "CP949");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    std::string out;
    // Copied because iconv takes a non-const input pointer.
    std::vector<char> in(bytes.begin(), bytes.end());
    char* inPtr = in.data();
    size_t inLeft = in.size();
    char buffer[256];
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<size_t>(outPtr - buffer));
        // E2BIG only means the 256-byte chunk is full; it was appended above and the loop goes on.
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            // A byte that is no character: show a replacement and go on.
            out += "\xEF\xBF\xBD";
            ++inPtr;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return QString::fromUtf8(out);
}

bool isUtf8(std::string_view bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    // The decoded text is thrown away; only whether an error occurred matters, and empty input
    // counts as UTF-8.
    return !decoder.hasError();
}
} // namespace

const char* fileName(int languageCode) {
    // Any code outside 0 to 3 gives "", which filePath turns into an empty path.
    return languageCode >= 0 && languageCode < 4 ? FileNames[languageCode] : "";
}

std::string filePath(int languageCode) {
    const char* name = fileName(languageCode);
    if (!*name)
        return {};
    return datapaths::dataFolder() + "/" + name;
}

// Counts per code point: "Aé" gives 1 + 2 = 3, and a character beyond the BMP also counts 2,
// because toUcs4 yields it as one code point.
int codePageBytes(const QString& text) {
    int bytes = 0;
    for (char32_t c : text.toUcs4())
        bytes += c < 0x80 ? 1 : 2;
    return bytes;
}

// Stops at the first code point that would pass limit, so no later, shorter one is squeezed in;
// with limit 29, fourteen 2-byte characters take 28, and a fifteenth would make 30 and is dropped.
// Whole code points are kept, so a surrogate pair is never split.
QString cutCaption(const QString& text, int limit) {
    QString out;
    int bytes = 0;
    for (char32_t c : text.toUcs4()) {
        bytes += c < 0x80 ? 1 : 2;
        if (bytes > limit)
            break;
        out += QString::fromUcs4(&c, 1);
    }
    return out;
}

// Empty input counts as UTF-8 and gives an empty string.
QString decodeFileText(std::string_view bytes) {
    if (isUtf8(bytes))
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return decodeCp949(bytes);
}

std::map<std::string, QString, std::less<>> readCaptionFile(const std::string& path) {
    std::map<std::string, QString, std::less<>> values;
    // Capped at MaxCaptionFileBytes; any status but Ok counts as no file, and then every key gets
    // an empty value.
    filebytes::ReadResult file = filebytes::readFile(path, MaxCaptionFileBytes);
    const bool present = file.status == filebytes::ReadStatus::Ok;
    const bool utf8 =
        present && isUtf8(std::string_view(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()));
    const PrivateProfile ini(path);
    for (const CaptionKey& k : CaptionKeys) {
        QString value;
        if (present) {
            // PrivateProfile reads the file again here, key by key, beside the byte read above.
            const std::string raw = ini.getString("MainForm", k.key, "", ValueBuffer);
            value = cutCaption(utf8 ? QString::fromUtf8(raw) : decodeCp949(raw));
        }
        // One entry per key of CaptionKeys, empty or not, so lookups of a listed key always find
        // an entry.
        values.emplace(k.key, value);
    }
    return values;
}

void installMissingCaptionFiles() {
    for (int code = 0; code < 4; ++code) {
        const std::string target = filePath(code);
        std::error_code ec;
        // When exists reports an error through ec it returns false, so the file is treated as
        // missing and written.
        if (target.empty() || std::filesystem::exists(target, ec))
            continue;
        // Called only when some file is missing, before a ":/lang/" resource is opened.
        InitSkinResources();
        QFile source(QStringLiteral(":/lang/") + QString::fromLatin1(FileNames[code]));
        // A built-in file that cannot be opened skips that language and goes on to the next.
        if (!source.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = source.readAll();
        // The write's result is ignored; a file still missing is tried again on the next call.
        filebytes::writeFileReplacing(target, bytes.constData(), static_cast<size_t>(bytes.size()), nullptr);
    }
}

} // namespace languagefiles
