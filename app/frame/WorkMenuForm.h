#pragma once
// The work menu (TWorkMenuForm): a picture menu of tiles, one per work
// page, with captions under them; a click opens the tile's page. Docked
// into the main window's Action Menu sheet.
#include "WorkMenuWindow.h"

#include <QWidget>

class QLabel;
class SkinImage;

class TWorkMenuForm final : public QWidget, public WorkMenuWindow {
    Q_OBJECT
public:
    explicit TWorkMenuForm(QWidget* owner = nullptr);

    QWidget* widget() override { return this; }
    void EnableWorkMenuItems() override;

    void FormPaint();
    void onWorkMenuHover(SkinImage* tile);
    void onWorkMenuLeave(SkinImage* tile);
    void onWorkMenuSelect(SkinImage* tile);
    void onWorkMenuUp(SkinImage* tile) { (void)tile; }
    void WorkMenuClick(SkinImage* tile);

    // The PageIndex a tile Tag opens; -1 for a tile without a page.
    static int PageOfTag(int tag);
    // The tile or label of that name, null when there is none.
    SkinImage* tile(const QString& name) const;
    QLabel* label(const QString& name) const;

    // A caption as shown: "&&" shows "&".
    static QString ShownCaptionOf(const char* caption);

    SkinImage* imgWorkMenuLeft;
    SkinImage* imgWorkMenuBody;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QWidget* body_;
};

// Registers the work menu with the frame.
void RegisterWorkMenu();
