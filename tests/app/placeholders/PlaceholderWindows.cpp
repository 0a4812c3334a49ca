/*
 * Implements the status, device list, monitor and tool window doubles. Each builds a minimal form
 * whose object name matches the form it replaces, and each operation writes a
 * "Form.Operation(args)" line through PlaceholderRecord. The monitor container keeps a hidden
 * child widget and a floating flag for each monitor; tests set the flag and CloseFloatingMonitor
 * clears it, and monitor numbers out of range are ignored. A monitor's system-menu close hides it
 * and hands its index to the main form's docked container.
 */
#include "PlaceholderWindows.h"

#include "PlaceholderLog.h"

#include "MainForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// Makes a centred label parented to the given widget, which owns it.
QLabel* note(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}
} // namespace

PlaceholderStatusStrip::PlaceholderStatusStrip(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("TAxesStatusPannelForm"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 4, 0);
    platform_ = new QLabel(this);
    platform_->setObjectName(QStringLiteral("lblPlatform"));
    platformInfo_ = new QLabel(this);
    platformInfo_->setObjectName(QStringLiteral("lblPlatformInfo"));
    row->addWidget(platform_);
    row->addWidget(platformInfo_);
    row->addStretch();
    // The LED and emergency panels are created hidden and are not added to the row, so they appear
    // only when the frame shows them.
    axesLed_ = new QWidget(this);
    axesLed_->setObjectName(QStringLiteral("pnlAxesLed"));
    emg_ = new QWidget(this);
    emg_->setObjectName(QStringLiteral("pnlEmg"));
    axesLed_->hide();
    emg_->hide();
}

void PlaceholderStatusStrip::InitPlatform() { PlaceholderRecord("TAxesStatusPannelForm.InitPlatform()"); }

void PlaceholderStatusStrip::ToggleEmergencyStop() {
    PlaceholderRecord("TAxesStatusPannelForm.ToggleEmergencyStop()");
}

PlaceholderDeviceList::PlaceholderDeviceList(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("TMonitoringForm"));
    (new QVBoxLayout(this))->addWidget(note(this, QStringLiteral("The device list is not built yet.")));
}

void PlaceholderDeviceList::ShowDeviceList() { PlaceholderRecord("TMonitoringForm.ShowDeviceList()"); }
void PlaceholderDeviceList::ListPciDevices() { PlaceholderRecord("TMonitoringForm.ListPciDevices()"); }
void PlaceholderDeviceList::ListRtexDevices() { PlaceholderRecord("TMonitoringForm.ListRtexDevices()"); }

PlaceholderMonitorContainer::PlaceholderMonitorContainer(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("TMotionStatusForm"));
    // Index i of this table names monitor i's child widget.
    static const char* const names[MonitorCount] = {"TMotStatus3DForm", "TMotStatus_MotionIO",
                                                    "TMotStatus_MotionInfo",
                                                    "TMotStatusWholePosVelForm"};
    for (int i = 0; i < MonitorCount; ++i) {
        auto* m = new QWidget(this);
        m->setObjectName(QString::fromLatin1(names[i]));
        m->hide();
        monitors_[static_cast<size_t>(i)] = m;
    }
    PlaceholderRecord("TMotionStatusForm.Create()");
}

PlaceholderMonitorContainer::~PlaceholderMonitorContainer() {
    PlaceholderRecord("TMotionStatusForm.Free()");
}

void PlaceholderMonitorContainer::InitPlatform() { PlaceholderRecord("TMotionStatusForm.InitPlatform()"); }

void PlaceholderMonitorContainer::SwitchMonitor(int monitor) {
    PlaceholderRecord("TMotionStatusForm.SwitchMonitor(" + std::to_string(monitor) + ")");
}

bool PlaceholderMonitorContainer::MonitorFloats(int monitor) const {
    // Numbers out of range read as not floating instead of indexing past the array.
    return monitor >= 0 && monitor < MonitorCount && floating_[static_cast<size_t>(monitor)];
}

void PlaceholderMonitorContainer::setFloating(int monitor, bool floats) {
    if (monitor >= 0 && monitor < MonitorCount)
        floating_[static_cast<size_t>(monitor)] = floats;
}

QWidget* PlaceholderMonitorContainer::monitor(int n) const {
    return n >= 0 && n < MonitorCount ? monitors_[static_cast<size_t>(n)] : nullptr;
}

void PlaceholderMonitorContainer::CloseFloatingMonitor(int monitor) {
    if (monitor < 0 || monitor >= MonitorCount)
        return;
    QWidget* m = monitors_[static_cast<size_t>(monitor)];
    // Monitor 0 is moved to x 800 at its current y and any other monitor is hidden; every monitor
    // is then hidden and marked as docked.
    if (monitor == 0)
        m->move(800, m->y());
    else
        m->hide();
    m->hide();  // its close handler hides it and tells the container
    floating_[static_cast<size_t>(monitor)] = false;
    PlaceholderRecord("TMotionStatusForm.CloseFloatingMonitor(" + std::to_string(monitor) + ")");
}

void PlaceholderMonitorContainer::ShowMonitor(int monitor) {
    PlaceholderRecord("TMotionStatusForm.ShowMonitor(" + std::to_string(monitor) + ")");
}

namespace {
// Same names as the container's table, so a monitor logs under the form name the container gives
// it.
const char* const MonitorForms[MonitorContainerWindow::MonitorCount] = {
    "TMotStatus3DForm", "TMotStatus_MotionIO", "TMotStatus_MotionInfo", "TMotStatusWholePosVelForm"};
std::string monitorForm(int index) {
    // Any index outside 0 to MonitorCount - 1 logs as "TMonitor".
    return index >= 0 && index < MonitorContainerWindow::MonitorCount ? MonitorForms[index] : "TMonitor";
}
} // namespace

PlaceholderMonitor::PlaceholderMonitor(int index, QWidget* owner) : QWidget(owner), index_(index) {
    setObjectName(QString::fromStdString(monitorForm(index)));
    resize(536, 570);
    (new QVBoxLayout(this))->addWidget(note(this, QStringLiteral("This monitor is not built yet.")));
}

void PlaceholderMonitor::InitAxes() { PlaceholderRecord(monitorForm(index_) + ".InitAxes()"); }

void PlaceholderMonitor::SetAxesWindow(bool flag, int first, int last) {
    PlaceholderRecord(monitorForm(index_) + ".SetAxesWindow(" + std::to_string(flag ? 1 : 0) + "," +
                      std::to_string(first) + "," + std::to_string(last) + ")");
}

void PlaceholderMonitor::SysMenu_CloseClick() {
    hide();
    // The docked container is asked to show this monitor again only when the main form and that
    // container both exist.
    if (MainForm && MainForm->DockedMotionStatusForm)
        MainForm->DockedMotionStatusForm->ShowMonitor(index_);
}

PlaceholderToolWindow::PlaceholderToolWindow(const char* form, const char* caption, QWidget* owner)
    : QWidget(owner, Qt::Window) {
    setObjectName(QString::fromLatin1(form));
    setWindowTitle(QString::fromUtf8(caption));
    resize(320, 120);
    (new QVBoxLayout(this))->addWidget(note(this, QStringLiteral("%1 is not built yet.").arg(windowTitle())));
    PlaceholderRecord(std::string(form) + ".Create()");
}

PlaceholderToolWindow::~PlaceholderToolWindow() {
    // Free is logged under the object name, which the constructor set to form.
    PlaceholderRecord(objectName().toStdString() + ".Free()");
}
