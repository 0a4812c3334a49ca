#pragma once
// The start-up picture form: created at start, holds the start-up picture,
// never shown by any command.
#include <QWidget>

class QPixmap;

class TStartupForm : public QWidget {
    Q_OBJECT
public:
    explicit TStartupForm(QWidget* owner = nullptr);
    ~TStartupForm() override;
    // The picture "BMP_START_BG", or null once the form was closed.
    const QPixmap* Picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QPixmap* picture_ = nullptr;
};
