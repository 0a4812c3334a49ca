#pragma once
// The main window's page control with owner-drawn tabs: the active tab on
// the skin's tab face, the others flat, each caption centred on its own
// background colour; then a 2-pixel frame in the control's colour covers
// the border below the 22-pixel tab row.
#include <QTabBar>
#include <QTabWidget>

class SkinTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit SkinTabBar(QWidget* parent = nullptr);
    // The caption drawn for a tab: its text as written.
    QString caption(int index) const;
    // Where a caption of that size is drawn in the tab rectangle.
    static QPoint captionOrigin(const QRect& tab, QSize text, bool active);

protected:
    void paintEvent(QPaintEvent* e) override;
};

class SkinTabWidget : public QTabWidget {
    Q_OBJECT
public:
    explicit SkinTabWidget(QWidget* parent = nullptr);
    SkinTabBar* skinTabBar() const { return bar_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    SkinTabBar* bar_;
};
