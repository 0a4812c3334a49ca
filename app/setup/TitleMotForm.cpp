/*
 * Shows and edits each configurable axis's name, distance unit and speed unit in a grid, reading
 * and writing the text fields of the axis records in the PCI or RTEX work-data configuration
 * image. Showing the page fills the grid from the image; hiding it writes edited cells back, after
 * first committing any cell still open in an editor. Each text cell keeps the raw bytes it was
 * shown from, so saving rewrites only cells whose text changed and marks the configuration
 * modified through the settings form. Nothing is shown or saved while a platform other than the
 * page's own is bound.
 */
#include "TitleMotForm.h"

#include "LanguageFiles.h"
#include "MotionConfig.h"
#include "ProcessValues.h"
#include "SettingsForm.h"
#include "WorkDataImage.h"

#include <QAbstractItemDelegate>
#include <QBrush>
#include <QFont>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLinearGradient>
#include <QTableWidget>

namespace {

constexpr int kColumns = 4;
// Grid columns 1 to 3 map to these fields in order; the PCI descriptors also serve RTEX records.
const motioncfg::Field kTextFields[3] = {motioncfg::PciAxisRecord::AxisNameField,
                                         motioncfg::PciAxisRecord::DistanceUnitField,
                                         motioncfg::PciAxisRecord::SpeedUnitField};

// The record bytes of an axis of a PCI or RTEX image; the text fields lie
// at the same offsets in both layouts.
ByteView recordOf(int p, int axis) {
    const ByteView image = WorkDataBlock(p).sub(workdata::configImageOffset(p), workdata::configImageSize(p));
    if (p == 0) return motioncfg::PciConfigImage(image).record(axis).bytes();
    // Any other platform, the networked one included, gets an empty view.
    if (p == 2) return motioncfg::RtexConfigImage(image).record(axis).bytes();
    return ByteView();
}

QTableWidgetItem* fixedCell(const QString& text) {
    auto* it = new QTableWidgetItem(text);
    // With only the enabled flag set, header and axis-number cells can be neither selected nor
    // edited.
    it->setFlags(Qt::ItemIsEnabled);
    QFont f = it->font();
    f.setBold(true);
    it->setFont(f);
    QLinearGradient g(0, 0, 0, 1);
    // ObjectMode makes 0..1 span each cell, so every cell shades from white at its top to beige at
    // its bottom.
    g.setCoordinateMode(QGradient::ObjectMode);
    g.setColorAt(0, QColor(255, 255, 255));
    g.setColorAt(1, QColor(236, 233, 216));
    it->setBackground(QBrush(g));
    it->setTextAlignment(Qt::AlignCenter);
    return it;
}

} // namespace

QString TTitleMotForm::DecodeText(const std::string& bytes) {
    return languagefiles::decodeFileText(bytes);
}

TTitleMotForm::TTitleMotForm(TSettingsForm* settings, QWidget* parent)
    : QWidget(parent), Platform(DevicePlatform.load()), Settings(settings) {
    setObjectName(QStringLiteral("TitleMotForm"));
    grpTitleMot_TitleDefinition = new QGroupBox(QStringLiteral("Motion Title"), this);
    grpTitleMot_TitleDefinition->setGeometry(0, 0, 540, 560);
    lblTitleMot_TitleDefinitionLabel = new QLabel(QStringLiteral("Motion Axis Title Definition"), grpTitleMot_TitleDefinition);
    lblTitleMot_TitleDefinitionLabel->setGeometry(10, 20, 300, 18);
    // The grid starts with two rows and disabled; ShowTitles sizes it and enables it once axes are
    // known.
    sgTitleMot_TitleList = new QTableWidget(2, kColumns, grpTitleMot_TitleDefinition);
    sgTitleMot_TitleList->setObjectName(QStringLiteral("sgTitleMot_TitleList"));
    sgTitleMot_TitleList->setGeometry(10, 44, 520, 505);
    sgTitleMot_TitleList->horizontalHeader()->hide();
    sgTitleMot_TitleList->verticalHeader()->hide();
    const int widths[kColumns] = {50, 130, 130, 130};
    for (int c = 0; c < kColumns; ++c) sgTitleMot_TitleList->setColumnWidth(c, widths[c]);
    sgTitleMot_TitleList->setEnabled(false);
}

// The configurable axes while the page's own platform is bound; none else.
int TTitleMotForm::titledAxes() const {
    return Settings && DevicePlatform.load() == Platform ? Settings->ConfigAxisCount() : 0;
}

void TTitleMotForm::ShowTitles() {
    const int n = titledAxes();
    // Every previous item is deleted before the cells are set again, so no old text survives in a
    // reused cell.
    sgTitleMot_TitleList->clearContents();
    // One header row plus one row per axis: 4 axes give 5 rows, and with none the grid keeps two
    // rows, the second left empty.
    sgTitleMot_TitleList->setRowCount(n > 0 ? n + 1 : 2);
    sgTitleMot_TitleList->setEnabled(n > 0);
    const char* headers[kColumns] = {"Axis No", "Axis Name", "Distance unit", "Speed unit"};
    for (int c = 0; c < kColumns; ++c) sgTitleMot_TitleList->setItem(0, c, fixedCell(QString::fromLatin1(headers[c])));
    for (int i = 0; i < n; ++i) {
        sgTitleMot_TitleList->setItem(i + 1, 0, fixedCell(QString::number(i)));
        const ByteView rec = recordOf(Platform, i);
        for (int c = 0; c < 3; ++c) {
            const std::string bytes = motioncfg::readText(rec, kTextFields[c]);
            auto* it = new QTableWidgetItem(DecodeText(bytes));
            // The raw bytes are kept under UserRole so SaveTitles can tell an edited cell from one
            // that was only decoded.
            it->setData(Qt::UserRole, QByteArray::fromStdString(bytes));
            it->setTextAlignment(Qt::AlignCenter);
            sgTitleMot_TitleList->setItem(i + 1, c + 1, it);
        }
    }
    // Once drawn, the grid takes its wider columns.
    sgTitleMot_TitleList->setColumnWidth(0, 60);
    for (int c = 1; c < kColumns; ++c) sgTitleMot_TitleList->setColumnWidth(c, 150);
}

// A cell being typed into holds its text in its editor until the editor
// commits (Enter, another cell); the page is left or exported without that.
void TTitleMotForm::commitOpenEditor() {
    QTableWidget* grid = sgTitleMot_TitleList;
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c) {
            const QModelIndex index = grid->model()->index(r, c);
            QWidget* editor = grid->indexWidget(index);
            if (!editor) continue;
            QAbstractItemDelegate* delegate = grid->itemDelegateForIndex(index);
            // commitData moves the editor's text into the item before closeEditor removes the
            // editor.
            emit delegate->commitData(editor);
            emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
            // The search stops at the first open editor found.
            return;
        }
}

void TTitleMotForm::SaveTitles() {
    commitOpenEditor();
    const int n = titledAxes();
    // The row bound covers an axis count that has grown since ShowTitles: shown with 3 axes (4
    // rows) and now 5, only axes 0 to 2 are saved.
    for (int i = 0; i < n && i + 1 < sgTitleMot_TitleList->rowCount(); ++i) {
        const ByteView rec = recordOf(Platform, i);
        for (int c = 0; c < 3; ++c) {
            const QTableWidgetItem* it = sgTitleMot_TitleList->item(i + 1, c + 1);
            if (!it) continue;
            const QByteArray shownFrom = it->data(Qt::UserRole).toByteArray();
            // Comparing with a fresh decode of the stored bytes leaves text that was not valid
            // UTF-8 in its original bytes unless the user changed it.
            if (it->text() == DecodeText(shownFrom.toStdString())) continue;  // not edited
            motioncfg::writeText(rec, kTextFields[c], it->text().toStdString());
            if (Settings) Settings->SetConfigModified();
        }
    }
}

void TTitleMotForm::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Each showing redraws from the image, so the grid follows whatever the image holds at that
    // moment.
    ShowTitles();
}

void TTitleMotForm::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    // Hiding the page is when its edits reach the image.
    SaveTitles();
}
