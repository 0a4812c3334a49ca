/*
 * Implements the work page double. The constructor names the widget after the page's form from
 * PageSheets, shows a centred label and logs Create. Each operation then logs "Form.Op(args)"
 * through PlaceholderRecord, and the destructor logs Free. SetPolling logs only on the position
 * compare page, ResetConfigDefaults only on the settings page, and frameStopKind picks a stop kind
 * by page index without logging.
 */
#include "PlaceholderPage.h"

#include "PageIndex.h"
#include "PlaceholderLog.h"

#include <QLabel>
#include <QVBoxLayout>

PlaceholderPage::PlaceholderPage(int pageIndex, QWidget* owner) : QWidget(owner), index_(pageIndex) {
    // Only a work page index reads PageSheets; any other index gets an empty object name, so its
    // log lines start with ".".
    const char* form = IsWorkPage(pageIndex) ? PageSheets[static_cast<size_t>(pageIndex)].form : "";
    setObjectName(QString::fromLatin1(form));
    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel(QStringLiteral("%1: this page is not built yet.").arg(QLatin1String(form)), this);
    note->setAlignment(Qt::AlignCenter);
    layout->addWidget(note);
    record("Create");
}

PlaceholderPage::~PlaceholderPage() { record("Free"); }

// With no args the line reads "Form.Op()".
void PlaceholderPage::record(const char* op, const std::string& args) {
    PlaceholderRecord(objectName().toStdString() + "." + op + "(" + args + ")");
}

void PlaceholderPage::SetLanguage(int languageCode) {
    language_ = languageCode;
    record("SetLanguage", std::to_string(languageCode));
}

void PlaceholderPage::InitPlatformAxes(int axisCount, bool withAxes) {
    record("InitPlatformAxes", std::to_string(axisCount) + ", " + (withAxes ? "1" : "0"));
}

void PlaceholderPage::LoadWorkData() { record("LoadWorkData"); }

void PlaceholderPage::SaveWorkData() { record("SaveWorkData"); }

// Helical and spline pages take the as-on-close stop, and every page not listed takes the
// emergency stop.
StopKind PlaceholderPage::frameStopKind() const {
    switch (index_) {
    case PageCircular:
        return StopKind::Decelerate;  // the arc page stops its map slowly
    case PageHelical:
    case PageSpline:
        return StopKind::AsOnClose;
    default:
        return StopKind::Emergency;
    }
}

void PlaceholderPage::Stop(StopKind kind) { record("Stop", std::to_string(static_cast<int>(kind))); }

void PlaceholderPage::WaitUntilIdle() { record("WaitUntilIdle"); }

void PlaceholderPage::OnClose() { record("OnClose"); }

void PlaceholderPage::OnMoveAxisSelectClick() { record("OnMoveAxisSelectClick"); }

void PlaceholderPage::SetPolling(bool on) {
    if (index_ != PagePositionCompare)
        return;
    // Logs only when the state changes, so calling SetPolling(true) twice records one line.
    if (polling_ != on)
        record("SetPolling", on ? "1" : "0");
    polling_ = on;
}

void PlaceholderPage::SetExpertMode(int expert) { record("SetExpertMode", std::to_string(expert)); }

void PlaceholderPage::ResetConfigDefaults() {
    if (index_ == PageSettings)
        record("ResetConfigDefaults");
}

void PlaceholderPage::UpdateDeviceList() { record("UpdateDeviceList"); }
