#pragma once
// The main window's page control with owner-drawn tabs: the active tab on
// the skin's tab face, the others flat, each caption centred on its own
// background colour; then a 2-pixel frame in the control's colour covers
// the border below the 22-pixel tab row. The row never scrolls: when the
// open pages' tabs do not fit, the widest share the room and show their
// captions shortened, whole in their tool tips, so a tab stays where the
// user clicked it.
#include "ShownTabs.h"

class SkinTabBar : public ShownTabBar {
    Q_OBJECT
public:
    explicit SkinTabBar(QWidget* parent = nullptr);
    // The caption drawn for a tab: its text as written.
    QString caption(int index) const;
    // Where a caption of that size is drawn in the tab rectangle.
    static QPoint captionOrigin(const QRect& tab, QSize text, bool active);
    // The caption as it fits its tab.
    QString shownCaption(int index) const;

    static constexpr int RowHeight = 22;

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;
    void tabLayoutChange() override;
    void paintEvent(QPaintEvent* e) override;

private:
    // The widest a tab may be so that the visible tabs fit the row.
    int widthCap() const;
};

class SkinTabWidget : public ShownTabWidget {
    Q_OBJECT
public:
    explicit SkinTabWidget(QWidget* parent = nullptr);
    SkinTabBar* skinTabBar() const { return bar_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    SkinTabBar* bar_;
};
