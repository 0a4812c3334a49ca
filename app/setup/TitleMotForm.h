#pragma once
// The axis titles page: one grid row per configurable axis with its name
// and its distance and speed unit texts, edited in place.
#include <QString>
#include <QWidget>

#include <string>

class QGroupBox;
class QLabel;
class QTableWidget;
class TSettingsForm;

class TTitleMotForm : public QWidget {
    Q_OBJECT
public:
    TTitleMotForm(TSettingsForm* settings, QWidget* parent);

    // The grid from the image; only the header row while another platform
    // than the page's own is bound.
    void ShowTitles();
    // The grid into the image. A cell whose text was not edited keeps the
    // bytes it was shown from; an edited one is stored as UTF-8 cut to 30
    // bytes between characters. Nothing while another platform is bound.
    void SaveTitles();

    // The platform the page was made for (PCI or RTEX).
    const int Platform;

    // A stored text as shown: UTF-8 when valid, else the Korean code page.
    static QString DecodeText(const std::string& bytes);

    QGroupBox* grpTitleMot_TitleDefinition;
    QLabel* lblTitleMot_TitleDefinitionLabel;
    QTableWidget* sgTitleMot_TitleList;

protected:
    void hideEvent(QHideEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    int titledAxes() const;
    void commitOpenEditor();
    TSettingsForm* Settings;
};
